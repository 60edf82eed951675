/*
 * Checks the main window's DPI and layout arithmetic on plain numbers, without creating a window.
 */
#include "app/MainWindowLayout.h"

#include <gtest/gtest.h>

namespace ztr {
namespace {

TEST(DpiScaling, ScalesLikeMulDiv) {
    struct Case {
        int value;
        UINT dpi;
        int expected;
    };
    // 6 at 120 DPI is 7.5 and must give 8: the result is rounded, not cut off.
    const Case cases[] = {{40, 96, 40}, {40, 120, 50}, {40, 144, 60}, {40, 192, 80}, {40, 168, 70},
                          {6, 120, 8},  {6, 144, 9},   {80, 72, 60},  {0, 144, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ScaleForDpi(c.value, c.dpi), c.expected) << c.value << " at " << c.dpi;
    }
    EXPECT_EQ(StatusBarMinHeight(96), 40);
    EXPECT_EQ(StatusBarMinHeight(144), 60);
}

TEST(DpiScaling, DpiChangedWParamCarriesDpiInHighWord) {
    EXPECT_EQ(DpiFromDpiChangedWParam(MAKEWPARAM(144, 144)), 144u);
    EXPECT_EQ(DpiFromDpiChangedWParam(MAKEWPARAM(192, 192)), 192u);
    // A zero high word falls back to 96, even with 120 in the low word.
    EXPECT_EQ(DpiFromDpiChangedWParam(MAKEWPARAM(120, 0)), 96u);
    EXPECT_EQ(DpiFromDpiChangedWParam(0), 96u);
}

TEST(DpiScaling, HexViewFillsClientAboveStatusBar) {
    RECT r = HexViewRectForClient(RECT{0, 0, 980, 700}, 40);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 980);
    EXPECT_EQ(r.bottom, 660);
    // A status bar of 60 in a height of 30 would put the bottom at -30; it stops at 0.
    RECT squeezed = HexViewRectForClient(RECT{0, 0, 300, 30}, 60);
    EXPECT_EQ(squeezed.right, 300);
    EXPECT_EQ(squeezed.bottom, 0);
}

} // namespace
} // namespace ztr
