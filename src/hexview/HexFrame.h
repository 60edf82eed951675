#pragma once

#include "bookmarks/Bookmark.h"
#include "encoding/EncodingCatalog.h"
#include "hexview/HexViewModel.h"
#include "hexview/MarkedRanges.h"
#include "ui/FrameBuffer.h"
#include "ui/ThemeColours.h"
#include "ui/TextRasterizer.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ztr {

struct HexFrameInput {
    const HexViewModel* model = nullptr;
    const std::vector<Bookmark>* bookmarks = nullptr;
    EncodingId encoding = EncodingId::Ascii;
    Theme theme = Theme::Light;
    bool hasFocus = false;
    bool caretBlinkOn = true;
    bool highlightChanges = true; // bytes that differ from the file on disk in their own colour
    const std::vector<MarkedRange>* marks = nullptr; // differences from another file, in offset order
};

// The hex view's picture, kept between paints: each compose compares what every visible row shows with what
// the frame holds and redraws only the rows that differ; a scroll moves the kept pixels and draws the new rows.
class HexFrame {
public:
    // Brings the frame up to date; returns the client areas whose pixels changed.
    std::vector<RECT> Compose(const HexFrameInput& input, TextRasterizer& text);
    // The next compose draws every row.
    void Forget() { valid = false; }
    const FrameBuffer& Buffer() const { return buffer; }
    std::size_t RowsDrawn() const { return rowsDrawn; } // by the last compose
    std::size_t RowsDrawnInAll() const { return rowsDrawnInAll; }
    bool Scrolled() const { return scrolled; } // the last compose moved pixels

private:
    // What one visible row shows; two equal rows draw the same pixels.
    struct Row {
        bool present = false; // false: background only (after the end of the data)
        bool endRow = false;  // the insert-mode row behind the last byte
        std::uint64_t row = 0;
        std::uint8_t count = 0;
        std::array<std::uint8_t, 16> bytes{};
        std::vector<std::wstring> cells;
        std::array<std::uint32_t, 16> bookmark{}; // COLORREF + 1, 0 when none
        std::array<bool, 16> selected{};
        std::array<bool, 16> changed{};
        RowMarks marks;
        int caretColumn = -1;
        bool caretInText = false; // typing goes to the text column: its caret is the solid one
        bool caretOverwrite = false;
        bool caretBar = false;  // insert-mode bar drawn (focus and blink)
        bool overflows = false; // text reaches past the row's band (not part of equality)
        bool SameAs(const Row& o) const;
    };
    // What every row depends on.
    struct Globals {
        bool open = false;
        int width = 0;
        int height = 0;
        std::uint32_t dpi = 96;
        Theme theme = Theme::Light;
        std::int32_t scrollX = 0;
        bool wideOffsets = false;
        std::uint64_t rowCount = 0;
        HexMetrics metrics;
        TextStyle style;
        bool operator==(const Globals& o) const;
    };

    Globals MakeGlobals(const HexFrameInput& input, const TextRasterizer& text) const;
    std::vector<Row> MakeRows(const HexFrameInput& input, TextRasterizer& text) const;
    bool RowOverflows(const Row& row, std::size_t slot, TextRasterizer& text) const;
    // Where one present row's cells lie, as DrawBand's parts share it.
    struct RowPlace;

    // Moves the kept rows' pixels after a scroll and clears their marks in dirty; false when nothing is kept.
    bool ScrollKeptRows(std::int64_t delta, std::vector<bool>& dirty, std::vector<RECT>& changed);
    // Marks the rows that differ from what the frame holds, then spreads the marks to overflowing neighbours.
    std::vector<bool> RowsToDraw(const std::vector<Row>& next, std::vector<bool>& dirty) const;
    void DrawBands(const std::vector<bool>& spread, const HexFrameInput& input, TextRasterizer& text,
                   std::vector<RECT>& changed);
    void DrawBand(std::size_t slot, const HexFrameInput& input, TextRasterizer& text);
    void DrawRowMarks(const Row& row, const RowPlace& place, const HexPalette& palette);
    void DrawDifferences(const Row& row, const RowPlace& place, const HexPalette& palette);
    void DrawCaret(const Row& row, const RowPlace& place, const HexPalette& palette);
    void DrawRowOffset(const Row& row, const RowPlace& place, const PixelRect& band, const HexPalette& palette,
                       TextRasterizer& text);
    void DrawHexPairs(const Row& row, const RowPlace& place, const HexPalette& palette, TextRasterizer& text);
    PixelRect HexCellRect(const RowPlace& place, std::size_t column, float width) const;
    PixelRect TextCellRect(const RowPlace& place, std::size_t column) const;
    void DrawRowText(std::size_t slot, const PixelRect& band, const HexFrameInput& input, TextRasterizer& text);
    int Px(float dip) const;
    PixelRect PxRect(float left, float top, float right, float bottom) const;
    int RowTop(std::int64_t slot) const;
    PixelRect Band(std::size_t slot) const;

    FrameBuffer buffer;
    bool valid = false;
    Globals globals;
    std::uint64_t topRow = 0;
    std::vector<Row> rows;
    std::size_t rowsDrawn = 0;
    std::size_t rowsDrawnInAll = 0;
    bool scrolled = false;
};

} // namespace ztr
