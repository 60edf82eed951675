#pragma once
// Owners for the clipboard's global memory, its locks and the open clipboard.

#include <windows.h>

#include <utility>

namespace ztr {

// A movable global block, freed unless handed over with Release (to SetClipboardData).
class GlobalBlock {
public:
    GlobalBlock() = default;
    explicit GlobalBlock(HGLOBAL h) : handle(h) {}
    ~GlobalBlock() { Reset(); }
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;

    HGLOBAL Get() const { return handle; }
    explicit operator bool() const { return handle != nullptr; }
    HGLOBAL Release() { return std::exchange(handle, nullptr); }
    void Reset()
    {
        if (handle)
            GlobalFree(std::exchange(handle, nullptr));
    }

private:
    HGLOBAL handle = nullptr;
};

// One GlobalLock of a block, undone by Unlock or at the end of the scope.
class GlobalLockGuard {
public:
    explicit GlobalLockGuard(HGLOBAL h) : handle(h), pointer(h ? GlobalLock(h) : nullptr) {}
    ~GlobalLockGuard() { Unlock(); }
    GlobalLockGuard(const GlobalLockGuard&) = delete;
    GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;

    void* Pointer() const { return pointer; }
    explicit operator bool() const { return pointer != nullptr; }
    void Unlock()
    {
        if (pointer) {
            pointer = nullptr;
            GlobalUnlock(handle);
        }
    }

private:
    HGLOBAL handle;
    void* pointer;
};

// The clipboard opened for a window, closed by Close or at the end of the scope.
class ClipboardSession {
public:
    explicit ClipboardSession(HWND owner) : open(OpenClipboard(owner) != FALSE) {}
    ~ClipboardSession() { Close(); }
    ClipboardSession(const ClipboardSession&) = delete;
    ClipboardSession& operator=(const ClipboardSession&) = delete;

    bool IsOpen() const { return open; }
    void Close()
    {
        if (open) {
            open = false;
            CloseClipboard();
        }
    }

private:
    bool open;
};

} // namespace ztr
