#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

#include <vector>

namespace ztr {
namespace {

RECT R(LONG l, LONG t, LONG r, LONG b) { return RECT{l, t, r, b}; }

struct PlacementCase {
    const char* name;
    RECT defaultRect;
    RECT work;
    std::vector<RECT> others;
    RECT expected;
};

class NewWindowPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(NewWindowPlacement, PlacesAsExpected) {
    const PlacementCase& c = GetParam();
    RECT got = ComputeNewWindowRect(c.defaultRect, c.work, c.others);
    EXPECT_EQ(got.left, c.expected.left);
    EXPECT_EQ(got.top, c.expected.top);
    EXPECT_EQ(got.right, c.expected.right);
    EXPECT_EQ(got.bottom, c.expected.bottom);
}

const RECT kBigDefault = R(26, 26, 1226, 926);
const RECT kWork = R(0, 0, 1280, 720);
const RECT kCentred = R(150, 72, 1130, 648); // 980 x 576
const RECT kFullScreen = R(0, 0, 1280, 720);

INSTANTIATE_TEST_SUITE_P(
    Cases, NewWindowPlacement,
    ::testing::Values(
        PlacementCase{"FirstInstanceCentred", kBigDefault, kWork, {}, kCentred},
        PlacementCase{"SmallerDefaultSizeWins", R(0, 0, 800, 500), kWork, {}, R(240, 110, 1040, 610)},
        PlacementCase{"LargeWorkAreaCapsSize", kBigDefault, R(0, 0, 1920, 1040), {}, R(470, 140, 1450, 900)},
        PlacementCase{"WorkAreaOfSecondMonitor", kBigDefault, R(1920, 40, 3840, 1080), {}, R(2390, 180, 3370, 940)},
        PlacementCase{"TinyWorkAreaKeepsOnePixel", kBigDefault, R(0, 0, 40, 30), {}, R(19, 14, 20, 15)},
        PlacementCase{"SecondInstanceSteps32", kBigDefault, kWork, {kCentred}, R(182, 104, 1162, 680)},
        PlacementCase{
            "ThirdInstanceSteps64", kBigDefault, kWork, {kCentred, R(182, 104, 1162, 680)}, R(214, 136, 1194, 712)},
        PlacementCase{"OtherMovedAwayLeavesCentre", kBigDefault, kWork, {R(1200, 0, 1280, 60)}, kCentred},
        PlacementCase{"FirstFreeCandidateTaken", kBigDefault, kWork, {R(150, 72, 200, 100)}, R(182, 104, 1162, 680)},
        // Candidates wrap inside the work area: with six windows covering everything the offset is
        // 192, which passes both edges.
        PlacementCase{"WrapsInsideWorkArea",
                      kBigDefault,
                      kWork,
                      {kFullScreen, kFullScreen, kFullScreen, kFullScreen, kFullScreen, kFullScreen},
                      R(41, 119, 1021, 695)},
        PlacementCase{"WrapsRelativeToWorkOrigin",
                      kBigDefault,
                      R(100, 50, 1380, 770),
                      {R(0, 0, 4000, 4000), R(0, 0, 4000, 4000), R(0, 0, 4000, 4000), R(0, 0, 4000, 4000),
                       R(0, 0, 4000, 4000), R(0, 0, 4000, 4000)},
                      R(141, 169, 1121, 745)}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace ztr
