// Size and position of a new main window: centred in the work area, stepped diagonally away from the
// windows of other running instances.
#pragma once

#include <windows.h>

#include <vector>

namespace ztr {

// At 96 DPI; scaled by the window's DPI.
inline constexpr int kPlacementMaxWidth = 980;
inline constexpr int kPlacementMaxHeight = 760;
inline constexpr int kPlacementStep = 32;
inline constexpr int kPlacementCandidates = 32;

// Pure maths: others are the rectangles of the visible, non-minimised windows of other instances.
// The size is 980 x 760 at 96 DPI, scaled to dpi and kept inside the work area; physical pixels throughout.
// leftRoom and rightRoom are the widths of the side windows shown beside it: when the window and they fit
// the work area together, the three are centred as one.
RECT ComputeNewWindowRect(const RECT& workArea, const std::vector<RECT>& others, UINT dpi, int leftRoom = 0,
                          int rightRoom = 0);

// Work area of the monitor nearest to window, or of the primary monitor when that is unknown.
RECT WorkAreaForWindow(HWND window);
// Rectangles of the other visible, non-minimised "Zantor.MainWindow" windows.
std::vector<RECT> OtherInstanceRects(HWND window);

// Sizes and positions a freshly created main window; does nothing when its rectangle is unknown.
void PlaceNewWindow(HWND window, int leftRoom = 0, int rightRoom = 0);

} // namespace ztr
