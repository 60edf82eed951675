/*
 * Turns keys, typed characters, mouse actions and scroll requests into calls that move the caret,
 * change the selection, scroll or edit. A key goes through a table to the handler of its group,
 * while text and hexadecimal digits arrive separately as characters. Edits and clipboard commands
 * check first whether the view is editable, and a refusal is reported to the parent window. Mouse
 * selection is a drag kept in the model: the button press starts it, moves extend it and the
 * release ends it.
 */
#include "hexview/HexView.h"

#include "base/WindowMessages.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

namespace ztr {

namespace {

// The high bit of GetKeyState means down, as of the message being handled rather than the moment
// of the call.
bool KeyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

} // namespace

// True means the key is used up, false leaves it to the default procedure. Without an open
// document each key is used up here, so the handlers can rely on one being open.
bool HexView::OnKey(UINT key, LPARAM) {
    using KeyHandler = bool (HexView::*)(UINT, KeyModifiers);
    struct KeyRow {
        UINT key;
        KeyHandler handler;
    };
    // Keys sharing a handler are told apart by its key argument. Letters are virtual key codes, so
    // 'C' matches with or without Shift.
    static constexpr KeyRow kKeys[] = {
        {VK_DELETE, &HexView::DeleteKey}, {VK_BACK, &HexView::DeleteKey},   {VK_TAB, &HexView::TabKey},
        {VK_ESCAPE, &HexView::EscapeKey}, {VK_PRIOR, &HexView::PageKey},    {VK_NEXT, &HexView::PageKey},
        {VK_END, &HexView::EndKey},       {VK_HOME, &HexView::HomeKey},     {VK_LEFT, &HexView::ArrowKey},
        {VK_RIGHT, &HexView::ArrowKey},   {VK_UP, &HexView::ArrowKey},      {VK_DOWN, &HexView::ArrowKey},
        {VK_INSERT, &HexView::InsertKey}, {'C', &HexView::ClipboardKey},    {'V', &HexView::ClipboardKey},
        {'X', &HexView::ClipboardKey},
    };
    if (!model.IsOpen()) return true;
    for (const KeyRow& row : kKeys)
        if (row.key == key) return (this->*row.handler)(key, KeyModifiers{KeyDown(VK_SHIFT), KeyDown(VK_CONTROL)});
    return false;
}

bool HexView::DeleteKey(UINT key, KeyModifiers held) {
    // Shift+Delete cuts only when there is a selection, otherwise it deletes like plain Delete. It
    // comes before the read-only check because CutKey makes that check itself.
    if (key == VK_DELETE && held.shift && !held.ctrl && model.hasSelection) {
        CutKey();
        return true;
    }
    if (!model.editable) {
        NotifyParent(WM_APP_READONLY_BLOCKED);
        return true;
    }
    return DeleteAtCaret(key == VK_BACK);
}

bool HexView::TabKey(UINT, KeyModifiers held) {
    if (held.ctrl) return false;
    ToggleColumn();
    return true;
}

bool HexView::EscapeKey(UINT, KeyModifiers) {
    if (model.hasSelection) {
        model.ClearSelectionAndAnchors();
        Invalidate();
        NotifyChanged();
    }
    return true;
}

// A page is 16 bytes for each visible row: 20 rows move the caret by 320 bytes. The count is made
// signed before it is negated for Page Up.
bool HexView::PageKey(UINT key, KeyModifiers held) {
    const std::int64_t page = 16 * static_cast<std::int64_t>(model.VisibleRows());
    MoveCaretBy(key == VK_PRIOR ? -page : page, held.shift);
    return true;
}

// Extending takes an edge one past the last byte, while moving takes the byte itself. With the
// caret at 0x25 in a long document, Shift+End extends to 0x30 and End goes to 0x2F. In a last row
// that is not full, the document size or the caret limit cuts this short.
bool HexView::EndKey(UINT, KeyModifiers held) {
    const std::uint64_t size = model.Size();
    const std::uint64_t rowStart = model.caret & ~std::uint64_t{0xF};
    if (held.ctrl && held.shift)
        ExtendSelectionTo(size);
    else if (held.ctrl)
        SetCaret(model.CaretLimit(), false);
    else if (held.shift)
        ExtendSelectionTo(std::min(size, rowStart + 16));
    else
        SetCaret(std::min(model.CaretLimit(), rowStart + 15), false);
    return true;
}

bool HexView::HomeKey(UINT, KeyModifiers held) {
    const std::uint64_t rowStart = model.caret & ~std::uint64_t{0xF};
    if (held.ctrl)
        SetCaret(0, held.shift);
    else if (held.shift)
        ExtendSelectionTo(rowStart);
    else
        SetCaret(rowStart, false);
    return true;
}

bool HexView::ArrowKey(UINT key, KeyModifiers held) {
    if (key == VK_UP || key == VK_DOWN) {
        MoveCaretBy(key == VK_UP ? -16 : 16, held.shift);
        return true;
    }
    const std::int64_t delta = key == VK_LEFT ? -1 : 1;
    if (held.shift)
        ExtendSelectionBy(delta);
    else
        MoveCaretBy(delta, false);
    return true;
}

// Ctrl alone copies and Shift alone pastes; with both or neither held, the key switches the edit
// mode.
bool HexView::InsertKey(UINT, KeyModifiers held) {
    if (held.ctrl && !held.shift)
        CopyKey();
    else if (held.shift && !held.ctrl)
        PasteKey();
    else if (!model.editable)
        NotifyParent(WM_APP_READONLY_BLOCKED);
    else
        ToggleEditMode();
    return true;
}

bool HexView::ClipboardKey(UINT key, KeyModifiers held) {
    // Without Ctrl the letter is no command; C is also a hexadecimal digit, which is typed through
    // OnChar.
    if (!held.ctrl) return false;
    if (key == 'C')
        CopyKey();
    else if (key == 'X')
        CutKey();
    else
        PasteKey();
    return true;
}

void HexView::CopyKey() {
    if (CanCopy()) RunClipboardOperation(ClipboardOperation::Copy);
}

void HexView::CutKey() {
    // Checked before the selection, so a read-only view reports the refusal even when nothing is
    // selected.
    if (!model.editable)
        NotifyParent(WM_APP_READONLY_BLOCKED);
    else if (CanCopy())
        RunClipboardOperation(ClipboardOperation::Cut);
}

void HexView::PasteKey() {
    if (!model.editable)
        NotifyParent(WM_APP_READONLY_BLOCKED);
    else if (!CanPaste() || !RunClipboardOperation(ClipboardOperation::Paste))
        MessageBeep(MB_ICONEXCLAMATION);
}

bool HexView::OnChar(wchar_t character, LPARAM) {
    if (model.textColumnActive && model.IsOpen()) {
        // Control characters also arrive here, for example from Tab, Backspace or Ctrl+C, and must
        // not be typed into the document.
        if (character < 0x20 || character == 0x7F) return false;
        if (!model.editable) {
            NotifyParent(WM_APP_READONLY_BLOCKED);
            return true;
        }
        return TypeCharacter(character);
    }
    if (model.editable) return model.IsOpen() && TypeHexDigit(character);
    std::uint8_t digit = 0;
    // In a read-only view only a character that would have been typed as a digit is reported;
    // others are left to the default procedure.
    if (!HexDigitValue(character, digit)) return false;
    NotifyParent(WM_APP_READONLY_BLOCKED);
    return true;
}

void HexView::OnLeftDown(POINT point, UINT keys, bool) {
    SetFocus(window);
    if (!model.IsOpen()) return;
    const HexHit hit = model.HitTest(point.x, point.y);
    if (!hit.hit) return;
    model.BeginDrag(hit.offset, (keys & MK_SHIFT) != 0, point.x);
    // Must follow BeginDrag, which is given the x position and settles the column the drag belongs
    // to.
    model.textColumnActive = model.dragInTextColumn;
    SetCapture(window);
    DragTo(point);
}

void HexView::OnMouseMove(POINT point) {
    if (!model.dragging || !model.dragAnchor) return;
    DragTo(point);
    lastMousePoint = point;
    if (model.InScrollingArea(point.x, point.y)) {
        KillTimer(window, 2);
        // The timer is started once per stay outside the scrolling area. Setting it again on each
        // move would restart its 50 ms, and a steadily moving mouse could hold off the ticks.
        autoScrollActive = false;
    } else if (!autoScrollActive) {
        autoScrollActive = SetTimer(window, 2, 50, nullptr) != 0;
    }
}

void HexView::OnLeftUp(POINT point) {
    if (!model.dragging) return;
    // The release point still counts towards the selection, so it is applied before the drag ends.
    DragTo(point);
    StopDrag();
}

// Only the sign of delta matters: each message scrolls three rows or zooms one step, however large
// the delta.
void HexView::OnMouseWheel(int delta, UINT keys) {
    const bool ctrl = (keys & MK_CONTROL) != 0;
    if (ctrl) {
        ZoomBy(delta < 1 ? -0.1f : 0.1f);
        return;
    }
    if (delta < 1)
        ScrollToRow(model.topRow + 3);
    else
        ScrollToRow(model.topRow > 3 ? model.topRow - 3 : 0);
}

void HexView::OnScroll(int bar, WPARAM request) {
    FlushScrollBars(); // the bar's page and position as the view has them
    if (bar == SB_VERT)
        OnVerticalScroll(request);
    else
        OnHorizontalScroll(request);
}

// Rows are unsigned, so each step up is compared before subtracting: Page Up from row 5 with 20
// visible rows gives 0 instead of wrapping round.
void HexView::OnVerticalScroll(WPARAM wParam) {
    const std::uint64_t top = model.topRow;
    const std::uint64_t visible = std::max<std::uint64_t>(model.VisibleRows(), 1);
    std::uint64_t row = top;
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        row = top > 0 ? top - 1 : 0;
        break;
    case SB_LINEDOWN:
        row = top + 1;
        break;
    case SB_PAGEUP:
        row = top > visible ? top - visible : 0;
        break;
    case SB_PAGEDOWN:
        row = top + model.VisibleRows();
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        // The position in wParam has only 16 bits; the track position has 32, and the model turns
        // it into a row.
        si.fMask = SIF_TRACKPOS;
        if (!GetScrollInfo(window, SB_VERT, &si)) return;
        row = model.ThumbRow(si.nTrackPos);
        break;
    }
    case SB_TOP:
        row = 0;
        break;
    case SB_BOTTOM: {
        const std::uint64_t total = model.TotalRows();
        // The last page ends at the last row: 100 rows with 20 visible put row 80 at the top.
        row = total > visible ? total - visible : 0;
        break;
    }
    default:
        break;
    }
    ScrollToRow(row);
}

void HexView::OnHorizontalScroll(WPARAM wParam) {
    std::int64_t x = model.scrollX;
    // At least 1, so that a line step still moves when the character width rounds to zero.
    const std::int64_t line = std::max<long>(lroundf(model.metrics.hexCharWidth), 1);
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_PAGE | SIF_TRACKPOS;
    GetScrollInfo(window, SB_HORZ, &si);
    switch (LOWORD(wParam)) {
    case SB_LINELEFT:
        x -= line;
        break;
    case SB_LINERIGHT:
        x += line;
        break;
    case SB_PAGELEFT:
        x -= static_cast<std::int64_t>(si.nPage);
        break;
    case SB_PAGERIGHT:
        x += static_cast<std::int64_t>(si.nPage);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        x = si.nTrackPos;
        break;
    case SB_LEFT:
        x = 0;
        break;
    case SB_RIGHT:
        x = model.MaxScrollX();
        break;
    default:
        break;
    }
    ScrollToX(x);
}

void HexView::OnContextMenu(POINT point) {
    SetFocus(window);
    POINT screen{};
    if (point.x != -1 || point.y != -1) { // (-1, -1): from the keyboard
        screen = point;
        POINT client = screen;
        ScreenToClient(window, &client);
        const HexHit hit = model.HitTest(client.x, client.y);
        // A click inside the selection, both ends included, keeps it for the menu. Elsewhere the
        // old anchors and drag are dropped before the caret moves to the clicked byte.
        if (hit.hit &&
            (!model.hasSelection || hit.offset < model.SelectionMin() || hit.offset > model.SelectionMax())) {
            model.anchorEdge.reset();
            model.activeEdge.reset();
            model.dragAnchor.reset();
            model.dragging = false;
            SetCaret(hit.offset, false);
        }
    } else {
        RefreshClientSize();
        const HexMetrics& m = model.metrics;
        // The layout is measured in units of 1/96 inch, the client area in pixels: at 144 DPI the
        // factor is 1.5.
        const float dpiScale = static_cast<float>(model.dpi == 0 ? 96 : model.dpi) / 96.0f;
        // Each byte takes three character widths in the hex column, so a caret at 0x25 stands 15
        // widths from its left edge.
        const float xDip = static_cast<float>(model.caret % 16) * 3.0f * m.hexCharWidth + model.HexAreaLeft() -
                           static_cast<float>(model.scrollX);
        const std::int64_t x = static_cast<std::int64_t>(xDip * dpiScale);
        const std::uint64_t visible = std::max<std::uint64_t>(model.VisibleRows(), 1);
        const std::uint64_t caretRow = model.caret / 16;
        // A caret scrolled out of view uses the nearest visible row. With top row 100 and 20
        // visible rows, caret row 130 gives 19 and caret row 90 gives 0.
        const std::uint64_t rowOnScreen = caretRow < model.topRow ? 0 : std::min(visible - 1, caretRow - model.topRow);
        // One row is added so that the menu opens below the caret's row instead of over it.
        const float yDip = (static_cast<float>(rowOnScreen) + 1.0f) * m.rowHeight + m.margin;
        const std::int64_t y = static_cast<std::int64_t>(yDip * dpiScale);
        // The inner max keeps the upper bound from falling below 0 in an empty client area, which
        // std::clamp does not allow.
        screen.x = static_cast<LONG>(std::clamp<std::int64_t>(x, 0, std::max(model.clientWidthPx - 1, 0)));
        screen.y = static_cast<LONG>(std::clamp<std::int64_t>(y, 0, std::max(model.clientHeightPx - 1, 0)));
        ClientToScreen(window, &screen);
    }
    if (HWND parent = Parent())
        SendMessageW(parent, WM_APP_EDIT_CONTEXT_MENU, reinterpret_cast<WPARAM>(window),
                     reinterpret_cast<LPARAM>(&screen));
}

} // namespace ztr
