/*
 * Checks two pure calculations by tables of rectangles: where a new main window opens, and where a
 * side window stands next to it. ComputeNewWindowRect takes the work area, the windows already
 * there, the DPI and optionally the room wanted on the left and right. PanelRectBeside takes the
 * main window, the work area, a width and a preferred side. No window is created, so the results
 * depend on the numbers alone and not on the screen of the machine.
 */
#include "app/WindowPlacement.h"
#include "ui/SideWindowPlacement.h"

#include <gtest/gtest.h>

#include <vector>

namespace ztr {
namespace {

RECT R(LONG l, LONG t, LONG r, LONG b) { return RECT{l, t, r, b}; }

struct PlacementCase {
    // Becomes the last part of the test's name, so it must be unique within the table and made of
    // letters, digits or underscores.
    const char* name;
    UINT dpi;
    RECT work;
    std::vector<RECT> others;
    RECT expected;
};

class NewWindowPlacement : public ::testing::TestWithParam<PlacementCase> {};

// The side windows that are on get their room beside the window when everything fits.
TEST(NewWindowPlacementWithPanels, CentresTheGroupWhenItFits) {
    const RECT work = R(0, 0, 1920, 1040);
    RECT got = ComputeNewWindowRect(work, {}, 96, 0, 521);
    // 980 for the window and 521 for the panel make 1501, which fits into 1920. The group starts
    // at 209, the window ends at 1189 and the panel at 1710.
    EXPECT_EQ(got.left, (1920 - 1501) / 2);
    EXPECT_EQ(got.right - got.left, 980);
    EXPECT_LE(got.right + 521, 1920);
    got = ComputeNewWindowRect(work, {}, 96, 701, 521);
    EXPECT_EQ(got.left, 470); // too wide together: centred alone
    got = ComputeNewWindowRect(R(0, 0, 2560, 1400), {}, 96, 701, 521);
    // 701 + 980 + 521 = 2202 fits into 2560 and leaves 179 on either side. The window itself
    // starts behind the left panel, at 179 + 701 = 880.
    EXPECT_EQ(got.left, (2560 - 2202) / 2 + 701);
    got = ComputeNewWindowRect(work, {}, 144, 0, 781); // 1470 + 781 > 1920
    EXPECT_EQ(got.left, 225);
}

TEST_P(NewWindowPlacement, PlacesAsExpected) {
    const PlacementCase& c = GetParam();
    RECT got = ComputeNewWindowRect(c.work, c.others, c.dpi);
    EXPECT_EQ(got.left, c.expected.left);
    EXPECT_EQ(got.top, c.expected.top);
    EXPECT_EQ(got.right, c.expected.right);
    EXPECT_EQ(got.bottom, c.expected.bottom);
}

const RECT kWork = R(0, 0, 1280, 720);
// The full size at 96 DPI is 980 x 760. 80 % of 720 is 576, so the height is cut, while 80 % of
// 1280 is 1024 and leaves the width alone. The margins are (1280 - 980) / 2 = 150 and (720 - 576)
// / 2 = 72.
const RECT kCentred = R(150, 72, 1130, 648); // 980 x 576
const RECT kFullScreen = R(0, 0, 1280, 720);

// In the wrapping cases the offset is taken modulo the free room plus one. Left is (150 + 192) mod
// 301 = 41 and top is (72 + 192) mod 145 = 119; the work area's origin is added afterwards, giving
// 141 and 169 for an origin of (100, 50).
INSTANTIATE_TEST_SUITE_P(
    Cases, NewWindowPlacement,
    ::testing::Values(
        PlacementCase{"FirstInstanceCentred", 96, kWork, {}, kCentred},
        // 1470 x 1140 at 144 DPI: the height is held to 80 % of the work area, the width is not.
        PlacementCase{"ScaledBy144Dpi", 144, R(0, 0, 1920, 1040), {}, R(225, 104, 1695, 936)},
        PlacementCase{"ScaledBy120Dpi", 120, R(0, 0, 2560, 1400), {}, R(667, 225, 1892, 1175)},
        PlacementCase{"ScaledBy192DpiOnA4kScreen", 192, R(0, 0, 3840, 2100), {}, R(940, 290, 2900, 1810)},
        PlacementCase{"ScaledSizeStillFitsTheWorkArea", 144, kWork, {}, R(128, 72, 1152, 648)},
        PlacementCase{"NoDpiCountsAs96", 0, kWork, {}, kCentred},
        PlacementCase{"LargeWorkAreaCapsSize", 96, R(0, 0, 1920, 1040), {}, R(470, 140, 1450, 900)},
        PlacementCase{"WorkAreaOfSecondMonitor", 96, R(1920, 40, 3840, 1080), {}, R(2390, 180, 3370, 940)},
        PlacementCase{"TinyWorkAreaKeepsOnePixel", 96, R(0, 0, 40, 30), {}, R(19, 14, 20, 15)},
        PlacementCase{"SecondInstanceSteps32", 96, kWork, {kCentred}, R(182, 104, 1162, 680)},
        PlacementCase{"ThirdInstanceSteps64", 96, kWork, {kCentred, R(182, 104, 1162, 680)}, R(214, 136, 1194, 712)},
        PlacementCase{"OtherMovedAwayLeavesCentre", 96, kWork, {R(1200, 0, 1280, 60)}, kCentred},
        PlacementCase{"FirstFreeCandidateTaken", 96, kWork, {R(150, 72, 200, 100)}, R(182, 104, 1162, 680)},
        // Candidates wrap inside the work area: with six windows covering everything the offset is
        // 192, which passes both edges.
        PlacementCase{"WrapsInsideWorkArea",
                      96,
                      kWork,
                      {kFullScreen, kFullScreen, kFullScreen, kFullScreen, kFullScreen, kFullScreen},
                      R(41, 119, 1021, 695)},
        PlacementCase{"WrapsRelativeToWorkOrigin",
                      96,
                      R(100, 50, 1380, 770),
                      {R(0, 0, 4000, 4000), R(0, 0, 4000, 4000), R(0, 0, 4000, 4000), R(0, 0, 4000, 4000),
                       R(0, 0, 4000, 4000), R(0, 0, 4000, 4000)},
                      R(141, 169, 1121, 745)}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace ztr

namespace ztr {
namespace {

struct PanelCase {
    const char* name;
    RECT work;
    RECT main;
    int width;
    PanelSide side;
    RECT expected;
};

class SidePanelPlacement : public ::testing::TestWithParam<PanelCase> {};

// Whatever the main window does, the side window lies inside the work area of the main window's monitor.
TEST_P(SidePanelPlacement, StaysInsideTheWorkArea) {
    const PanelCase& c = GetParam();
    const RECT got = PanelRectBeside(c.main, c.work, c.width, c.side);
    EXPECT_EQ(got.left, c.expected.left);
    EXPECT_EQ(got.top, c.expected.top);
    EXPECT_EQ(got.right, c.expected.right);
    EXPECT_EQ(got.bottom, c.expected.bottom);
    // These limits hold for every row, so a wrong expected rectangle in the table cannot slip
    // through unnoticed.
    EXPECT_GE(got.left, c.work.left);
    EXPECT_LE(got.right, c.work.right);
    EXPECT_GE(got.top, c.work.top);
    EXPECT_LE(got.bottom, c.work.bottom);
}

const RECT kScreen = R(0, 0, 1920, 1040);

// The rows fix the order of choice: the wanted side, then the other side, then overlapping the
// main window at the wanted edge. One pixel stays free between the two, so a main window ending at
// 1080 puts the panel at 1081. The height follows the main window, cut to the work area, and
// becomes the full work area when the two do not meet vertically.
INSTANTIATE_TEST_SUITE_P(
    Cases, SidePanelPlacement,
    ::testing::Values(
        PanelCase{"RoomOnTheRight", kScreen, R(100, 100, 1080, 860), 520, PanelSide::Right, R(1081, 100, 1601, 860)},
        PanelCase{"RoomOnTheLeft", kScreen, R(800, 100, 1780, 860), 520, PanelSide::Left, R(279, 100, 799, 860)},
        // The centred 980-pixel window of a 1920-pixel screen leaves 470 pixels on either side.
        PanelCase{"InspectorOverlapsAtTheRightEdge", kScreen, R(470, 140, 1450, 900), 520, PanelSide::Right,
                  R(1400, 140, 1920, 900)},
        PanelCase{"StructViewOverlapsAtTheLeftEdge", kScreen, R(470, 140, 1450, 900), 700, PanelSide::Left,
                  R(0, 140, 700, 900)},
        PanelCase{"NoRoomRightMovesLeft", kScreen, R(900, 100, 1880, 860), 520, PanelSide::Right,
                  R(379, 100, 899, 860)},
        PanelCase{"NoRoomLeftMovesRight", kScreen, R(40, 100, 1020, 860), 700, PanelSide::Left,
                  R(1021, 100, 1721, 860)},
        PanelCase{"MaximisedMainWindow", kScreen, R(-8, -8, 1928, 1048), 520, PanelSide::Right, R(1400, 0, 1920, 1040)},
        PanelCase{"TallerThanTheWorkAreaIsCut", kScreen, R(100, -50, 1080, 1300), 520, PanelSide::Right,
                  R(1081, 0, 1601, 1040)},
        PanelCase{"SecondMonitorLeftOfThePrimary", R(-1920, 0, 0, 1040), R(-1450, 140, -470, 900), 520,
                  PanelSide::Right, R(-520, 140, 0, 900)},
        PanelCase{"WorkAreaBelowATaskbarOnTop", R(0, 40, 1920, 1080), R(200, 10, 1180, 770), 520, PanelSide::Right,
                  R(1181, 40, 1701, 770)},
        PanelCase{"WiderThanTheWorkArea", R(0, 0, 400, 300), R(10, 10, 390, 290), 520, PanelSide::Left,
                  R(0, 10, 400, 290)},
        PanelCase{"MainWindowOffTheBottom", kScreen, R(100, 1100, 1080, 1800), 520, PanelSide::Right,
                  R(1081, 0, 1601, 1040)}),
    [](const ::testing::TestParamInfo<PanelCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace ztr
