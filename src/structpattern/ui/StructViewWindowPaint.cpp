// The struct view's painting: title band, info band, column header and visible rows, composed off screen.

#include "structpattern/ui/StructViewWindow.h"

#include "ui/ThemeColours.h"

#include <algorithm>

namespace ztr {

namespace {

constexpr UINT kTextFlags = DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_VCENTER | DT_NOPREFIX;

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

void DrawCell(HDC dc, const std::wstring& text, RECT r) {
    if (r.right > r.left) DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, kTextFlags);
}

} // namespace

void StructViewWindow::OnPaint(HDC target, const RECT&) {
    RECT client{};
    GetClientRect(window, &client);
    PaintBuffered(target, client.right, client.bottom, [&](HDC dc) { Draw(dc, client.right, client.bottom); });
}

void StructViewWindow::Draw(HDC dc, int w, int h) {
    const RECT client{0, 0, w, h};
    const PanelPalette palette = PanelPaletteFor(theme);
    const int info = infoHeight;

    FillRect(dc, client, palette.background);
    FillRect(dc, RECT{0, 0, w, metrics.titleBandHeight}, palette.header);
    HorizontalLine(dc, 0, w, metrics.titleBandHeight, palette.grid);
    SetBkMode(dc, TRANSPARENT);
    {
        ScopedSelection font(dc, titleFont.Get());
        SetTextColor(dc, palette.text);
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
            const int right = left + columnWidths[i] - (i == 1 ? metrics.Px(24) : 0);
            DrawCell(dc, *captions[i], RECT{left, headerTop, right, tableTop});
        }
        const RECT menuButton = StructMenuButtonRect(columnWidths, scrollX, info, metrics);
        FillRect(dc, menuButton, RGB(0xFF, 0xFF, 0xFF));
        {
            UniquePen border(CreatePen(PS_SOLID, 1, RGB(0x20, 0x20, 0x20)));
            ScopedSelection pen(dc, border.Get());
            ScopedSelection brush(dc, GetStockObject(NULL_BRUSH));
            Rectangle(dc, menuButton.left, menuButton.top, menuButton.right, menuButton.bottom);
        }
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        RECT arrow = menuButton;
        DrawTextW(dc, L"\x25BC", 1, &arrow, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SetTextColor(dc, palette.text);
        for (int i = 0; i < 3; ++i)
            VerticalLine(dc, StructColumnDivider(columnWidths, i, scrollX, metrics), headerTop, h, palette.grid);

        IntersectClipRect(dc, 0, tableTop, w, h);
        const int first = std::max(scrollY / metrics.rowHeight, 0);
        const int last = std::min(static_cast<int>(rows.size()) - 1, (scrollY + (h - tableTop)) / metrics.rowHeight);
        for (int r = first; r <= last; ++r) {
            const int top = tableTop + r * metrics.rowHeight - scrollY;
            const int bottom = top + metrics.rowHeight;
            if (r == selectedRow) {
                FillRect(dc, RECT{0, top, w, bottom}, palette.selection);
                for (int i = 0; i < 3; ++i)
                    VerticalLine(dc, StructColumnDivider(columnWidths, i, scrollX, metrics), top, bottom, palette.grid);
            }
            HorizontalLine(dc, 0, w, bottom - 1, palette.grid);
            SetBkMode(dc, TRANSPARENT);
            const StructDisplayRow& row = rows[static_cast<std::size_t>(r)];
            const std::wstring* texts[4] = {&row.offset, &row.value, &row.size, &row.name};
            for (int i = 0; i < 4; ++i) {
                const int left = StructColumnStart(columnWidths, i, scrollX, metrics);
                DrawCell(dc, *texts[i], RECT{left, top, left + columnWidths[i], bottom});
            }
        }
        SelectClipRgn(dc, nullptr);
    }
}

} // namespace ztr
