/*
 * Builds and serves the list view inside a panel window. The class registration has to come first,
 * then CreatePanelList, whose list has no size or rows yet: FillClientArea gives it its place, and
 * the parent supplies the row count and answers the list's requests for text. ApplyListFont can be
 * repeated when the DPI changes.
 */
#include "ui/ListPanel.h"

#include "base/DpiScaling.h"
#include "base/WindowClass.h"
#include "ui/LazyComctl32.h"
#include "ui/SystemUiFont.h"

#include <commctrl.h>

#include <algorithm>

namespace ztr {

bool RegisterListPanelClass(WNDPROC procedure, HINSTANCE instance, const wchar_t* className, HICON icon) {
    // Brings in the list view class before any panel exists, since CreatePanelList needs it.
    InitCommonControlClasses(ICC_LISTVIEW_CLASSES);
    return RegisterWindowClassOnce(procedure, instance, className, LoadCursorW(nullptr, IDC_ARROW),
                                   reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), 0, icon);
}

HWND CreatePanelList(HWND parent, HINSTANCE instance, int id, std::span<const int> widths, UINT dpi) {
    HWND list = CreateWindowExW(
        WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA, 0, 0, 0, 0,
        parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (list == nullptr) return nullptr;
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    for (std::size_t i = 0; i < widths.size(); ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.cx = ScaleForDpi(widths[i], dpi);
        column.pszText = const_cast<wchar_t*>(L"");
        column.iSubItem = static_cast<int>(i);
        ListView_InsertColumn(list, static_cast<int>(i), &column);
    }
    return list;
}

// WM_SETFONT passes a handle without giving up ownership, so font must live as long as the list
// uses it. A failed creation returns before either is touched.
bool ApplyListFont(HWND list, UniqueFont& font, UINT dpi, bool redraw) {
    UniqueFont created = CreateSystemUiFont(9, dpi);
    if (!created) return false;
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(created.Get()), redraw ? TRUE : FALSE);
    font = std::move(created); // the list used the old one until now
    return true;
}

void FillClientArea(HWND window, HWND child, int margin) {
    RECT client{};
    GetClientRect(window, &client);
    // A window smaller than its margins gives a size of zero, not a negative one: 10 px wide with
    // a margin of 8 would be -6.
    MoveWindow(child, margin, margin, std::max(0, static_cast<int>(client.right) - 2 * margin),
               std::max(0, static_cast<int>(client.bottom) - 2 * margin), TRUE);
}

// The notice code is tested before each cast because it decides which larger structure the header
// begins. A double-click on empty space and Enter without a selection both leave row at -1, and so
// choose nothing.
std::optional<std::size_t> ChosenListRow(const NMHDR& header, HWND list) {
    int row = -1;
    if (header.code == NM_DBLCLK)
        row = reinterpret_cast<const NMITEMACTIVATE*>(&header)->iItem;
    else if (header.code == LVN_KEYDOWN && reinterpret_cast<const NMLVKEYDOWN*>(&header)->wVKey == VK_RETURN)
        row = ListView_GetNextItem(list, -1, LVNI_SELECTED);
    if (row < 0) return std::nullopt;
    return static_cast<std::size_t>(row);
}

} // namespace ztr
