/*
 * Drives the hex view's window: calls and window messages change the HexViewModel, and the result
 * is carried to the scroll bars, the kept frame and the parent. The usual order is model,
 * UpdateScrollBars, Invalidate, NotifyChanged. It matters because UpdateScrollBars clamps the
 * model and may resize the client area, Invalidate composes from what the model then holds, and
 * NotifyChanged presents before it posts. Edits reach these steps through ApplyEditOutcome. A
 * clipboard transfer can pump messages, so OnMessage swallows input meanwhile and several methods
 * refuse while it is busy.
 */
#include "hexview/HexView.h"

#include "encoding/TextEncoding.h"

#include "base/GdiObjects.h"
#include "base/WindowMessages.h"

#include <algorithm>
#include <cmath>

namespace ztr {

HexView::~HexView() {
    if (HWND created = window) {
        Detach();
        DestroyWindow(created);
    }
}

bool HexView::RegisterWindowClass(HINSTANCE instance) {
    return Register(instance, kHexViewClassName, LoadCursorW(nullptr, IDC_IBEAM), nullptr, CS_HREDRAW | CS_VREDRAW);
}

bool HexView::Create(HWND parent, HINSTANCE instance, int x, int y, int width, int height, UINT controlId) {
    if (window || !RegisterWindowClass(instance)) return false;
    // The object itself is the creation parameter; the code below relies on window being set by
    // the time this call returns.
    HWND created = CreateWindowExW(
        0, kHexViewClassName, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_CLIPSIBLINGS | WS_TABSTOP, x, y,
        width, height, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(controlId)), instance, this);
    if (!created) return false;
    model.dpi = GetDpiForWindow(window);
    SetDpi(model.dpi);
    RefreshClientSize();
    RecomputeLayout();
    return true;
}

HWND HexView::Parent() const { return window ? GetParent(window) : nullptr; }

void HexView::NotifyParent(UINT message, WPARAM wParam) {
    // Posted, so the parent reacts only after the current change has run to its end.
    if (HWND parent = Parent()) PostMessageW(parent, message, wParam, 0);
}

// The view's rows reach the screen before the parent and its side windows react to the change.
void HexView::NotifyChanged() {
    PresentNow();
    NotifyParent(WM_APP_VIEW_CHANGED);
}

// Composes at once and asks to present only the rows whose pixels changed.
void HexView::Invalidate() {
    if (!window) return;
    EnsureDeviceResources();
    // Compose reads the state as it is now, so the model must be changed before this call. No
    // background erase is requested, since the frame supplies the pixels.
    for (const RECT& area : frame.Compose(FrameInput(), text)) InvalidateRect(window, &area, FALSE);
}

void HexView::RefreshClientSize() {
    RECT rc{};
    if (window && GetClientRect(window, &rc)) {
        model.clientWidthPx = rc.right - rc.left;
        model.clientHeightPx = rc.bottom - rc.top;
    }
}

void HexView::StopDrag() {
    if (window) {
        // Timer 2 drives the automatic scrolling of a drag.
        KillTimer(window, 2);
        if (GetCapture() == window) {
            model.StopDrag(); // before ReleaseCapture, whose WM_CAPTURECHANGED comes back here
            ReleaseCapture();
        }
    }
    // Also reached without a window or when the capture is already gone, so the drag state is
    // cleared in those cases too.
    model.StopDrag();
    autoScrollActive = false;
}

void HexView::RestartBlinkTimer() {
    if (!window) return;
    KillTimer(window, 1);
    // The caret blinks only in insert mode with focus; otherwise the timer stays off. The 200 ms
    // floor also covers GetCaretBlinkTime returning 0 on failure.
    if (model.Inserting() && hasFocus) SetTimer(window, 1, std::max<UINT>(GetCaretBlinkTime(), 200), nullptr);
}

void HexView::SetDocument(IReadOnlyDocument* newDocument) {
    if (transfer.Busy()) return;
    // A drag must end before the documents are exchanged, as its anchor is an offset in the old
    // one.
    StopDrag();
    // The cast yields null for a document that cannot be edited, and for a null document as well.
    model.Attach(newDocument, dynamic_cast<IEditableDocument*>(newDocument));
    model.dpi = window ? GetDpiForWindow(window) : 96;
    if (model.dpi == 0) model.dpi = 96;
    RefreshClientSize();
    RecomputeLayout();
    if (window) SetFocus(window);
    Invalidate();
}

void HexView::SelectRange(std::uint64_t first, std::uint64_t last) {
    if (transfer.Busy() || !model.IsOpen()) return;
    model.SelectRange(first, last);
    UpdateScrollBars();
    Invalidate();
    NotifyChanged();
}

void HexView::SetCaret(std::uint64_t offset, bool extend) {
    // Extending redraws and notifies only if the selection changed, while a plain caret move does
    // so each time.
    if (extend) {
        ExtendSelectionTo(offset);
        return;
    }
    model.SetCaret(offset, false);
    UpdateScrollBars();
    Invalidate();
    NotifyChanged();
}

void HexView::MoveCaretBy(std::int64_t delta, bool extend) {
    if (extend) {
        ExtendSelectionBy(delta);
        return;
    }
    model.MoveCaretBy(delta, false);
    UpdateScrollBars();
    Invalidate();
    NotifyChanged();
}

void HexView::ExtendSelectionBy(std::int64_t delta) {
    if (model.ExtendSelectionBy(delta)) {
        UpdateScrollBars();
        Invalidate();
        NotifyChanged();
    }
}

void HexView::ExtendSelectionTo(std::uint64_t edge) {
    if (model.ExtendSelectionTo(edge)) {
        UpdateScrollBars();
        Invalidate();
        NotifyChanged();
    }
}

// Unlike SelectRange, this neither updates the scroll bars nor tells the parent, and it does not
// check for a running transfer.
void HexView::SetSelection(std::uint64_t first, std::uint64_t last) {
    model.SetSelection(first, last);
    Invalidate();
}

// Does not redraw: the caller has to follow with Invalidate, as AfterLayoutChange does.
void HexView::EnsureCaretVisible() {
    model.EnsureCaretVisible();
    UpdateScrollBars();
}

void HexView::ScrollToRow(std::uint64_t row) {
    model.ScrollToRow(row);
    // Comes before Invalidate because it also clamps the model, so the frame is composed from the
    // corrected position.
    UpdateScrollBars();
    Invalidate();
    NotifyChanged();
}

void HexView::ScrollToX(std::int64_t x) {
    model.ScrollToX(x);
    UpdateScrollBars();
    Invalidate();
}

namespace {

// Without SBS_DISABLENOSCROLL a bar is shown only while its range is longer than its page.
bool ShowsBar(std::int32_t nMax, std::uint32_t nPage) {
    // The range starts at 0 and includes nMax: with nMax 99, a page of 100 covers everything and
    // hides the bar, while a page of 99 shows it.
    return nMax > 0 && nPage <= static_cast<std::uint32_t>(nMax);
}

// The view's own message: the scroll bars catch up with the view once its frame is presented.
constexpr UINT kApplyScrollBarsMessage = WM_USER + 1;

} // namespace

void HexView::UpdateScrollBars() {
    // Done even without a window, so the model's position is clamped in either case.
    model.ClampState();
    if (!window) return;
    // Remembered values count only for the window they were set on; a newly created window gets
    // its bars at once.
    const bool known = shownBars && shownBars->window == window;
    const VerticalScrollBar vertical = model.VerticalBar();
    const HorizontalScrollBar horizontal = model.HorizontalBar();
    // Setting a bar costs milliseconds under some window systems; one that keeps showing (or hiding) leaves
    // the client area alone, so it may follow after the frame the user waits for.
    const bool sameShape = known &&
                           ShowsBar(shownBars->vertical.nMax, shownBars->vertical.nPage) ==
                               ShowsBar(vertical.nMax, vertical.nPage) &&
                           ShowsBar(shownBars->horizontal.nMax, shownBars->horizontal.nPage) ==
                               ShowsBar(horizontal.nMax, horizontal.nPage);
    // A bar that appears or vanishes changes the client size, so it is set now, before the caller
    // composes the frame.
    if (!sameShape) {
        ApplyScrollBars();
        return;
    }
    // One queued message serves a whole burst of updates, because ApplyScrollBars reads the model
    // afresh when it arrives. If posting fails, the bars are set directly.
    if (!scrollBarsDue) scrollBarsDue = PostMessageW(window, kApplyScrollBarsMessage, 0, 0) != FALSE;
    if (!scrollBarsDue) ApplyScrollBars();
}

void HexView::ApplyScrollBars() {
    // Clearing the flag also disarms a message still in the queue, since OnMessage applies the
    // bars only while it is set.
    scrollBarsDue = false;
    if (!window) return;
    // Setting a bar costs milliseconds even when nothing changes, so each is set only when it changed.
    const VerticalScrollBar vertical = model.VerticalBar();
    const HorizontalScrollBar horizontal = model.HorizontalBar();
    const bool known = shownBars && shownBars->window == window;
    const bool verticalChanged = !known || shownBars->vertical.nMax != vertical.nMax ||
                                 shownBars->vertical.nPage != vertical.nPage ||
                                 shownBars->vertical.nPos != vertical.nPos;
    const bool horizontalChanged = !known || shownBars->horizontal.nMax != horizontal.nMax ||
                                   shownBars->horizontal.nPage != horizontal.nPage ||
                                   shownBars->horizontal.nPos != horizontal.nPos;
    if (!verticalChanged && !horizontalChanged) return;
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.nMin = 0;
    if (verticalChanged) {
        const bool onlyPosition =
            known && shownBars->vertical.nMax == vertical.nMax && shownBars->vertical.nPage == vertical.nPage;
        // With SIF_POS alone the range and page stored below are ignored, which makes plain
        // scrolling the lighter case.
        si.fMask = onlyPosition ? SIF_POS : SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMax = vertical.nMax;
        si.nPage = vertical.nPage;
        si.nPos = vertical.nPos;
        SetScrollInfo(window, SB_VERT, &si, FALSE);
    }
    if (horizontalChanged) {
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMax = horizontal.nMax;
        si.nPage = horizontal.nPage;
        si.nPos = horizontal.nPos;
        SetScrollInfo(window, SB_HORZ, &si, FALSE);
    }
    shownBars = ShownScrollBars{window, vertical, horizontal};
    // Showing or hiding a bar resizes the client area.
    RefreshClientSize();
    InvalidateScrollBars();
}

// Drawing a bar costs far more than setting it under some window systems: the bars are set without a redraw
// and their frame is drawn at the next paint, once for a burst of keys. Only the frame: the rows stay valid.
void HexView::InvalidateScrollBars() {
    RECT outer{};
    RECT client{};
    if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client)) return;
    // RedrawWindow takes its region in client coordinates, so the window rectangle is converted
    // from screen coordinates; its left and top may become negative.
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&outer), 2);
    UniqueGdiObject<HRGN> frameArea(CreateRectRgnIndirect(&outer));
    UniqueGdiObject<HRGN> clientArea(CreateRectRgnIndirect(&client));
    // Window area minus client area leaves the borders and scroll bars. If a region cannot be
    // made, the whole window is invalidated instead, rows included.
    if (!frameArea || !clientArea || CombineRgn(frameArea.Get(), frameArea.Get(), clientArea.Get(), RGN_DIFF) == ERROR) {
        RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
        return;
    }
    RedrawWindow(window, nullptr, frameArea.Get(), RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

void HexView::ApplyEditOutcome(const EditOutcome& outcome) {
    // The parent learns through wParam whether the overwrite was blocked because the document is
    // empty. This is separate from the test below, so a blocked edit that changed nothing still
    // gets reported.
    if (outcome.overwriteBlocked) NotifyParent(WM_APP_OVERWRITE_BLOCKED, outcome.documentEmpty ? 1 : 0);
    if (outcome.changed) {
        ++editCount;
        UpdateScrollBars();
        Invalidate();
        NotifyChanged();
    }
}

bool HexView::TypeHexDigit(wchar_t character) {
    const EditOutcome outcome = model.TypeHexDigit(character);
    ApplyEditOutcome(outcome);
    return outcome.handled;
}

bool HexView::DeleteAtCaret(bool backward) {
    const EditOutcome outcome = model.DeleteAtCaret(backward);
    ApplyEditOutcome(outcome);
    return outcome.handled;
}

bool HexView::OverwriteAtCaret(const std::vector<std::uint8_t>& bytes) {
    const EditOutcome outcome = model.OverwriteAtCaret(bytes);
    ApplyEditOutcome(outcome);
    // Reports whether bytes changed, whereas the neighbouring edit methods report whether the
    // input was handled.
    return outcome.changed;
}

bool HexView::DeleteSelection() {
    const EditOutcome outcome = model.DeleteSelection();
    ApplyEditOutcome(outcome);
    return outcome.handled;
}

bool HexView::TypeCharacter(wchar_t character) {
    std::wstring text;
    // Characters beyond U+FFFF arrive as two units: 0xD83D is kept here, and the following 0xDE00
    // completes U+1F600. The first half counts as handled although nothing is typed yet.
    if (character >= 0xD800 && character <= 0xDBFF) {
        pendingHighSurrogate = character;
        return true;
    }
    if (character >= 0xDC00 && character <= 0xDFFF) {
        // A low surrogate with no first half waiting forms no character and is refused.
        if (pendingHighSurrogate == 0) return false;
        text = {pendingHighSurrogate, character};
    } else {
        text = {character};
    }
    // Cleared for ordinary characters too, so a first half left without its partner cannot join a
    // later unit.
    pendingHighSurrogate = 0;
    const auto bytes = EncodeText(text, encoding);
    if (!bytes) {
        // The character has no form in the current encoding: the document stays as it is, the
        // parent is told, and the input still counts as handled.
        NotifyParent(WM_APP_UNENCODABLE);
        return true;
    }
    const EditOutcome outcome = model.TypeBytes(*bytes);
    ApplyEditOutcome(outcome);
    return outcome.handled;
}

void HexView::ToggleColumn() {
    model.ToggleColumn();
    // A first half typed before the switch must not combine with a unit typed after it.
    pendingHighSurrogate = 0;
    Invalidate();
    NotifyChanged();
}

bool HexView::Undo() {
    if (transfer.Busy()) return false;
    const EditOutcome outcome = model.Undo();
    ApplyEditOutcome(outcome);
    return outcome.handled;
}

bool HexView::Redo() {
    if (transfer.Busy()) return false;
    const EditOutcome outcome = model.Redo();
    ApplyEditOutcome(outcome);
    return outcome.handled;
}

void HexView::ShowEditCursor(const EditCursor& cursor) {
    ++editCount; // the history moved: the content changed
    model.ShowCursor(cursor);
    UpdateScrollBars();
    Invalidate();
    NotifyChanged();
}

void HexView::ToggleEditMode() {
    model.ToggleEditMode();
    // The caret shows at once in the new mode instead of waiting for a blink. The model must have
    // switched already, as RestartBlinkTimer asks it whether it is inserting.
    caretBlinkOn = true;
    RestartBlinkTimer();
    UpdateScrollBars();
    Invalidate();
    NotifyChanged();
}

void HexView::DragTo(POINT clientPoint) {
    if (!model.dragging || !model.dragAnchor || model.Size() == 0) return;
    // Kept even when the selection does not change, because AutoScrollTick reuses the point while
    // the mouse rests.
    lastMousePoint = clientPoint;
    if (model.DragTo(clientPoint.x, clientPoint.y)) {
        UpdateScrollBars();
        Invalidate();
        NotifyChanged();
    }
}

void HexView::AutoScrollTick() {
    // The timer ends itself once the drag, the mouse capture or the document is gone, or a
    // transfer has started.
    if (!model.dragging || GetCapture() != window || transfer.Busy() || !model.IsOpen()) {
        StopDrag();
        return;
    }
    const float x = model.ToDip(lastMousePoint.x);
    const float y = model.ToDip(lastMousePoint.y);
    // Each tick moves one row while the mouse is in or beyond the top or bottom margin. topRow is
    // checked before subtracting so that row 0 does not wrap around.
    if (y < model.metrics.margin)
        ScrollToRow(model.topRow > 0 ? model.topRow - 1 : 0);
    else if (y >= model.ClientHeightDip() - model.metrics.margin)
        ScrollToRow(model.topRow + 1);
    // Three character widths per tick, at least 1: a width of 8 DIPs gives 24.
    const std::int64_t step =
        std::max<std::int64_t>(static_cast<std::int64_t>(std::ceil(3.0f * model.metrics.hexCharWidth)), 1);
    if (x < model.HexAreaLeft())
        ScrollToX(static_cast<std::int64_t>(model.scrollX) - step);
    else if (x >= model.ContentRight())
        ScrollToX(static_cast<std::int64_t>(model.scrollX) + step);
    // After scrolling, the same mouse point lies over other bytes, so the selection is extended
    // again without any mouse movement.
    DragTo(lastMousePoint);
}

void HexView::AfterLayoutChange() {
    // The new metrics may make the old scroll position invalid, so it is clamped before the caret
    // is brought into view; only then is the frame composed.
    UpdateScrollBars();
    EnsureCaretVisible();
    Invalidate();
}

void HexView::ZoomBy(float delta) {
    if (!model.SetZoom(model.metrics.zoom + delta)) return;
    RecomputeLayout();
    AfterLayoutChange();
    // Sent rather than posted, so the parent has handled the new zoom before this returns.
    if (HWND parent = Parent()) SendMessageW(parent, WM_APP_REFRESH_STATUS, 0, 0);
}

void HexView::ResetZoom() {
    // A tolerance is needed because zoom is a sum of float steps and may miss 1.0 by a rounding
    // error.
    if (std::fabs(model.metrics.zoom - 1.0f) < 0.001f) return;
    model.metrics.zoom = 1.0f;
    RecomputeLayout();
    AfterLayoutChange();
    if (HWND parent = Parent()) SendMessageW(parent, WM_APP_REFRESH_STATUS, 0, 0);
}

void HexView::SetFont(const std::wstring& family, float sizePoints, bool bold, bool italic) {
    if (family.empty()) return;
    const float sizeDip = FontPointsToDip(sizePoints);
    // The converted sizes are compared, so 48 and 60 points, both limited to 64 DIPs, count as the
    // same font and cause no new layout. Family names match regardless of case.
    if (_wcsicmp(family.c_str(), fontFamily.c_str()) == 0 && std::fabs(sizeDip - model.metrics.fontSizeDip) < 0.01f &&
        bold == fontBold && italic == fontItalic)
        return;
    fontFamily = family;
    model.metrics.fontSizeDip = sizeDip;
    fontBold = bold;
    fontItalic = italic;
    RecomputeLayout();
    AfterLayoutChange();
    NotifyChanged();
}

void HexView::SetEncoding(EncodingId value) {
    encoding = value;
    Invalidate();
}

void HexView::SetTheme(Theme value) {
    theme = value;
    Invalidate();
}

void HexView::SetEditable(bool value) {
    if (transfer.Busy()) return;
    model.editable = value;
    // A byte with only its first digit typed is not carried over into the new mode.
    model.hasPendingNibble = false;
    Invalidate();
    NotifyChanged();
}

// While a clipboard transfer pumps messages, input waits; Esc asks the transfer to stop.
std::optional<LRESULT> HexView::OnMessage(UINT message, WPARAM wParam, LPARAM) {
    // Tested before the transfer check, so the bars catch up during a transfer too. Returning 0
    // ends the handling, while nullopt passes the message on.
    if (message == kApplyScrollBarsMessage) {
        if (scrollBarsDue) ApplyScrollBars();
        return 0;
    }
    if (!transfer.Busy()) return std::nullopt;
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) transfer.RequestCancel(); // refused once it can no longer stop
        return 0;
    case WM_CHAR:
    case WM_CONTEXTMENU:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return 0;
    default:
        // Painting, sizing and timers go on as usual, so the view stays up to date during a
        // transfer.
        return std::nullopt;
    }
}

void HexView::OnSize(UINT, int width, int height) {
    model.clientWidthPx = width;
    model.clientHeightPx = height;
    UpdateScrollBars();
    Invalidate();
}

void HexView::OnFocus(bool gained) {
    if (!gained) StopDrag();
    // Must be set before RestartBlinkTimer, which starts the timer only with focus.
    hasFocus = gained;
    caretBlinkOn = gained;
    if (gained)
        RestartBlinkTimer();
    else
        KillTimer(window, 1);
    Invalidate();
}

void HexView::OnDpiChanged(UINT newDpi) {
    SetDpi(newDpi);
    RecomputeLayout();
}

// The default procedure still sees these.
bool HexView::OnCancelMode() {
    StopDrag();
    return false;
}

bool HexView::OnTimer(UINT_PTR id) {
    if (id == 2) {
        AutoScrollTick();
        return true;
    }
    if (id == 1) {
        caretBlinkOn = !caretBlinkOn;
        // Starts the interval anew on each blink, so a changed system blink time takes effect, and
        // lets the timer lapse if insert mode or focus has gone.
        RestartBlinkTimer();
        Invalidate();
        return true;
    }
    return false;
}

} // namespace ztr
