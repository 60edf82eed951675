/*
 * Runs the window that shows two files in hex views, with a toolbar, a difference bar, an optional
 * list and a status line. Create makes the controls, then gives them font, look and texts before
 * Layout measures and places them. Commands, list notifications and keys caught in the views end
 * in the same few actions, such as GoToNext or ChooseRow. Layout decides whether the views stand
 * side by side or stacked and stores the bar's rectangle for later clicks. Hide keeps the window
 * for another showing, while Destroy ends it; both stop the worker first.
 */
#include "compare/ui/CompareWindow.h"

#include "base/DpiScaling.h"
#include "base/WindowMessages.h"
#include "i18n/StringTable.h"
#include "ui/DialogFont.h"
#include "ui/LazyComctl32.h"
#include "ui/ListPanel.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

namespace ztr {
namespace {

// The window's controls by their ids.
enum ControlId : int {
    kLeftViewId = 1,
    kRightViewId = 2,
    kModeId = 3,
    kLinkId = 4,
    kPreviousId = 5,
    kNextId = 6,
    kListToggleId = 7,
    kCopyId = 8,
    kCancelId = 9,
    kListId = 10,
};
constexpr int kProgramIconId = 101;
// Widths before DPI scaling. An index here, in kColumnKeys and in the column switch of DiffCell
// means the same column, so a change of order must be made in all three.
constexpr int kColumnWidths[4] = {130, 130, 110, 90};
const char* const kColumnKeys[4] = {"compare.offset_a", "compare.offset_b", "compare.length", "compare.kind"};
constexpr int kBarWidth = 14;
constexpr int kMargin = 6;
constexpr UINT_PTR kSubclassId = 1;

} // namespace

CompareWindow::~CompareWindow() { Destroy(); }

bool CompareWindow::Create() {
    if (!RegisterListPanelClass(&Procedure, host.instance, kCompareClassName,
                                LoadIconW(host.instance, MAKEINTRESOURCEW(kProgramIconId))))
        return false;
    const UINT ownerDpi = WindowDpi(host.owner);
    // Stands in for the owner's rectangle when there is no owner, so the window then opens near
    // the top left corner of the screen.
    RECT main{0, 0, 900, 640};
    if (host.owner != nullptr) GetWindowRect(host.owner, &main);
    window = CreateWindowExW(0, kCompareClassName, L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                             main.left + ScaleForDpi(30, ownerDpi), main.top + ScaleForDpi(30, ownerDpi),
                             ScaleForDpi(1180, ownerDpi), ScaleForDpi(640, ownerDpi), host.owner, nullptr,
                             host.instance, this);
    if (window == nullptr) return false;
    if (!CreateControls()) {
        // Destroying the window also destroys whichever child controls were already made.
        DestroyWindow(window);
        window = nullptr;
        return false;
    }
    // The order matters: Layout measures the button texts in the current font, so the font and the
    // labels must be set before it, and the views need their look before the width of a row is
    // known.
    OnDpiChanged(dpi);
    ApplyLook();
    Relabel();
    Layout();
    return true;
}

// Each control gets a placeholder size that Layout replaces. Returns false if any control is
// missing, and leaves the clean-up to Create.
bool CompareWindow::CreateControls() {
    const auto control = [this](const wchar_t* cls, DWORD style, int id) {
        // For a child window the menu argument carries the control's id, which comes back in
        // OnCommand.
        return CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, window,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), host.instance, nullptr);
    };
    modeBox = control(WC_COMBOBOXW, WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, kModeId);
    linkBox = control(WC_BUTTONW, WS_TABSTOP | BS_AUTOCHECKBOX, kLinkId);
    previousButton = control(WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, kPreviousId);
    nextButton = control(WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, kNextId);
    listBox = control(WC_BUTTONW, WS_TABSTOP | BS_AUTOCHECKBOX, kListToggleId);
    copyButton = control(WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, kCopyId);
    cancelButton = control(WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, kCancelId);
    for (HWND& label : nameLabels) label = control(WC_STATICW, SS_LEFT | SS_CENTERIMAGE | SS_PATHELLIPSIS, 0);
    statusLabel = control(WC_STATICW, SS_LEFT | SS_CENTERIMAGE | SS_ENDELLIPSIS, 0);
    list = CreatePanelList(window, host.instance, kListId, kColumnWidths, dpi);
    if (list != nullptr) ShowWindow(list, SW_HIDE);
    for (int k = 0; k < 2; ++k) {
        if (!views[k].Create(window, host.instance, 0, 0, 100, 100, k == 0 ? kLeftViewId : kRightViewId)) return false;
        // ViewKeys gets this window through the reference data, so the subclass must be gone
        // before the object is; OnDestroy removes it.
        AddSubclass(views[k].Window(), &ViewKeys, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    }
    views[1].SetEditable(false);
    SendMessageW(linkBox, BM_SETCHECK, BST_CHECKED, 0);
    for (HWND made : {modeBox, linkBox, previousButton, nextButton, listBox, copyButton, cancelButton, nameLabels[0],
                      nameLabels[1], statusLabel, list})
        if (made == nullptr) return false;
    themed.Attach(window, {list}, false);
    return true;
}

// Sets every text again and can be called at any time, also after a change of language. Without a
// window it does nothing.
void CompareWindow::Relabel() {
    if (window == nullptr) return;
    SetWindowTextW(window, LookupText("compare.title").c_str());
    SendMessageW(modeBox, CB_RESETCONTENT, 0, 0);
    for (const char* key : {"compare.mode.equal", "compare.mode.aligned"})
        SendMessageW(modeBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LookupText(key).c_str()));
    // Emptying the box also dropped its selection, so it is restored from `mode`. The order of the
    // entries, equal offsets first and aligned second, is what OnCommand relies on. Setting the
    // selection from code sends no CBN_SELCHANGE, so no mode change follows.
    SendMessageW(modeBox, CB_SETCURSEL, mode == CompareMode::Aligned ? 1 : 0, 0);
    SetWindowTextW(linkBox, LookupText("compare.link").c_str());
    SetWindowTextW(previousButton, LookupText("compare.previous").c_str());
    SetWindowTextW(nextButton, LookupText("compare.next").c_str());
    SetWindowTextW(listBox, LookupText("compare.list").c_str());
    SetWindowTextW(copyButton, LookupText("compare.copy").c_str());
    SetWindowTextW(cancelButton, LookupText("compare.cancel").c_str());
    for (int i = 0; i < 4; ++i) {
        // LVCOLUMNW wants a writable pointer, hence a local copy that lives until the column has
        // been set.
        std::wstring header = LookupText(kColumnKeys[i]);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = header.data();
        ListView_SetColumn(list, i, &column);
    }
    ShowStatus();
    // The kind words are looked up when a cell is drawn, so a repaint is enough to bring them into
    // the new language.
    InvalidateRect(list, nullptr, FALSE);
}

// Takes the look from the host and hands it to both views, the list and the background brush.
// Without a callback everything stays as it is.
void CompareWindow::ApplyLook() {
    if (!host.look) return;
    const CompareLook look = host.look();
    for (HexView& view : views) {
        view.SetFont(look.fontFamily, look.fontSize, look.bold, look.italic);
        view.SetEncoding(look.encoding);
        view.SetTheme(look.theme);
        view.SetHighlightChanges(false); // the difference colour alone says what differs
    }
    // Only the left view can follow the host's editable setting; the right one stays read-only.
    views[0].SetEditable(look.editable);
    views[1].SetEditable(false);
    background.Reset(CreateSolidBrush(PanelPaletteFor(look.theme).background));
    themed.SetTheme(look.theme);
    if (window != nullptr) InvalidateRect(window, nullptr, TRUE);
}

// Places the controls from left to right, `x` being the left edge of the next one. Cancel is set
// apart at the right edge.
void CompareWindow::LayOutToolbar(int margin, int row, int width) {
    int x = margin;
    const auto place = [&](HWND control, int w) {
        // The height given to a combo box includes its dropped list, so one row would leave no
        // room for the entries.
        MoveWindow(control, x, margin, w, control == modeBox ? row * 6 : row, TRUE);
        x += w + margin;
    };
    // Buttons and the check box as wide as their language makes them, never narrower than the usual size.
    const int padding = ScaleForDpi(20, dpi);
    const auto fit = [&](HWND control, int usual) {
        return std::max(ScaleForDpi(usual, dpi), ControlTextWidth(control, font.Get()) + padding);
    };
    place(modeBox, ScaleForDpi(150, dpi));
    place(linkBox, fit(linkBox, 120));
    place(previousButton, fit(previousButton, 90));
    place(nextButton, fit(nextButton, 90));
    place(listBox, fit(listBox, 120));
    place(copyButton, fit(copyButton, 90));
    const int cancel = fit(cancelButton, 90);
    // In a narrow window Cancel stays behind the last button rather than covering it, even if it
    // then runs past the right edge.
    MoveWindow(cancelButton, std::max(x, width - margin - cancel), margin, cancel, row, TRUE);
}

// Works from the top down for toolbar, names and views, and from the bottom up for the status line
// and the list. The max calls keep heights and widths from going negative in a very small window.
void CompareWindow::Layout() {
    if (window == nullptr || list == nullptr) return;
    RECT client{};
    GetClientRect(window, &client);
    const int margin = ScaleForDpi(kMargin, dpi);
    const int row = ScaleForDpi(24, dpi);
    const int bar = ScaleForDpi(kBarWidth, dpi);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    LayOutToolbar(margin, row, width);
    const int namesTop = 2 * margin + row;
    const int viewsTop = namesTop + row;
    const int statusTop = std::max(viewsTop, height - margin - row);
    // The list gets a third of the space between the toolbar and name rows above and the status
    // line below.
    const int listHeight = listShown ? std::max(0, (statusTop - viewsTop) / 3) : 0;
    const int viewsBottom = std::max(viewsTop, statusTop - margin - (listShown ? listHeight + margin : 0));
    // The four margins are left, between the views, before the bar and right. At 96 DPI a client
    // width of 1180 gives (1180 - 24 - 14) / 2 = 571 for each view; the bar then runs from 1160 to
    // 1174.
    const int sideBySide = std::max(0, (width - 4 * margin - bar) / 2);
    // Side by side needs room for whole rows in both views. If WholeRowWidth fails it returns 0
    // and the views stay side by side.
    stacked = sideBySide < WholeRowWidth();
    const int viewWidth = stacked ? std::max(0, width - 3 * margin - bar) : sideBySide;
    // Stacked, each view has its name above it and half of the height.
    const int paneHeight = stacked ? std::max(0, (viewsBottom - namesTop - margin) / 2) : viewsBottom - namesTop;
    for (int k = 0; k < 2; ++k) {
        const int left = stacked ? margin : margin + k * (viewWidth + margin);
        const int top = stacked ? namesTop + k * (paneHeight + margin) : namesTop;
        MoveWindow(nameLabels[k], left, top, viewWidth, row, TRUE);
        MoveWindow(views[k].Window(), left, top + row, viewWidth, std::max(0, paneHeight - row), TRUE);
    }
    const int barLeft = stacked ? 2 * margin + viewWidth : margin + 2 * (viewWidth + margin);
    // OnLeftDown tests clicks against this rectangle. Stacked, it spans both views.
    barRect = RECT{barLeft, viewsTop, barLeft + bar, viewsBottom};
    MoveWindow(list, margin, viewsBottom + margin, std::max(0, width - 2 * margin), listHeight, TRUE);
    ShowWindow(list, listShown ? SW_SHOW : SW_HIDE);
    MoveWindow(statusLabel, margin, statusTop, std::max(0, width - 2 * margin), row, TRUE);
    // The bar is painted by the window itself and not by a control, so moving it takes a repaint.
    InvalidateRect(window, nullptr, FALSE);
}

// The width of a view that shows whole rows, offsets to text, with its scroll bar.
int CompareWindow::WholeRowWidth() const {
    const HexView& view = views[0];
    RECT frame{}, client{};
    if (!GetWindowRect(view.Window(), &frame) || !GetClientRect(view.Window(), &client)) return 0;
    const HexViewModel& model = view.Model();
    // Client width less viewport leaves the part of the view beside the scrolling content; adding
    // ContentWidth gives a whole row. Rounding up keeps the result from falling short by a
    // fraction.
    const float fixed = model.ClientWidthDip() - static_cast<float>(model.ViewportWidth());
    const int rowWidth = ScaleForDpi(static_cast<int>(std::ceil(fixed)) + model.ContentWidth(), dpi);
    // Frame less client adds what surrounds the client area, the scroll bar included.
    return rowWidth + (frame.right - frame.left) - (client.right - client.left);
}

// Wide enough for both views to show whole rows, offsets to text, as far as the screen allows: a compare
// read through a horizontal scroll bar hides half of what differs. Where two such views do not fit side
// by side, Layout puts one above the other.
void CompareWindow::FitWholeRows() {
    RECT frame{}, client{};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    const RECT work = monitor.rcWork;
    const int available = work.right - work.left;
    const int current = frame.right - frame.left;
    // Everything beside the views and margins: the window's borders and the bar. The 2 units
    // beyond the bar's width absorb rounding when Layout halves the rest.
    const int chrome = current - (client.right - client.left) + ScaleForDpi(kBarWidth + 2, dpi);
    const int whole = WholeRowWidth();
    const int margin = ScaleForDpi(kMargin, dpi);
    const int sideBySide = chrome + 2 * whole + 4 * margin;
    // Too wide for the screen: one view above the other, as wide as one whole row and the bar.
    const int width = std::min(sideBySide <= available ? std::max(current, sideBySide) : chrome + whole + 3 * margin,
                               available);
    if (width == current) return;
    // Moves the window sideways only as far as needed to keep its full width inside the work area.
    const int left = std::clamp<int>(frame.left, work.left, std::max<int>(work.left, work.right - width));
    SetWindowPos(window, nullptr, left, frame.top, width, frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CompareWindow::ShowList(bool show) {
    listShown = show;
    // Setting the check from code sends no click, so OnCommand does not call back into ShowList.
    if (listBox != nullptr) SendMessageW(listBox, BM_SETCHECK, show ? BST_CHECKED : BST_UNCHECKED, 0);
    Layout();
}

// Stops the work and the timers even when the window is already hidden, so that a pending restart
// cannot begin a compare nobody sees.
void CompareWindow::Hide() {
    StopWorker();
    restartPending = false;
    if (window != nullptr) {
        KillTimer(window, kRestartTimer);
        KillTimer(window, kRetryTimer);
    }
    for (HexView& view : views) view.SetMarkedRanges(nullptr);
    // A second call ends here, so it does not take the focus to the owner again.
    if (!shown) return;
    shown = false;
    ShowWindow(window, SW_HIDE);
    // The views let go of their documents before `second` is closed.
    for (HexView& view : views) view.SetDocument(nullptr);
    second.Close();
    if (host.owner != nullptr) SetFocus(host.owner);
}

// DestroyWindow takes the child controls with it, so the list handle is cleared too. A null
// `window` makes later calls to Relabel and Layout return at once, and a repeated Destroy skips
// DestroyWindow.
void CompareWindow::Destroy() {
    StopWorker();
    if (window != nullptr) DestroyWindow(window);
    window = nullptr;
    list = nullptr;
    shown = false;
}

// Renews the fonts and sizes inside the controls but moves none of them; Layout has to follow, as
// in Create.
void CompareWindow::OnDpiChanged(UINT newDpi) {
    ApplyListFont(list, font, newDpi, true);
    for (HWND child : {modeBox, linkBox, previousButton, nextButton, listBox, copyButton, cancelButton, nameLabels[0],
                       nameLabels[1], statusLabel})
        if (child != nullptr && font.Get() != nullptr)
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), TRUE);
    // Scaled from the constants and not from the current widths, so rounding does not add up over
    // several changes; widths dragged by the user are reset.
    for (int i = 0; i < 4; ++i) ListView_SetColumnWidth(list, i, ScaleForDpi(kColumnWidths[i], newDpi));
    for (HexView& view : views) {
        view.SetDpi(newDpi);
        view.RecomputeLayout();
    }
}

void CompareWindow::OnDestroy() {
    StopWorker();
    for (HexView& view : views)
        if (view.Window() != nullptr) RemoveSubclass(view.Window(), &ViewKeys, kSubclassId);
    Detach();
    list = nullptr;
    shown = false;
}

void CompareWindow::OnPaint(HDC dc, const RECT& area) {
    // The system colour fills in while no theme brush exists. Its brush belongs to the system and
    // is not freed here.
    FillRect(dc, &area, background.Get() != nullptr ? background.Get() : GetSysColorBrush(COLOR_BTNFACE));
    PaintBar(dc);
}

// The returned brush remains owned by `background`; the control only paints with it. Text and
// background colours come from the same palette, so labels blend into the window.
std::optional<LRESULT> CompareWindow::OnControlColour(HDC dc, HWND) {
    const Theme theme = views[0].CurrentTheme();
    const PanelPalette palette = PanelPaletteFor(theme);
    SetTextColor(dc, palette.text);
    SetBkColor(dc, palette.background);
    return reinterpret_cast<LRESULT>(background.Get() != nullptr ? background.Get() : GetSysColorBrush(COLOR_BTNFACE));
}

void CompareWindow::OnLeftDown(POINT point, UINT, bool) {
    // The height test keeps the division below from dividing by zero. PtInRect leaves out the
    // bottom edge, so the fraction stays below 1: 100 pixels down a bar of 400 gives 0.25.
    if (!PtInRect(&barRect, point) || barRect.bottom <= barRect.top) return;
    JumpToFraction(static_cast<double>(point.y - barRect.top) / static_cast<double>(barRect.bottom - barRect.top));
}

void CompareWindow::OnCommand(UINT id, UINT code, HWND) {
    switch (id) {
    case kModeId:
        // A combo box also reports focus changes and the opening of its list; only a new selection
        // counts.
        if (code == CBN_SELCHANGE)
            SetMode(SendMessageW(modeBox, CB_GETCURSEL, 0, 0) == 1 ? CompareMode::Aligned : CompareMode::EqualOffsets);
        break;
    // An automatic check box has already switched when its click arrives, so the state read here
    // is the new one.
    case kLinkId: SetLinked(SendMessageW(linkBox, BM_GETCHECK, 0, 0) == BST_CHECKED); break;
    case kPreviousId: GoToPrevious(); break;
    case kNextId: GoToNext(); break;
    case kListToggleId: ShowList(SendMessageW(listBox, BM_GETCHECK, 0, 0) == BST_CHECKED); break;
    case kCopyId: CopyList(); break;
    case kCancelId: Cancel(); break;
    // IsDialogMessage turns Escape into IDCANCEL. The window is hidden and not destroyed.
    case IDCANCEL: Hide(); break;
    default: break;
    }
}

std::optional<LRESULT> CompareWindow::OnNotify(const NMHDR& header) {
    // No value means that the notification was not handled here.
    if (list == nullptr || header.hwndFrom != list) return std::nullopt;
    switch (header.code) {
    case LVN_GETDISPINFOW: {
        auto& info = *reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header));
        const std::size_t row = static_cast<std::size_t>(info.item.iItem);
        // A negative item index turns into a huge row in the cast and is caught by the same test
        // as a row past the end.
        if ((info.item.mask & LVIF_TEXT) == 0 || row >= ranges.size()) return 0;
        DiffListTexts texts;
        // The headers stay empty because DiffCell reads only the kinds.
        texts.kinds = {LookupText("compare.kind.changed"), LookupText("compare.kind.inserted"),
                       LookupText("compare.kind.deleted")};
        const CompareStatus status = worker.Status();
        // The list reads the text after this call has returned, so it is kept in a member; a local
        // string would be gone by then. The next cell overwrites it.
        cellText = DiffCell(ranges[row], info.item.iSubItem, texts, DiffOffsetDigits(status.sizeA, status.sizeB));
        info.item.pszText = cellText.data();
        return 0;
    }
    case NM_DBLCLK:
        if (const auto row = ChosenListRow(header, list)) ChooseRow(*row);
        return 0;
    case LVN_KEYDOWN: {
        const auto& key = *reinterpret_cast<const NMLVKEYDOWN*>(&header);
        if (const auto row = ChosenListRow(header, list)) ChooseRow(*row);
        if (key.wVKey == 'C' && GetKeyState(VK_CONTROL) < 0) CopyList();
        // The list passes itself off as the right view: F6 and Shift+F6 work the same there, and
        // undo is out of reach.
        if (key.wVKey == VK_F6) OnViewKey(1, VK_F6);
        return 0;
    }
    default: return 0;
    }
}

// Keys the views leave alone: F6 for the differences, and undo and redo in the left view, which edits the
// main window's document.
LRESULT CALLBACK CompareWindow::ViewKeys(HWND view, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR self) {
    auto* owner = reinterpret_cast<CompareWindow*>(self);
    const bool key = message == WM_KEYDOWN || message == WM_CHAR;
    // While the host refuses edits, keys are dropped in both views, arrows and F6 included.
    // WM_CHAR is tested too because it is posted as a message of its own and would arrive despite
    // the dropped WM_KEYDOWN.
    if (key && owner != nullptr && owner->host.mayEdit && !owner->host.mayEdit()) {
        MessageBeep(MB_OK);
        return 0;
    }
    if (message == WM_KEYDOWN && owner != nullptr) {
        const int side = view == owner->views[0].Window() ? 0 : 1;
        // A key taken here never reaches the view's own procedure.
        if (owner->OnViewKey(side, static_cast<UINT>(wParam))) return 0;
    }
    return CallNextSubclass(view, message, wParam, lParam);
}

// Returns true if the key was used up. F6 works for either side, the editing keys only with Ctrl
// in the left view.
bool CompareWindow::OnViewKey(int side, UINT key) {
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    if (key == VK_F6) {
        if (shift)
            GoToPrevious();
        else
            GoToNext();
        return true;
    }
    if (side != 0 || !ctrl) return false;
    if (key == 'Z' && !shift) {
        views[0].Undo();
        return true;
    }
    // Key codes of letters are the same with and without Shift, so the shift state alone tells
    // Ctrl+Z from Ctrl+Shift+Z.
    if (key == 'Y' || (key == 'Z' && shift)) {
        views[0].Redo();
        return true;
    }
    return false;
}

} // namespace ztr
