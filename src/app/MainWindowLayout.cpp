#include "app/MainWindowLayout.h"

#include <algorithm>

namespace ztr {

int StatusBarMinHeight(UINT dpi) { return ScaleForDpi(kStatusBarMinHeightAt96, dpi); }

int StatusBarHeight(UINT dpi) {
    constexpr int kVerticalBorder = 1; // the system's border width, which the control adds above and below
    return StatusBarMinHeight(dpi) + 2 * kVerticalBorder;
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
