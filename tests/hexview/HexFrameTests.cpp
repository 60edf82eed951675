// The retained frame: what each compose redraws, that a kept frame equals a freshly drawn one, themes, carets,
// text from fallback fonts and high DPI.
#include "MemoryDocument.h"
#include "TempDir.h"
#include "ScreenCapture.h"
#include "ViewHarness.h"

#include "document/EditableDocument.h"
#include "ui/ThemeColours.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ztr {
namespace {

using test::ColourNear;
using test::ImageOfFrame;
using test::MemoryDocument;
using test::ViewHarness;

// 0xFFRRGGBB, as FrameBuffer::At reads; the image helpers ignore the alpha byte.
std::uint32_t Packed(const RgbaColor& c) {
    // Alpha is not passed on, so a translucent palette colour has to be blended with its
    // background before it comes here.
    return PixelColor{ChannelByte(c.r), ChannelByte(c.g), ChannelByte(c.b)}.Packed();
}

RECT ToRect(const PixelRect& r) { return {r.left, r.top, r.right, r.bottom}; }

std::size_t CountNear(const FrameBuffer& frame, const PixelRect& r, std::uint32_t colour, int tolerance) {
    return test::CountNear(ImageOfFrame(frame), ToRect(r), colour, tolerance);
}

std::size_t Colours(const FrameBuffer& frame, const PixelRect& r) {
    return test::DistinctColours(ImageOfFrame(frame), ToRect(r));
}

// Each test gets its own harness of 760 by 420. Tests compose a frame and probe its pixels at
// places worked out from the model's layout, so they follow the metrics of whatever font is in
// use.
class HexFrameTest : public testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<ViewHarness>(760, 420);
        ASSERT_TRUE(harness->Ok());
    }

    HexView& View() { return harness->view; }
    const HexViewModel& Model() { return harness->view.Model(); }

    // A cell's rectangle in device pixels: hex cell (3 characters wide) or text cell.
    PixelRect Cell(std::uint64_t screenRow, int column, bool text) {
        // The layout is in DIPs and is scaled by dpi / 96 at the end. Each edge is rounded from
        // its absolute position, not from a rounded width, so neighbouring cells share an edge: at
        // 144 dpi an edge at 27 DIPs is 40.5 and becomes pixel 41. Rows count from the top of the
        // view, and no scroll offset is subtracted here.
        const HexViewModel& m = Model();
        const float y = m.metrics.margin + static_cast<float>(screenRow) * m.metrics.rowHeight;
        const float x = text ? m.TextStart() + static_cast<float>(column) * m.metrics.textCharWidth
                             : m.HexStart() + static_cast<float>(column) * 3.0f * m.metrics.hexCharWidth;
        const float w = text ? m.metrics.textCharWidth : 3.0f * m.metrics.hexCharWidth;
        auto px = [&](float v) { return static_cast<int>(std::lround(v * static_cast<float>(m.dpi) / 96.0f)); };
        return {px(x), px(y), px(x + w), px(y + m.metrics.rowHeight)};
    }

    // A pixel of the cell right of its two digits: fill only, no glyph.
    std::uint32_t GapPixel(std::uint64_t screenRow, int column) {
        // The third character of a hex cell is blank, so two pixels in from the right edge lies
        // clear of the digits. Each call composes the frame anew and so sees the latest state.
        const PixelRect r = Cell(screenRow, column, false);
        return View().ComposeFrame().At(r.right - 2, (r.top + r.bottom) / 2);
    }

    // A character width of 2 DIPs or less is taken to mean that no usable font was found; tests
    // that look for glyphs then skip those checks.
    bool FontDraws() { return Model().metrics.hexCharWidth > 2.0f; }

    std::unique_ptr<ViewHarness> harness;
};

TEST_F(HexFrameTest, AKeptFrameEqualsAFreshlyDrawnOneAfterEveryChange) {
    std::vector<std::uint8_t> bytes(16 * 200);
    // Printable characters from 0x20 to 0x79. The pattern repeats after 90 bytes, which is no
    // multiple of 16, so neighbouring rows differ and a row kept in the wrong place shows up.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0x20 + i % 90);
    // Multi-byte characters across row boundaries, so that a row's text depends on its neighbours.
    const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
    // Three characters of three bytes each fill offsets 14 to 22. The first has two bytes in row 0
    // and its last in row 1, so neither row can be decoded alone.
    std::copy(japanese.begin(), japanese.end(), bytes.begin() + 14);
    MemoryDocument document(bytes);
    std::vector<Bookmark> marks;
    HexView& view = View();
    view.SetDocument(&document);
    view.SetBookmarks(&marks);
    view.SetEditable(true);
    view.SetEncoding(EncodingId::Utf8);
    // Without this first compose the first step would have no kept frame to build on.
    view.ComposeFrame();

    // Steps run in order on the same view and build on each other; the name says in a failure
    // which change left stale pixels.
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"caret right", [&] { view.MoveCaretBy(1, false); }},
        {"caret down a row", [&] { view.MoveCaretBy(16, false); }},
        {"selection across rows", [&] { view.SelectRange(12, 40); }},
        {"scroll one row", [&] { view.ScrollToRow(1); }},
        {"scroll back", [&] { view.ScrollToRow(0); }},
        {"page down", [&] { harness->Key(VK_NEXT); }},
        {"scroll by many rows", [&] { view.ScrollToRow(3); }},
        {"typed digits",
         [&] {
             // Offset 64 is the start of row 4, which the previous step scrolled into view. The
             // two digits overwrite that byte with 0xAB.
             view.SetCaret(64, false);
             harness->Char(L'a');
             harness->Char(L'b');
         }},
        {"insert mode", [&] { view.ToggleEditMode(); }},
        {"inserted byte",
         [&] {
             // In insert mode the first digit is held and the second puts 0x41 into the document;
             // Backspace in the next step takes that byte out again.
             harness->Char(L'4');
             harness->Char(L'1');
         }},
        {"deleted byte", [&] { harness->Key(VK_BACK); }},
        {"bookmark",
         [&] {
             // The view holds a pointer to this vector and cannot see it grow, so the step has to
             // ask for the redraw itself.
             marks.push_back({40, 90, L"b", 0x003CBEFF, true});
             view.RedrawAll();
         }},
        {"focus lost",
         [&] {
             SetFocus(nullptr);
             harness->Pump();
         }},
        {"theme", [&] { view.SetTheme(ThemeFromIndex(2)); }},
        {"encoding", [&] { view.SetEncoding(EncodingId::ShiftJis); }},
        {"horizontal scroll", [&] { view.ScrollToX(24); }},
    };
    for (const Step& step : steps) {
        step.change();
        harness->Pump();
        // The pixels are copied out because the next compose draws into the same retained frame.
        const std::vector<std::uint32_t> kept = ImageOfFrame(view.ComposeFrame()).pixels;
        // Discards what was kept, so the second compose draws each row from the current state and
        // serves as the reference.
        view.RedrawAll();
        const std::vector<std::uint32_t> fresh = ImageOfFrame(view.ComposeFrame()).pixels;
        ASSERT_EQ(kept.size(), fresh.size()) << step.name;
        // Counting all differing pixels, not stopping at the first, shows in a failure whether a
        // single cell or whole rows are stale.
        std::size_t differing = 0;
        for (std::size_t i = 0; i < kept.size(); ++i) differing += kept[i] != fresh[i] ? 1 : 0;
        EXPECT_EQ(differing, 0u) << "after " << step.name;
    }
}

TEST_F(HexFrameTest, EachChangeRedrawsOnlyTheRowsItTouches) {
    std::vector<std::uint8_t> bytes(16 * 100);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0x30 + i % 61);
    MemoryDocument document(bytes);
    HexView& view = View();
    view.SetDocument(&document);
    view.SetEditable(true);
    view.ComposeFrame();
    const std::size_t visible = Model().VisibleRows();
    // The checks below move the caret as far as row 3 and subtract 3 from this number, so a very
    // low window would make them meaningless.
    ASSERT_GT(visible, 6u);

    // Rows drawn by one change, however many composes it took.
    auto rowsDrawnBy = [&](const std::function<void()>& change) {
        // The counter runs on for the life of the frame, so the difference also includes rows
        // drawn by the change itself before the compose that follows it.
        const std::size_t before = view.Frame().RowsDrawnInAll();
        change();
        view.ComposeFrame();
        return view.Frame().RowsDrawnInAll() - before;
    };
    view.SetCaret(17, false);
    EXPECT_EQ(rowsDrawnBy([] {}), 0u) << "nothing changed";
    EXPECT_EQ(rowsDrawnBy([&] { view.SetCaret(18, false); }), 1u) << "caret within a row";
    // 18 + 32 is 50, row 3 column 2. The old row 1 has to lose its caret and row 3 has to gain
    // one.
    EXPECT_EQ(rowsDrawnBy([&] { view.SetCaret(18 + 32, false); }), 2u) << "caret to another row: the old and the new";
    EXPECT_EQ(rowsDrawnBy([&] { harness->Char(L'f'); }), 1u) << "an overwritten digit: its row";

    // The other visible rows must be reused at their new height; drawing them all again would go
    // past the limit of 4.
    const std::size_t scrolledRows = rowsDrawnBy([&] { view.ScrollToRow(1); });
    EXPECT_LE(scrolledRows, 4u) << "a one-row scroll draws the new row and the margin rows";

    view.ToggleEditMode();
    view.SetCaret(16 * 3, false);
    // The first digit is typed outside the measurement because it only waits for the second. The
    // second inserts the byte at the start of row 3 and moves every later byte by one cell. After
    // the scroll by one, rows 1 and 2 stand above it and may be kept, and the bound leaves one row
    // to spare.
    harness->Char(L'1');
    EXPECT_GE(rowsDrawnBy([&] { harness->Char(L'2'); }), visible - 3) << "an inserted byte shifts every row below";
}

// The parameter is a theme index, so each theme is reported as a test of its own and still has the
// fixture's helpers.
class HexFrameThemes : public HexFrameTest, public testing::WithParamInterface<std::uint32_t> {};

TEST_P(HexFrameThemes, BackgroundTextAndOffsetsInTheThemeColours) {
    std::vector<std::uint8_t> bytes(16 * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0x30 + i % 40);
    MemoryDocument document(bytes);
    HexView& view = View();
    view.SetDocument(&document);
    view.SetTheme(ThemeFromIndex(GetParam()));
    const FrameBuffer& frame = view.ComposeFrame();
    const HexPalette palette = ThemePalette(ThemeFromIndex(GetParam()));
    // One pixel near each of two opposite corners, away from the text. These checks come before
    // the skip, so they run even without a usable font.
    EXPECT_EQ(frame.At(1, 1), Packed(palette.background));
    EXPECT_EQ(frame.At(frame.Width() - 2, frame.Height() - 2), Packed(palette.background));
    if (!FontDraws()) GTEST_SKIP() << "no usable monospace font: the text cannot be checked";
    const HexViewModel& m = Model();
    auto px = [&](float v) { return static_cast<int>(std::lround(v * static_cast<float>(m.dpi) / 96.0f)); };
    // The probes cover the first row alone, cut into its offset, hex and text columns with the
    // same rounding as Cell.
    const int top = px(m.metrics.margin);
    const int bottom = px(m.metrics.margin + m.metrics.rowHeight);
    const PixelRect offsets{px(m.metrics.margin), top, px(m.metrics.margin + m.metrics.offsetColumnWidth), bottom};
    const PixelRect hex{px(m.HexStart()), top, px(m.HexStart() + m.metrics.hexAreaWidth), bottom};
    const PixelRect text{px(m.TextStart()), top, px(m.TextStart() + m.metrics.textAreaWidth), bottom};
    // Edges of glyphs are blended with the background, so just the core of a stroke comes near the
    // full text colour. The tolerance of 24 takes in the almost full pixels, and more than 10 of
    // them rule out a stray match.
    EXPECT_GT(CountNear(frame, offsets, Packed(palette.offsetText), 24), 10u) << "offset digits";
    EXPECT_GT(CountNear(frame, hex, Packed(palette.text), 24), 10u) << "hex digits";
    EXPECT_GT(CountNear(frame, text, Packed(palette.text), 24), 10u) << "text column";
}

INSTANTIATE_TEST_SUITE_P(FourThemes, HexFrameThemes, testing::Values(0u, 1u, 2u, 3u));

TEST_F(HexFrameTest, SelectionAcrossRowsAndBothCarets) {
    MemoryDocument document(std::vector<std::uint8_t>(16 * 6, 0x00));
    HexView& view = View();
    view.SetDocument(&document);
    view.SetTheme(ThemeFromIndex(0));
    view.SetEditable(true);
    const HexPalette palette = ThemePalette(ThemeFromIndex(0));
    const RgbaColor& s = palette.selection;
    const RgbaColor& bg = palette.background;
    // The selection colour is translucent, so the expected pixel is worked out as it would appear:
    // the selection weighted by its alpha plus the background weighted by the rest. At an alpha of
    // 0.25 that is a quarter of one and three quarters of the other. Comparisons allow a
    // difference of 2 for rounding.
    const std::uint32_t selected =
        Packed({s.r * s.a + bg.r * (1 - s.a), s.g * s.a + bg.g * (1 - s.a), s.b * s.a + bg.b * (1 - s.a), 1});

    // Offsets 14 to 17 are columns 14 and 15 of row 0 and columns 0 and 1 of row 1. Column 1 of
    // row 1 is not probed, since the caret is drawn there; columns 13 and 2 are the nearest ones
    // outside.
    view.SelectRange(14, 17); // the end of row 0 and the start of row 1; the caret lands on 17
    EXPECT_EQ(GapPixel(0, 13), Packed(bg));
    EXPECT_TRUE(ColourNear(GapPixel(0, 14), selected, 2));
    EXPECT_TRUE(ColourNear(GapPixel(0, 15), selected, 2));
    EXPECT_TRUE(ColourNear(GapPixel(1, 0), selected, 2));
    EXPECT_EQ(GapPixel(1, 2), Packed(bg));

    // Overwrite caret: the column that takes typing has a filled, outlined cell; the other one an outline.
    view.SetCaret(16 * 3 + 5, false);
    // The cells of offset 53, row 3 column 5. They are measured once and stay valid for the rest
    // of the test, as neither the layout nor the scroll position changes.
    const PixelRect hexCaret = Cell(3, 5, false);
    const PixelRect textCaret = Cell(3, 5, true);
    const std::uint32_t caret = Packed(palette.caret);
    // Two pixels in from the corner is past the outline and still clear of the glyph, so it shows
    // whether the cell is filled.
    auto inside = [](const FrameBuffer& f, const PixelRect& r) { return f.At(r.left + 2, r.top + 2); };
    const FrameBuffer& frame = view.ComposeFrame();
    EXPECT_EQ(frame.At(hexCaret.left, (hexCaret.top + hexCaret.bottom) / 2), caret);
    EXPECT_EQ(frame.At(hexCaret.left + 3, hexCaret.top), caret);
    EXPECT_TRUE(ColourNear(inside(frame, hexCaret), selected, 2));
    EXPECT_EQ(frame.At(textCaret.left, (textCaret.top + textCaret.bottom) / 2), caret);
    EXPECT_EQ(inside(frame, textCaret), Packed(bg));
    view.ToggleColumn(); // Tab: the text column takes typing
    EXPECT_TRUE(ColourNear(inside(view.ComposeFrame(), textCaret), selected, 2));
    EXPECT_EQ(inside(view.ComposeFrame(), hexCaret), Packed(bg));
    EXPECT_EQ(view.ComposeFrame().At(hexCaret.left + 3, hexCaret.top), caret);
    // Back to the hex column, so that the insert caret below is expected there and the outline in
    // the text column.
    view.ToggleColumn();

    // Insert caret: a bar at the left of the active cell while focused and blinking on; the other column
    // keeps its outline, focused or not.
    view.ToggleEditMode();
    SetFocus(harness->ViewWindow());
    harness->Pump();
    const FrameBuffer& focused = view.ComposeFrame();
    const int middle = (hexCaret.top + hexCaret.bottom) / 2;
    EXPECT_EQ(focused.At(hexCaret.left, middle), caret);
    EXPECT_EQ(focused.At(textCaret.left, middle), caret);
    EXPECT_EQ(inside(focused, textCaret), Packed(bg));
    // Four pixels to the right of the bar the cell must show plain background, neither filled nor
    // outlined. The height is picked by the cell: with top 100 and bottom 120 the middle is 110,
    // 104 is still inside, and row 101 is probed; with bottom 110 the middle is 105, 99 is
    // outside, and the middle itself is used.
    EXPECT_EQ(focused.At(hexCaret.left + 4, middle - 6 < hexCaret.top ? middle : hexCaret.top + 1), Packed(bg));
    SetFocus(nullptr);
    harness->Pump();
    // Without focus the bar disappears and its place shows the background again, while the outline
    // in the other column stays.
    EXPECT_EQ(view.ComposeFrame().At(textCaret.left, middle), caret);
    EXPECT_EQ(view.ComposeFrame().At(hexCaret.left, middle), Packed(bg));
}

// Bytes that differ from the file are drawn in the theme's colour for changes, in both columns, in every
// theme, and only while highlighting is on.
TEST_F(HexFrameTest, ChangedBytesInTheirOwnColourInBothColumns) {
    // Declared before the document, so the file is closed before its folder goes away.
    test::TempDir dir;
    const std::wstring path = dir.File(L"changes.bin");
    ASSERT_TRUE(test::WriteFileBytes(path, std::vector<std::uint8_t>(64, 'A')));
    EditableDocument document;
    ASSERT_TRUE(document.Open(path));
    // The overwrite changes byte 2 in place and the insert makes byte 5 a new one. Byte 3 lies
    // between them and is still the file's, so its cells must have no pixel in the colour for
    // changes.
    ASSERT_TRUE(document.OverwriteByte(2, 'B'));
    ASSERT_TRUE(document.InsertByte(5, 'C'));
    HexView& view = View();
    view.SetDocument(&document);
    for (std::uint32_t t = 0; t < 4; ++t) {
        view.SetTheme(ThemeFromIndex(t));
        const std::uint32_t changed = Packed(ThemePalette(ThemeFromIndex(t)).changedText);
        const FrameBuffer& frame = view.ComposeFrame();
        for (bool text : {false, true}) {
            EXPECT_GT(CountNear(frame, Cell(0, 2, text), changed, 24), 0u) << "theme " << t << " text " << text;
            EXPECT_GT(CountNear(frame, Cell(0, 5, text), changed, 24), 0u) << "theme " << t << " text " << text;
            EXPECT_EQ(CountNear(frame, Cell(0, 3, text), changed, 24), 0u) << "theme " << t << " text " << text;
        }
    }
    view.SetHighlightChanges(false);
    // The loop ended with theme 3, which is still set, so its colour is the one to look for.
    EXPECT_EQ(
        CountNear(view.ComposeFrame(), Cell(0, 2, false), Packed(ThemePalette(ThemeFromIndex(3)).changedText), 24), 0u);
    // The document ends with this test body while the view lives on in the fixture, so the view
    // lets go of it first.
    view.SetDocument(nullptr);
}

// Characters the chosen font lacks come from fallback fonts, which tools/setup.sh installs.
TEST_F(HexFrameTest, CjkAndThaiTextColumnsShowGlyphsFromFallbackFonts) {
    // Asks the rasterizer by itself first, with one sample each of kana, ideographs, Hangul and
    // Thai. If a font is missing, this fails with the code point before any frame is looked at.
    TextRasterizer text;
    ASSERT_TRUE(text.SetStyle(TextStyle{L"Consolas", 16.0f, false, false}, 96));
    for (const wchar_t* sample : {L"\u3042", L"\u4E2D", L"\uD55C", L"\u0E01"})
        EXPECT_TRUE(text.Covers(sample)) << "no font draws U+" << std::hex << static_cast<unsigned>(sample[0]);

    struct Case {
        EncodingId encoding;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {EncodingId::ShiftJis, {0x93, 0xFA, 0x96, 0x7B, 0x8C, 0xEA}},           // Shift_JIS: three kanji
        {EncodingId::Tis620, {0xA1, 0xA2, 0xA3, 0xC3, 0xD2, 0xE0, 0xCA, 0xB9}}, // TIS-620: Thai letters
    };
    for (const Case& c : cases) {
        MemoryDocument document(c.bytes);
        HexView& view = View();
        view.SetDocument(&document);
        view.SetEncoding(c.encoding);
        const FrameBuffer& frame = view.ComposeFrame();
        const PixelRect first = Cell(0, 0, true);
        // Reaches from text cell 0 to the end of cell 8, wide enough for the six bytes of the
        // first case and the eight of the second.
        const PixelRect row{first.left, first.top, Cell(0, 8, true).right, first.bottom};
        // Glyphs, not a box: many shades of anti-aliased strokes over the cells.
        EXPECT_GT(Colours(frame, row), 12u) << "encoding " << static_cast<int>(c.encoding);
        view.SetDocument(nullptr);
    }
}

// Plain ASCII of a monospaced font is drawn with GDI, the rest with DirectWrite: both must sit in the same place.
TEST_F(HexFrameTest, GdiAndDirectWriteSpritesLineUp) {
    for (const std::uint32_t dpi : {96u, 144u, 192u}) {
        TextRasterizer text;
        ASSERT_TRUE(text.SetStyle(TextStyle{L"Consolas", 16.0f, false, false}, dpi));
        if (!text.DrawsAsciiWithGdi()) GTEST_SKIP() << "GDI does not draw the monospaced font here";
        // The samples reach the extremes of a cell: g goes below the baseline, the underscore lies
        // low, and the bar is tall and narrow. A shift between the two ways of drawing shows at
        // one of their edges.
        for (const wchar_t* sample : {L"8", L"4D", L"Ag", L"_", L"|"}) {
            const TextSprite gdi = text.Sprite(sample);
            const TextSprite direct = text.DirectWriteSprite(sample);
            ASSERT_FALSE(gdi.Empty()) << dpi;
            ASSERT_FALSE(direct.Empty()) << dpi;
            // Integer division gives 1 at 96 and 144 dpi and 2 at 192, so with the added pixel the
            // edges may differ by 2, 2 and 3 pixels.
            const int tolerance = static_cast<int>(dpi / 96);
            EXPECT_NEAR(gdi.left, direct.left, tolerance + 1) << "dpi " << dpi;
            EXPECT_NEAR(gdi.top, direct.top, tolerance + 1) << "dpi " << dpi;
            // Left and top alone would miss a difference in size, so the right and bottom edges
            // are compared as well.
            EXPECT_NEAR(gdi.left + gdi.width, direct.left + direct.width, tolerance + 1) << "dpi " << dpi;
            EXPECT_NEAR(gdi.top + gdi.height, direct.top + direct.height, tolerance + 1) << "dpi " << dpi;
        }
    }
}

TEST_F(HexFrameTest, TwoHundredPercentDpiDoublesEveryCell) {
    MemoryDocument document(std::vector<std::uint8_t>(64, 0x5A));
    HexView& view = View();
    view.SetDocument(&document);
    view.SelectRange(0, 0);
    auto selectedRun = [&] {
        // Width in pixels of the selection fill through the middle of the first row.
        const FrameBuffer& frame = view.ComposeFrame();
        const PixelRect cell = Cell(0, 0, false);
        const int y = (cell.top + cell.bottom) / 2;
        // Starts in the blank part right of the digits and walks left until the colour changes, at
        // a stroke of the glyph or at the edge of the cell. The run need not be the whole cell; it
        // serves because the same byte is measured at both resolutions.
        const std::uint32_t fill = frame.At(cell.right - 2, y);
        int left = cell.right - 2;
        while (left > 0 && frame.At(left - 1, y) == fill) --left;
        return std::pair<int, int>(cell.right - left, cell.bottom - cell.top);
    };
    const auto at96 = selectedRun();
    const float hexWidth96 = Model().metrics.hexCharWidth;
    view.SetDpi(192);
    view.RecomputeLayout();
    EXPECT_EQ(Model().metrics.hexCharWidth, hexWidth96) << "layout stays in DIPs";
    const auto at192 = selectedRun();
    // Edges are rounded to whole pixels at each resolution by themselves, so twice the width can
    // be off by up to two pixels.
    EXPECT_NEAR(at192.first, 2 * at96.first, 2);
    EXPECT_NEAR(at192.second, 2 * at96.second, 2);
    if (FontDraws()) {
        TextRasterizer text;
        ASSERT_TRUE(text.SetStyle(TextStyle{L"Consolas", 16.0f, false, false}, 96));
        // Taken before the next SetStyle, because the same rasterizer is then switched to 192 dpi.
        const int height96 = text.Sprite(L"8").height;
        ASSERT_TRUE(text.SetStyle(TextStyle{L"Consolas", 16.0f, false, false}, 192));
        EXPECT_NEAR(text.Sprite(L"8").height, 2 * height96, 2) << "glyphs are rasterised at the device resolution";
    }
}

} // namespace
} // namespace ztr

namespace ztr {
namespace {

// Marked ranges tint their cells in both columns in the theme's difference colour, and a gap is a bar in
// that colour between two cells; cells outside keep the background.
TEST_F(HexFrameTest, MarkedRangesTintTheirCellsAndGapsStandBetweenCells) {
    if (!FontDraws()) GTEST_SKIP() << "no font draws here: cells have no width";
    MemoryDocument document(std::vector<std::uint8_t>(64, 0x20)); // spaces: cells without glyphs
    HexView& view = View();
    view.SetDocument(&document);
    // Each entry is an offset and a length. The first marks bytes 2 to 4; a length of 0 marks a
    // gap before its offset, here before byte 20, row 1 column 4, and before byte 48, the first of
    // row 3.
    const std::vector<MarkedRange> marks = {{2, 3}, {20, 0}, {48, 0}};
    view.SetMarkedRanges(&marks);
    for (std::uint32_t t = 0; t < 4; ++t) {
        view.SetTheme(ThemeFromIndex(t));
        const HexPalette palette = ThemePalette(ThemeFromIndex(t));
        const std::uint8_t alpha = ChannelByte(palette.difference.a);
        // Blends in whole bytes and adds 127 to round to the nearest value: 255 over 0 at alpha
        // 128 is (32640 + 127) / 255, which gives 128.
        const auto mix = [&](float over, float under) {
            return (ChannelByte(over) * alpha + ChannelByte(under) * (255 - alpha) + 127) / 255;
        };
        const std::uint32_t tinted = static_cast<std::uint32_t>(mix(palette.difference.r, palette.background.r)) << 16 |
                                     mix(palette.difference.g, palette.background.g) << 8 |
                                     mix(palette.difference.b, palette.background.b);
        // The bar has the same colour at full strength, without the blend, so it is looked for
        // with a tighter tolerance than the tint.
        const std::uint32_t bar = Packed(palette.difference);
        const FrameBuffer& frame = view.ComposeFrame();
        for (bool text : {false, true}) {
            // Byte 3 is the middle of the marked range, and byte 6 is outside it and away from
            // both gaps.
            const PixelRect inside = Cell(0, 3, text);
            EXPECT_GT(CountNear(frame, inside, tinted, 6), 0u) << "theme " << t << " text " << text;
            EXPECT_EQ(CountNear(frame, Cell(0, 6, text), tinted, 6), 0u) << "theme " << t << " text " << text;
            // The gap before byte 20: row 1, between columns 3 and 4.
            const PixelRect before = Cell(1, 3, text);
            const PixelRect after = Cell(1, 4, text);
            // From the middle of one cell to the middle of the next, so the bar is found on
            // whichever side of the shared edge it is drawn.
            const PixelRect between{(before.left + before.right) / 2, before.top, (after.left + after.right) / 2,
                                    before.bottom};
            EXPECT_GT(CountNear(frame, between, bar, 2), 0u) << "theme " << t << " text " << text;
            EXPECT_EQ(CountNear(frame, Cell(1, 8, text), bar, 2), 0u) << "theme " << t << " text " << text;
            // Before the first byte of row 3: at the left edge of its first cell.
            const PixelRect first = Cell(3, 0, text);
            // No cell stands to the left in this row, so the strip takes in two pixels before the
            // edge and three after it.
            const PixelRect edge{first.left - 2, first.top, first.left + 3, first.bottom};
            EXPECT_GT(CountNear(frame, edge, bar, 2), 0u) << "theme " << t << " text " << text;
        }
    }
    // The ranges are a local vector that the view refers to by pointer, so it is taken away before
    // the vector ends.
    view.SetMarkedRanges(nullptr);
    EXPECT_EQ(CountNear(view.ComposeFrame(), Cell(0, 3, false), Packed(ThemePalette(ThemeFromIndex(3)).difference), 2), 0u);
    view.SetDocument(nullptr);
}

} // namespace
} // namespace ztr
