/*
 * Creates the dialog font for a DPI, sends it to a window tree and measures texts in it. A layout
 * first makes the font, then derives DialogUnits from it, and passes both to the width helpers,
 * which add unit-based room to the measured text. Measuring mostly goes through MeasuringDc, a
 * short-lived memory DC, so no window is needed; ControlTextWidth alone uses the control's own DC.
 */
#include "ui/DialogFont.h"

#include "ui/SystemUiFont.h"

#include <algorithm>

namespace ztr {
namespace {

// Returning TRUE keeps the enumeration going; EnumChildWindows also visits the children of
// children.
BOOL CALLBACK SetFontOnChild(HWND child, LPARAM font) {
    SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    return TRUE;
}

UINT SystemDpi() {
    const UINT dpi = GetDpiForSystem();
    return dpi == 0 ? 96 : dpi;
}

// A memory DC with the font selected, for measuring without a window.
class MeasuringDc {
public:
    explicit MeasuringDc(HFONT font) : dc(CreateCompatibleDC(nullptr)) {
        if (dc != nullptr && font != nullptr) old = SelectObject(dc, font);
    }
    // The caller owns the font and must be able to delete it afterwards, so the DC's former font
    // goes back in before the DC is deleted.
    ~MeasuringDc() {
        if (dc == nullptr) return;
        if (old != nullptr) SelectObject(dc, old);
        DeleteDC(dc);
    }
    MeasuringDc(const MeasuringDc&) = delete;
    MeasuringDc& operator=(const MeasuringDc&) = delete;
    HDC Get() const { return dc; }

private:
    HDC dc;
    HGDIOBJ old = nullptr;
};

} // namespace

UniqueFont CreateDialogFont(UINT dpi) {
    if (dpi == 0) dpi = 96;
    // The height is multiplied by the ratio of both DPIs: -12 on a 96 DPI system becomes -18 for a
    // dialog at 144.
    LOGFONTW font = SystemMessageLogFont();
    // The metrics are those of the system's DPI; a dialog on another monitor has its own.
    font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
    // Zero lets GDI pick the width that suits the new height; a kept width would stretch the face.
    font.lfWidth = 0;
    UniqueFont created(CreateFontIndirectW(&font));
    if (created) return created;
    LOGFONTW stock{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(stock), &stock);
    // The stock height is taken as one for 96 DPI, unlike the message font's, which belongs to the
    // system's DPI.
    stock.lfHeight = MulDiv(stock.lfHeight, static_cast<int>(dpi), 96);
    return UniqueFont(CreateFontIndirectW(&stock));
}

DialogUnits MeasureDialogUnits(HFONT font, UINT dpi) {
    DialogUnits units;
    units.dpi = dpi == 0 ? 96 : dpi;
    // These stand when measuring fails: 6 by 13 pixels at 96 DPI, 9 by 20 at 144.
    units.averageWidth = MulDiv(6, static_cast<int>(units.dpi), 96);
    units.height = MulDiv(13, static_cast<int>(units.dpi), 96);
    MeasuringDc dc(font);
    if (dc.Get() == nullptr) return units;
    // The average of the Latin letters, as the dialog manager measures it.
    static constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    TEXTMETRICW metrics{};
    // 52 letters over 26 is twice the average, and (n + 1) / 2 rounds it: 390 pixels give 15, then
    // 8 for an average of 7.5.
    if (GetTextExtentPoint32W(dc.Get(), kLetters, 52, &size) != FALSE && size.cx > 0)
        units.averageWidth = static_cast<int>((size.cx / 26 + 1) / 2);
    if (GetTextMetricsW(dc.Get(), &metrics) != FALSE && metrics.tmHeight > 0) units.height = metrics.tmHeight;
    return units;
}

void ApplyDialogFont(HWND window, HFONT font) {
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EnumChildWindows(window, &SetFontOnChild, reinterpret_cast<LPARAM>(font));
}

SIZE DialogTextSize(HFONT font, const std::wstring& text, bool prefixes) {
    MeasuringDc dc(font);
    RECT r{0, 0, 0, 0};
    if (dc.Get() == nullptr || text.empty()) return SIZE{0, 0};
    // DT_CALCRECT draws nothing and only sizes the rectangle. With prefixes an ampersand marks a
    // mnemonic and takes no width itself.
    DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_SINGLELINE | (prefixes ? 0u : DT_NOPREFIX));
    return SIZE{r.right - r.left, r.bottom - r.top};
}

int DialogWrappedHeight(HFONT font, const std::wstring& text, int width, bool prefixes) {
    if (text.empty()) return 0;
    MeasuringDc dc(font);
    if (dc.Get() == nullptr) return 0;
    // The width goes in as the wrapping limit, and DT_CALCRECT moves the bottom down to the last
    // line.
    RECT r{0, 0, width, 0};
    DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | (prefixes ? 0u : DT_NOPREFIX));
    return r.bottom - r.top;
}

int DialogButtonWidth(const DialogUnits& units, HFONT font, const std::wstring& label) {
    return std::max<int>(units.X(kDialogButtonWidth), DialogTextSize(font, label).cx + units.X(12));
}

int DialogCheckBoxWidth(const DialogUnits& units, HFONT font, const std::wstring& label) {
    // The square, the gap after it and a little room for the focus rectangle.
    return static_cast<int>(DialogTextSize(font, label).cx) + std::max(units.X(14), units.Pixels(24));
}

int DialogDropDownWidth(const DialogUnits& units, HFONT font, const std::wstring* items, std::size_t count) {
    int widest = 0;
    // Items are measured without prefixes, since a list shows an ampersand as it is.
    for (std::size_t i = 0; i < count; ++i) widest = std::max<int>(widest, DialogTextSize(font, items[i], false).cx);
    // The scroll bar width is asked for at 96 DPI because Pixels() does the scaling; asking at the
    // dialog's DPI would scale it twice.
    return widest + units.Pixels(GetSystemMetricsForDpi(SM_CXVSCROLL, 96)) + units.X(10);
}

int ControlTextWidth(HWND control, HFONT font) {
    const int length = GetWindowTextLengthW(control);
    // GetWindowTextW counts the terminator in its limit, hence the extra character, which the
    // measurement leaves out.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(control, text.data(), length + 1);
    SIZE extent{};
    if (HDC dc = GetDC(control)) {
        const HGDIOBJ old = SelectObject(dc, font);
        GetTextExtentPoint32W(dc, text.c_str(), length, &extent);
        SelectObject(dc, old);
        ReleaseDC(control, dc);
    }
    return extent.cx;
}

} // namespace ztr
