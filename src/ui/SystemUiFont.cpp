/*
 * Reads the font Windows uses for its message text and offers it as a description, as a font of a
 * chosen size, and as a face name.
 */
#include "ui/SystemUiFont.h"

#include "base/DpiScaling.h"

namespace ztr {

LOGFONTW SystemMessageLogFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0) != FALSE) return metrics.lfMessageFont;
    LOGFONTW font{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    return font;
}

UniqueFont CreateSystemUiFont(int points, UINT dpi) {
    LOGFONTW font = SystemMessageLogFont();
    font.lfHeight = FontHeightForDpi(points, dpi);
    // Zero lets GDI pick the width that suits the new height; a width kept from the system's size
    // would distort the letters.
    font.lfWidth = 0;
    return UniqueFont(CreateFontIndirectW(&font));
}

const std::wstring& SystemUiFaceName() {
    // Asked for on every measure of a panel's text: read once.
    static const std::wstring name = [] {
        // The name stays for the life of the process, so a later change of the system font does
        // not show here.
        const LOGFONTW font = SystemMessageLogFont();
        return font.lfFaceName[0] != L'\0' ? std::wstring(font.lfFaceName) : std::wstring(L"Segoe UI");
    }();
    return name;
}

} // namespace ztr
