#pragma once
// The real clipboard, read and written the way another program would.

#include "base/GlobalMemory.h"

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>

namespace ztr::test {

// Puts `text` and its terminator on the clipboard.
inline bool PutClipboardText(HWND owner, const std::wstring& text) {
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, bytes));
    if (!block) return false;
    {
        ScopedGlobalLock lock(block.Get());
        if (!lock) return false;
        std::memcpy(lock.Pointer(), text.c_str(), bytes);
    }
    ScopedClipboard clipboard(owner);
    if (!clipboard.IsOpen() || !EmptyClipboard() || SetClipboardData(CF_UNICODETEXT, block.Get()) == nullptr)
        return false;
    block.Release(); // the clipboard owns it now
    return true;
}

struct ClipboardContent {
    std::wstring text; // up to the first terminator
    SIZE_T blockBytes = 0;
    bool terminated = false;
};

// Nothing when the clipboard cannot be opened or holds no text.
inline std::optional<ClipboardContent> ReadClipboardText(HWND owner) {
    ScopedClipboard clipboard(owner);
    if (!clipboard.IsOpen()) return std::nullopt;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    ScopedGlobalLock lock(data);
    if (!lock) return std::nullopt;
    const auto* p = static_cast<const wchar_t*>(lock.Pointer());
    ClipboardContent content;
    content.blockBytes = GlobalSize(data);
    const SIZE_T units = content.blockBytes / sizeof(wchar_t);
    SIZE_T n = 0;
    while (n < units && p[n] != L'\0') ++n;
    content.terminated = n < units;
    content.text.assign(p, n);
    return content;
}

// The clipboard's text, empty when there is none.
inline std::wstring ClipboardText() {
    const std::optional<ClipboardContent> content = ReadClipboardText(nullptr);
    return content ? content->text : std::wstring();
}

inline void ClearClipboard() {
    ScopedClipboard clipboard(nullptr);
    if (clipboard.IsOpen()) EmptyClipboard();
}

} // namespace ztr::test
