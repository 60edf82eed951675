// Where the main window puts its children, kept free of window calls so it can be checked for any DPI.
#pragma once

#include "base/DpiScaling.h"

#include <windows.h>

namespace ztr {

inline constexpr int kStatusBarMinHeightAt96 = 40;

int StatusBarMinHeight(UINT dpi);
// The bar's height: its minimum and the border the control puts above and below it.
int StatusBarHeight(UINT dpi);

// Where the hex view goes: the client area above the status bar, never of negative height.
RECT HexViewRectForClient(const RECT& client, int statusBarHeight);

} // namespace ztr
