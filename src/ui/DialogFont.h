// The font of the program's own dialogs and the units their layouts are written in.
#pragma once

#include "base/GdiObjects.h"

#include <windows.h>

#include <string>

namespace ztr {

// The system's message font at a DPI (a dialog's own, which may differ from the system's), or the stock GUI
// font's description scaled to it when that cannot be made.
UniqueFont CreateDialogFont(UINT dpi);

// Dialog units of a font: a horizontal unit is a quarter of its average character width, a vertical unit an
// eighth of its character height, so that a layout written in them grows with the DPI and with the face a
// language is shown in.
struct DialogUnits {
    int averageWidth = 6; // pixels
    int height = 13;      // pixels
    UINT dpi = 96;

    int X(int units) const { return MulDiv(units, averageWidth, 4); }
    int Y(int units) const { return MulDiv(units, height, 8); }
    // Pixels that scale with the DPI alone, for what the system draws at its own size (check squares, arrows).
    int Pixels(int atBaseDpi) const { return MulDiv(atBaseDpi, static_cast<int>(dpi), 96); }
};
DialogUnits MeasureDialogUnits(HFONT font, UINT dpi);

// The width a control's text needs in a font: labels and buttons are as wide as their language makes them.
int ControlTextWidth(HWND control, HFONT font);

// The usual measures, in dialog units.
inline constexpr int kDialogMargin = 7;
inline constexpr int kDialogGap = 4;          // between related controls
inline constexpr int kDialogButtonWidth = 50; // at least
inline constexpr int kDialogButtonHeight = 14;
inline constexpr int kDialogEditHeight = 14;
inline constexpr int kDialogLabelHeight = 8;
inline constexpr int kDialogCheckHeight = 10;

// Sets the font on the window and on every child control.
void ApplyDialogFont(HWND window, HFONT font);

// What a text needs in a font: one line, or wrapped to a width (DT_NOPREFIX unless prefixes is set).
SIZE DialogTextSize(HFONT font, const std::wstring& text, bool prefixes = true);
int DialogWrappedHeight(HFONT font, const std::wstring& text, int width, bool prefixes = true);

// The pixel sizes of the usual controls for a text in a dialog's font.
int DialogButtonWidth(const DialogUnits& units, HFONT font, const std::wstring& label);
int DialogCheckBoxWidth(const DialogUnits& units, HFONT font, const std::wstring& label);
// A drop-down list as wide as its widest item needs, with its arrow.
int DialogDropDownWidth(const DialogUnits& units, HFONT font, const std::wstring* items, std::size_t count);

} // namespace ztr
