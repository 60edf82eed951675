// Where the main window and its open side windows go, all together, kept free of window calls so that any work
// area, DPI and set of open windows can be checked directly.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace ztr {

// The struct view stands left of the main window; the inspector, bookmark list and edit history share a column
// on its right, top to bottom in this order. The overview and the strings list share a strip along the bottom of
// the work area, below the main window and both columns, left to right in this order: both are wide by nature
// (a plot along the file, a list of long texts), short windows would cramp them.
enum class SideWindow : std::uint8_t { StructView, Inspector, Bookmarks, History, Overview, Strings };
inline constexpr std::size_t kSideWindowCount = 6;

// The main window's smallest outer size at 96 DPI: the offsets and a few bytes above the status bar. Small, so
// that every side window fits beside it on a 1920-pixel screen at 144 DPI.
inline constexpr int kMainWindowMinWidth = 320;
inline constexpr int kMainWindowMinHeight = 240;

struct SideWindowWish {
    bool open = false;
    SIZE preferred{}; // outer size in pixels; the height counts only where windows share a column or the strip
    SIZE minimum{};   // the smallest the window can be made
};

struct DesktopLayoutRequest {
    RECT workArea{}; // of the main window's monitor
    UINT dpi = 96;
    RECT main{};
    SIZE mainMinimum{}; // zero: the 96-DPI minimum above, at dpi
    // The width that shows a whole row of the hex view: the side columns narrow before the main window goes below
    // it, and the main window below it before it goes below its minimum. Zero: no such width.
    int mainComfortWidth = 0;
    // The width the user gave the main window: where side windows leave room again (one closed, another
    // narrower), it grows back towards it, on the right first. Zero: it keeps its width.
    int mainWantedWidth = 0;
    // Its height likewise: where the strip leaves room again, its bottom edge grows back towards it. Zero: it
    // keeps its height.
    int mainWantedHeight = 0;
    // Maximised, or being moved or sized by the user: the main window stays as it is, the side windows follow.
    bool mainFixed = false;
    std::array<SideWindowWish, kSideWindowCount> sides{};
};

struct DesktopLayout {
    RECT main{};
    std::array<RECT, kSideWindowCount> sides{}; // empty for a closed window
    // The struct view beside a main window narrower than a whole row: it went to the bottom strip's first place.
    bool structViewInStrip = false;
    // The work area is too small for the main window's minimum beside the side windows' minimums (or the main
    // window is fixed where they do not fit): side windows then cover the main window at the work area's edges.
    bool overlapping = false;
};

inline std::size_t SideIndex(SideWindow window) { return static_cast<std::size_t>(window); }

// The side windows beside the main window, never covering it or each other while there is room: a main window
// that leaves them too little room is made narrower (its edges move inwards, its top and bottom stay), down to
// its minimum; then the side columns narrow towards their windows' minimums; only then do they overlap it.
// Room is given up in this order: the columns narrow towards their minimums; where the main window would still
// show less than the whole row it shows now, the struct view leaves the left column for the bottom strip (when
// the work area's height holds it there); then the main window narrows to its minimum. The strip takes its
// windows' preferred height (two fifths of the work area at most) but leaves the main window and the columns their
// minimum heights above it; the main window moves up above it, then its bottom edge does. A main window that has room keeps its rectangle.
DesktopLayout LayOutDesktop(const DesktopLayoutRequest& request);

} // namespace ztr
