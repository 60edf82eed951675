/*
 * Computes the docked rectangles from the ones passed in and moves no window itself. Sizes are
 * limited first, then the main window's corner is shifted until the pair fits, and the list's
 * rectangle and offset are derived from the result.
 */
#include "bookmarks/ui/BookmarkPlacement.h"
#include "base/DpiScaling.h"

#include <algorithm>

namespace ztr {

DockedPlacement ComputeDockedPlacement(const RECT& mainWindow, const RECT& workArea, UINT dpi)
{
    const int dpiValue = static_cast<int>(dpi == 0 ? 96 : dpi);
    const int workWidth = workArea.right - workArea.left;
    const int workHeight = workArea.bottom - workArea.top;
    const int gap = ScaleForDpi(4, static_cast<UINT>(dpiValue));
    const int listHeight = std::min(workHeight / 3, ScaleForDpi(200, static_cast<UINT>(dpiValue)));

    const int width = std::min<int>(mainWindow.right - mainWindow.left, workWidth);
    // The list and gap take their share first and the main window gets what is left, never below
    // 0.
    const int height = std::max(0, std::min<int>(mainWindow.bottom - mainWindow.top, workHeight - listHeight - gap));
    int left = mainWindow.left;
    int top = mainWindow.top;
    if (left + width > workArea.right)
        left = workArea.right - width;
    if (left < workArea.left)
        left = workArea.left;
    // With a work area 1040 high at 96 dpi, a main window at top 300 and 700 high would end the
    // pair at 1204, so top becomes 136 and the list spans 840 to 1040.
    if (top + height + gap + listHeight > workArea.bottom)
        top = workArea.bottom - height - gap - listHeight;
    if (top < workArea.top)
        top = workArea.top;

    DockedPlacement placement;
    placement.mainWindow = RECT{left, top, left + width, top + height};
    placement.mainWindowChanged = placement.mainWindow.left != mainWindow.left ||
                                  placement.mainWindow.top != mainWindow.top ||
                                  placement.mainWindow.right != mainWindow.right ||
                                  placement.mainWindow.bottom != mainWindow.bottom;
    const int listTop = top + height + gap;
    placement.listWindow = RECT{left, listTop, left + width, listTop + listHeight};
    placement.offset = POINT{0, height + gap};
    return placement;
}

} // namespace ztr
