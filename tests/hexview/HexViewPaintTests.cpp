/*
 * Composes the view's frame, turns it into an image and compares single pixels and colour counts
 * with what the palette and the view's layout metrics predict. The fixture gives each test a new
 * window and takes the drawing size from its client area. A test first sets document, theme and
 * caret, then renders, then reads pixels. The last test leaves the frame aside and checks an
 * ordinary window paint.
 */
#include "MemoryDocument.h"
#include "ScreenCapture.h"
#include "ViewHarness.h"

#include "ui/ThemeColours.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ztr {
namespace {

using test::ColourNear;
using test::MemoryDocument;
using test::ViewHarness;

// The view's composed frame, as the window shows it.
class OffscreenFrame {
public:
    // A frame larger than the asked size is accepted. A smaller or invalid one is refused and
    // leaves the previous image in place, so tests assert the result before they read pixels.
    bool Render(HexView& view, int width, int height) {
        const FrameBuffer& buffer = view.ComposeFrame();
        if (!buffer.Valid() || buffer.Width() < width || buffer.Height() < height) return false;
        image = test::ImageOfFrame(buffer);
        return true;
    }

    std::uint32_t At(int x, int y) const { return image.At(x, y); }
    std::size_t Colours(int left, int top, int right, int bottom) const {
        return test::DistinctColours(image, RECT{left, top, right, bottom});
    }

private:
    test::Image image;
};

// 0x00RRGGBB, as the frame reads.
std::uint32_t Opaque(const RgbaColor& c) {
    // Rounds to the nearest step: 0.5 gives 127.5 and so 128. Alpha is dropped, and a channel must
    // lie within 0 to 1 or its bits would spill into its neighbour.
    auto channel = [](float v) { return static_cast<std::uint32_t>(std::lround(v * 255.0f)); };
    return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

class HexViewPaint : public testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<ViewHarness>(kWidth, kHeight);
        ASSERT_TRUE(harness->Ok());
        RECT rc{};
        GetClientRect(harness->ViewWindow(), &rc);
        width = rc.right;
        height = rc.bottom;
    }

    bool FontDraws() const { return harness->view.Model().metrics.hexCharWidth > 2.0f; }

    static constexpr int kWidth = 720;
    static constexpr int kHeight = 400;
    std::unique_ptr<ViewHarness> harness;
    int width = 0;
    int height = 0;
    OffscreenFrame frame;
};

TEST_F(HexViewPaint, RowsSelectionAndBookmarksAreDrawn) {
    std::vector<std::uint8_t> bytes(16 * 8);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    MemoryDocument document(bytes);
    // The bookmark fills row 2, offsets 32 to 47, and the selection below stays in row 1, so the
    // two tints never overlap.
    std::vector<Bookmark> marks{{32, 47, L"b", 0x003CBEFF, true}};
    HexView& view = harness->view;
    view.SetDocument(&document);
    view.SetBookmarks(&marks);
    view.SetTheme(ThemeFromIndex(0));
    view.SelectRange(16, 20);
    ASSERT_TRUE(frame.Render(view, width, height));

    const HexViewModel& model = view.Model();
    const auto& m = model.metrics;
    const HexPalette palette = ThemePalette(ThemeFromIndex(0));
    const int marginY = 2;
    EXPECT_EQ(frame.At(width / 2, marginY), Opaque(palette.background));

    // A selected cell: the space right of its two digits is pure selection over the background.
    const int selectedX = model.ToPixels(model.HexStart() + (1 * 3 + 2.5f) * m.hexCharWidth);
    // Column 1 has its digits in character widths 3 and 4 and its space in width 5. Sampling at
    // 5.5 widths, halfway down the row, keeps clear of glyph pixels.
    const int row1Y = model.ToPixels(m.margin + 1.5f * m.rowHeight);
    const RgbaColor& s = palette.selection;
    const RgbaColor& bg = palette.background;
    // Plain alpha blending per channel: a selection of 0.2 at alpha 0.5 over a background of 1.0
    // gives 0.1 + 0.5 = 0.6.
    const RgbaColor blended{s.r * s.a + bg.r * (1 - s.a), s.g * s.a + bg.g * (1 - s.a), s.b * s.a + bg.b * (1 - s.a),
                            1};
    EXPECT_TRUE(ColourNear(frame.At(selectedX, row1Y), Opaque(blended), 3));

    // A bookmarked cell shows the bookmark's colour at 32 %.
    const int row2Y = model.ToPixels(m.margin + 2.5f * m.rowHeight);
    // A COLORREF keeps red in the lowest byte, so 0x003CBEFF is red 0xFF, green 0xBE and blue
    // 0x3C.
    const RgbaColor amber = ColorRefToRgba(0x003CBEFF, kBookmarkAlpha);
    const RgbaColor tinted{amber.r * 0.32f + bg.r * 0.68f, amber.g * 0.32f + bg.g * 0.68f,
                           amber.b * 0.32f + bg.b * 0.68f, 1};
    EXPECT_TRUE(ColourNear(frame.At(selectedX, row2Y), Opaque(tinted), 3));
    // The row behind the bookmark is plain background there.
    const int row3Y = model.ToPixels(m.margin + 3.5f * m.rowHeight);
    EXPECT_EQ(frame.At(selectedX, row3Y), Opaque(bg));

    if (!FontDraws()) GTEST_SKIP() << "no usable monospace font: the text cannot be checked";
    // Row 4 has neither selection nor bookmark, so colours besides the background must come from
    // the text.
    const int rowTop = model.ToPixels(m.margin + 4 * m.rowHeight);
    const int rowBottom = model.ToPixels(m.margin + 5 * m.rowHeight);
    EXPECT_GT(
        frame.Colours(model.ToPixels(m.margin), rowTop, model.ToPixels(m.margin + m.offsetColumnWidth), rowBottom), 2u)
        << "offset digits";
    EXPECT_GT(frame.Colours(model.ToPixels(model.HexStart()), rowTop, model.ToPixels(model.HexStart() + m.hexAreaWidth),
                            rowBottom),
              2u)
        << "hex digits";
    EXPECT_GT(frame.Colours(model.ToPixels(model.TextStart()), rowTop,
                            model.ToPixels(model.TextStart() + m.textAreaWidth), rowBottom),
              2u)
        << "text column";
    // Nothing is drawn below the last row.
    const int belowTop = model.ToPixels(m.margin + 9 * m.rowHeight);
    // The eight rows end where row 8 would begin; starting at row 9 leaves one row to spare.
    EXPECT_EQ(frame.Colours(0, belowTop, width, height), 1u);
}

TEST_F(HexViewPaint, EmptyDocumentPaintsOnlyTheBackground) {
    MemoryDocument empty;
    HexView& view = harness->view;
    view.SetDocument(&empty);
    view.SetTheme(ThemeFromIndex(7)); // outside the range: painted as the light theme
    view.ToggleEditMode();
    ASSERT_TRUE(frame.Render(view, width, height));
    EXPECT_EQ(frame.Colours(0, 0, width, height), 1u);
    // With one colour proved for the whole area, a single pixel is enough to identify it.
    EXPECT_EQ(frame.At(0, 0), Opaque(ThemePalette(ThemeFromIndex(0)).background));
}

TEST_F(HexViewPaint, InsertCaretBehindAFullLastRowGetsItsOwnRow) {
    MemoryDocument document(std::vector<std::uint8_t>(32, 0x41));
    HexView& view = harness->view;
    view.SetDocument(&document);
    view.SetTheme(ThemeFromIndex(3));
    view.SetEditable(true);
    view.ToggleEditMode();
    // Offset 32 is one past the last byte, a place for the caret in insert mode only, so the mode
    // is switched first.
    view.SetCaret(32, false);
    SetFocus(harness->ViewWindow());
    harness->Pump();
    ASSERT_TRUE(frame.Render(view, width, height));
    const HexViewModel& model = view.Model();
    const auto& m = model.metrics;
    const int y = model.ToPixels(m.margin + 2.5f * m.rowHeight);
    // The caret bar at column 0 of the extra row, in the caret colour.
    const int barX = model.ToPixels(model.HexStart() + 1.0f);
    EXPECT_TRUE(ColourNear(frame.At(barX, y), Opaque(ThemePalette(ThemeFromIndex(3)).caret), 2));
    // No digits in that row.
    const int top = model.ToPixels(m.margin + 2 * m.rowHeight) + 1;
    const int bottom = model.ToPixels(m.margin + 3 * m.rowHeight) - 1;
    // Starts 3 DIPs in to leave out the caret bar, which would count as a second colour.
    EXPECT_EQ(frame.Colours(model.ToPixels(model.HexStart() + 3.0f), top,
                            model.ToPixels(model.HexStart() + m.hexAreaWidth), bottom),
              1u);
    if (FontDraws()) {
        EXPECT_GT(frame.Colours(model.ToPixels(m.margin), top, model.ToPixels(m.margin + m.offsetColumnWidth), bottom),
                  1u)
            << "the extra row shows its offset";
    }
}

TEST_F(HexViewPaint, TheWindowItselfPaints) {
    MemoryDocument document(std::vector<std::uint8_t>(1000, 0x5A));
    harness->view.SetDocument(&document);
    // RDW_UPDATENOW has WM_PAINT handled before the call returns, so this does not depend on the
    // harness's pump, which is set to skip painting.
    RedrawWindow(harness->ViewWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // Nothing left to paint: the WM_PAINT handler validated the window, and one paint was enough.
    EXPECT_FALSE(GetUpdateRect(harness->ViewWindow(), nullptr, FALSE));
}

} // namespace
} // namespace ztr
