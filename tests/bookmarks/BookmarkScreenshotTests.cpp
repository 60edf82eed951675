// One picture of the bookmarks: painted in the hex view and listed in their window below it.
#include "BookmarkHarness.h"

#include "i18n/StringTable.h"

#include "ScreenCapture.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace ztr {
namespace {

using test::CaptureScreen;
using test::Image;

// Checks the picture by sampling a few pixels and counting distinct colours, so no reference image
// is needed. The PNG is written near the end, after the sampling.
TEST(BookmarkScreenshot, BookmarksPaintedInTheViewWithTheListOpen) {
    SetStringTableBaseDirectory(L"");
    SetStringTableLanguage(L"en-US");
    test::BookmarkHarness h;
    ASSERT_TRUE(h.Ok());

    h.AddFromSelection(0x00, 0x0B);
    h.AddFromSelection(0x24, 0x47);
    h.AddAtCaret(0x63);
    h.view.SetCaret(0x90, false);
    ASSERT_EQ(h.bookmarks.Count(), 3u);

    HWND list = h.bookmarks.Window();
    RedrawWindow(h.view.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // GDI may batch drawing calls, and the capture reads what is already on the screen. Flushing
    // and pumping first keeps late painting out of the comparison.
    GdiFlush();
    test::BookmarkHarness::Pump();
    RECT viewRect{};
    RECT listRect{};
    GetWindowRect(list, &listRect);
    POINT origin{0, 0};
    ClientToScreen(h.view.Window(), &origin);
    GetClientRect(h.view.Window(), &viewRect);
    OffsetRect(&viewRect, origin.x, origin.y);
    // Pixel (0, 0) of the shot is the top left corner of this union, which is why the sampling
    // below subtracts both.left and both.top from screen positions.
    RECT both{};
    UnionRect(&both, &viewRect, &listRect);
    const Image shot = CaptureScreen(both);
    ASSERT_FALSE(shot.Empty()) << "the screen cannot be captured";

    // The first bookmark's cells are tinted; the unmarked cells of the same row are not.
    const HexViewModel& model = h.view.Model();
    const auto& m = model.metrics;
    const int y = viewRect.top - both.top + model.ToPixels(m.margin + 0.5f * m.rowHeight);
    // A column is three characters wide, two digits and a gap, so 2.5 lands mid-gap, clear of the
    // glyphs. Column 0 lies inside the first range, 0x00 to 0x0B; 13 and 14 lie past its end.
    auto gapPixel = [&](int column) {
        return shot.At(
            viewRect.left - both.left + model.ToPixels(model.HexStart() + (column * 3 + 2.5f) * m.hexCharWidth), y);
    };
    EXPECT_NE(gapPixel(0), gapPixel(13));
    EXPECT_EQ(gapPixel(13), gapPixel(14));
    const std::uint32_t marked = gapPixel(0);
    EXPECT_GT((marked >> 16) & 0xFF, marked & 0xFF) << std::hex << marked; // amber: more red than blue

    const std::size_t colours = test::DistinctColours(shot);
    EXPECT_GT(colours, 8u) << "the screenshot looks blank";
    EXPECT_GT(test::DistinctColours(CaptureScreen(listRect)), 8u) << "the list window looks blank";
    const std::wstring path = L"bookmarks_screenshot.png";
    EXPECT_TRUE(test::WritePng(shot, path));
    std::printf("screenshot: %ls (%zu colours)\n", path.c_str(), colours);
}

} // namespace
} // namespace ztr
