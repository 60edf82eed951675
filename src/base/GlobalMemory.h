#pragma once
// Owners for the clipboard's global memory, its locks and the open clipboard.

#include "base/UniqueResource.h"

#include <windows.h>

#include <functional>
#include <utility>

namespace ztr {

inline void FreeGlobal(HGLOBAL block) { GlobalFree(block); }

// A movable global block, freed unless handed over with Release (to SetClipboardData).
using UniqueGlobal = UniqueResource<NullEmptyTraits<HGLOBAL, &FreeGlobal>>;

// One GlobalLock of a block, undone by Unlock or at the end of the scope.
class ScopedGlobalLock {
public:
    explicit ScopedGlobalLock(HGLOBAL h) : handle(h), pointer(h ? GlobalLock(h) : nullptr) {}
    ~ScopedGlobalLock() { Unlock(); }
    ScopedGlobalLock(const ScopedGlobalLock&) = delete;
    ScopedGlobalLock& operator=(const ScopedGlobalLock&) = delete;

    void* Pointer() const { return pointer; }
    explicit operator bool() const { return pointer != nullptr; }
    void Unlock() {
        if (pointer) {
            pointer = nullptr;
            GlobalUnlock(handle);
        }
    }

private:
    HGLOBAL handle;
    void* pointer;
};

// How often to try opening the clipboard, which another program may hold for a moment.
struct ClipboardRetry {
    int attempts = 1;
    std::function<void()> pause; // between tries; none: 10 ms
};

// Putting data on the clipboard tries for about 40 ms before it gives up.
inline ClipboardRetry PublishRetry() { return ClipboardRetry{5, {}}; }

// The clipboard opened for a window, closed by Close or at the end of the scope.
class ScopedClipboard {
public:
    explicit ScopedClipboard(HWND owner, const ClipboardRetry& retry = {}) {
        for (int attempt = 0; attempt < retry.attempts && !open; ++attempt) {
            if (attempt > 0) {
                if (retry.pause)
                    retry.pause();
                else
                    Sleep(10);
            }
            open = OpenClipboard(owner) != FALSE;
        }
    }
    ~ScopedClipboard() { Close(); }
    ScopedClipboard(const ScopedClipboard&) = delete;
    ScopedClipboard& operator=(const ScopedClipboard&) = delete;

    bool IsOpen() const { return open; }
    void Close() {
        if (open) {
            open = false;
            CloseClipboard();
        }
    }

private:
    bool open = false;
};

} // namespace ztr
