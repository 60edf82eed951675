#include "ui/ListPanel.h"

#include "base/DpiScaling.h"

#include <algorithm>

namespace ztr {

bool ApplyListFont(HWND list, UniqueFont& font, UINT dpi, bool redraw) {
    HFONT created = CreateFontW(FontHeightForDpi(9, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                L"Segoe UI");
    if (created == nullptr) return false;
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(created), redraw ? TRUE : FALSE);
    font.Reset(created); // the list used the old one until now
    return true;
}

void FillClientArea(HWND window, HWND child, int margin) {
    RECT client{};
    GetClientRect(window, &client);
    MoveWindow(child, margin, margin, std::max(0, static_cast<int>(client.right) - 2 * margin),
               std::max(0, static_cast<int>(client.bottom) - 2 * margin), TRUE);
}

} // namespace ztr
