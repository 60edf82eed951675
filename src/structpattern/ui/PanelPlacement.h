#pragma once
// Where the tool windows sit beside the main window, and moving them there.

#include <windows.h>

namespace ztr {

// Left of the main window with a one-pixel gap, as tall as it.
RECT PanelRectLeftOf(const RECT& mainRect, int width);
// Right of the main window with a one-pixel gap, as tall as it.
RECT PanelRectRightOf(const RECT& mainRect, int width);

// Hides the panel while the main window is minimized; otherwise moves it to the rectangle
// (unless the panel is maximized) without activating it or changing the z-order, and shows it.
void PlacePanel(HWND mainWindow, HWND panel, const RECT& target);

} // namespace ztr
