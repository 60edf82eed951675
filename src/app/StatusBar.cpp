/*
 * Paints an owner-drawn status bar in two rows: the status line above, and below it the message
 * together with the selection and file size fields. DrawStatusBar fills both backgrounds first,
 * then measures the field texts with the DC's current font, lets LayoutStatusFields place them and
 * draws the message last, in the room left for it.
 */
#include "app/StatusBar.h"

#include "base/GdiObjects.h"

#include "app/MainWindowLayout.h"
#include "app/StatusFormat.h"

#include <commctrl.h>

#include <algorithm>

namespace ztr {
namespace {

int TextWidth(HDC dc, const std::wstring& text) {
    if (text.empty()) return 0;
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

void DrawLine(HDC dc, const std::wstring& text, RECT area, UINT alignment) {
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
              DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | alignment);
}

void DrawField(HDC dc, HBRUSH background, const std::wstring& text, RECT field, int pad, COLORREF colour) {
    if (text.empty() || field.right <= field.left) return;
    FillRect(dc, &field, background);
    DrawEdge(dc, &field, EDGE_ETCHED, BF_LEFT);
    // Both edges are clamped so that a narrow field becomes empty rather than inverted: from 0 to
    // 10 with a pad of 6, left becomes 6 and right max(6, 4) = 6.
    field.left = std::min(field.left + pad, field.right);
    field.right = std::max(field.left, field.right - pad);
    SetTextColor(dc, colour);
    DrawLine(dc, text, field, DT_RIGHT);
}

} // namespace

void DrawStatusBar(const DRAWITEMSTRUCT& item, const StatusBarContent& content, Theme theme, UINT dpi,
                   bool leaveGripRoom) {
    HDC dc = item.hDC;
    const StatusBarColors colors = StatusBarThemeColors(theme);
    const COLORREF messageBackground = content.transientMessage ? kTransientBackground : colors.background;
    const COLORREF messageText = content.transientMessage ? kTransientText : colors.text;

    RECT r = item.rcItem;
    if (leaveGripRoom) r.right -= GetSystemMetricsForDpi(SM_CXVSCROLL, dpi);
    const LONG mid = (r.top + r.bottom) / 2;
    RECT upper{r.left, r.top, r.right, mid};
    // The lower row keeps the full width for its background, so the message colour also runs under
    // the grip; its right edge is pulled in to r.right only after the fill.
    RECT lower{r.left, mid, item.rcItem.right, item.rcItem.bottom};

    const UniqueBrush themeBrush(CreateSolidBrush(colors.background));
    FillRect(dc, &upper, themeBrush.Get());
    if (const UniqueBrush messageBrush(CreateSolidBrush(messageBackground)); messageBrush)
        FillRect(dc, &lower, messageBrush.Get());
    lower.right = r.right;
    SetBkMode(dc, TRANSPARENT);
    const int pad = ScaleForDpi(6, dpi);

    SetTextColor(dc, colors.text);
    DrawLine(dc, content.statusLine, RECT{upper.left + pad, upper.top, upper.right, upper.bottom}, DT_LEFT);

    SetTextColor(dc, messageText);
    DrawEdge(dc, &lower, EDGE_ETCHED, BF_TOP);
    lower.top += 2;
    lower.left += pad;

    // A field needs its text plus a pad on both sides, matching what DrawField takes off: text 50
    // wide with a pad of 6 asks for 62. An empty text asks for 0.
    const int sizeWidth = content.fileSizeText.empty() ? 0 : TextWidth(dc, content.fileSizeText) + 2 * pad;
    const int selectionWidth = content.selectionText.empty() ? 0 : TextWidth(dc, content.selectionText) + 2 * pad;
    const StatusFieldLayout layout = LayoutStatusFields(lower.left, lower.right, sizeWidth, selectionWidth, dpi);
    DrawField(dc, themeBrush.Get(), content.fileSizeText,
              RECT{layout.sizeLeft, lower.top, layout.sizeRight, lower.bottom}, pad, colors.text);
    DrawField(dc, themeBrush.Get(), content.selectionText,
              RECT{layout.selectionLeft, lower.top, layout.selectionRight, lower.bottom}, pad, colors.text);

    // DrawField leaves its own text colour in the DC, so the message colour has to be set again.
    SetTextColor(dc, messageText);
    DrawLine(dc, content.messageLine, RECT{lower.left, lower.top, layout.messageRight, lower.bottom}, DT_LEFT);
}

void SetStatusBarBackground(HWND statusBar, Theme theme) {
    if (statusBar == nullptr) return;
    SendMessageW(statusBar, SB_SETBKCOLOR, 0, static_cast<LPARAM>(StatusBarThemeColors(theme).background));
    InvalidateRect(statusBar, nullptr, TRUE);
    UpdateWindow(statusBar);
}

} // namespace ztr
