#include "ui/ClipboardText.h"

#include "base/GlobalMemory.h"

#include <cstring>

namespace ztr {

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
    ScopedClipboard clipboard(owner, 5);
    if (!clipboard.IsOpen() || !EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, memory.Get())) return false;
    memory.Release(); // the clipboard owns the memory now
    return true;
}

} // namespace ztr
