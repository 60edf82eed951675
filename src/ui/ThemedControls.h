// The theme's colours on the standard controls of a side window: its list views (background, text, selected
// rows, header where the system themes it), its edit boxes and labels, and the window behind them. The light
// theme leaves every control in the system's own colours.
#pragma once

#include "base/GdiObjects.h"
#include "ui/ThemeColours.h"

#include <windows.h>

#include <commctrl.h>

#include <initializer_list>
#include <optional>
#include <vector>

namespace ztr {

struct ControlColours {
    COLORREF face;          // the window behind the controls
    COLORREF field;         // a list's or an edit box's background
    COLORREF text;
    COLORREF dimText;       // rows that matter less (undone steps)
    COLORREF selection;     // a selected row, focused or not
    COLORREF selectionText;
    COLORREF header;        // a list's column headers
    COLORREF grid;          // the lines between them
    bool system;            // the light theme: the controls draw themselves as the system does
};

ControlColours ControlColoursFor(Theme theme);

class ThemedControls {
public:
    ThemedControls() = default;
    ~ThemedControls();
    ThemedControls(const ThemedControls&) = delete;
    ThemedControls& operator=(const ThemedControls&) = delete;

    // The window and its list views, once they are made; the current theme goes on them at once. fillBackground:
    // the window's client is erased in the theme's face colour (not for a window that paints all of it).
    void Attach(HWND owner, std::initializer_list<HWND> listViews, bool fillBackground = true);
    // Recolours and repaints the attached window, or keeps the theme for when one is attached.
    void SetTheme(Theme newTheme);
    Theme Current() const { return theme; }
    const ControlColours& Colours() const { return colours; }

    // First thing in the window's OnMessage: the colours of its edit boxes and labels, its background, and the
    // selected rows of its lists (before the window's own custom draw sees the row). A value ends the message.
    std::optional<LRESULT> Filter(UINT message, WPARAM wParam, LPARAM lParam);

    // A row's colours at its item or sub-item stage of custom draw.
    void ColourRow(NMLVCUSTOMDRAW& draw) const;
    // The colours of a cell the window draws itself.
    struct CellColours {
        COLORREF background;
        COLORREF text;
    };
    CellColours Cell(bool selected, bool focused) const;

private:
    void Apply();
    std::optional<LRESULT> ListDraw(NMLVCUSTOMDRAW& draw) const;
    bool IsList(HWND control) const;
    // The headers draw themselves in the system's colours whatever the list's: the list passes their drawing on.
    static LRESULT CALLBACK ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                          DWORD_PTR self);
    std::optional<LRESULT> HeaderDraw(NMCUSTOMDRAW& draw) const;

    Theme theme = Theme::Light;
    ControlColours colours = ControlColoursFor(Theme::Light);
    UniqueBrush faceBrush;
    UniqueBrush fieldBrush;
    HWND window = nullptr;
    std::vector<HWND> lists;
    bool fillsBackground = true;
};

} // namespace ztr
