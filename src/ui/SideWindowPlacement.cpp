/*
 * Works out screen rectangles for windows beside or below the main window and applies them.
 * PanelRectBeside and ComputeDockedPlacement are plain arithmetic on the rectangles they are given
 * and touch no window. MonitorWorkArea supplies the work area they expect, and PlacePanel moves
 * and shows a panel at a finished rectangle. Remember keeps a width measured from a live window.
 */
#include "ui/SideWindowPlacement.h"

#include "base/DpiScaling.h"

#include <algorithm>

namespace ztr {

RECT PanelRectBeside(const RECT& mainRect, const RECT& workArea, int width, PanelSide preferred) {
    // At least 1 even for an empty work area, because std::clamp needs its lower bound not to
    // exceed its upper one.
    const LONG workWidth = std::max<LONG>(workArea.right - workArea.left, 1);
    const LONG w = std::clamp<LONG>(width, 1, workWidth);
    LONG top = std::max(mainRect.top, workArea.top);
    LONG bottom = std::min(mainRect.bottom, workArea.bottom);
    // A main window above or below the work area leaves no height to share: take the work area's.
    if (bottom - top < 1) {
        top = workArea.top;
        bottom = workArea.bottom;
    }
    // The right edge of a RECT is exclusive. With the main window from 500 to 1500 and w = 300,
    // the left place is 199 to 499, leaving column 499 free, and the right place is 1501 to 1801.
    const LONG leftOfMain = mainRect.left - 1 - w;
    const LONG rightOfMain = mainRect.right + 1;
    const bool fitsLeft = leftOfMain >= workArea.left && leftOfMain + w <= workArea.right;
    const bool fitsRight = rightOfMain >= workArea.left && rightOfMain + w <= workArea.right;
    // When neither side fits, the panel covers part of the main window: on a work area from 0 to
    // 1920 filled by it, a 300 wide panel preferring the right starts at 1620.
    LONG left = 0;
    if (preferred == PanelSide::Left)
        left = fitsLeft ? leftOfMain : fitsRight ? rightOfMain : workArea.left;
    else
        left = fitsRight ? rightOfMain : fitsLeft ? leftOfMain : workArea.right - w;
    return RECT{left, top, left + w, bottom};
}

RECT MonitorWorkArea(HWND window) {
    RECT work{};
    if (HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)) {
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (GetMonitorInfoW(monitor, &info)) work = info.rcWork;
    }
    // Still empty when no monitor was found or its data could not be read.
    if (IsRectEmpty(&work)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

void PlacePanel(HWND mainWindow, HWND panel, const RECT& target) {
    if (!mainWindow || !panel || !IsWindow(mainWindow) || !IsWindow(panel)) return;
    if (IsIconic(mainWindow)) {
        ShowWindow(panel, SW_HIDE);
        return;
    }
    // A maximized panel keeps its place and is only shown if hidden. One already at the target is
    // not moved again.
    if (!IsZoomed(panel)) {
        RECT current{};
        GetWindowRect(panel, &current);
        if (!EqualRect(&current, &target))
            SetWindowPos(panel, nullptr, target.left, target.top, target.right - target.left,
                         target.bottom - target.top, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOOWNERZORDER);
    }
    if (!IsWindowVisible(panel)) ShowWindow(panel, SW_SHOWNOACTIVATE);
}

DockedPlacement ComputeDockedPlacement(const RECT& mainWindow, const RECT& workArea, UINT dpi) {
    const int dpiValue = static_cast<int>(dpi == 0 ? 96 : dpi);
    const int workWidth = workArea.right - workArea.left;
    const int workHeight = workArea.bottom - workArea.top;
    const int gap = ScaleForDpi(4, static_cast<UINT>(dpiValue));
    // The list gets at most a third of the work area's height, so the main window keeps the larger
    // share on a low screen.
    const int listHeight = std::min(workHeight / 3, ScaleForDpi(200, static_cast<UINT>(dpiValue)));

    const int width = std::min<int>(mainWindow.right - mainWindow.left, workWidth);
    // Example with gap 4, list height 200, a work area from 0 to 1040 and a main window from 100
    // to 1000: the height shrinks from 900 to 836, top moves up to 0, and the list takes 840 to
    // 1040.
    const int height = std::max(0, std::min<int>(mainWindow.bottom - mainWindow.top, workHeight - listHeight - gap));
    int left = mainWindow.left;
    int top = mainWindow.top;
    // The width already fits the work area, so pulling the right edge in and then checking the
    // left one leaves both inside.
    if (left + width > workArea.right) left = workArea.right - width;
    if (left < workArea.left) left = workArea.left;
    if (top + height + gap + listHeight > workArea.bottom) top = workArea.bottom - height - gap - listHeight;
    if (top < workArea.top) top = workArea.top;

    DockedPlacement placement;
    placement.mainWindow = RECT{left, top, left + width, top + height};
    placement.mainWindowChanged =
        placement.mainWindow.left != mainWindow.left || placement.mainWindow.top != mainWindow.top ||
        placement.mainWindow.right != mainWindow.right || placement.mainWindow.bottom != mainWindow.bottom;
    const int listTop = top + height + gap;
    placement.listWindow = RECT{left, listTop, left + width, listTop + listHeight};
    placement.offset = POINT{0, height + gap};
    return placement;
}

void RememberedWidth::Remember(HWND window, UINT sizeKind, UINT dpi, int minWidth) {
    if (sizeKind == SIZE_MAXIMIZED || sizeKind == SIZE_MINIMIZED) return;
    RECT outer{};
    GetWindowRect(window, &outer);
    // Kept in the pixels of this DPI, not converted: 300 stored at 96 is read by At(144) as 450.
    Set(std::max<int>(outer.right - outer.left, minWidth), dpi);
}

} // namespace ztr
