#include "ui/ClipboardText.h"

#include <cstring>

namespace ztr {

namespace {

// Called with the clipboard open and emptied by this publish; without the mark the text still holds.
void PutMark(UINT format) {
    UniqueGlobal mark(GlobalAlloc(GMEM_MOVEABLE, 1));
    if (!mark) return;
    if (SetClipboardData(format, mark.Get()) != nullptr) mark.Release();
}

} // namespace

bool PublishClipboardText(HWND owner, UniqueGlobal& block, UINT markFormat, const ClipboardRetry& retry) {
    if (!block) return false;
    ScopedClipboard clipboard(owner, retry);
    if (!clipboard.IsOpen() || !EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, block.Get())) return false;
    block.Release(); // the clipboard owns it now
    if (markFormat != 0) PutMark(markFormat);
    return true;
}

bool PutClipboardText(HWND owner, const std::wstring& text) {
    if (text.empty()) return false;
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
    if (!memory) return false;
    {
        ScopedGlobalLock lock(memory.Get());
        if (!lock) return false;
        std::memcpy(lock.Pointer(), text.c_str(), bytes);
    }
    return PublishClipboardText(owner, memory);
}

} // namespace ztr
