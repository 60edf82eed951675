#include "app/DesktopLayout.h"

#include "base/DpiScaling.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace ztr {
namespace {

RECT R(LONG l, LONG t, LONG r, LONG b) { return RECT{l, t, r, b}; }

std::string Text(const RECT& r) {
    std::ostringstream out;
    out << '(' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << ')';
    return out.str();
}

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool Intersect(const RECT& a, const RECT& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

constexpr unsigned kStruct = 1, kInspector = 2, kBookmarks = 4, kHistory = 8, kAll = 15;
constexpr unsigned kOverview = 16, kStrings = 32, kStrip = kOverview | kStrings, kEvery = kAll | kStrip;

// The side windows as the program sizes them at 96 DPI (the inspector as wide as its English labels need),
// scaled to dpi.
DesktopLayoutRequest Request(UINT dpi, const RECT& work, const RECT& main, unsigned open) {
    const SIZE preferred[kSideWindowCount] = {{700, 640}, {612, 512}, {520, 200}, {400, 320}, {640, 300}, {600, 300}};
    const SIZE minimum[kSideWindowCount] = {{520, 260}, {420, 220}, {300, 120}, {240, 120}, {320, 200}, {320, 160}};
    DesktopLayoutRequest request;
    request.workArea = work;
    request.dpi = dpi;
    request.main = main;
    for (std::size_t i = 0; i < kSideWindowCount; ++i) {
        SideWindowWish& wish = request.sides[i];
        wish.open = (open & (1u << i)) != 0;
        wish.preferred = SIZE{ScaleForDpi(preferred[i].cx, dpi), ScaleForDpi(preferred[i].cy, dpi)};
        wish.minimum = SIZE{ScaleForDpi(minimum[i].cx, dpi), ScaleForDpi(minimum[i].cy, dpi)};
    }
    return request;
}

bool InStrip(const DesktopLayout& layout, std::size_t i) {
    return i == SideIndex(SideWindow::Overview) || i == SideIndex(SideWindow::Strings) ||
           (i == SideIndex(SideWindow::StructView) && layout.structViewInStrip);
}

// What holds for every layout: side windows inside the work area's width and never below their minimums; while
// there is room no two windows meet, the struct view is left of the main window, the inspector, list and
// history right of it, the strip's windows below both along the work area's bottom, and the main window is at
// least its minimum and inside the work area.
void ExpectSound(const DesktopLayoutRequest& request, const DesktopLayout& layout) {
    const RECT& work = request.workArea;
    const int mainMinimum = std::min<int>(ScaleForDpi(kMainWindowMinWidth, request.dpi), request.main.right - request.main.left);
    bool stripOpen = false;
    LONG stripTop = work.bottom;
    for (std::size_t i = 0; i < kSideWindowCount; ++i) {
        SCOPED_TRACE("side window " + std::to_string(i));
        const RECT& side = layout.sides[i];
        if (!request.sides[i].open) {
            EXPECT_TRUE(IsRectEmpty(&side)) << Text(side);
            continue;
        }
        EXPECT_GE(side.left, work.left) << Text(side);
        EXPECT_LE(side.right, work.right) << Text(side);
        EXPECT_GE(side.right - side.left, std::min<LONG>(request.sides[i].minimum.cx, work.right - work.left));
        EXPECT_GE(side.bottom - side.top, request.sides[i].minimum.cy);
        if (InStrip(layout, i)) {
            stripOpen = true;
            stripTop = side.top;
            EXPECT_EQ(side.bottom, work.bottom) << Text(side);
        }
        if (layout.overlapping) continue;
        EXPECT_GE(side.top, work.top) << Text(side);
        EXPECT_LE(side.bottom, work.bottom) << Text(side);
        EXPECT_FALSE(Intersect(side, layout.main)) << Text(side) << " main " << Text(layout.main);
        if (InStrip(layout, i)) {
            EXPECT_GT(side.top, layout.main.bottom);
        } else if (i == SideIndex(SideWindow::StructView)) {
            EXPECT_LT(side.right, layout.main.left);
        } else {
            EXPECT_GT(side.left, layout.main.right);
        }
        for (std::size_t j = i + 1; j < kSideWindowCount; ++j)
            if (request.sides[j].open) {
                EXPECT_FALSE(Intersect(side, layout.sides[j])) << Text(side) << Text(layout.sides[j]);
            }
    }
    if (!request.mainFixed) {
        EXPECT_GE(layout.main.right - layout.main.left, mainMinimum) << Text(layout.main);
        EXPECT_GE(layout.main.left, work.left);
        EXPECT_LE(layout.main.right, work.right);
        // Top and bottom are the user's, but where it moves up above the strip.
        if (!stripOpen || request.main.bottom < stripTop) {
            EXPECT_EQ(layout.main.top, request.main.top);
            EXPECT_EQ(layout.main.bottom, request.main.bottom);
        } else if (!layout.overlapping) {
            EXPECT_EQ(layout.main.bottom, stripTop - 1);
            EXPECT_GE(layout.main.bottom - layout.main.top, ScaleForDpi(kMainWindowMinHeight, request.dpi));
        }
    } else {
        EXPECT_TRUE(Same(layout.main, request.main));
    }
}

// Laid out again from where it put them, nothing moves: no window creeps with every relayout.
void ExpectSettled(const DesktopLayoutRequest& request, const DesktopLayout& layout) {
    DesktopLayoutRequest again = request;
    again.main = layout.main;
    for (std::size_t i = 0; i < kSideWindowCount; ++i)
        if (request.sides[i].open && !InStrip(layout, i))
            again.sides[i].preferred.cx = std::min(request.sides[i].preferred.cx,
                                                   layout.sides[i].right - layout.sides[i].left);
    const DesktopLayout second = LayOutDesktop(again);
    EXPECT_EQ(second.structViewInStrip, layout.structViewInStrip);
    EXPECT_TRUE(Same(second.main, layout.main)) << Text(second.main);
    for (std::size_t i = 0; i < kSideWindowCount; ++i)
        EXPECT_TRUE(Same(second.sides[i], layout.sides[i])) << i << " " << Text(second.sides[i]);
}

struct LayoutCase {
    const char* name;
    UINT dpi;
    RECT work;
    RECT main;
    unsigned open;
    bool overlapping;
    RECT expectedMain;
};

const RECT kFullHd = R(0, 0, 1920, 1040);

TEST(DesktopLayout, EveryWindowBesideTheOthersWhileTheWorkAreaHasRoom) {
    const LayoutCase cases[] = {
        {"nothing open keeps the window", 96, kFullHd, R(470, 140, 1450, 900), 0, false, R(470, 140, 1450, 900)},
        {"inspector fits on the right", 96, kFullHd, R(100, 100, 1080, 860), kInspector, false, R(100, 100, 1080, 860)},
        // The centred window leaves 470 pixels; the inspector needs 613: the right edge comes in.
        {"inspector narrows a centred window", 96, kFullHd, R(470, 140, 1450, 900), kInspector, false,
         R(470, 140, 1307, 900)},
        {"struct view pushes the left edge in", 96, kFullHd, R(470, 140, 1450, 900), kStruct, false,
         R(701, 140, 1450, 900)},
        {"struct view and inspector at 96 DPI", 96, kFullHd, R(470, 140, 1450, 900), kStruct | kInspector, false,
         R(701, 140, 1307, 900)},
        {"all at 96 DPI", 96, kFullHd, R(470, 140, 1450, 900), kAll, false, R(701, 140, 1307, 900)},
        // 1470 wide at 225 (the placement at 144 DPI): 1050 + 918 is more than the screen, so all three narrow.
        {"all at 144 DPI", 144, kFullHd, R(225, 104, 1695, 936), kAll, false, R(795, 104, 1275, 936)},
        {"struct view and inspector at 144 DPI", 144, kFullHd, R(225, 104, 1695, 936), kStruct | kInspector, false,
         R(795, 104, 1275, 936)},
        {"inspector at 144 DPI", 144, kFullHd, R(225, 104, 1695, 936), kInspector, false, R(225, 104, 1001, 936)},
        {"all at 192 DPI on a 4k screen", 192, R(0, 0, 3840, 2100), R(940, 290, 2900, 1810), kAll, false,
         R(1401, 290, 2615, 1810)},
        {"history alone", 120, R(0, 0, 2560, 1400), R(667, 225, 1892, 1175), kHistory, false,
         R(667, 225, 1892, 1175)},
        // A window at the right edge that would be narrower than its minimum moves instead.
        {"moves when its edge would pass its minimum", 96, kFullHd, R(1400, 100, 1900, 700), kBookmarks, false,
         R(899, 100, 1399, 700)},
        {"second monitor left of the primary", 96, R(-1920, 0, 0, 1040), R(-1450, 140, -470, 900), kAll, false,
         R(-1219, 140, -613, 900)},
        {"work area below a taskbar on top", 96, R(0, 40, 1920, 1080), R(200, 10, 1180, 770), kInspector, false,
         R(200, 10, 1180, 770)},
        // 1024 pixels at 144 DPI: 780 + 630 + 480 cannot fit.
        {"too small at 144 DPI", 144, R(0, 0, 1024, 740), R(0, 0, 1024, 740), kAll, true, R(0, 0, 480, 740)},
        {"too small for struct view and inspector", 96, R(0, 0, 1000, 700), R(100, 50, 900, 650), kStruct | kInspector,
         true, R(100, 50, 420, 650)},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DesktopLayoutRequest request = Request(c.dpi, c.work, c.main, c.open);
        const DesktopLayout layout = LayOutDesktop(request);
        EXPECT_EQ(layout.overlapping, c.overlapping);
        EXPECT_TRUE(Same(layout.main, c.expectedMain)) << Text(layout.main);
        ExpectSound(request, layout);
        ExpectSettled(request, layout);
    }
}

// With a whole row's width given, the side columns narrow towards their minimums before the main window goes
// below it; where even their minimums leave less, the main window takes what is left down to its own minimum.
TEST(DesktopLayout, SideColumnsNarrowBeforeTheMainWindowLosesAWholeRow) {
    struct ComfortCase {
        const char* name;
        UINT dpi;
        RECT main;
        int comfort;
        RECT expectedMain;
    };
    const ComfortCase cases[] = {
        {"a whole row fits once the columns narrow", 96, R(470, 140, 1450, 900), 760, R(626, 140, 1386, 900)},
        {"wider than the window: the columns go to their minimums and it moves", 96, R(470, 140, 1450, 900), 1100,
         R(521, 140, 1499, 900)},
        {"a whole row kept where moving the edges alone would leave less", 96, R(470, 140, 1450, 900), 900,
         R(559, 140, 1459, 900)},
        // The struct view's column and the inspector's leave less than the row: the struct view goes below (where
        // it has no room below, the main window gets what lies between the columns' minimums, see the next test).
        {"a whole row at 144 DPI with the struct view below", 144, R(225, 104, 1695, 936), 1000,
         R(0, 0, 1001, 623)},
    };
    for (const ComfortCase& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopLayoutRequest request = Request(c.dpi, kFullHd, c.main, kAll);
        request.mainComfortWidth = c.comfort;
        const DesktopLayout layout = LayOutDesktop(request);
        EXPECT_FALSE(layout.overlapping);
        EXPECT_TRUE(Same(layout.main, c.expectedMain)) << Text(layout.main);
        ExpectSound(request, layout);
    }
}

// The overview and the strings list share a strip along the work area's bottom, under the main window and both
// columns: the strip as tall as they wish while the main window and the columns keep their minimum heights above
// it, the main window's bottom edge moved up to it.
TEST(DesktopLayout, TheOverviewAndTheStringsListShareAStripAlongTheBottom) {
    struct StripCase {
        const char* name;
        UINT dpi;
        RECT work;
        RECT main;
        unsigned open;
        bool overlapping;
        RECT expectedMain;
        RECT expectedOverview; // empty: closed
        RECT expectedStrings;
    };
    const RECT none{};
    const StripCase cases[] = {
        {"overview alone spans the width", 96, kFullHd, R(470, 140, 1450, 900), kOverview, false,
         R(470, 0, 1450, 739), R(0, 740, 1920, 1040), none},
        {"strings alone", 96, kFullHd, R(470, 140, 1450, 900), kStrings, false, R(470, 0, 1450, 739), none,
         R(0, 740, 1920, 1040)},
        {"both: the overview its width, the list the rest", 96, kFullHd, R(470, 140, 1450, 900), kStrip, false,
         R(470, 0, 1450, 739), R(0, 740, 640, 1040), R(641, 740, 1920, 1040)},
        {"a main window above the strip keeps its rectangle", 96, kFullHd, R(470, 40, 1450, 700), kStrip, false,
         R(470, 40, 1450, 700), R(0, 740, 640, 1040), R(641, 740, 1920, 1040)},
        // Left of the right column, which keeps the work area's height.
        {"everything open at 96 DPI", 96, kFullHd, R(470, 140, 1450, 900), kEvery, false, R(701, 0, 1307, 739),
         R(0, 740, 640, 1040), R(641, 740, 1307, 1040)},
        // Two fifths of the work area, less than its 450 pixels; the main window moves up to keep what it can.
        {"everything open at 144 DPI", 144, kFullHd, R(225, 104, 1695, 936), kEvery, false, R(795, 0, 1275, 623),
         R(0, 624, 647, 1040), R(648, 624, 1275, 1040)},
        // The main window keeps its height: it moves up from 700 to 439 at the top.
        {"a low main window moves up", 96, kFullHd, R(470, 700, 1450, 1000), kStrip, false, R(470, 439, 1450, 739),
         R(0, 740, 640, 1040), R(641, 740, 1920, 1040)},
        // 1366 by 728: the columns narrow in proportion; the strip fits left of the right one.
        {"a 1366 by 728 screen with everything", 96, R(0, 0, 1366, 728), R(200, 50, 1166, 700), kEvery, false,
         R(571, 0, 891, 436), R(0, 437, 453, 728), R(454, 437, 891, 728)},
        // 900 pixels left of the right column, less than 480 + 480: the strip along the whole width, the column
        // ending above it.
        {"a strip too wide to stand beside the right column", 144, kFullHd, R(0, 104, 900, 936), kInspector | kStrip,
         false, R(0, 0, 900, 623), R(0, 624, 960, 1040), R(961, 624, 1920, 1040)},
        // 1024 by 600 at 144 DPI: the strip's 300 pixels and the right column's minimums cannot both fit.
        {"too short at 144 DPI", 144, R(0, 0, 1024, 600), R(0, 0, 1024, 600), kInspector | kBookmarks | kStrip, true,
         R(0, 0, 480, 299), R(0, 300, 513, 600), R(514, 300, 1024, 600)},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DesktopLayoutRequest request = Request(c.dpi, c.work, c.main, c.open);
        const DesktopLayout layout = LayOutDesktop(request);
        EXPECT_EQ(layout.overlapping, c.overlapping);
        EXPECT_FALSE(layout.structViewInStrip);
        EXPECT_TRUE(Same(layout.main, c.expectedMain)) << Text(layout.main);
        EXPECT_TRUE(Same(layout.sides[SideIndex(SideWindow::Overview)], c.expectedOverview))
            << Text(layout.sides[SideIndex(SideWindow::Overview)]);
        EXPECT_TRUE(Same(layout.sides[SideIndex(SideWindow::Strings)], c.expectedStrings))
            << Text(layout.sides[SideIndex(SideWindow::Strings)]);
        ExpectSound(request, layout);
        ExpectSettled(request, layout);
    }
}

// Where the columns at their minimums would leave the main window less than the whole row it shows, the struct
// view leaves its column for the strip's first place, so that the hex view keeps its sixteen bytes; it stays
// where the work area's height has no room for it below, where the main window shows no whole row anyway, or
// where the row fits beside it.
TEST(DesktopLayout, TheStructViewGivesUpItsColumnBeforeTheMainWindowLosesAWholeRow) {
    struct RowCase {
        const char* name;
        UINT dpi;
        RECT work;
        RECT main;
        unsigned open;
        int comfort;
        bool inStrip;
        RECT expectedMain;
    };
    const RowCase cases[] = {
        {"all four at 144 DPI on a 1200-pixel-high screen", 144, R(0, 0, 1920, 1160), R(225, 104, 1695, 936), kAll,
         1140, true, R(0, 0, 1140, 695)},
        {"everything at 144 DPI on 1920 by 1200", 144, R(0, 0, 1920, 1160), R(225, 104, 1695, 936), kEvery, 1140,
         true, R(0, 0, 1140, 695)},
        // Two fifths of the work area's height at the most: the struct view's 960 pixels would leave the main
        // window its minimum.
        {"struct view and inspector at 144 DPI on 1920 by 1080", 144, kFullHd, R(225, 104, 1695, 936),
         kStruct | kInspector, 1140, true, R(0, 0, 1140, 623)},
        {"all four at 144 DPI on 1920 by 1080: left of the right column", 144, kFullHd, R(225, 104, 1695, 936), kAll,
         1140, true, R(0, 0, 1140, 623)},
        {"no room below it on a 740-pixel-high work area", 144, R(0, 0, 1920, 740), R(225, 104, 1695, 700), kAll,
         1140, false, R(781, 104, 1289, 700)},
        {"the row fits beside it at 96 DPI", 96, kFullHd, R(470, 140, 1450, 900), kEvery, 760, false,
         R(626, 0, 1386, 739)},
        {"the window shows no whole row now", 144, R(0, 0, 1920, 1160), R(600, 104, 1300, 936), kAll, 1140, false,
         R(781, 104, 1289, 936)},
        {"no row width given", 144, R(0, 0, 1920, 1160), R(225, 104, 1695, 936), kAll, 0, false,
         R(795, 104, 1275, 936)},
        {"all four at 192 DPI on a 4k screen", 192, R(0, 0, 3840, 2100), R(940, 290, 2900, 1810), kAll, 1520, false,
         R(1253, 290, 2773, 1810)},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopLayoutRequest request = Request(c.dpi, c.work, c.main, c.open);
        request.mainComfortWidth = c.comfort;
        const DesktopLayout layout = LayOutDesktop(request);
        EXPECT_FALSE(layout.overlapping);
        EXPECT_EQ(layout.structViewInStrip, c.inStrip);
        EXPECT_TRUE(Same(layout.main, c.expectedMain)) << Text(layout.main);
        if (c.inStrip) {
            EXPECT_GE(layout.main.right - layout.main.left, c.comfort);
        }
        ExpectSound(request, layout);
        ExpectSettled(request, layout);
    }
}

// A side window closed gives its room back: the main window grows towards the width the user gave it, the
// right edge first, never past the columns still open, and towards its height, never into the strip.
TEST(DesktopLayout, RoomGivenBackGoesToTheMainWindow) {
    struct GrowCase {
        const char* name;
        RECT main;
        unsigned open;
        int wanted;
        RECT expectedMain;
    };
    const GrowCase cases[] = {
        {"struct view closed: back to its width on the left", R(701, 140, 1307, 900), kInspector, 980,
         R(327, 140, 1307, 900)},
        {"everything closed: the right edge, then the left", R(701, 140, 1307, 900), 0, 980, R(701, 140, 1681, 900)},
        {"inspector closed: the right edge up to the struct view's column", R(701, 140, 1307, 900), kStruct, 980,
         R(701, 140, 1681, 900)},
        {"wider than the room: up to the columns", R(701, 140, 1307, 900), kStruct | kInspector, 980,
         R(701, 140, 1307, 900)},
        {"moved off the column, then grown on the left", R(1000, 140, 1600, 900), kInspector, 800,
         R(507, 140, 1307, 900)},
        {"no wish: it keeps its width", R(701, 140, 1307, 900), kInspector, 0, R(701, 140, 1307, 900)},
    };
    // Its height likewise: the strip closed, the bottom edge goes back down, never past the strip still open.
    struct TallCase {
        const char* name;
        RECT main;
        unsigned open;
        int wanted;
        RECT expectedMain;
    };
    const TallCase tall[] = {
        {"strip closed: the bottom edge back down", R(470, 140, 1307, 739), kInspector, 760, R(470, 140, 1307, 900)},
        {"taller than the work area: down to its bottom", R(470, 140, 1450, 739), 0, 1200, R(470, 140, 1450, 1040)},
        {"the strings list still open: down to it", R(470, 140, 1450, 600), kStrings, 760, R(470, 140, 1450, 739)},
        {"shorter than it is: it keeps its height", R(470, 140, 1450, 739), 0, 400, R(470, 140, 1450, 739)},
    };
    for (const TallCase& c : tall) {
        SCOPED_TRACE(c.name);
        DesktopLayoutRequest request = Request(96, kFullHd, c.main, c.open);
        request.mainWantedHeight = c.wanted;
        const DesktopLayout layout = LayOutDesktop(request);
        EXPECT_FALSE(layout.overlapping);
        EXPECT_TRUE(Same(layout.main, c.expectedMain)) << Text(layout.main);
    }
    for (const GrowCase& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopLayoutRequest request = Request(96, kFullHd, c.main, c.open);
        request.mainWantedWidth = c.wanted;
        const DesktopLayout layout = LayOutDesktop(request);
        EXPECT_FALSE(layout.overlapping);
        EXPECT_TRUE(Same(layout.main, c.expectedMain)) << Text(layout.main);
        ExpectSound(request, layout);
    }
}

TEST(DesktopLayout, SideWindowsSitBesideTheMainWindowAndShareTheRightColumn) {
    const DesktopLayoutRequest request = Request(96, kFullHd, R(701, 140, 1307, 900), kAll);
    const DesktopLayout layout = LayOutDesktop(request);
    ASSERT_FALSE(layout.overlapping);
    const RECT& structView = layout.sides[SideIndex(SideWindow::StructView)];
    const RECT& inspector = layout.sides[SideIndex(SideWindow::Inspector)];
    const RECT& list = layout.sides[SideIndex(SideWindow::Bookmarks)];
    const RECT& history = layout.sides[SideIndex(SideWindow::History)];
    EXPECT_TRUE(Same(structView, R(0, 140, 700, 900))) << Text(structView);
    // Their preferred heights (512 + 200 + 320) are more than the main window's 760: the column takes the work
    // area's height; top to bottom, one pixel apart, the last one taking what remains.
    EXPECT_TRUE(Same(inspector, R(1308, 0, 1920, 512))) << Text(inspector);
    EXPECT_TRUE(Same(list, R(1308, 513, 1920, 713))) << Text(list);
    EXPECT_TRUE(Same(history, R(1308, 714, 1920, 1040))) << Text(history);

    // The inspector and the list fit the main window's height: they share it, the list stretched.
    const DesktopLayout two = LayOutDesktop(Request(96, kFullHd, R(701, 140, 1307, 900), kInspector | kBookmarks));
    EXPECT_TRUE(Same(two.sides[SideIndex(SideWindow::Inspector)], R(1308, 140, 1920, 652)));
    EXPECT_TRUE(Same(two.sides[SideIndex(SideWindow::Bookmarks)], R(1308, 653, 1920, 900)));
}

// A single window is as tall as a main window 300 pixels high; three are not, and take the work area's height,
// none below its minimum.
TEST(DesktopLayout, AShortColumnTakesTheWorkAreasHeight) {
    const DesktopLayout one = LayOutDesktop(Request(96, kFullHd, R(701, 400, 1307, 700), kInspector));
    EXPECT_TRUE(Same(one.sides[SideIndex(SideWindow::Inspector)], R(1308, 400, 1920, 700)));
    const DesktopLayoutRequest request = Request(96, kFullHd, R(701, 400, 1307, 700), kInspector | kBookmarks | kHistory);
    const DesktopLayout layout = LayOutDesktop(request);
    ExpectSound(request, layout);
    EXPECT_EQ(layout.sides[SideIndex(SideWindow::Inspector)].top, 0);
    EXPECT_EQ(layout.sides[SideIndex(SideWindow::History)].bottom, 1040);
}

// Adding a bookmark opens the list: the main window keeps its place, whatever else is open, at any DPI.
TEST(DesktopLayout, OpeningTheBookmarkListDoesNotMoveTheMainWindow) {
    struct Screen {
        UINT dpi;
        RECT work;
        RECT main;
    };
    const Screen screens[] = {{96, kFullHd, R(470, 140, 1450, 900)},
                              {120, R(0, 0, 2560, 1400), R(667, 225, 1892, 1175)},
                              {144, kFullHd, R(225, 104, 1695, 936)},
                              {192, R(0, 0, 3840, 2100), R(940, 290, 2900, 1810)}};
    for (const Screen& screen : screens) {
        for (unsigned before : {0u, kInspector, kStruct, kStruct | kInspector, kHistory, kStruct | kHistory}) {
            SCOPED_TRACE("dpi " + std::to_string(screen.dpi) + " open " + std::to_string(before));
            const DesktopLayout settled = LayOutDesktop(Request(screen.dpi, screen.work, screen.main, before));
            const DesktopLayoutRequest adding = Request(screen.dpi, screen.work, settled.main, before | kBookmarks);
            const DesktopLayout after = LayOutDesktop(adding);
            ExpectSound(adding, after);
            EXPECT_EQ(after.main.top, settled.main.top);
            EXPECT_EQ(after.main.bottom, settled.main.bottom);
            // It only narrows; it gives way sideways only once it is down to its minimum.
            if (after.main.right - after.main.left > ScaleForDpi(kMainWindowMinWidth, screen.dpi)) {
                EXPECT_EQ(after.main.left, settled.main.left) << Text(after.main);
            }
            // Beside the inspector, which is wider than the list, not even its width changes.
            if (before & kInspector) {
                EXPECT_TRUE(Same(after.main, settled.main)) << Text(after.main);
            }
        }
    }
}

// Maximised, or while the user drags it: the main window is left alone and the side windows take the edges.
TEST(DesktopLayout, AFixedMainWindowStaysAndTheSideWindowsCoverItsEdges) {
    DesktopLayoutRequest request = Request(96, kFullHd, R(-8, -8, 1928, 1048), kStruct | kInspector);
    request.mainFixed = true;
    const DesktopLayout layout = LayOutDesktop(request);
    EXPECT_TRUE(layout.overlapping);
    ExpectSound(request, layout);
    EXPECT_TRUE(Same(layout.sides[SideIndex(SideWindow::StructView)], R(0, 0, 700, 1040)));
    EXPECT_TRUE(Same(layout.sides[SideIndex(SideWindow::Inspector)], R(1308, 0, 1920, 1040)));

    request.main = R(750, 100, 1300, 800); // moved by the user to where both fit
    const DesktopLayout moved = LayOutDesktop(request);
    EXPECT_FALSE(moved.overlapping);
    EXPECT_TRUE(Same(moved.main, request.main));
    EXPECT_TRUE(Same(moved.sides[SideIndex(SideWindow::StructView)], R(49, 100, 749, 800)));
    EXPECT_TRUE(Same(moved.sides[SideIndex(SideWindow::Inspector)], R(1301, 100, 1913, 800)));
}

} // namespace
} // namespace ztr
