// Size and position of a new main window: centred in the work area, stepped diagonally away from the
// windows of other running instances.
#pragma once

#include <windows.h>

#include <vector>

namespace ztr {

inline constexpr int kPlacementMaxWidth = 980;
inline constexpr int kPlacementMaxHeight = 760;
inline constexpr int kPlacementStep = 32;
inline constexpr int kPlacementCandidates = 32;

// Pure maths: defaultRect is what the system chose for CW_USEDEFAULT, others the rectangles of the
// visible, non-minimised windows of other instances. Physical pixels throughout.
RECT ComputeNewWindowRect(const RECT& defaultRect, const RECT& workArea, const std::vector<RECT>& others);

// Work area of the monitor nearest to window, or of the primary monitor when that is unknown.
RECT WorkAreaForWindow(HWND window);
// Rectangles of the other visible, non-minimised "Zantor.MainWindow" windows.
std::vector<RECT> OtherInstanceRects(HWND window);

// Sizes and positions a freshly created main window; does nothing when its rectangle is unknown.
void PlaceNewWindow(HWND window);

} // namespace ztr
