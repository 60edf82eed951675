/*
 * Writes and reads Unicode text on the system clipboard for tests, closing it again on every path
 * that opened it. The reader reports the block size and whether a terminator was found, besides
 * the text.
 */
#pragma once
// The real clipboard, read and written the way another program would.

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>

namespace ztr::test {

// Puts `text` and its terminator on the clipboard.
inline bool PutClipboardText(HWND owner, const std::wstring& text)
{
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!block)
        return false;
    if (void* p = GlobalLock(block)) {
        std::memcpy(p, text.c_str(), bytes);
        GlobalUnlock(block);
    }
    if (!OpenClipboard(owner)) {
        GlobalFree(block);
        return false;
    }
    // A successful SetClipboardData hands the block to the system, so it may be freed here only on
    // failure.
    const bool ok = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    CloseClipboard();
    if (!ok)
        GlobalFree(block);
    return ok;
}

struct ClipboardContent {
    std::wstring text;  // up to the first terminator
    SIZE_T blockBytes = 0;
    bool terminated = false;
};

inline std::optional<ClipboardContent> ReadClipboardText(HWND owner)
{
    if (!OpenClipboard(owner))
        return std::nullopt;
    std::optional<ClipboardContent> content;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
            ClipboardContent c;
            c.blockBytes = GlobalSize(data);
            const SIZE_T units = c.blockBytes / sizeof(wchar_t);
            SIZE_T n = 0;
            // The block's size bounds the search, so text without a terminator is taken up to the
            // last whole unit and `terminated` stays false.
            while (n < units && p[n] != L'\0')
                ++n;
            c.terminated = n < units;
            c.text.assign(p, n);
            GlobalUnlock(data);
            content = std::move(c);
        }
    }
    CloseClipboard();
    return content;
}

} // namespace ztr::test
