#include "ui/ClipboardText.h"

#include <cstring>

namespace ztr {

namespace {

class OpenClipboardScope {
public:
    explicit OpenClipboardScope(HWND owner)
    {
        // Another program may hold the clipboard for a moment.
        for (int attempt = 0; attempt < 5 && !open; ++attempt) {
            open = OpenClipboard(owner) != FALSE;
            if (!open)
                Sleep(10);
        }
    }
    ~OpenClipboardScope()
    {
        if (open)
            CloseClipboard();
    }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
    bool IsOpen() const { return open; }

private:
    bool open = false;
};

} // namespace

bool PutClipboardText(HWND owner, const std::wstring& text)
{
    if (text.empty())
        return false;
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory)
        return false;
    void* target = GlobalLock(memory);
    if (!target) {
        GlobalFree(memory);
        return false;
    }
    std::memcpy(target, text.c_str(), bytes);
    GlobalUnlock(memory);

    OpenClipboardScope clipboard(owner);
    if (!clipboard.IsOpen() || !EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, memory)) {
        GlobalFree(memory);
        return false;
    }
    return true; // the clipboard owns the memory now
}

} // namespace ztr
