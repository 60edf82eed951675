#include "hexview/HexView.h"

#include "base/WindowMessages.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

namespace ztr {

namespace {

bool KeyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

POINT PointFromLParam(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

} // namespace

LRESULT HexView::OnKeyDown(WPARAM wParam, LPARAM lParam) {
    if (!model.IsOpen()) return 0;
    if (wParam < 8 || wParam > 88) return DefWindowProcW(window, WM_KEYDOWN, wParam, lParam);
    const bool shift = KeyDown(VK_SHIFT);
    const bool ctrl = KeyDown(VK_CONTROL);
    const std::uint64_t size = model.Size();
    const std::uint64_t rowStart = model.caret & ~std::uint64_t{0xF};
    const std::int64_t page = 16 * static_cast<std::int64_t>(model.VisibleRows());

    switch (wParam) {
    case VK_DELETE:
        if (shift && !ctrl && model.hasSelection) {
            CutKey();
            return 0;
        }
        [[fallthrough]];
    case VK_BACK:
        if (!model.editable) {
            NotifyParent(WM_APP_READONLY_BLOCKED);
            return 0;
        }
        if (!DeleteAtCaret(wParam == VK_BACK)) return DefWindowProcW(window, WM_KEYDOWN, wParam, lParam);
        return 0;
    case VK_TAB:
        if (ctrl) return DefWindowProcW(window, WM_KEYDOWN, wParam, lParam);
        ToggleColumn();
        return 0;
    case VK_ESCAPE:
        if (model.hasSelection) {
            model.ClearSelectionAndAnchors();
            Invalidate();
            NotifyChanged();
        }
        return 0;
    case VK_PRIOR:
        MoveCaretBy(-page, shift);
        return 0;
    case VK_NEXT:
        MoveCaretBy(page, shift);
        return 0;
    case VK_END:
        if (ctrl && shift)
            ExtendSelectionTo(size);
        else if (ctrl)
            SetCaret(model.CaretLimit(), false);
        else if (shift)
            ExtendSelectionTo(std::min(size, rowStart + 16));
        else
            SetCaret(std::min(model.CaretLimit(), rowStart + 15), false);
        return 0;
    case VK_HOME:
        if (ctrl)
            SetCaret(0, shift);
        else if (shift)
            ExtendSelectionTo(rowStart);
        else
            SetCaret(rowStart, false);
        return 0;
    case VK_LEFT:
    case VK_RIGHT: {
        const std::int64_t delta = wParam == VK_LEFT ? -1 : 1;
        if (shift)
            ExtendSelectionBy(delta);
        else
            MoveCaretBy(delta, false);
        return 0;
    }
    case VK_UP:
        MoveCaretBy(-16, shift);
        return 0;
    case VK_DOWN:
        MoveCaretBy(16, shift);
        return 0;
    case VK_INSERT:
        if (ctrl && !shift) {
            CopyKey();
            return 0;
        }
        if (shift && !ctrl) {
            PasteKey();
            return 0;
        }
        if (!model.editable)
            NotifyParent(WM_APP_READONLY_BLOCKED);
        else
            ToggleEditMode();
        return 0;
    case 'C':
    case 'V':
    case 'X':
        if (!ctrl) return DefWindowProcW(window, WM_KEYDOWN, wParam, lParam);
        if (wParam == 'C')
            CopyKey();
        else if (wParam == 'X')
            CutKey();
        else
            PasteKey();
        return 0;
    default:
        return DefWindowProcW(window, WM_KEYDOWN, wParam, lParam);
    }
}

void HexView::CopyKey() {
    if (CanCopy()) RunClipboardOperation(false, false);
}

void HexView::CutKey() {
    if (!model.editable)
        NotifyParent(WM_APP_READONLY_BLOCKED);
    else if (CanCopy())
        RunClipboardOperation(true, false);
}

void HexView::PasteKey() {
    if (!model.editable)
        NotifyParent(WM_APP_READONLY_BLOCKED);
    else if (!CanPaste() || !RunClipboardOperation(false, true))
        MessageBeep(MB_ICONEXCLAMATION);
}

LRESULT HexView::OnChar(WPARAM wParam, LPARAM lParam) {
    const wchar_t character = static_cast<wchar_t>(wParam);
    if (model.textColumnActive && model.IsOpen()) {
        if (character < 0x20 || character == 0x7F) return DefWindowProcW(window, WM_CHAR, wParam, lParam);
        if (!model.editable) {
            NotifyParent(WM_APP_READONLY_BLOCKED);
            return 0;
        }
        if (TypeCharacter(character)) return 0;
        return DefWindowProcW(window, WM_CHAR, wParam, lParam);
    }
    if (model.editable) {
        if (model.IsOpen() && TypeHexDigit(character)) return 0;
        return DefWindowProcW(window, WM_CHAR, wParam, lParam);
    }
    std::uint8_t digit = 0;
    if (HexDigitValue(character, digit)) {
        NotifyParent(WM_APP_READONLY_BLOCKED);
        return 0;
    }
    return DefWindowProcW(window, WM_CHAR, wParam, lParam);
}

void HexView::OnLeftButtonDown(WPARAM wParam, LPARAM lParam) {
    SetFocus(window);
    if (!model.IsOpen()) return;
    const POINT point = PointFromLParam(lParam);
    const HexHit hit = model.HitTest(point.x, point.y);
    if (!hit.hit) return;
    model.BeginDrag(hit.offset, (wParam & MK_SHIFT) != 0, point.x);
    model.textColumnActive = model.dragInTextColumn;
    SetCapture(window);
    DragTo(point);
}

void HexView::OnMouseMove(LPARAM lParam) {
    if (!model.dragging || !model.dragAnchor) return;
    const POINT point = PointFromLParam(lParam);
    DragTo(point);
    lastMousePoint = point;
    if (model.InScrollingArea(point.x, point.y)) {
        KillTimer(window, 2);
        autoScrollActive = false;
    } else if (!autoScrollActive) {
        autoScrollActive = SetTimer(window, 2, 50, nullptr) != 0;
    }
}

void HexView::OnLeftButtonUp(LPARAM lParam) {
    if (!model.dragging) return;
    DragTo(PointFromLParam(lParam));
    StopDrag();
}

void HexView::OnMouseWheel(WPARAM wParam) {
    const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    const bool ctrl = (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) != 0;
    if (ctrl) {
        ZoomBy(delta < 1 ? -0.1f : 0.1f);
        return;
    }
    if (delta < 1)
        ScrollToRow(model.topRow + 3);
    else
        ScrollToRow(model.topRow > 3 ? model.topRow - 3 : 0);
}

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

void HexView::OnContextMenu(LPARAM lParam) {
    SetFocus(window);
    POINT screen{};
    if (lParam != static_cast<LPARAM>(-1) && !(LOWORD(lParam) == 0xFFFF && HIWORD(lParam) == 0xFFFF)) {
        screen = PointFromLParam(lParam);
        POINT client = screen;
        ScreenToClient(window, &client);
        const HexHit hit = model.HitTest(client.x, client.y);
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
        const float dpiScale = static_cast<float>(model.dpi == 0 ? 96 : model.dpi) / 96.0f;
        const float xDip = static_cast<float>(model.caret % 16) * 3.0f * m.hexCharWidth + model.HexAreaLeft() -
                           static_cast<float>(model.scrollX);
        const std::int64_t x = static_cast<std::int64_t>(xDip * dpiScale);
        const std::uint64_t visible = std::max<std::uint64_t>(model.VisibleRows(), 1);
        const std::uint64_t caretRow = model.caret / 16;
        const std::uint64_t rowOnScreen = caretRow < model.topRow ? 0 : std::min(visible - 1, caretRow - model.topRow);
        const float yDip = (static_cast<float>(rowOnScreen) + 1.0f) * m.rowHeight + m.margin;
        const std::int64_t y = static_cast<std::int64_t>(yDip * dpiScale);
        screen.x = static_cast<LONG>(std::clamp<std::int64_t>(x, 0, std::max(model.clientWidthPx - 1, 0)));
        screen.y = static_cast<LONG>(std::clamp<std::int64_t>(y, 0, std::max(model.clientHeightPx - 1, 0)));
        ClientToScreen(window, &screen);
    }
    if (HWND parent = Parent())
        SendMessageW(parent, WM_APP_EDIT_CONTEXT_MENU, reinterpret_cast<WPARAM>(window),
                     reinterpret_cast<LPARAM>(&screen));
}

} // namespace ztr
