#pragma once
// Where the tool windows sit beside or below the main window, and moving them there.

#include <windows.h>

namespace ztr {

enum class PanelSide { Left, Right };

// A side window beside the main window, always inside the work area of the main window's monitor:
// on the preferred side with a one-pixel gap when it fits there, else on the other side, else
// overlapping the main window at the preferred edge of the work area. As tall as the main window
// where that lies inside the work area; never wider than the work area.
RECT PanelRectBeside(const RECT& mainRect, const RECT& workArea, int width, PanelSide preferred);

// The work area of the monitor nearest to the window (the primary one's when that is unknown).
RECT MonitorWorkArea(HWND window);

// Hides the panel while the main window is minimized; otherwise moves it to the rectangle
// (unless the panel is maximized) without activating it or changing the z-order, and shows it.
void PlacePanel(HWND mainWindow, HWND panel, const RECT& target);

// The outer width the user last gave a side window, with the DPI it was measured at, so that it scales
// with the window's DPI.
struct RememberedWidth {
    int width = 0;
    UINT widthDpi = 96;

    int At(UINT dpi) const { return MulDiv(width, static_cast<int>(dpi == 0 ? 96 : dpi), static_cast<int>(widthDpi)); }
    void Set(int pixels, UINT dpi) {
        width = pixels;
        widthDpi = dpi;
    }
    // From WM_SIZE: a restored window's outer width, never below minWidth; maximized or minimized keeps it.
    void Remember(HWND window, UINT sizeKind, UINT dpi, int minWidth);
};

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
