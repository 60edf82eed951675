/*
 * Checks the arithmetic that turns a document size and a font measurement into rows, column
 * widths, scroll positions and byte offsets under the mouse. The model cases lay out a
 * HexViewModel over a SizedDocument, then move the caret or scroll and read back what the model
 * derives. Most of the scroll mapping cases call ComputeVerticalScroll and ThumbToRow directly,
 * because the two have to undo each other, and one repeats the round trip through the model. The
 * last case measures real fonts and compares GDI's numbers with DirectWrite's in whole pixels.
 */
#include "MemoryDocument.h"
#include "ModelFixture.h"

#include "hexview/FontMeasure.h"
#include "hexview/HexMetrics.h"
#include "hexview/ScrollMapping.h"
#include "ui/TextRasterizer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ztr {
namespace {

using test::CellCenter;
using test::LayOut;
using test::SizedDocument;

// The size decides the offset width, not the last offset: a document of exactly 2^32 bytes ends at
// 0xFFFFFFFF, which still fits eight digits, yet the table below expects wide offsets for it.
constexpr std::uint64_t k4G = 0x100000000ull;

// The caret belongs to the input because in insert mode its position can add a row to the total.
struct RowsCase {
    std::uint64_t size;
    EditMode editMode;
    // True puts the caret at size, one behind the last byte; false puts it at 0.
    bool caretAtEnd;
    std::uint64_t totalRows;
    bool wideOffsets;
};

TEST(HexGeometry, RowsAndOffsetColumnAroundFourGiB) {
    constexpr EditMode O = EditMode::Overwrite, I = EditMode::Insert;
    // With k4G - 1 bytes the last row holds 15, so the insert caret finds a free cell and the
    // count stays k4G / 16. One byte more fills that row and the caret opens another. An empty
    // document has no rows even in insert mode.
    const RowsCase cases[] = {
        {0, I, true, 0, false},
        {1, O, false, 1, false},
        {16, O, false, 1, false},
        {16, I, false, 1, false},
        {16, I, true, 2, false}, // the insert caret behind a full last row needs a row of its own
        {17, I, true, 2, false},
        {k4G - 1, O, false, k4G / 16, false},
        {k4G - 1, I, true, k4G / 16, false},
        {k4G, O, false, k4G / 16, true},
        {k4G, I, true, k4G / 16 + 1, true},
        {k4G + 1, O, false, k4G / 16 + 1, true},
    };
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " mode "
                                        << (c.editMode == EditMode::Insert ? "insert" : "overwrite"));
        SizedDocument document(c.size);
        HexViewModel model;
        model.editMode = c.editMode;
        LayOut(model, &document, nullptr);
        // The caret is assigned directly and not through SetCaret, so ClampState has to run before
        // the counts are read.
        model.caret = c.caretAtEnd ? c.size : 0;
        model.ClampState();
        EXPECT_EQ(model.TotalRows(), c.totalRows);
        EXPECT_EQ(model.WideOffsets(), c.wideOffsets);
        model.RelayoutForSize();
        // The column is one character wider than its 8 or 16 digits: 9 * 8 = 72 DIPs or 17 * 8 =
        // 136.
        EXPECT_FLOAT_EQ(model.metrics.offsetColumnWidth, (c.wideOffsets ? 17 : 9) * 8.0f);
        // Insert mode allows the position behind the last byte, overwrite mode only existing
        // bytes. Zero is tested first because size - 1 would wrap round to the largest 64-bit
        // value.
        const std::uint64_t limit = c.size == 0 ? 0 : (c.editMode == EditMode::Insert ? c.size : c.size - 1);
        EXPECT_EQ(model.CaretLimit(), limit);
    }
}

TEST(HexGeometry, ExtraInsertRowCanBeScrolledTo) {
    // Exactly 64 full rows, so a caret at offset 1024 lands in row 64, the 65th.
    SizedDocument document(64 * 16);
    HexViewModel model;
    model.editMode = EditMode::Insert;
    LayOut(model, &document, nullptr);
    // The expected top row below, 65 - 18 = 47, depends on this count, so the test stops here if
    // the layout differs.
    ASSERT_EQ(model.VisibleRows(), 18u);
    model.caret = document.Size();
    model.EnsureCaretVisible();
    EXPECT_EQ(model.TotalRows(), 65u);
    EXPECT_EQ(model.topRow, 65u - 18u);
    model.ScrollToRow(1000);
    EXPECT_EQ(model.topRow, model.MaxTopRow());
    EXPECT_EQ(model.topRow + model.VisibleRows(), 65u);
}

TEST(HexGeometry, MeasurementGivesRowHeightAndAreaWidths) {
    HexMetrics metrics;
    LayoutMeasurement m = test::MonospaceMeasurement();
    ApplyMeasurement(metrics, m, 100);
    // The row height is the largest of three candidates. Here 1.35 * 16 = 21.6 wins, the next
    // block lets the line height win, and the one after it the fixed minimum.
    EXPECT_FLOAT_EQ(metrics.rowHeight, 1.35f * 16.0f);
    // Each of the 16 bytes takes three characters in the hex area, two digits and a space, but
    // only one in the text area.
    EXPECT_FLOAT_EQ(metrics.hexAreaWidth, 48 * 8.0f);
    EXPECT_FLOAT_EQ(metrics.textAreaWidth, 16 * 8.0f);

    m.lineHeight = 30.0f; // a tall font: line height plus leading wins
    ApplyMeasurement(metrics, m, 100);
    EXPECT_FLOAT_EQ(metrics.rowHeight, 30.0f + 2.4f);

    metrics.zoom = 0.6f;
    metrics.fontSizeDip = 8.0f;
    m.lineHeight = 5.0f; // tiny fonts never go below 17 DIPs
    ApplyMeasurement(metrics, m, 100);
    EXPECT_FLOAT_EQ(metrics.rowHeight, 17.0f);

    m.hexCellWidth = 0.0f; // nothing measurable still leaves cells one DIP wide
    ApplyMeasurement(metrics, m, 100);
    EXPECT_FLOAT_EQ(metrics.hexCharWidth, 1.0f);

    // A point is 4/3 DIP, and the result is held between 8 and 64: 4 points would be 5.33 and is
    // raised, 60 would be 80 and is lowered, 12 gives 16 unchanged.
    EXPECT_FLOAT_EQ(FontPointsToDip(4.0f), 8.0f);
    EXPECT_FLOAT_EQ(FontPointsToDip(60.0f), 64.0f);
    EXPECT_FLOAT_EQ(FontPointsToDip(12.0f), 16.0f);
}

TEST(ScrollMapping, NoTravelMapsEveryThumbToRowZero) {
    // Everything fits on one screen, or there is nothing at all: the bar has no travel.
    for (std::uint64_t total : {0ull, 1ull, 10ull, 18ull}) {
        // The comparison keeps the unsigned subtraction from wrapping when fewer than 18 rows
        // exist.
        const std::uint64_t maxTop = total > 18 ? total - 18 : 0;
        EXPECT_EQ(ComputeVerticalScroll(total, 18, 0, maxTop).maxPos, 0);
        for (std::int64_t thumb : {0ll, 1ll, 5ll, 0x7FFFFFFFll})
            EXPECT_EQ(ThumbToRow(thumb, total, 18, maxTop), 0u) << total << " " << thumb;
    }
}

TEST(ScrollMapping, SmallDocumentsMapOneToOne) {
    const std::uint64_t total = 1000, visible = 30, maxTop = total - visible;
    for (std::uint64_t top : {0ull, 1ull, 500ull, maxTop}) {
        const VerticalScrollBar bar = ComputeVerticalScroll(total, visible, top, maxTop);
        // nMax is the last row, not the row count. With a page of 30 the thumb stops at 999 - 30 +
        // 1 = 970, which is maxTop, so position and row are the same number.
        EXPECT_EQ(bar.nMax, 999);
        EXPECT_EQ(bar.nPage, 30u);
        EXPECT_EQ(bar.maxPos, static_cast<std::int32_t>(maxTop));
        EXPECT_EQ(bar.nPos, static_cast<std::int32_t>(top));
        EXPECT_EQ(ThumbToRow(bar.nPos, total, visible, maxTop), top);
    }
}

TEST(ScrollMapping, HugeRowCountsReachFirstAndLastRowExactly) {
    const std::uint64_t visible = 40;
    // The first total has its last row at 0x80000000, one more than a signed 32-bit position can
    // hold, so scaling must begin there. The last total is 2^60, the number of 16-byte rows needed
    // for the largest 64-bit size.
    for (std::uint64_t total : {0x80000001ull, 0x1000000000ull, 0x0FFFFFFFFFFFFFFFull + 1}) {
        SCOPED_TRACE(total);
        const std::uint64_t maxTop = total - visible;
        const VerticalScrollBar first = ComputeVerticalScroll(total, visible, 0, maxTop);
        const VerticalScrollBar last = ComputeVerticalScroll(total, visible, maxTop, maxTop);
        EXPECT_EQ(first.nMax, 0x7FFFFFFF);
        // In proportion, 40 rows out of 2^60 would round down to a page of zero.
        EXPECT_GE(first.nPage, 1u);
        EXPECT_GT(first.maxPos, 0);
        EXPECT_EQ(first.nPos, 0);
        EXPECT_EQ(last.nPos, last.maxPos);
        EXPECT_EQ(ThumbToRow(0, total, visible, maxTop), 0u);
        // This has to be exact: any rounding loss at the end would leave the last rows out of the
        // thumb's reach.
        EXPECT_EQ(ThumbToRow(last.maxPos, total, visible, maxTop), maxTop);
        EXPECT_EQ(ThumbToRow(0x7FFFFFFF, total, visible, maxTop), maxTop); // beyond the end clamps
        EXPECT_EQ(ThumbToRow(-5, total, visible, maxTop), 0u);

        // In between, rows grow with the thumb and a row's own position maps back close to it.
        const std::uint64_t middle = ThumbToRow(last.maxPos / 2, total, visible, maxTop);
        EXPECT_GT(middle, maxTop / 2 - maxTop / 1000);
        EXPECT_LT(middle, maxTop / 2 + maxTop / 1000);
        const std::uint64_t top = maxTop / 3;
        const VerticalScrollBar at = ComputeVerticalScroll(total, visible, top, maxTop);
        const std::uint64_t back = ThumbToRow(at.nPos, total, visible, maxTop);
        // One thumb position stands for many rows, about 32 with 2^36 rows, so a row can't come
        // back exactly. The 2 added leaves room for integer division rounding in both directions.
        const std::uint64_t rowsPerStep = maxTop / static_cast<std::uint64_t>(at.maxPos) + 2;
        // The larger value comes first because an unsigned difference would wrap.
        EXPECT_LE(back > top ? back - top : top - back, rowsPerStep);
    }
}

TEST(ScrollMapping, ThumbAtTheEndShowsTheLastPageOfAHugeDocument) {
    SizedDocument document(0x1000000000ull * 16 + 5); // more than 2^31 rows, last one partial
    HexViewModel model;
    LayOut(model, &document, nullptr);
    const VerticalScrollBar bar = model.VerticalBar();
    model.ScrollToRow(model.ThumbRow(bar.maxPos));
    EXPECT_EQ(model.topRow + model.VisibleRows(), model.TotalRows());
    // The bar computed from the new top row must give back the position it was scrolled with, or
    // the thumb would jump after a drag.
    EXPECT_EQ(model.VerticalBar().nPos, bar.maxPos);
    model.ScrollToRow(model.ThumbRow(0));
    EXPECT_EQ(model.topRow, 0u);
}

// A point in window pixels and the byte expected there; offset counts only when hit is true.
struct HitCase {
    const char* what;
    int x;
    int y;
    bool hit;
    std::uint64_t offset;
};

TEST(HexGeometry, HitTestCellsMarginsAndTheGap) {
    SizedDocument document(16 * 3 + 4); // three full rows and four bytes
    HexViewModel model;
    LayOut(model, &document, nullptr);
    const auto& m = model.metrics;
    const POINT hex0 = CellCenter(model, 0, 0, false);
    const POINT hex15row2 = CellCenter(model, 2, 15, false);
    const POINT text3row1 = CellCenter(model, 1, 3, true);
    const POINT text15row0 = CellCenter(model, 0, 15, true);
    const int gapX = static_cast<int>(model.HexStart() + m.hexAreaWidth + m.columnGap / 2);
    const int rowY = hex0.y;
    const int row3Y = CellCenter(model, 3, 0, false).y;
    // 52 bytes fill rows 0 to 3, so this y lies one row behind the document.
    const int row4Y = CellCenter(model, 4, 0, false).y;
    // Expected offsets are row * 16 + column: row 2, column 15 is 47, and row 1, column 3 is 19.
    // In the partial row, column 3 is byte 51, the last one, and column 4 would be 52, which
    // doesn't exist.
    const HitCase cases[] = {
        {"first hex cell", hex0.x, hex0.y, true, 0},
        {"space after the digits still belongs to the cell", static_cast<int>(model.HexStart() + 2.5f * m.hexCharWidth),
         rowY, true, 0},
        {"last hex cell of row 2", hex15row2.x, hex15row2.y, true, 47},
        {"text cell", text3row1.x, text3row1.y, true, 19},
        {"last text cell", text15row0.x, text15row0.y, true, 15},
        {"gap between hex and text", gapX, rowY, false, 0},
        {"offset column", static_cast<int>(m.margin + 10), rowY, false, 0},
        {"gap after the offset column", static_cast<int>(model.HexAreaLeft() - 2), rowY, false, 0},
        {"top margin", hex0.x, 3, false, 0},
        {"partial row, existing byte", CellCenter(model, 3, 3, false).x, row3Y, true, 51},
        {"partial row, behind the last byte", CellCenter(model, 3, 4, false).x, row3Y, false, 0},
        {"row behind the document", hex0.x, row4Y, false, 0},
        {"right of the text area", static_cast<int>(model.TextStart() + m.textAreaWidth + 2), rowY, false, 0},
    };
    for (const HitCase& c : cases) {
        const HexHit hit = model.HitTest(c.x, c.y);
        EXPECT_EQ(hit.hit, c.hit) << c.what;
        if (c.hit) {
            EXPECT_EQ(hit.offset, c.offset) << c.what;
        }
    }
}

TEST(HexGeometry, HitTestFollowsScrollingAndDpi) {
    SizedDocument document(16 * 1000);
    HexViewModel model;
    LayOut(model, &document, nullptr, 1280, 848, 192); // the same area in DIPs at 200 %
    EXPECT_EQ(model.VisibleRows(), 18u);
    // The point is kept across the scroll: row 1, column 2 is byte 18 at first, and the same pixel
    // shows byte 98 once five rows have gone by.
    POINT p = CellCenter(model, 1, 2, false);
    EXPECT_EQ(model.HitTest(p.x, p.y).offset, 18u);
    model.ScrollToRow(5);
    EXPECT_EQ(model.HitTest(p.x, p.y).offset, 5 * 16 + 18u);

    // A narrow window scrolls the hex and text areas but never the offset column.
    LayOut(model, &document, nullptr, 300, 424, 96);
    ASSERT_GT(model.MaxScrollX(), 0);
    model.caret = 15;
    model.EnsureCaretVisible();
    // Byte 15 starts after 15 * 3 = 45 characters, at 360, and its two digits end at 376. The view
    // scrolls just far enough to show that edge, without the space behind it.
    const int right = static_cast<int>(std::ceil(std::floor(45 * 8.0f) + 16.0f));
    EXPECT_EQ(model.scrollX, right - model.ViewportWidth());
    p = CellCenter(model, 0, 15, false);
    EXPECT_EQ(model.HitTest(p.x, p.y).offset, 15u);
    EXPECT_FALSE(model.HitTest(static_cast<int>(model.metrics.margin + 4), p.y).hit);
    model.caret = 0;
    model.EnsureCaretVisible();
    EXPECT_EQ(model.scrollX, 0);
    model.ScrollToX(1 << 20);
    EXPECT_EQ(model.scrollX, model.MaxScrollX());
    EXPECT_EQ(model.HorizontalBar().nMax, model.ContentWidth() - 1);
}

TEST(HexGeometry, ZoomStaysWithinItsRange) {
    HexViewModel model;
    EXPECT_TRUE(model.SetZoom(2.5f));
    EXPECT_FALSE(model.SetZoom(2.6f)); // already at the top
    EXPECT_FLOAT_EQ(model.metrics.zoom, 2.5f);
    EXPECT_TRUE(model.SetZoom(0.1f));
    EXPECT_FLOAT_EQ(model.metrics.zoom, 0.6f);
    // Within the range, but too close to the current 0.6 to count as a change.
    EXPECT_FALSE(model.SetZoom(0.6005f));
}

// A monospaced font is laid out from GDI's numbers, so that the first frame needs no DirectWrite: the cells, rows
// and baseline must come out in the same pixels as from DirectWrite's layout, or the view would jump once
// DirectWrite is there.
TEST(HexGeometry, GdiMetricsOfAMonospacedFontLayOutAsDirectWrite) {
    struct Case {
        const wchar_t* family;
        float points;
        float zoom;
    };
    const Case cases[] = {
        {L"Consolas", 12.0f, 1.0f}, // the default font
        {L"Consolas", 12.0f, 1.5f}, {L"Consolas", 9.0f, 1.0f},
        {L"Consolas", 20.0f, 0.6f}, {L"Courier New", 12.0f, 1.0f},
    };
    for (const Case& c : cases) {
        // The rasterizer gets the size with zoom already applied, 12 points at 1.5 giving 24 DIPs,
        // while HexMetrics further down takes font size and zoom separately.
        const float size = FontPointsToDip(c.points) * c.zoom;
        TextRasterizer text;
        ASSERT_TRUE(text.SetStyle(TextStyle{c.family, size, false, false}, 96));
        const std::optional<MonospaceMetrics> mono = text.Monospace();
        // GTEST_SKIP returns from the whole test, so the cases after a missing font don't run
        // either.
        if (!mono) GTEST_SKIP() << "GDI has no monospaced TrueType face for " << testing::PrintToString(c.family);
        // This must come before Factory and AsciiFormat are called, since those hand out the
        // DirectWrite objects for the comparison.
        EXPECT_FALSE(text.HasDirectWrite()) << "the GDI path loaded DirectWrite";
        const LayoutMeasurement direct = MeasureFont(text.Factory(), text.AsciiFormat());
        ASSERT_TRUE(direct.valid && direct.hasLineHeight);
        SCOPED_TRACE(testing::PrintToString(c.family) + " " + std::to_string(size) + " DIP");
        EXPECT_NEAR(mono->advanceDip, direct.hexCellWidth, 1e-4f);
        EXPECT_NEAR(mono->advanceDip, direct.textCellWidth, 1e-4f);
        EXPECT_NEAR(mono->lineHeightDip, direct.lineHeight, 1e-4f);
        ComPtr<IDWriteTextLayout> layout;
        // The box is far wider than one character, so there is a single line and the one-element
        // metrics buffer is enough.
        ASSERT_TRUE(
            SUCCEEDED(text.Factory()->CreateTextLayout(L"0", 1, text.AsciiFormat(), 512.0f, 512.0f, layout.Put())));
        DWRITE_LINE_METRICS line{};
        UINT32 lines = 0;
        ASSERT_TRUE(SUCCEEDED(layout->GetLineMetrics(&line, 1, &lines)));
        EXPECT_NEAR(mono->baselineDip, line.baseline, 1e-4f);

        LayoutMeasurement gdi;
        gdi.valid = gdi.hasLineHeight = true;
        gdi.lineHeight = mono->lineHeightDip;
        gdi.hexCellWidth = gdi.textCellWidth = mono->advanceDip;
        // One size for each width of the offset column.
        for (const std::uint64_t documentSize : {std::uint64_t{1024}, k4G}) {
            HexMetrics fromGdi, fromDirect;
            fromGdi.fontSizeDip = fromDirect.fontSizeDip = FontPointsToDip(c.points);
            fromGdi.zoom = fromDirect.zoom = c.zoom;
            ApplyMeasurement(fromGdi, gdi, documentSize);
            ApplyMeasurement(fromDirect, direct, documentSize);
            for (const float dpi : {96.0f, 144.0f}) {
                const auto px = [dpi](float dip) { return std::lround(dip * dpi / 96.0f); };
                // Multiplying by 64 rows lets a tiny difference per row add up until it would move
                // a pixel.
                EXPECT_EQ(px(fromGdi.rowHeight * 64.0f), px(fromDirect.rowHeight * 64.0f)) << dpi;
                EXPECT_EQ(px(fromGdi.offsetColumnWidth), px(fromDirect.offsetColumnWidth)) << dpi;
                // Goes through each character edge of the 48 in the hex area, because rounding may
                // differ at one and agree at its neighbours.
                for (int k = 1; k <= 48; ++k)
                    EXPECT_EQ(px(fromGdi.hexCharWidth * static_cast<float>(k)),
                              px(fromDirect.hexCharWidth * static_cast<float>(k)))
                        << dpi << " dpi, hex cell " << k;
                EXPECT_EQ(px(fromGdi.textAreaWidth), px(fromDirect.textAreaWidth)) << dpi;
            }
        }
    }
}

} // namespace
} // namespace ztr
