/*
 * Turns lengths given at 96 DPI into pixels at a window's DPI and fits the hex view above the
 * status bar.
 */
#include "app/DpiScaling.h"

#include <algorithm>

namespace ztr {

int ScaleForDpi(int value, UINT dpi) {
    // At 144 DPI, 320 becomes 320 * 144 / 96 = 480.
    return MulDiv(value, static_cast<int>(dpi), static_cast<int>(kBaseDpi));
}

UINT DpiFromDpiChangedWParam(WPARAM wParam) {
    UINT dpi = HIWORD(wParam);
    return dpi == 0 ? kBaseDpi : dpi;
}

int StatusBarMinHeight(UINT dpi) {
    return ScaleForDpi(kStatusBarMinHeightAt96, dpi);
}

RECT HexViewRectForClient(const RECT& client, int statusBarHeight) {
    RECT r;
    r.left = 0;
    r.top = 0;
    r.right = client.right - client.left;
    r.bottom = std::max<LONG>(client.bottom - client.top - statusBarHeight, 0);
    return r;
}

} // namespace ztr
