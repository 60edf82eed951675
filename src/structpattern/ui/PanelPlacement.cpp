/*
 * Computes the rectangles on either side of the main window and applies one to a panel, following
 * the main window's minimized state.
 */
#include "structpattern/ui/PanelPlacement.h"

namespace ztr {

RECT PanelRectLeftOf(const RECT& mainRect, int width)
{
    // With mainRect.left 500 and width 300 the panel spans 199 to 499; the right edge is
    // exclusive, so pixel column 499 stays free as the gap.
    const LONG left = mainRect.left - width - 1;
    return RECT{left, mainRect.top, left + width, mainRect.bottom};
}

RECT PanelRectRightOf(const RECT& mainRect, int width)
{
    const LONG left = mainRect.right + 1;
    return RECT{left, mainRect.top, left + width, mainRect.bottom};
}

void PlacePanel(HWND mainWindow, HWND panel, const RECT& target)
{
    if (!mainWindow || !panel || !IsWindow(mainWindow) || !IsWindow(panel))
        return;
    if (IsIconic(mainWindow)) {
        ShowWindow(panel, SW_HIDE);
        return;
    }
    if (!IsZoomed(panel)) {
        RECT current{};
        GetWindowRect(panel, &current);
        // A panel already in place is not moved again.
        if (!EqualRect(&current, &target))
            SetWindowPos(panel, nullptr, target.left, target.top, target.right - target.left,
                         target.bottom - target.top, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOOWNERZORDER);
    }
    if (!IsWindowVisible(panel))
        ShowWindow(panel, SW_SHOWNOACTIVATE);
}

} // namespace ztr
