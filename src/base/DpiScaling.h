// DPI arithmetic, free of window calls so that it can be checked for any DPI.
#pragma once

#include <windows.h>

namespace ztr {

inline constexpr UINT kBaseDpi = 96;

// value at 96 DPI scaled to dpi, rounded like MulDiv.
inline int ScaleForDpi(int value, UINT dpi) { return MulDiv(value, static_cast<int>(dpi), static_cast<int>(kBaseDpi)); }

// A GDI font height (negative: character height) for a size in points.
inline int FontHeightForDpi(int points, UINT dpi) { return -MulDiv(points, static_cast<int>(dpi), 72); }

// The DPI carried by WM_DPICHANGED; 0 counts as 96.
inline UINT DpiFromDpiChangedWParam(WPARAM wParam) {
    const UINT dpi = HIWORD(wParam);
    return dpi == 0 ? kBaseDpi : dpi;
}

} // namespace ztr
