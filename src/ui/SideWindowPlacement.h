#pragma once
// Where the tool windows sit beside or below the main window, and moving them there.

#include <windows.h>

namespace ztr {

// Left of the main window with a one-pixel gap, as tall as it.
RECT PanelRectLeftOf(const RECT& mainRect, int width);
// Right of the main window with a one-pixel gap, as tall as it.
RECT PanelRectRightOf(const RECT& mainRect, int width);

// Hides the panel while the main window is minimized; otherwise moves it to the rectangle
// (unless the panel is maximized) without activating it or changing the z-order, and shows it.
void PlacePanel(HWND mainWindow, HWND panel, const RECT& target);

// The docked bookmark list: directly below the main window, both inside the work area.
struct DockedPlacement {
    RECT mainWindow{}; // the main window, shortened or moved when it had to make room
    RECT listWindow{};
    POINT offset{}; // of the list's top-left corner from the main window's
    bool mainWindowChanged = false;
};

// mainWindow is the (restored) main window rectangle, workArea that of its monitor.
DockedPlacement ComputeDockedPlacement(const RECT& mainWindow, const RECT& workArea, UINT dpi);

} // namespace ztr
