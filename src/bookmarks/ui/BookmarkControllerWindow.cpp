// The list window: creation, layout, showing and hiding, and its place beside the main window.
#include "bookmarks/ui/BookmarkController.h"
#include "base/DpiScaling.h"

#include "bookmarks/BookmarkCells.h"
#include "ui/SideWindowPlacement.h"
#include "hexview/HexView.h"
#include "i18n/StringTable.h"
#include "ui/ListPanel.h"

#include <commctrl.h>

#include <algorithm>
#include <array>

namespace ztr {

namespace {

constexpr int kProgramIconId = 101;
constexpr int kListViewId = 1;

} // namespace

// The frame is made first because the list view is created as its child. On failure the function
// returns false and ShowBookmarkWindow gives up for that call.
bool BookmarkController::CreateBookmarkWindow() {
    if (!RegisterListPanelClass(&Procedure, host.instance, kBookmarkWindowClassName,
                                LoadIconW(host.instance, MAKEINTRESOURCEW(kProgramIconId))))
        return false;

    // Without a main window the list starts 800 wide at the origin; its height is 200 scaled by
    // the DPI in either case.
    RECT mainRect{0, 0, 800, 600};
    if (host.mainWindow != nullptr) GetWindowRect(host.mainWindow, &mainRect);
    const UINT mainDpi = WindowDpi(host.mainWindow);
    HWND created = CreateWindowExW(0, kBookmarkWindowClassName, L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                   mainRect.left, mainRect.top, mainRect.right - mainRect.left,
                                   ScaleForDpi(200, mainDpi), nullptr, nullptr, host.instance, this);
    if (created == nullptr) return false;
    window = created;

    std::array<int, kBookmarkColumnCount> widths{};
    std::transform(kBookmarkColumns.begin(), kBookmarkColumns.end(), widths.begin(),
                   [](const BookmarkColumn& column) { return column.width; });
    listView = CreatePanelList(window, host.instance, kListViewId, widths, dpi);
    // ShowBookmarkWindow tests only window, so a frame kept without its list would pass as ready
    // and creation would not be tried again.
    if (listView == nullptr) {
        DestroyWindow(window);
        window = nullptr;
        return false;
    }
    SendMessageW(listView, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    themed.Attach(window, {listView});
    Layout();
    return true;
}

// Goes back to the widths in kBookmarkColumns, so a width changed on the list since is lost when
// the DPI changes.
void BookmarkController::SetColumnWidths(UINT forDpi) {
    for (int i = 0; i < kBookmarkColumnCount; ++i)
        ListView_SetColumnWidth(listView, i, ScaleForDpi(kBookmarkColumns[i].width, forDpi));
}

void BookmarkController::Layout() {
    if (window == nullptr || listView == nullptr) return;
    // Font and column widths are redone only when dpi differs from the one last applied; a mere
    // resize goes straight to FillClientArea.
    if (dpi != fontDpi) {
        ApplyListFont(listView, font, dpi, true);
        SetColumnWidths(dpi);
        fontDpi = dpi;
    }
    FillClientArea(window, listView, ScaleForDpi(8, dpi));
}

void BookmarkController::ShowBookmarkWindow(BookmarkListShow show, BookmarkListFocus focus) {
    if (window == nullptr && !CreateBookmarkWindow()) return;
    const bool toggle = show == BookmarkListShow::Toggle;
    // Only a toggle of a shown list hides it; other requests show it. They leave userHidden as it
    // was, so the user's last choice stays on record.
    if (toggle && shown) {
        shown = false;
        userHidden = true;
    } else {
        shown = true;
        if (toggle) userHidden = false;
    }
    RefreshBookmarkList();
    LayoutMainWindow(); // placed first, so that it never shows where it was made
    ShowWindow(window, shown ? SW_SHOWNOACTIVATE : SW_HIDE);
    TellShown(shown);
    if (focus == BookmarkListFocus::Move) {
        if (shown)
            SetFocus(listView);
        else
            FocusView();
    }
}

void BookmarkController::RefreshBookmarkList() {
    if (window == nullptr || listView == nullptr) return;
    SetWindowTextW(window, LookupText("bookmark.menu").c_str());
    for (int i = 0; i < kBookmarkColumnCount; ++i) {
        std::wstring header = LookupText(kBookmarkColumns[i].headerKey);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = header.data();
        ListView_SetColumn(listView, i, &column);
    }
    const int count = ItemOfRow(list.Count()); // the row after the last
    // The list view gets a row count, not the rows' texts. LVSICF_NOSCROLL keeps the scroll
    // position, and with an unchanged count the InvalidateRect below still repaints rows whose
    // content changed.
    if (ListView_GetItemCount(listView) != count) ListView_SetItemCountEx(listView, count, LVSICF_NOSCROLL);
    InvalidateRect(listView, nullptr, FALSE);
}

void BookmarkController::PlaceBookmarkWindow() {
    if (window == nullptr || !shown || placing || host.mainWindow == nullptr) return;
    placing = true; // moving the main window below brings its layout, and with it this call, back
    HWND main = host.mainWindow;
    // A minimised window has no useful rectangle to place the list by. The list is hidden but
    // shown stays true, so the first call after the restore gets to the ShowWindow at the end and
    // brings it back.
    if (IsIconic(main)) {
        ShowWindow(window, SW_HIDE);
        placing = false;
        return;
    }
    // Once the user has moved the list, only its position is set: with offset (0, 604) and the
    // main window at (100, 50) it goes to (100, 654). Its size and the main window are left alone.
    if (offsetSet) {
        RECT mainRect{};
        GetWindowRect(main, &mainRect);
        SetWindowPos(window, nullptr, mainRect.left + offset.x, mainRect.top + offset.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        RECT work{};
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        HMONITOR handle = MonitorFromWindow(main, MONITOR_DEFAULTTONEAREST);
        if (handle != nullptr && GetMonitorInfoW(handle, &monitor))
            work = monitor.rcWork;
        else
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        // A maximised window leaves no room below it. The rectangle is read after the restore
        // because restoring changes it.
        if (IsZoomed(main)) ShowWindow(main, SW_RESTORE);
        RECT mainRect{};
        GetWindowRect(main, &mainRect);
        const DockedPlacement placement = ComputeDockedPlacement(mainRect, work, WindowDpi(main));
        const RECT& m = placement.mainWindow;
        if (placement.mainWindowChanged)
            SetWindowPos(main, nullptr, m.left, m.top, m.right - m.left, m.bottom - m.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        const RECT& l = placement.listWindow;
        SetWindowPos(window, nullptr, l.left, l.top, l.right - l.left, l.bottom - l.top, SWP_NOZORDER | SWP_NOACTIVATE);
        // offsetSet is not touched, so while it is false the next call docks the list again rather
        // than using this offset.
        offset = placement.offset;
    }
    ShowWindow(window, SW_SHOWNOACTIVATE);
    placing = false;
}

void BookmarkController::DestroyBookmarkWindow() {
    if (window != nullptr) DestroyWindow(window);
    window = nullptr;
    listView = nullptr;
}

// The user moved the list: it keeps its place relative to the main window from now on.
void BookmarkController::OnExitSizeMove() {
    if (host.mainWindow == nullptr) return;
    if (host.layoutMainWindow) { // the list has its place among the side windows; a new width is kept
        host.layoutMainWindow();
        return;
    }
    RECT own{};
    RECT main{};
    GetWindowRect(window, &own);
    GetWindowRect(host.mainWindow, &main);
    // A list at (150, 700) and a main window at (100, 50) give (50, 650); a list to the left or
    // above gives negative values.
    offset = POINT{own.left - main.left, own.top - main.top};
    offsetSet = true;
}

// Closing only hides: the window and its list stay for the next show, and userHidden is set as
// when toggled off.
void BookmarkController::OnClose() {
    ShowWindow(window, SW_HIDE);
    shown = false;
    userHidden = true;
    TellShown(false);
    FocusView();
}

void BookmarkController::OnDestroy() {
    // The list view is destroyed after this; its last notifications go to the default procedure.
    Detach();
    listView = nullptr;
    shown = false;
    // A real DPI is never 0, so the first Layout of a new window applies font and widths to its
    // new list view.
    fontDpi = 0;
}

bool BookmarkController::OnCommand(UINT id, UINT, HWND) {
    const std::optional<BookmarkAction> action = BookmarkActionOfCommand(id);
    if (!action) return false;
    RunBookmarkAction(*action);
    return true;
}

std::optional<LRESULT> BookmarkController::OnNotify(const NMHDR& header) {
    if (listView == nullptr || header.hwndFrom != listView) return std::nullopt;
    return OnListNotify(header);
}

} // namespace ztr
