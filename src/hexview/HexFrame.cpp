/*
 * Keeps a picture of the hex view in a pixel buffer and repaints just the row bands that differ
 * from the previous frame. Compose snapshots the view-wide settings into `globals`, builds a Row
 * of everything drawn for each slot, and compares those rows with the ones kept from last time.
 * When the top row moved, pixels of surviving rows are shifted first and the kept rows are shifted
 * with them, so that the comparison still matches what the buffer shows. The result is the list of
 * rectangles to present. Whatever influences the drawing must therefore be part of Globals or Row,
 * or a change to it leaves old pixels standing.
 */
#include "hexview/HexFrame.h"

#include "hexview/RowDecoration.h"
#include "hexview/TextColumn.h"
#include "ui/ThemeColours.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ztr {

namespace {

// Drops the alpha; callers that blend pass it separately.
PixelColor ToPixel(const RgbaColor& c) { return {ChannelByte(c.r), ChannelByte(c.g), ChannelByte(c.b)}; }

// Compares exactly, without a tolerance: pixel positions are rounded from these values, and a tiny
// difference can move an edge by a whole pixel.
bool SameMetrics(const HexMetrics& a, const HexMetrics& b) {
    return a.rowHeight == b.rowHeight && a.margin == b.margin && a.offsetColumnWidth == b.offsetColumnWidth &&
           a.hexAreaWidth == b.hexAreaWidth && a.textAreaWidth == b.textAreaWidth && a.columnGap == b.columnGap &&
           a.effectiveFontSize == b.effectiveFontSize && a.hexCharWidth == b.hexCharWidth &&
           a.textCharWidth == b.textCharWidth;
}

// Sprites beyond this many are dropped between frames (a long session over many encodings).
constexpr std::size_t kMaxSprites = 20000;

} // namespace

// The row number takes part because the offset text is drawn from it. `overflows` does not;
// RowsToDraw reads it from the old and the new row instead.
bool HexFrame::Row::SameAs(const Row& o) const {
    return present == o.present && endRow == o.endRow && row == o.row && count == o.count && bytes == o.bytes &&
           cells == o.cells && bookmark == o.bookmark && selected == o.selected && caretColumn == o.caretColumn &&
           caretOverwrite == o.caretOverwrite && caretBar == o.caretBar && changed == o.changed && marks == o.marks &&
           caretInText == o.caretInText;
}

bool HexFrame::Globals::operator==(const Globals& o) const {
    return open == o.open && width == o.width && height == o.height && dpi == o.dpi && theme == o.theme &&
           scrollX == o.scrollX && wideOffsets == o.wideOffsets && rowCount == o.rowCount &&
           SameMetrics(metrics, o.metrics) && style == o.style;
}

// Converts DIPs to pixels, rounding to the nearest: 10 DIPs are 10 pixels at 96 dpi and 15 at 144.
int HexFrame::Px(float dip) const {
    return static_cast<int>(std::lround(dip * static_cast<float>(globals.dpi) / 96.0f));
}

PixelRect HexFrame::PxRect(float left, float top, float right, float bottom) const {
    return {Px(left), Px(top), Px(right), Px(bottom)};
}

// Rounds the accumulated position rather than adding up rounded heights, so errors do not grow
// down the page. With no margin and a row height of 17.5 at 96 dpi the tops are 0, 18, 35 and 53,
// which makes bands of 18, 17 and 18 pixels. ScrollKeptRows has to cope with that difference.
int HexFrame::RowTop(std::int64_t slot) const {
    return Px(globals.metrics.margin + static_cast<float>(slot) * globals.metrics.rowHeight);
}

// Slot i owns the pixel rows from its top to the next row's top; the first also owns the top margin and the
// last everything below it, so that the bands tile the frame.
PixelRect HexFrame::Band(std::size_t slot) const {
    const int top = slot == 0 ? 0 : RowTop(slot);
    const int bottom = slot + 1 >= rows.size() ? globals.height : RowTop(slot + 1);
    return {0, top, globals.width, bottom};
}

// The size is held to at least one pixel and a dpi of 0 becomes 96, so the buffer is never asked
// for an empty area and Px never scales everything to nothing. With no document open the row count
// is 0.
HexFrame::Globals HexFrame::MakeGlobals(const HexFrameInput& input, const TextRasterizer& text) const {
    const HexViewModel& m = *input.model;
    Globals g;
    g.open = m.IsOpen();
    g.width = std::max(m.clientWidthPx, 1);
    g.height = std::max(m.clientHeightPx, 1);
    g.dpi = m.dpi == 0 ? 96 : m.dpi;
    g.theme = input.theme;
    g.scrollX = m.scrollX;
    g.wideOffsets = g.open && m.WideOffsets();
    g.rowCount = g.open ? m.VisibleRows() : 0;
    g.metrics = m.metrics;
    g.style = text.Style();
    return g;
}

// Reads the visible rows afresh on every frame. `globals` must already describe the new frame,
// since it supplies the number of rows here and the pixel positions RowOverflows uses. Slots past
// the end of the data stay default-constructed, but still count as bands to be filled with
// background.
std::vector<HexFrame::Row> HexFrame::MakeRows(const HexFrameInput& input, TextRasterizer& text) const {
    const HexViewModel& m = *input.model;
    std::vector<Row> result(globals.rowCount);
    if (!globals.open) return result;
    const bool hasEndRow = m.HasEndRow();
    // With a size of 32 this is row 2, which holds no bytes; the check on `count` below lets such
    // a row through when the model has an end row.
    const std::uint64_t endRow = m.Size() / 16;
    TextColumnBuilder textColumn(m.document, input.encoding);
    std::vector<std::uint8_t> changedBytes;
    for (std::size_t i = 0; i < result.size(); ++i) {
        Row& row = result[i];
        row.row = m.topRow + i;
        const std::uint64_t rowStart = row.row * 16;
        const bool marked = input.highlightChanges && m.editableDocument != nullptr;
        const ByteBlock block =
            marked ? m.editableDocument->ReadMarked(rowStart, 16, changedBytes) : m.document->Read(rowStart, 16);
        // Limits the read to the 16 columns a row has, whatever the block returned.
        const std::size_t count = std::min<std::size_t>(block.bytes.size(), 16);
        row.endRow = hasEndRow && row.row == endRow;
        if (count == 0 && !row.endRow) break; // a failed or empty read ends the data
        row.present = true;
        row.count = static_cast<std::uint8_t>(count);
        std::copy_n(block.bytes.begin(), count, row.bytes.begin());
        if (marked)
            for (std::size_t c = 0; c < count && c < changedBytes.size(); ++c) row.changed[c] = changedBytes[c] != 0;
        if (input.marks != nullptr) row.marks = MarkRow(*input.marks, rowStart, count, rowStart + count >= m.Size());
        row.cells = textColumn.Cells(rowStart, block.bytes);
        if (row.cells.size() > 16) row.cells.resize(16);

        RowDecorationInput decorationInput;
        decorationInput.rowStart = rowStart;
        decorationInput.bytesRead = count;
        decorationInput.bookmarks = input.bookmarks;
        decorationInput.hasSelection = m.hasSelection;
        decorationInput.selectionMin = m.SelectionMin();
        decorationInput.selectionMax = m.SelectionMax();
        // A caret at 37 is in row 2, column 5.
        const bool caretInRow = m.caret / 16 == row.row;
        decorationInput.overwriteCaretInRow = caretInRow && !m.Inserting();
        decorationInput.caretColumn = m.caret % 16;
        const RowDecoration decoration = DecorateRow(decorationInput);
        for (std::size_t c = 0; c < count; ++c) {
            const int index = decoration.bookmark[c];
            // Stored as colour + 1 so that 0 can mean no bookmark; black, whose value is 0, would
            // otherwise be lost. DrawRowMarks subtracts the 1 again.
            if (index != RowDecoration::kNoBookmark && input.bookmarks)
                row.bookmark[c] = (*input.bookmarks)[static_cast<std::size_t>(index)].color + 1;
            row.selected[c] = decoration.selected[c];
        }
        if (caretInRow) {
            row.caretColumn = static_cast<int>(m.caret % 16);
            row.caretOverwrite = !m.Inserting();
            // A blink changes this one flag in the caret's row, so it costs a redraw of that row
            // and not of the frame. In overwrite mode the flag stays false and the caret does not
            // blink.
            row.caretBar = m.Inserting() && input.hasFocus && input.caretBlinkOn;
            row.caretInText = m.textColumnActive;
        }
        // Comes after the cells are filled in, because it measures their sprites.
        row.overflows = RowOverflows(row, i, text);
    }
    return result;
}

// Tells whether a text glyph reaches above or below its row in pixels. The result depends on the
// slot as well as the text, as rounding can make one slot a pixel shorter than another. Sideways
// overflow does not matter here, since bands span the whole width.
bool HexFrame::RowOverflows(const Row& row, std::size_t slot, TextRasterizer& text) const {
    const int top = RowTop(slot);
    const int bottom = RowTop(slot + 1);
    for (const std::wstring& cell : row.cells) {
        if (cell.empty()) continue;
        const TextSprite& sprite = text.Sprite(cell);
        if (!sprite.Empty() && (top + sprite.top < top || top + sprite.top + sprite.height > bottom)) return true;
    }
    return false;
}

// Brings the buffer up to date and returns the areas that changed; an empty list means there is
// nothing to present. `rows` and `topRow` describe the pixels now in the buffer until they are
// replaced below, and the steps before that rely on it.
std::vector<RECT> HexFrame::Compose(const HexFrameInput& input, TextRasterizer& text) {
    rowsDrawn = 0;
    scrolled = false;
    std::vector<RECT> changed;
    if (!input.model) return changed;
    // Trimmed before the frame fetches its first sprite, so no reference from Sprite is in use at
    // that moment.
    text.TrimCache(kMaxSprites);
    const Globals previous = globals;
    globals = MakeGlobals(input, text);
    if (!buffer.Resize(globals.width, globals.height)) return changed;
    const bool full = !valid || !(previous == globals);
    std::vector<Row> next = MakeRows(input, text);
    const std::uint64_t nextTop = input.model->topRow;

    std::vector<bool> dirty(next.size(), full);
    // The unsigned difference wraps when scrolling up and the cast restores its sign: from row 10
    // to row 7 gives -3. A full redraw skips the shift, as the old pixels are of no use to it.
    if (!full && nextTop != topRow && !ScrollKeptRows(static_cast<std::int64_t>(nextTop - topRow), dirty, changed))
        std::fill(dirty.begin(), dirty.end(), true);
    // Must run before `rows` is replaced, because it compares the old rows with the new; DrawBands
    // must run after, because it paints from `rows`.
    const std::vector<bool> spread = RowsToDraw(next, dirty);
    rows = std::move(next);
    topRow = nextTop;
    valid = true;

    const HexPalette palette = ThemePalette(globals.theme);
    // Without rows there are no bands to carry the background, so it is filled here, and just when
    // the globals changed or no valid frame existed.
    if (rows.empty()) {
        if (full) {
            buffer.Fill(buffer.Bounds(), ToPixel(palette.background));
            changed.assign(1, RECT{0, 0, globals.width, globals.height});
        }
        return changed;
    }
    DrawBands(spread, input, text, changed);
    return changed;
}

// Slot i receives what slot i + delta showed, so a positive delta moves pixels up. Returns false
// when the slot counts differ or the jump leaves no common row, and the caller then redraws
// everything. On success `rows` is rearranged to match the shifted pixels and `dirty` is cleared
// for the kept slots alone; RowsToDraw still compares those, so a row whose content also changed
// is redrawn.
bool HexFrame::ScrollKeptRows(std::int64_t delta, std::vector<bool>& dirty, std::vector<RECT>& changed) {
    // Rows scrolled: move each kept row's pixels to its new place. Row tops are rounded to pixels, so
    // where the row pitch is fractional a row is kept only where its band keeps its height.
    const std::int64_t n = static_cast<std::int64_t>(dirty.size());
    if (!(delta > -n && delta < n && rows.size() == dirty.size())) return false;
    std::vector<Row> moved(dirty.size());
    std::fill(dirty.begin(), dirty.end(), true);
    auto height = [&](std::int64_t slot) { return RowTop(slot + 1) - RowTop(slot); };
    // In the order that never overwrites a band still to be moved.
    for (std::int64_t k = 0; k < n; ++k) {
        const std::int64_t i = delta > 0 ? k : n - 1 - k;
        const std::int64_t from = i + delta;
        // With n = 6 and delta = 2, slots 1 and 2 take over slots 3 and 4, and the other four are
        // redrawn. Excluding the outer source slots also keeps from - 1 and from + 1 inside
        // `rows`.
        if (i == 0 || i == n - 1 || from <= 0 || from >= n - 1)
            continue; // the first and last bands own the margins; they are drawn again
        const Row& old = rows[static_cast<std::size_t>(from)];
        // A neighbour's tall glyph may have left ink in this band, and copying would carry it
        // along to a place where that neighbour may no longer be adjacent. The row's own overflow
        // needs no test here: its ink lies in the bands beside it, which this check rejects in
        // their turn.
        const bool neighboursSpill =
            rows[static_cast<std::size_t>(from - 1)].overflows || rows[static_cast<std::size_t>(from + 1)].overflows;
        const int was = height(from);
        const int now = height(i);
        // A band one pixel taller or shorter is the same picture when its last pixel row is plain fill,
        // which its second-last row then equals.
        const bool resizable =
            std::abs(was - now) == 1 && was >= 2 && buffer.RowsEqual(RowTop(from) + was - 1, RowTop(from) + was - 2);
        if ((was != now && !resizable) || neighboursSpill) continue;
        // From 17 to 18 pixels, 17 are copied and the last of them is repeated below; from 18 to
        // 17, the last one is left out, which `resizable` has shown to equal the one before it.
        buffer.CopyRows(RowTop(from), std::min(was, now), RowTop(i));
        if (now > was) buffer.CopyRows(RowTop(i) + was - 1, 1, RowTop(i) + was);
        moved[static_cast<std::size_t>(i)] = old;
        dirty[static_cast<std::size_t>(i)] = false;
    }
    // Slots that were not kept hold default rows from here on, and their dirty flag gets them
    // painted.
    rows = std::move(moved);
    scrolled = true;
    // The shift touches most of the frame, so all of it is reported at once; DrawBands sees
    // `scrolled` and adds no rectangles of its own.
    changed.push_back(RECT{0, 0, globals.width, globals.height});
    return true;
}

// Marks the slots whose content differs from the old row, then adds the neighbours that their text
// reaches into.
std::vector<bool> HexFrame::RowsToDraw(const std::vector<Row>& next, std::vector<bool>& dirty) const {
    // Marking everything here also keeps the comparison below from indexing `rows` past its end.
    if (rows.size() != next.size()) std::fill(dirty.begin(), dirty.end(), true);
    for (std::size_t i = 0; i < next.size(); ++i)
        if (!dirty[i] && !rows[i].SameAs(next[i])) dirty[i] = true;
    // Text that reaches into a neighbouring band is drawn again with that band.
    std::vector<bool> spread = dirty;
    for (std::size_t i = 0; i < next.size(); ++i) {
        // The old text counts because its ink must be erased from the neighbouring band, the new
        // text because it must be painted there. The loop tests `dirty` and writes to `spread`, so
        // a redraw extends by one slot and does not run on down the page.
        const bool overflow = next[i].overflows || (i < rows.size() && rows[i].overflows);
        if (dirty[i] && overflow) {
            if (i > 0) spread[i - 1] = true;
            if (i + 1 < next.size()) spread[i + 1] = true;
        }
    }
    return spread;
}

void HexFrame::DrawBands(const std::vector<bool>& spread, const HexFrameInput& input, TextRasterizer& text,
                         std::vector<RECT>& changed) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!spread[i]) continue;
        DrawBand(i, input, text);
        ++rowsDrawn;
        ++rowsDrawnInAll;
        if (!scrolled) {
            // Bands that touch are merged into one rectangle: 0 to 18 and 18 to 35 are reported as
            // 0 to 35.
            const PixelRect band = Band(i);
            if (!changed.empty() && changed.back().bottom == band.top)
                changed.back().bottom = band.bottom;
            else
                changed.push_back(RECT{band.left, band.top, band.right, band.bottom});
        }
    }
}

// Where one row is painted, shared by the drawing steps of DrawBand. Positions are in DIPs and
// relative to the window, while rowClip is in pixels and already cut to the band. `m` refers to
// globals.metrics, so a RowPlace must not outlive the frame.
struct HexFrame::RowPlace {
    const HexMetrics& m;
    float y;
    float hexStart;
    float textStart;
    float hexCell;
    PixelRect rowClip;
};

// The width is a parameter because tints cover the whole cell with the space after the pair, while
// the caret covers just the two digits.
PixelRect HexFrame::HexCellRect(const RowPlace& place, std::size_t column, float width) const {
    const float x = place.hexStart + static_cast<float>(column) * place.hexCell;
    return PxRect(x, place.y, x + width, place.y + place.m.rowHeight).Intersect(place.rowClip);
}

PixelRect HexFrame::TextCellRect(const RowPlace& place, std::size_t column) const {
    const float x = place.textStart + static_cast<float>(column) * place.m.textCharWidth;
    return PxRect(x, place.y, x + place.m.textCharWidth, place.y + place.m.rowHeight).Intersect(place.rowClip);
}

// Rebuilds one band from nothing, with drawing clipped to it so that neighbouring bands keep their
// pixels. Tints come first, then the caret, then the glyphs, which leaves the text readable on top
// of them. A slot without data still gets the background and any text that spills in from the rows
// beside it.
void HexFrame::DrawBand(std::size_t slot, const HexFrameInput& input, TextRasterizer& text) {
    const HexViewModel& model = *input.model;
    const HexMetrics& m = globals.metrics;
    const HexPalette palette = ThemePalette(globals.theme);
    const PixelRect band = Band(slot);
    buffer.Fill(band, ToPixel(palette.background));

    // Paint order as rows were always drawn: the row above's text, this row, then the row below's text.
    if (slot > 0) DrawRowText(slot - 1, band, input, text);
    const Row& row = rows[slot];
    if (row.present) {
        const float y = m.margin + static_cast<float>(slot) * m.rowHeight;
        const float hexStart = model.HexStart();
        const float textStart = model.TextStart();
        const PixelRect rowClip = PxRect(model.HexAreaLeft(), y, model.ContentRight(), y + m.rowHeight).Intersect(band);
        // A hex cell is three characters wide: two digits and a space.
        const RowPlace place{m, y, hexStart, textStart, 3.0f * m.hexCharWidth, rowClip};
        DrawDifferences(row, place, palette);
        DrawRowMarks(row, place, palette);
        DrawCaret(row, place, palette);
        DrawRowOffset(row, place, band, palette, text);
        DrawHexPairs(row, place, palette, text);
    }
    DrawRowText(slot, band, input, text);
    if (slot + 1 < rows.size()) DrawRowText(slot + 1, band, input, text);
}

// Differing bytes tinted; a gap is a bar in the space before its byte, in both columns.
void HexFrame::DrawDifferences(const Row& row, const RowPlace& place, const HexPalette& palette) {
    const PixelColor tint = ToPixel(palette.difference);
    const std::uint8_t alpha = ChannelByte(palette.difference.a);
    for (std::size_t c = 0; c < row.count; ++c) {
        if (!row.marks.marked[c]) continue;
        buffer.Blend(HexCellRect(place, c, place.hexCell), tint, alpha);
        buffer.Blend(TextCellRect(place, c), tint, alpha);
    }
    if (row.marks.gaps == 0) return;
    const float bar = 2.0f;
    const float top = place.y;
    const float bottom = place.y + place.m.rowHeight;
    // There are 17 gap positions for 16 bytes; bit 16 stands for a gap after the last column. Gaps
    // are drawn even if the row has no bytes.
    for (std::size_t c = 0; c <= 16; ++c) {
        if ((row.marks.gaps >> c & 1u) == 0) continue;
        // Before the first pair the hex area begins: the bar stands at its edge.
        const float hexX = c == 0 ? place.hexStart
                                  : place.hexStart + static_cast<float>(c) * place.hexCell - 0.5f * place.m.hexCharWidth -
                                        0.5f * bar;
        const float textX = place.textStart + static_cast<float>(c) * place.m.textCharWidth - 0.5f * bar;
        buffer.Fill(PxRect(hexX, top, hexX + bar, bottom).Intersect(place.rowClip), tint);
        buffer.Fill(PxRect(textX, top, textX + bar, bottom).Intersect(place.rowClip), tint);
    }
}

// Bookmark tints, then the selection over them.
void HexFrame::DrawRowMarks(const Row& row, const RowPlace& place, const HexPalette& palette) {
    const std::uint8_t bookmarkAlpha = ChannelByte(kBookmarkAlpha);
    for (std::size_t c = 0; c < row.count; ++c) {
        if (row.bookmark[c] == 0) continue;
        const PixelColor color = ToPixel(ColorRefToRgba(row.bookmark[c] - 1, kBookmarkAlpha));
        buffer.Blend(HexCellRect(place, c, place.hexCell), color, bookmarkAlpha);
        buffer.Blend(TextCellRect(place, c), color, bookmarkAlpha);
    }
    const PixelColor selection = ToPixel(palette.selection);
    const std::uint8_t selectionAlpha = ChannelByte(palette.selection.a);
    for (std::size_t c = 0; c < row.count; ++c) {
        if (!row.selected[c]) continue;
        buffer.Blend(HexCellRect(place, c, place.hexCell), selection, selectionAlpha);
        buffer.Blend(TextCellRect(place, c), selection, selectionAlpha);
    }
}

// Draws the caret in both columns. In overwrite mode the active cell is tinted and both cells are
// outlined; in insert mode the active column gets a bar that comes and goes with the blink, while
// the outline in the other column stays.
void HexFrame::DrawCaret(const Row& row, const RowPlace& place, const HexPalette& palette) {
    if (row.caretColumn < 0) return;
    const HexMetrics& m = place.m;
    const float y = place.y;
    const std::size_t c = static_cast<std::size_t>(row.caretColumn);
    const PixelRect hexCaret = HexCellRect(place, c, 2.0f * m.hexCharWidth);
    const PixelRect textCaret = TextCellRect(place, c);
    const PixelColor caret = ToPixel(palette.caret);
    // The caret of the column that takes typing is solid; the other column's is an outline.
    const int t = std::max(1, Px(1.0f));
    // The four edges are taken from the unclipped cell and clipped one by one. Clipping the cell
    // first would draw a false edge where it is cut off by the row area.
    auto outline = [&](float left, float width) {
        const PixelRect r = PxRect(left, y, left + width, y + m.rowHeight);
        for (const PixelRect& edge :
             {PixelRect{r.left, r.top, r.right, r.top + t}, PixelRect{r.left, r.bottom - t, r.right, r.bottom},
              PixelRect{r.left, r.top, r.left + t, r.bottom}, PixelRect{r.right - t, r.top, r.right, r.bottom}})
            buffer.Fill(edge.Intersect(place.rowClip), caret);
    };
    const float hx = place.hexStart + static_cast<float>(c) * place.hexCell;
    const float tx = place.textStart + static_cast<float>(c) * m.textCharWidth;
    // Left edge and width of each caret: one character in the text column, two in the hex column.
    const std::array<float, 2> active =
        row.caretInText ? std::array<float, 2>{tx, m.textCharWidth} : std::array<float, 2>{hx, 2.0f * m.hexCharWidth};
    const std::array<float, 2> inactive =
        row.caretInText ? std::array<float, 2>{hx, 2.0f * m.hexCharWidth} : std::array<float, 2>{tx, m.textCharWidth};
    if (row.caretOverwrite) {
        // A one-DIP outline, kept inside the cell so that it stays crisp.
        buffer.Blend(row.caretInText ? textCaret : hexCaret, ToPixel(palette.selection),
                     ChannelByte(palette.selection.a));
        outline(active[0], active[1]);
        outline(inactive[0], inactive[1]);
    } else {
        if (row.caretBar)
            buffer.Fill(PxRect(active[0], y, active[0] + 2.0f, y + m.rowHeight).Intersect(place.rowClip), caret);
        outline(inactive[0], inactive[1]);
    }
}

void HexFrame::DrawRowOffset(const Row& row, const RowPlace& place, const PixelRect& band, const HexPalette& palette,
                             TextRasterizer& text) {
    const HexMetrics& m = place.m;
    const PixelRect offsetClip =
        PxRect(m.margin, place.y, m.margin + m.offsetColumnWidth, place.y + m.rowHeight).Intersect(band);
    const std::wstring offsetText = FormatRowOffset(row.row * 16, globals.wideOffsets);
    const PixelColor offsetColor = ToPixel(palette.offsetText);
    const int py = Px(place.y);
    // Each character is placed on a fixed pitch, so digits line up from row to row whatever their
    // own widths are.
    for (std::size_t k = 0; k < offsetText.size(); ++k)
        buffer.DrawSprite(text.Sprite(std::wstring_view(&offsetText[k], 1)),
                          Px(m.margin + static_cast<float>(k) * m.hexCharWidth), py, offsetColor, offsetClip);
}

// A pair is drawn as a single sprite, so at most 256 different ones are needed for this column. A
// changed byte differs in colour alone, which is applied when the sprite is drawn.
void HexFrame::DrawHexPairs(const Row& row, const RowPlace& place, const HexPalette& palette, TextRasterizer& text) {
    const PixelColor textColor = ToPixel(palette.text);
    const PixelColor changedColor = ToPixel(palette.changedText);
    const int py = Px(place.y);
    for (std::size_t j = 0; j < row.count; ++j) {
        const auto pair = HexPair(row.bytes[j]);
        buffer.DrawSprite(text.Sprite(std::wstring_view(pair.data(), 2)),
                          Px(place.hexStart + static_cast<float>(j) * place.hexCell), py,
                          row.changed[j] ? changedColor : textColor, place.rowClip);
    }
}

// The text column of one row, limited to its extended clip (a wide or combined glyph may overflow its cell and
// the row by one row up and down) and to the band being drawn.
void HexFrame::DrawRowText(std::size_t slot, const PixelRect& band, const HexFrameInput& input, TextRasterizer& text) {
    // DrawBand calls this for the band's own row and for the rows above and below, so `slot` need
    // not be the slot of `band`.
    const Row& row = rows[slot];
    if (!row.present) return;
    if (!row.overflows && !(Band(slot) == band)) return; // nothing of it reaches another band
    const HexViewModel& model = *input.model;
    const HexMetrics& m = globals.metrics;
    const float y = m.margin + static_cast<float>(slot) * m.rowHeight;
    const PixelRect clip =
        PxRect(model.HexAreaLeft(), std::max(y - m.rowHeight, 0.0f), model.ContentRight(), y + 2.0f * m.rowHeight)
            .Intersect(band);
    if (clip.Empty()) return;
    const HexPalette palette = ThemePalette(globals.theme);
    const PixelColor color = ToPixel(palette.text);
    const PixelColor changedColor = ToPixel(palette.changedText);
    const float textStart = model.TextStart();
    // Taken from the row's own top even when painting into a neighbouring band, so that the parts
    // of a tall glyph drawn in separate bands join up.
    const int py = Px(y);
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
        if (row.cells[c].empty()) continue;
        buffer.DrawSprite(text.Sprite(row.cells[c]), Px(textStart + static_cast<float>(c) * m.textCharWidth), py,
                          c < 16 && row.changed[c] ? changedColor : color, clip);
    }
}

} // namespace ztr
