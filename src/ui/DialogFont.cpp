#include "ui/DialogFont.h"

#include "ui/SystemUiFont.h"

namespace ztr {
namespace {

HFONT CreateMessageFont() {
    const LOGFONTW font = SystemMessageLogFont();
    if (HFONT created = CreateFontIndirectW(&font)) return created;
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

BOOL CALLBACK SetFontOnChild(HWND child, LPARAM font) {
    SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    return TRUE;
}

} // namespace

HFONT GetDialogFont() {
    // Lives as long as the process: every dialog shares it.
    static const HFONT font = CreateMessageFont();
    return font;
}

void ApplyDialogFont(HWND window) {
    const HFONT font = GetDialogFont();
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EnumChildWindows(window, &SetFontOnChild, reinterpret_cast<LPARAM>(font));
}

int DialogTextWidth(HWND window, const std::wstring& text) {
    HDC dc = GetDC(window);
    if (dc == nullptr) return 0;
    HGDIOBJ old = SelectObject(dc, GetDialogFont());
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size.cx;
}

} // namespace ztr
