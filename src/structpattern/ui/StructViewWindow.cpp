// The struct view's window: creation, window procedure, sizing and the state it shows.

#include "structpattern/ui/StructViewWindow.h"

#include "base/DpiScaling.h"
#include "base/WindowClass.h"
#include "base/WindowMessages.h"
#include "i18n/StringTable.h"
#include "ui/LazyComctl32.h"
#include "ui/SystemUiFont.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <iterator>
#include <tuple>
#include <utility>

namespace ztr {

namespace {

// Adding and removing the subclass must name the same procedure and id, so CreateChildren and
// EditProcedure share this value.
constexpr UINT_PTR kEditSubclassId = 1;

// Edit controls want CRLF line ends.
std::wstring WithCrLf(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A carriage return goes in only before a bare line feed: "a\nb\r\nc" becomes
        // "a\r\nb\r\nc", with the existing pair left alone. The test for index 0 keeps text[i - 1]
        // inside the string.
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) out += L'\r';
        out += text[i];
    }
    return out;
}

} // namespace

StructViewLabels LoadStructViewLabels() {
    StructViewLabels l;
    l.title = LookupText("structview.title");
    l.definitionCaption = LookupText("structview.header.definition");
    l.nameColumn = LookupText("structview.column.name");
    l.sizeColumn = LookupText("structview.column.size");
    l.offsetColumn = LookupText("structview.column.offset");
    l.valueColumn = LookupText("structview.column.value");
    l.emptyMessage = LookupText("structview.empty.message");
    l.openButton = LookupText("structview.open.button");
    l.reloadButton = LookupText("structview.reload.button");
    l.closeButton = LookupText("structview.close.button");
    l.infoButton = LookupText("structview.info.button");
    l.cancelButton = LookupText("structview.cancel.button");
    l.loadingMessage = LookupText("structview.loading");
    l.errorPrefix = LookupText("structview.error.prefix");
    l.byteArrayMenu = LookupText("structview.valueformat.bytearray");
    l.byteArrayHex = LookupText("structview.valueformat.bytearray.hex");
    l.byteArrayAscii = LookupText("structview.valueformat.bytearray.ascii");
    l.endianMenu = LookupText("structview.valueformat.endian");
    l.endianLittle = LookupText("structview.valueformat.endian.little");
    l.endianBig = LookupText("structview.valueformat.endian.big");
    l.numericBaseMenu = LookupText("structview.valueformat.numericbase");
    l.numericBaseHex = LookupText("structview.valueformat.numericbase.hex");
    l.numericBaseDec = LookupText("structview.valueformat.numericbase.dec");
    l.info.entry = LookupText("structview.info.entry");
    l.info.implicitEntry = LookupText("structview.info.entry_implicit");
    l.info.packed = LookupText("structview.info.packed");
    static constexpr const char* kDirectiveKeys[] = {
        "structview.info.sizeof_short", "structview.info.sizeof_int",    "structview.info.sizeof_long",
        "structview.info.sizeof_long_long", "structview.info.sizeof_float", "structview.info.sizeof_double",
        "structview.info.pointer_size", "structview.info.member_align"};
    // A key's position picks its slot in directives, so the list must follow that array's order.
    // The assert catches a differing count, not a wrong order.
    static_assert(std::size(kDirectiveKeys) == std::tuple_size_v<decltype(l.info.directives)>);
    for (std::size_t i = 0; i < std::size(kDirectiveKeys); ++i) l.info.directives[i] = LookupText(kDirectiveKeys[i]);
    l.noBytes = LookupText("structview.value.no_bytes");
    return l;
}

// The body runs while the members still exist, so messages sent during DestroyWindow find a whole
// object.
StructViewWindow::~StructViewWindow() { Destroy(); }

// On an existing window this stores the labels and theme and returns true; owner, instance and the
// captions on show stay as they were. SetLabels is the call that renames the controls.
bool StructViewWindow::Create(HWND owner, HINSTANCE inst, const StructViewLabels& newLabels, Theme newTheme) {
    labels = newLabels;
    theme = newTheme;
    themed.SetTheme(newTheme);
    if (window) return true;
    ownerWindow = owner;
    instance = inst;

    if (!Register(instance, kStructViewClassName, LoadCursorW(nullptr, IDC_ARROW),
                  reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), CS_DBLCLKS))
        return false;

    // Sized for the owner's DPI, which the window takes on when it appears beside it.
    const UINT ownerDpi = WindowDpi(owner);
    // The returned handle is not used: this travels as the creation parameter, and success is read
    // from the window member afterwards. WS_CLIPCHILDREN keeps the window's own drawing off the
    // buttons and edits.
    CreateWindowExW(
        0, kStructViewClassName, labels.title.c_str(),
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_VSCROLL | WS_HSCROLL | WS_CLIPCHILDREN,
        CW_USEDEFAULT, CW_USEDEFAULT, windowWidth.At(ownerDpi), ScaleForDpi(640, ownerDpi), owner, nullptr, instance,
        this);
    return window != nullptr;
}

// The fonts go after the window, because a control uses the font from WM_SETFONT without owning
// it. Without a window the call just resets the fonts and the drag flag.
void StructViewWindow::Destroy() {
    if (window) {
        HWND old = window;
        DestroyWindow(old); // WM_NCDESTROY clears the handles
    }
    window = nullptr;
    titleFont.Reset();
    headerFont.Reset();
    dragging = false;
}

// Windows has destroyed the children by the time their parent gets WM_NCDESTROY. Clearing the
// handles lets the null tests in Layout, SetLabels and the others skip them.
void StructViewWindow::OnNcDestroy() {
    openButton = reloadButton = closeButton = infoButton = cancelButton = nullptr;
    infoEdit = messageEdit = nullptr;
}

// Runs ahead of the edit control's own procedure for both infoEdit and messageEdit. The data
// argument is the StructViewWindow given in CreateChildren, which must outlive the edits; the
// destructor sees to that through Destroy.
LRESULT CALLBACK StructViewWindow::EditProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                 DWORD_PTR data) {
    auto* self = reinterpret_cast<StructViewWindow*>(data);
    if (msg == WM_KEYDOWN) {
        if (wParam == 'A' && (GetKeyState(VK_CONTROL) & 0x8000)) {
            SendMessageW(hwnd, EM_SETSEL, 0, -1);
            return 0;
        }
        // Key messages go to the control with the focus, so F5 pressed in an edit is handed on to
        // the window's own key handler.
        if (wParam == VK_F5) {
            self->OnKey(VK_F5, 0);
            return 0;
        }
    }
    // The subclass is removed before the handle dies, and the message still goes on below so that
    // the edit can finish its own cleanup.
    if (msg == WM_NCDESTROY) RemoveSubclass(hwnd, &StructViewWindow::EditProcedure, kEditSubclassId);
    return CallNextSubclass(hwnd, msg, wParam, lParam);
}

// Posting returns before the owner acts, so the owner may destroy or refill this window without
// doing so inside one of its handlers. With no owner the request is dropped.
void StructViewWindow::PostToOwner(UINT msg, WPARAM wParam) const {
    if (ownerWindow) PostMessageW(ownerWindow, msg, wParam, 0);
}

// Children start at a placeholder 10 by 10 size, and Layout gives them their places. For a child
// window the menu argument carries the control id, which comes back through WM_COMMAND to
// OnCommand.
void StructViewWindow::CreateChildren() {
    auto button = [&](const std::wstring& text, int id) {
        return CreateWindowExW(0, L"BUTTON", text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 10,
                               10, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    };
    openButton = button(labels.openButton, kStructOpenButtonId);
    reloadButton = button(labels.reloadButton, kStructReloadButtonId);
    closeButton = button(labels.closeButton, kStructCloseButtonId);
    infoButton = button(labels.infoButton, kStructInfoButtonId);
    cancelButton = button(labels.cancelButton, kStructCancelButtonId);
    ShowWindow(cancelButton, SW_HIDE);
    // The edits have no WS_VISIBLE, so they stay hidden until Layout shows them. Read-only text
    // can still be selected and copied, and without ES_AUTOHSCROLL long lines wrap.
    auto edit = [&]() {
        HWND e = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                 WS_CHILD | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0, 10, 10,
                                 window, nullptr, instance, nullptr);
        if (e) AddSubclass(e, &StructViewWindow::EditProcedure, kEditSubclassId, reinterpret_cast<DWORD_PTR>(this));
        return e;
    };
    infoEdit = edit();
    messageEdit = edit();
}

// The children keep the earlier font handle until ApplyFonts runs, so after a DPI change the two
// must follow each other closely.
void StructViewWindow::CreateFonts() {
    titleFont = CreateSystemUiFont(14, dpi);
    headerFont = CreateSystemUiFont(13, dpi);
}

void StructViewWindow::ApplyFonts() {
    for (HWND child : {openButton, reloadButton, closeButton, infoButton, cancelButton, infoEdit, messageEdit}) {
        if (child) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(titleFont.Get()), TRUE);
    }
}

// Must run after state, definitionName and infoText are set, since it derives the enabled buttons
// from them. With a name but no info text in the Rows state, Open, Reload and Close are enabled
// and Info is not; while loading, those four are disabled. Layout handles Cancel.
void StructViewWindow::UpdateButtons() {
    if (!window) return;
    const bool loading = state == StructViewState::Loading;
    if (reloadButton) EnableWindow(reloadButton, !loading && !definitionName.empty());
    if (closeButton) EnableWindow(closeButton, !loading && !definitionName.empty());
    if (infoButton) EnableWindow(infoButton, !loading && !infoText.empty());
    if (openButton) EnableWindow(openButton, !loading);
}

// Returns 0 for "no panel", which Layout takes as the sign to hide the edit. DT_CALCRECT makes
// DrawText grow the rectangle instead of drawing. The added 20 is the margin that Layout takes off
// again: at 96 DPI, text 48 high gives a panel of 68 and an edit of 48.
int StructViewWindow::MeasureInfoHeight(int clientWidth) const {
    if (!infoVisible || infoText.empty() || !window) return 0;
    HDC dc = GetDC(window);
    if (!dc) return 0;
    RECT r{0, 0, StructInfoTextWidth(clientWidth, metrics), 0};
    {
        // The inner block ends the font selection before the DC is released.
        ScopedSelection font(dc, titleFont.Get());
        DrawTextW(dc, infoText.c_str(), static_cast<int>(infoText.size()), &r,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    }
    ReleaseDC(window, dc);
    return (r.bottom - r.top) + metrics.Px(20);
}

int StructViewWindow::WindowWidth() const { return windowWidth.At(dpi); }

// The order must be open, reload, close, info, as StructButtonLayout expects. A width stays 0,
// meaning unknown, when there is no window or DC or when measuring fails.
std::array<int, 4> StructViewWindow::ButtonLabelWidths() const {
    std::array<int, 4> widths{};
    HDC dc = window ? GetDC(window) : nullptr;
    if (!dc) return widths;
    {
        ScopedSelection font(dc, titleFont.Get());
        const std::wstring* texts[4] = {&labels.openButton, &labels.reloadButton, &labels.closeButton,
                                        &labels.infoButton};
        for (int i = 0; i < 4; ++i) {
            SIZE size{};
            if (GetTextExtentPoint32W(dc, texts[i]->c_str(), static_cast<int>(texts[i]->size()), &size))
                widths[static_cast<std::size_t>(i)] = size.cx;
        }
    }
    ReleaseDC(window, dc);
    return widths;
}

// Lengths follow the DPI: the fonts, the layout constants and the column widths the user set.
void StructViewWindow::ApplyDpi() {
    // The exchange yields the DPI that the stored pixels belong to. From 96 to 144 DPI a column of
    // 220 becomes 330 and a scroll offset of 64 becomes 96. metricsDpi outlives the window, so
    // widths kept across Destroy are converted from the right base when it is created again.
    const UINT old = std::exchange(metricsDpi, dpi);
    metrics = StructMetricsFor(dpi);
    if (old != dpi) {
        for (int& width : columnWidths) width = MulDiv(width, static_cast<int>(dpi), static_cast<int>(old));
        scrollX = MulDiv(scrollX, static_cast<int>(dpi), static_cast<int>(old));
        scrollY = MulDiv(scrollY, static_cast<int>(dpi), static_cast<int>(old));
    }
    CreateFonts();
}

// Places the children and then sizes the scroll range, in that order, because the table's visible
// height depends on infoHeight. Showing or hiding a scroll bar resizes the client area and can
// bring OnSize back here, and inLayout stops that nested call.
void StructViewWindow::Layout() {
    if (!window || inLayout) return;
    inLayout = true;
    RECT client{};
    GetClientRect(window, &client);
    const int w = client.right;
    const int h = client.bottom;

    const StructButtonRects b = StructButtonLayout(w, metrics, ButtonLabelWidths());
    titleRight = b.open.left - metrics.Px(8);
    auto place = [](HWND child, const RECT& r) {
        if (child) MoveWindow(child, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    };
    place(openButton, b.open);
    place(reloadButton, b.reload);
    place(closeButton, b.close);
    place(infoButton, b.info);

    infoHeight = MeasureInfoHeight(w);
    if (infoEdit) {
        if (infoHeight >= 1) {
            SetWindowTextW(infoEdit, WithCrLf(infoText).c_str());
            // At 96 DPI the panel starts at 62, so 72 leaves 10 above the edit, and the 20 taken
            // off the height leaves 10 below. The lower bound of 1 keeps the size positive in a
            // very narrow window.
            MoveWindow(infoEdit, metrics.Px(12), metrics.Px(72), std::max(w - metrics.Px(24), 1),
                       std::max(infoHeight - metrics.Px(20), 1), TRUE);
            // SW_SHOWNA shows the control without activating it, so a refresh doesn't take the
            // focus from where the user is working.
            ShowWindow(infoEdit, SW_SHOWNA);
        } else {
            ShowWindow(infoEdit, SW_HIDE);
        }
    }
    if (messageEdit) {
        // Rows are drawn by the window itself; the other three states put their text in
        // messageEdit.
        if (state == StructViewState::Rows) {
            ShowWindow(messageEdit, SW_HIDE);
        } else {
            const std::wstring text = state == StructViewState::Error ? labels.errorPrefix + L": " + message : message;
            SetWindowTextW(messageEdit, WithCrLf(text).c_str());
            // While loading, the Cancel button takes this place and pushes the message down: with
            // no info panel at 96 DPI, the button is at 74 and the text starts at 74 + 26 + 8 =
            // 108.
            int top = infoHeight + metrics.Px(74);
            if (cancelButton && state == StructViewState::Loading) {
                const int buttonHeight = metrics.Px(26);
                MoveWindow(cancelButton, metrics.Px(12), top, metrics.Px(100), buttonHeight, TRUE);
                top += buttonHeight + metrics.Px(8);
            }
            MoveWindow(messageEdit, metrics.Px(12), top, std::max(w - metrics.Px(24), 1),
                       std::max(h - metrics.Px(12) - top, 1), TRUE);
            ShowWindow(messageEdit, SW_SHOWNA);
        }
    }
    if (cancelButton) ShowWindow(cancelButton, state == StructViewState::Loading ? SW_SHOWNA : SW_HIDE);
    // UpdateScrollBars reads contentWidth and contentHeight, so they are recomputed first.
    EnsureColumnMinimums();
    UpdateScrollBars();
    InvalidateRect(window, nullptr, FALSE);
    inLayout = false;
}

// The client height below the column header, or 0 if the header and info panel leave no room. At
// 96 DPI a client of 500 with an info panel of 68 gives 500 - (96 + 68) = 336.
int StructViewWindow::VisibleTableHeight() const {
    RECT client{};
    if (window) GetClientRect(window, &client);
    return std::max<int>(client.bottom - (metrics.tableTop + infoHeight), 0);
}

// Widens columns that are too narrow, so an offset column of 40 becomes 56 at 96 DPI, and leaves
// wider ones alone. It also refreshes the content size, so it must run after the widths or the
// number of rows change.
void StructViewWindow::EnsureColumnMinimums() {
    for (int i = 0; i < 4; ++i) columnWidths[i] = std::max(columnWidths[i], metrics.minimums[i]);
    contentWidth = StructContentWidth(columnWidths, metrics);
    contentHeight = StructContentHeight(rows.size(), metrics);
}

void StructViewWindow::UpdateScrollBars() {
    if (!window) return;
    // Showing or hiding one bar changes the client size and so the other bar's page.
    RECT client{};
    GetClientRect(window, &client);
    // The loop ends once the client size holds still. The limit of three passes stops two bars
    // that keep changing each other from looping forever.
    for (int pass = 0; pass < 3; ++pass) {
        const bool table = state == StructViewState::Rows;
        const int visibleW = std::max<int>(client.right, 0);
        const int visibleH = VisibleTableHeight();
        // Outside the Rows state the content counts as empty, which returns both offsets to 0 and
        // leaves nothing to scroll.
        const int contentW = table ? contentWidth : 0;
        const int contentH = table ? contentHeight : 0;
        scrollX = ClampStructScroll(scrollX, contentW, visibleW);
        scrollY = ClampStructScroll(scrollY, contentH, visibleH);

        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        // nMax is inclusive, hence the - 1. For content of 640 and a page of 400, Windows lets the
        // thumb reach 639 - 400 + 1 = 240, the same limit as content minus visible in
        // ClampStructScroll.
        si.nMax = std::max(contentH - 1, 0);
        si.nPage = static_cast<UINT>(contentH > 0 ? visibleH : 0);
        si.nPos = scrollY;
        SetScrollInfo(window, SB_VERT, &si, TRUE);
        si.nMax = std::max(contentW - 1, 0);
        si.nPage = static_cast<UINT>(contentW > 0 ? visibleW : 0);
        si.nPos = scrollX;
        SetScrollInfo(window, SB_HORZ, &si, TRUE);

        RECT after{};
        GetClientRect(window, &after);
        if (EqualRect(&after, &client)) break;
        client = after;
    }
}

// Callers may pass positions outside the content, as both are clamped here: with content 640 high
// and 400 visible, y = 1000 ends at 240. If nothing moves after clamping, there is no repaint.
void StructViewWindow::ScrollTo(int x, int y) {
    RECT client{};
    if (window) GetClientRect(window, &client);
    const int nx = ClampStructScroll(x, contentWidth, client.right);
    const int ny = ClampStructScroll(y, contentHeight, VisibleTableHeight());
    if (nx == scrollX && ny == scrollY) return;
    scrollX = nx;
    scrollY = ny;
    if (window) {
        SetScrollPos(window, SB_HORZ, scrollX, TRUE);
        SetScrollPos(window, SB_VERT, scrollY, TRUE);
        InvalidateRect(window, nullptr, FALSE);
    }
}

void StructViewWindow::InvalidateTable() {
    if (!window) return;
    RECT client{};
    GetClientRect(window, &client);
    RECT table{0, metrics.headerTop + infoHeight, client.right, client.bottom};
    InvalidateRect(window, &table, FALSE);
}

// Does not check the range, so callers must pass -1 or a valid row. The table is invalidated even
// if the row was already in view, since ScrollTo repaints only when the position changes.
void StructViewWindow::SetSelection(int row) {
    if (row == selectedRow) return;
    selectedRow = row;
    if (row >= 0) ScrollRowIntoView(row);
    InvalidateTable();
}

// Requests outside the Rows state or past the last row are ignored, while -1 clears the selection.
// rowChosenHandler is not called.
void StructViewWindow::SelectRow(int row) {
    if (state != StructViewState::Rows || row < -1 || row >= static_cast<int>(rows.size())) return;
    SetSelection(row);
}

// The handler runs after the selection is stored, so it can read SelectedRow. It also runs when
// the row was selected already, as only SetSelection returns early then.
void StructViewWindow::ChooseRow(int row) {
    SetSelection(row);
    if (row >= 0 && rowChosenHandler) rowChosenHandler(row);
}

// Scrolls by the least amount that brings the row in. At 96 DPI row 10 covers 320 to 352; with 200
// visible and scrollY at 0, the view moves to 152. A row above the view is aligned with its top.
void StructViewWindow::ScrollRowIntoView(int row) {
    const int top = row * metrics.rowHeight;
    const int bottom = top + metrics.rowHeight;
    const int visible = VisibleTableHeight();
    if (top < scrollY)
        ScrollTo(scrollX, top);
    else if (bottom > scrollY + visible)
        ScrollTo(scrollX, bottom - visible);
}

void StructViewWindow::SetLabels(const StructViewLabels& newLabels) {
    labels = newLabels;
    if (!window) return;
    SetWindowTextW(window, labels.title.c_str());
    if (openButton) SetWindowTextW(openButton, labels.openButton.c_str());
    if (reloadButton) SetWindowTextW(reloadButton, labels.reloadButton.c_str());
    if (closeButton) SetWindowTextW(closeButton, labels.closeButton.c_str());
    if (infoButton) SetWindowTextW(infoButton, labels.infoButton.c_str());
    if (cancelButton) SetWindowTextW(cancelButton, labels.cancelButton.c_str());
    // The loading message is a copy taken by ShowLoading, so it needs replacing here. Empty and
    // error messages come from the caller and stay as given.
    if (state == StructViewState::Loading) message = labels.loadingMessage;
    // New captions have new widths, and the error text contains errorPrefix, so both are laid out
    // again.
    Layout();
}

void StructViewWindow::ShowLoading(const std::wstring& name) {
    state = StructViewState::Loading;
    definitionName = name;
    message = labels.loadingMessage;
    infoText.clear();
    rows.clear();
    selectedRow = -1;
    UpdateButtons();
    Layout();
    // Paints before returning, so the loading state is visible even if the caller handles no
    // messages for a while.
    if (window) UpdateWindow(window);
}

void StructViewWindow::ShowEmpty(const std::wstring& emptyMessage) {
    // State and message are enough to compare, because the Empty state holds no name, rows or info
    // text.
    if (state == StructViewState::Empty && message == emptyMessage) return;
    state = StructViewState::Empty;
    message = emptyMessage;
    definitionName.clear();
    rows.clear();
    infoText.clear();
    selectedRow = -1;
    UpdateButtons();
    Layout();
}

// A repeat of the error on show returns early and leaves the edit's text and selection untouched.
// Rows need no comparison, as the Error state holds none.
void StructViewWindow::ShowError(const std::wstring& name, const std::wstring& errorMessage, const std::wstring& info) {
    if (state == StructViewState::Error && definitionName == name && message == errorMessage && infoText == info)
        return;
    state = StructViewState::Error;
    definitionName = name;
    message = errorMessage;
    infoText = info;
    rows.clear();
    selectedRow = -1;
    UpdateButtons();
    Layout();
}

void StructViewWindow::ShowRows(const std::wstring& name, std::vector<StructDisplayRow> newRows,
                                const std::wstring& info) {
    // These comparisons need the old values, so they come before the assignments.
    const bool stateChanged = state != StructViewState::Rows;
    const bool infoChanged = infoText != info;
    const bool nameChanged = definitionName != name;
    const bool countChanged = rows.size() != newRows.size();
    state = StructViewState::Rows;
    definitionName = name;
    infoText = info;
    rows = std::move(newRows);
    message.clear();
    // A selection still in range is kept; otherwise the last row is taken. With three new rows, 1
    // stays 1, while 7 or -1 becomes 2. The handler is not called for this.
    if (selectedRow < 0 || static_cast<std::size_t>(selectedRow) >= rows.size())
        selectedRow = rows.empty() ? -1 : static_cast<int>(rows.size()) - 1;

    // A new state or info text can move the edits and the table, so it needs a full layout. Plain
    // value updates take the cheaper path below.
    if (stateChanged || infoChanged) {
        UpdateButtons();
        Layout();
        return;
    }
    if (nameChanged) UpdateButtons();
    // The number of rows alters the content height, so the scroll range and offset have to be
    // brought back into line before painting.
    if (countChanged) {
        EnsureColumnMinimums();
        UpdateScrollBars();
    }
    if (!window) return;
    if (nameChanged)
        InvalidateRect(window, nullptr, FALSE);
    else
        InvalidateChangedRows();
}

// Just stores the choices. Rows on show keep their texts until ShowRows brings new ones.
void StructViewWindow::SetOptions(ByteArrayFormat byteArrayFormat, ByteOrder byteOrder, NumericBase numericBase) {
    options.byteArrayFormat = byteArrayFormat;
    options.byteOrder = byteOrder;
    options.numericBase = numericBase;
}

void StructViewWindow::SetTheme(Theme newTheme) {
    theme = newTheme;
    themed.SetTheme(newTheme);
    if (window) InvalidateRect(window, nullptr, FALSE);
}

// The order matters: ApplyDpi makes the metrics and fonts, ApplyFonts needs the children to exist,
// and Layout measures with both font and metrics.
bool StructViewWindow::OnCreate() {
    ApplyDpi();
    CreateChildren();
    themed.Attach(window, {}, false);
    ApplyFonts();
    UpdateButtons();
    Layout();
    return true;
}

void StructViewWindow::OnSize(UINT kind, int, int) {
    windowWidth.Remember(window, kind, dpi, metrics.minTrackWidth);
    // A minimized window has no useful client area, so the last layout is kept.
    if (kind != SIZE_MINIMIZED) Layout();
}

void StructViewWindow::OnMinMaxInfo(MINMAXINFO& info) const {
    // Arrives before WM_CREATE too, with the metrics of 96 DPI.
    info.ptMinTrackSize.x = metrics.minTrackWidth;
    info.ptMinTrackSize.y = metrics.minTrackHeight;
}

// ApplyDpi reads the dpi member, which must hold the new value by now. The layout follows
// separately in AfterDpiChanged.
void StructViewWindow::OnDpiChanged(UINT) {
    ApplyDpi();
    ApplyFonts();
}

// The owner hides the panel and remembers that.
void StructViewWindow::OnClose() { PostToOwner(WM_APP_STRUCT_VIEW_CLOSED); }

} // namespace ztr
