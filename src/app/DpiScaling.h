// DPI arithmetic of the main window, kept free of window calls so it can be checked for any DPI.
#pragma once

#include <windows.h>

namespace ztr {

inline constexpr UINT kBaseDpi = 96;
inline constexpr int kStatusBarMinHeightAt96 = 40;

// value at 96 DPI scaled to dpi, rounded like MulDiv.
int ScaleForDpi(int value, UINT dpi);
// The DPI carried by WM_DPICHANGED; 0 counts as 96.
UINT DpiFromDpiChangedWParam(WPARAM wParam);
int StatusBarMinHeight(UINT dpi);

// Where the hex view goes: the client area above the status bar, never of negative height.
RECT HexViewRectForClient(const RECT& client, int statusBarHeight);

} // namespace ztr
