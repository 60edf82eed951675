// The struct view's painting: title band, info band, column header and visible rows, composed off screen.

#include "structpattern/ui/StructViewWindow.h"

#include "ui/ThemeColours.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ztr {

namespace {

// DT_NOPREFIX shows an ampersand in a name or value as it is instead of underlining the next
// letter. DT_VCENTER takes effect only together with DT_SINGLELINE.
constexpr UINT kTextFlags = DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_VCENTER | DT_NOPREFIX;

// An opaque ExtTextOutW with no characters fills the rectangle with the background colour, so no
// brush has to be created and freed. The colour stays set on the dc afterwards.
void FillRect(HDC dc, const RECT& r, COLORREF colour) {
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void HorizontalLine(HDC dc, int left, int right, int y, COLORREF colour) {
    FillRect(dc, RECT{left, y, right, y + 1}, colour);
}

void VerticalLine(HDC dc, int x, int top, int bottom, COLORREF colour) {
    FillRect(dc, RECT{x, top, x + 1, bottom}, colour);
}

// Takes the rectangle by value because DrawTextW wants a writable one. A column squeezed to no
// width, or less, is skipped.
void DrawCell(HDC dc, const std::wstring& text, RECT r) {
    if (r.right > r.left) DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, kTextFlags);
}

// Compares the texts that DrawRow paints. Another painted column would have to be added here as
// well, or a change in it would leave the old row in the kept picture.
bool SameTexts(const StructDisplayRow& a, const StructDisplayRow& b) {
    return a.offset == b.offset && a.value == b.value && a.size == b.size && a.name == b.name;
}

} // namespace

void StructViewWindow::OnPaint(HDC target, const RECT& area) {
    RECT client{};
    GetClientRect(window, &client);
    // Brings the kept picture up to date first, so the copy below can be limited to the area that
    // needs painting. Without a picture the whole client area is drawn through a temporary buffer
    // instead.
    ComposeRetained(target, client.right, client.bottom);
    if (picture.dc) {
        // ComposeRetained selects the bitmap only for its own duration, so it has to be selected
        // again for the copy.
        ScopedSelection keep(picture.dc.Get(), picture.bitmap.Get());
        BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, picture.dc.Get(), area.left,
               area.top, SRCCOPY);
        return;
    }
    PaintBuffered(target, client.right, client.bottom, [&](HDC dc) { Draw(dc, client.right, client.bottom); });
}

// Joins what the whole draw depends on apart from the row texts and the selection, which
// ComposeRetained compares row by row. Anything new that Draw or DrawTable reads must be added
// here, or the kept picture goes stale without notice. The commas matter: without them 1 and 23
// would give the same key as 12 and 3.
std::wstring StructViewWindow::PictureKey(int w, int h) const {
    std::wstring key;
    for (const long long v :
         {static_cast<long long>(w), static_cast<long long>(h), static_cast<long long>(theme),
          static_cast<long long>(state), static_cast<long long>(scrollX), static_cast<long long>(scrollY),
          static_cast<long long>(infoHeight), static_cast<long long>(titleRight), static_cast<long long>(metricsDpi),
          static_cast<long long>(rows.size()), static_cast<long long>(reinterpret_cast<std::uintptr_t>(titleFont.Get())),
          static_cast<long long>(reinterpret_cast<std::uintptr_t>(headerFont.Get()))})
        key += std::to_wstring(v) + L',';
    for (const int width : columnWidths) key += std::to_wstring(width) + L',';
    for (const std::wstring* text : {&definitionName, &labels.title, &labels.definitionCaption, &labels.offsetColumn,
                                     &labels.valueColumn, &labels.sizeColumn, &labels.nameColumn})
        key += *text + L'\n';
    return key;
}

// Both ends are inclusive, and rows cut by an edge count. With a row height of 20, scrollY 50 and
// 100 pixels of table, first is 50 / 20 = 2 and last is 150 / 20 = 7, or the final row if that
// comes sooner. With no rows last is below 0, so loops from first to last do not run.
std::pair<int, int> StructViewWindow::VisibleRowRange(int h) const {
    const int tableTop = metrics.tableTop + infoHeight;
    const int first = std::max(scrollY / metrics.rowHeight, 0);
    const int last = std::min(static_cast<int>(rows.size()) - 1, (scrollY + (h - tableTop)) / metrics.rowHeight);
    return {first, last};
}

// Updates the kept picture and returns the areas it redrew: the whole client area when the key
// changed, single rows when only texts or the selection did, nothing when all is as before. If the
// picture cannot be created it is dropped and the whole area is returned, so that the caller
// repaints everything.
std::vector<RECT> StructViewWindow::ComposeRetained(HDC reference, int w, int h) {
    lastCompose = {};
    if (w <= 0 || h <= 0) return {};
    if (!picture.dc || picture.width != w || picture.height != h) {
        picture = RetainedPicture{};
        picture.dc.Reset(CreateCompatibleDC(reference));
        // Made from the reference dc, not the new memory dc: a fresh memory dc holds a monochrome
        // bitmap, and one compatible with it would have no colours.
        picture.bitmap.Reset(CreateCompatibleBitmap(reference, w, h));
        if (!picture.dc || !picture.bitmap) {
            picture = RetainedPicture{};
            return {RECT{0, 0, w, h}};
        }
        picture.width = w;
        picture.height = h;
    }
    ScopedSelection keep(picture.dc.Get(), picture.bitmap.Get());
    const auto [first, last] = VisibleRowRange(h);
    // Notes what the picture now shows, for the next comparison. The min stops the copied range
    // from running backwards when first lies past last: first 5 and last 2 copy from 3 to 3, which
    // is nothing.
    const auto remember = [&, first = first, last = last] {
        picture.firstRow = first;
        picture.rows.assign(rows.begin() + std::min(first, last + 1), rows.begin() + last + 1);
        picture.selectedRow = selectedRow;
    };
    std::wstring key = PictureKey(w, h);
    if (key != picture.key) {
        Draw(picture.dc.Get(), w, h);
        picture.key = std::move(key);
        remember();
        lastCompose.whole = true;
        return {RECT{0, 0, w, h}};
    }
    std::vector<RECT> changed;
    // In the other states Draw paints no rows, so an equal key already means an equal picture.
    if (state != StructViewState::Rows) return changed;
    const PanelPalette palette = PanelPaletteFor(theme);
    const int tableTop = metrics.tableTop + infoHeight;
    for (int r = first; r <= last; ++r) {
        // The index holds because the equal key covers the height, scroll position, info height,
        // DPI and row count behind VisibleRowRange, so the kept rows begin at the same first row.
        const StructDisplayRow& shown = picture.rows[static_cast<std::size_t>(r - first)];
        // True for a row that has just gained or lost the selection. Moving it from row 4 to row 5
        // redraws those two and leaves the rest alone unless their texts changed.
        const bool selectionMoved = (r == selectedRow) != (r == picture.selectedRow);
        if (!selectionMoved && SameTexts(shown, rows[static_cast<std::size_t>(r)])) continue;
        DrawRowAlone(picture.dc.Get(), r, w, h, palette);
        const int top = tableTop + r * metrics.rowHeight - scrollY;
        // Cut to the table, as the drawing is. With tableTop 90, row height 20 and scrollY 50, row
        // 2 starts at 80 under the header, so its area runs from 90 to 100.
        changed.push_back(RECT{0, std::max(top, tableTop), w, std::min(top + metrics.rowHeight, h)});
        ++lastCompose.rows;
    }
    remember();
    return changed;
}

// Composes the picture at once and invalidates only what differs. The paint that follows then
// finds nothing new to draw and just copies those areas. If no screen dc is available, the whole
// table is invalidated instead.
void StructViewWindow::InvalidateChangedRows() {
    if (!window) return;
    RECT client{};
    GetClientRect(window, &client);
    HDC screen = GetDC(window);
    if (!screen) {
        InvalidateTable();
        return;
    }
    const std::vector<RECT> changed = ComposeRetained(screen, client.right, client.bottom);
    ReleaseDC(window, screen);
    for (const RECT& area : changed) InvalidateRect(window, &area, FALSE);
}

bool StructViewWindow::PaintRetainedInto(HDC dc) {
    RECT client{};
    if (!window || !GetClientRect(window, &client)) return false;
    ComposeRetained(dc, client.right, client.bottom);
    if (!picture.dc) return false;
    ScopedSelection keep(picture.dc.Get(), picture.bitmap.Get());
    return BitBlt(dc, 0, 0, client.right, client.bottom, picture.dc.Get(), 0, 0, SRCCOPY) != FALSE;
}

// Draws straight onto dc, neither reading nor updating the kept picture.
void StructViewWindow::PaintWholeInto(HDC dc) {
    RECT client{};
    if (window && GetClientRect(window, &client)) Draw(dc, client.right, client.bottom);
}

void StructViewWindow::Draw(HDC dc, int w, int h) {
    const RECT client{0, 0, w, h};
    const PanelPalette palette = PanelPaletteFor(theme);
    const int info = infoHeight;

    // The bitmap still holds the previous picture, so the whole area is covered before the bands
    // and the table go on top.
    FillRect(dc, client, palette.background);
    FillRect(dc, RECT{0, 0, w, metrics.titleBandHeight}, palette.header);
    HorizontalLine(dc, 0, w, metrics.titleBandHeight, palette.grid);
    SetBkMode(dc, TRANSPARENT);
    {
        ScopedSelection font(dc, titleFont.Get());
        SetTextColor(dc, palette.text);
        // While titleRight is not set, the title stops metrics.Px(200) short of the right edge.
        RECT title{metrics.Px(12), 0, titleRight > 0 ? titleRight : w - metrics.Px(200), metrics.Px(30)};
        if (title.right > title.left)
            DrawTextW(dc, labels.title.c_str(), static_cast<int>(labels.title.size()), &title,
                      DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_BOTTOM | DT_NOPREFIX);
    }
    {
        ScopedSelection font(dc, headerFont.Get());
        SetTextColor(dc, palette.secondaryText);
        const std::wstring line = StructDefinitionLine(labels.definitionCaption, definitionName);
        DrawCell(dc, line, RECT{metrics.Px(12), metrics.Px(28), w - metrics.Px(12), metrics.titleBandHeight});
    }
    // Only the band's background and its bottom line are painted here, not infoText, which is why
    // the key holds the band's height but not its text.
    if (info > 0) {
        SetBkMode(dc, OPAQUE);
        FillRect(dc, RECT{0, metrics.titleBandHeight, w, metrics.titleBandHeight + info}, palette.header);
        HorizontalLine(dc, 0, w, metrics.titleBandHeight + info - 1, palette.grid);
        SetBkMode(dc, TRANSPARENT);
    }

    if (state == StructViewState::Rows) DrawTable(dc, w, h, palette);
}

// The column header with the value-format button, and the visible rows.
void StructViewWindow::DrawTable(HDC dc, int w, int h, const PanelPalette& palette) {
    const int info = infoHeight;
    {
        const int headerTop = metrics.headerTop + info;
        const int tableTop = metrics.tableTop + info;
        FillRect(dc, RECT{0, headerTop, w, tableTop}, palette.header);
        HorizontalLine(dc, 0, w, tableTop - 1, palette.grid);
        SetBkMode(dc, TRANSPARENT);

        ScopedSelection font(dc, titleFont.Get());
        SetTextColor(dc, palette.text);
        const std::wstring* captions[4] = {&labels.offsetColumn, &labels.valueColumn, &labels.sizeColumn,
                                           &labels.nameColumn};
        for (int i = 0; i < 4; ++i) {
            const int left = StructColumnStart(columnWidths, i, scrollX, metrics);
            // The value column's caption ends early to leave room for the value-format button.
            const int right = left + columnWidths[i] - (i == 1 ? metrics.Px(24) : 0);
            DrawCell(dc, *captions[i], RECT{left, headerTop, right, tableTop});
        }
        const RECT menuButton = StructMenuButtonRect(columnWidths, scrollX, info, metrics);
        FillRect(dc, menuButton, RGB(0xFF, 0xFF, 0xFF));
        {
            // Declared before the selection guard so that it is destroyed after it: the pen is out
            // of the dc again by the time it is deleted.
            UniquePen border(CreatePen(PS_SOLID, 1, RGB(0x20, 0x20, 0x20)));
            ScopedSelection pen(dc, border.Get());
            ScopedSelection brush(dc, GetStockObject(NULL_BRUSH));
            Rectangle(dc, menuButton.left, menuButton.top, menuButton.right, menuButton.bottom);
        }
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        RECT arrow = menuButton;
        DrawTextW(dc, L"\x25BC", 1, &arrow, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // The arrow was drawn in black. DrawRow does not set a text colour itself and relies on
        // this one.
        SetTextColor(dc, palette.text);
        for (int i = 0; i < 3; ++i)
            VerticalLine(dc, StructColumnDivider(columnWidths, i, scrollX, metrics), headerTop, h, palette.grid);

        // Keeps a partly scrolled first row from painting over the header. The clip is taken off
        // after the loop, because left on the retained dc it would cut off the title band in the
        // next whole draw.
        IntersectClipRect(dc, 0, tableTop, w, h);
        const auto [first, last] = VisibleRowRange(h);
        for (int r = first; r <= last; ++r) DrawRow(dc, r, w, palette);
        SelectClipRgn(dc, nullptr);
    }
}

// The row's selection, bottom line and texts over the table's background and dividers; the font and colour
// of the rows are selected.
void StructViewWindow::DrawRow(HDC dc, int r, int w, const PanelPalette& palette) {
    const int top = metrics.tableTop + infoHeight + r * metrics.rowHeight - scrollY;
    const int bottom = top + metrics.rowHeight;
    if (r == selectedRow) {
        FillRect(dc, RECT{0, top, w, bottom}, palette.selection);
        // The selection's fill has just covered the dividers, so they are drawn again for this
        // row.
        for (int i = 0; i < 3; ++i)
            VerticalLine(dc, StructColumnDivider(columnWidths, i, scrollX, metrics), top, bottom, palette.grid);
    }
    // The line is the row's own last pixel row, so a row redrawn alone leaves its neighbours
    // untouched.
    HorizontalLine(dc, 0, w, bottom - 1, palette.grid);
    SetBkMode(dc, TRANSPARENT);
    const StructDisplayRow& row = rows[static_cast<std::size_t>(r)];
    const std::wstring* texts[4] = {&row.offset, &row.value, &row.size, &row.name};
    for (int i = 0; i < 4; ++i) {
        const int left = StructColumnStart(columnWidths, i, scrollX, metrics);
        DrawCell(dc, *texts[i], RECT{left, top, left + columnWidths[i], bottom});
    }
}

// Over the kept picture: what the whole draw puts under a row, then the row, clipped as the table is.
void StructViewWindow::DrawRowAlone(HDC dc, int r, int w, int h, const PanelPalette& palette) {
    const int tableTop = metrics.tableTop + infoHeight;
    const int top = tableTop + r * metrics.rowHeight - scrollY;
    const int bottom = top + metrics.rowHeight;
    IntersectClipRect(dc, 0, tableTop, w, h);
    // Background, dividers, then the row, in the same order and colours as the whole draw. A
    // change to how DrawTable prepares the table has to be repeated here, or single redrawn rows
    // will look different from the rest.
    FillRect(dc, RECT{0, top, w, bottom}, palette.background);
    for (int i = 0; i < 3; ++i)
        VerticalLine(dc, StructColumnDivider(columnWidths, i, scrollX, metrics), top, bottom, palette.grid);
    ScopedSelection font(dc, titleFont.Get());
    SetTextColor(dc, palette.text);
    DrawRow(dc, r, w, palette);
    SelectClipRgn(dc, nullptr);
}

} // namespace ztr
