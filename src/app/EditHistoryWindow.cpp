#include "app/EditHistoryWindow.h"

#include "app/EditHistoryRows.h"
#include "base/DpiScaling.h"
#include "base/WindowClass.h"
#include "i18n/StringTable.h"

#include <commctrl.h>

#include <algorithm>

namespace ztr {
namespace {

constexpr int kProgramIconId = 101;
constexpr int kListId = 1;
constexpr int kColumnWidths[kEditHistoryColumnCount] = {130, 130, 90};
const char* const kColumnKeys[kEditHistoryColumnCount] = {"history.step", "history.offset", "history.length"};

UINT DpiOf(HWND hwnd) {
    const UINT dpi = hwnd != nullptr ? GetDpiForWindow(hwnd) : 0;
    return dpi == 0 ? 96 : dpi;
}

} // namespace

EditHistoryWindow::~EditHistoryWindow() { Destroy(); }

bool EditHistoryWindow::Create() {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &WindowProcThunk<EditHistoryWindow>;
    wc.hInstance = host.instance;
    wc.hIcon = LoadIconW(host.instance, MAKEINTRESOURCEW(kProgramIconId));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kEditHistoryClassName;
    if (!RegisterWindowClassOnce(wc)) return false;

    // Beside the main window's right edge, inside the work area; owned, so it stays above it.
    const UINT dpi = DpiOf(host.owner);
    const int width = ScaleForDpi(400, dpi);
    const int height = ScaleForDpi(320, dpi);
    RECT main{0, 0, 800, 600};
    if (host.owner != nullptr) GetWindowRect(host.owner, &main);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    RECT work{0, 0, 1024, 768};
    if (GetMonitorInfoW(MonitorFromWindow(host.owner, MONITOR_DEFAULTTONEAREST), &monitor)) work = monitor.rcWork;
    const int x = std::clamp<int>(main.right - width, work.left, std::max(work.left, work.right - width));
    const int y = std::clamp<int>(main.top + ScaleForDpi(60, dpi), work.top, std::max(work.top, work.bottom - height));
    window = CreateWindowExW(WS_EX_TOOLWINDOW, kEditHistoryClassName, L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, x, y,
                             width, height, host.owner, nullptr, host.instance, this);
    if (window == nullptr) return false;
    list = CreateWindowExW(
        WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA, 0, 0, 0, 0,
        window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), host.instance, nullptr);
    if (list == nullptr) {
        DestroyWindow(window);
        window = nullptr;
        return false;
    }
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    const UINT windowDpi = DpiOf(window);
    for (int i = 0; i < kEditHistoryColumnCount; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.cx = ScaleForDpi(kColumnWidths[i], windowDpi);
        column.pszText = const_cast<wchar_t*>(L"");
        column.iSubItem = i;
        ListView_InsertColumn(list, i, &column);
    }
    font.Reset(CreateFontW(FontHeightForDpi(9, windowDpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                           L"Segoe UI"));
    SendMessageW(list, WM_SETFONT,
                 reinterpret_cast<WPARAM>(font ? font.Get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))),
                 FALSE);
    Relabel();
    Layout();
    return true;
}

void EditHistoryWindow::Relabel() {
    if (window == nullptr) return;
    SetWindowTextW(window, LookupText("menu.view.edit_history").c_str());
    for (int i = 0; i < kEditHistoryColumnCount; ++i) {
        std::wstring header = LookupText(kColumnKeys[i]);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = header.data();
        ListView_SetColumn(list, i, &column);
    }
    InvalidateRect(list, nullptr, FALSE);
}

void EditHistoryWindow::Layout() {
    if (window == nullptr || list == nullptr) return;
    RECT client{};
    GetClientRect(window, &client);
    const int margin = ScaleForDpi(6, DpiOf(window));
    MoveWindow(list, margin, margin, std::max(0, static_cast<int>(client.right) - 2 * margin),
               std::max(0, static_cast<int>(client.bottom) - 2 * margin), TRUE);
}

void EditHistoryWindow::Toggle() {
    if (window == nullptr && !Create()) return;
    shown = !shown;
    if (shown) {
        shownCount = shownPosition = static_cast<std::size_t>(-1);
        Refresh();
        ShowWindow(window, SW_SHOW);
        SetFocus(list);
    } else {
        ShowWindow(window, SW_HIDE);
        if (host.owner != nullptr) SetFocus(host.owner);
    }
    if (host.shownChanged) host.shownChanged(shown);
}

void EditHistoryWindow::Refresh() {
    if (window == nullptr || !shown || host.document == nullptr) return;
    const std::size_t count = host.document->StepCount();
    const std::size_t position = host.document->UndoPosition();
    if (count == shownCount && position == shownPosition) return;
    if (count != shownCount) ListView_SetItemCountEx(list, static_cast<int>(count + 1), LVSICF_NOSCROLL);
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(list, static_cast<int>(position), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, static_cast<int>(position), FALSE);
    shownCount = count;
    shownPosition = position;
    InvalidateRect(list, nullptr, FALSE);
}

bool EditHistoryWindow::ChooseRow(std::size_t row) {
    if (host.document == nullptr || (host.canMove && !host.canMove())) return false;
    if (row > host.document->StepCount() || row == host.document->UndoPosition()) return false;
    EditCursor shownCursor;
    const bool moved = host.document->MoveToStep(row, shownCursor);
    if (host.showCursor) host.showCursor(shownCursor);
    Refresh();
    return moved;
}

void EditHistoryWindow::Destroy() {
    if (window != nullptr) DestroyWindow(window);
    window = nullptr;
    list = nullptr;
    shown = false;
}

LRESULT EditHistoryWindow::OnNotify(const NMHDR& header) {
    switch (header.code) {
    case LVN_GETDISPINFOW: {
        auto& info = *reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header));
        if ((info.item.mask & LVIF_TEXT) == 0 || host.document == nullptr) return 0;
        const std::size_t row = static_cast<std::size_t>(info.item.iItem);
        EditStepSummary step;
        const bool isStep = row > 0 && row <= host.document->StepCount();
        if (isStep) step = host.document->StepSummary(row - 1);
        cellText = EditHistoryCell(isStep ? &step : nullptr, info.item.iSubItem);
        info.item.pszText = cellText.data();
        return 0;
    }
    case NM_CUSTOMDRAW: {
        auto& draw = *reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(&header));
        if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
            // Undone steps, which a new edit would drop, are grey.
            if (host.document != nullptr && draw.nmcd.dwItemSpec > host.document->UndoPosition())
                draw.clrText = GetSysColor(COLOR_GRAYTEXT);
            return CDRF_DODEFAULT;
        }
        return CDRF_DODEFAULT;
    }
    case NM_CLICK:
    case NM_DBLCLK: {
        const auto& activate = *reinterpret_cast<const NMITEMACTIVATE*>(&header);
        if (activate.iItem >= 0) ChooseRow(static_cast<std::size_t>(activate.iItem));
        return 0;
    }
    case LVN_KEYDOWN: {
        const auto& key = *reinterpret_cast<const NMLVKEYDOWN*>(&header);
        if (key.wVKey == VK_RETURN || key.wVKey == VK_SPACE) {
            const int selected = ListView_GetNextItem(list, -1, LVNI_SELECTED);
            if (selected >= 0) ChooseRow(static_cast<std::size_t>(selected));
        } else if (key.wVKey == VK_ESCAPE) {
            Toggle();
        }
        return 0;
    }
    default:
        return 0;
    }
}

LRESULT EditHistoryWindow::WindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) window = hwnd;
    switch (message) {
    case WM_SIZE:
        Layout();
        return 0;
    case WM_DPICHANGED: {
        const UINT dpi = LOWORD(wParam) == 0 ? 96 : LOWORD(wParam);
        if (HFONT created = CreateFontW(FontHeightForDpi(9, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                        DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                        DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI")) {
            SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(created), TRUE);
            font.Reset(created); // the list used the old one until now
        }
        for (int i = 0; i < kEditHistoryColumnCount; ++i)
            ListView_SetColumnWidth(list, i, ScaleForDpi(kColumnWidths[i], dpi));
        if (const auto* suggested = reinterpret_cast<const RECT*>(lParam))
            SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        Layout();
        return 0;
    }
    case WM_CLOSE:
        if (shown) Toggle();
        return 0;
    case WM_DESTROY:
        ForgetWindowOwner(hwnd);
        window = nullptr;
        list = nullptr;
        shown = false;
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header != nullptr && list != nullptr && header->hwndFrom == list) return OnNotify(*header);
        break;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace ztr
