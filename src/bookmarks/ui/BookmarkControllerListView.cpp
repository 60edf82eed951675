// The list view inside the bookmark window: cell texts, the colour swatch, clicks, keys and the context menu.
#include "bookmarks/ui/BookmarkController.h"
#include "base/DpiScaling.h"
#include "base/UserHandles.h"

#include "bookmarks/BookmarkCells.h"
#include "document/IReadOnlyDocument.h"
#include "i18n/StringTable.h"

#include <commctrl.h>
#include <windowsx.h>

#include <new>

namespace ztr {

std::optional<std::size_t> BookmarkController::SelectedIndex() const {
    if (listView == nullptr) return std::nullopt;
    const int item = ListView_GetNextItem(listView, -1, LVNI_SELECTED);
    if (item < 0 || !list.IsValidIndex(static_cast<std::size_t>(item))) return std::nullopt;
    return static_cast<std::size_t>(item);
}

void BookmarkController::SelectRow(std::size_t index) {
    if (listView == nullptr || !list.IsValidIndex(index)) return;
    const int item = static_cast<int>(index);
    ListView_SetItemState(listView, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(listView, item, FALSE);
}

void BookmarkController::DeselectAll() {
    if (listView != nullptr) ListView_SetItemState(listView, -1, 0, LVIS_SELECTED);
}

LRESULT BookmarkController::OnListNotify(const NMHDR& header) {
    switch (header.code) {
    case LVN_GETDISPINFOW: {
        auto& info = *reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header));
        LVITEMW& item = info.item;
        if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) return 0;
        item.pszText[0] = L'\0';
        if (item.iItem < 0 || !list.IsValidIndex(static_cast<std::size_t>(item.iItem))) return 0;
        try {
            const std::wstring text = BookmarkCellText(list.At(static_cast<std::size_t>(item.iItem)), item.iSubItem,
                                                       DocumentSize(), host.formatCount);
            lstrcpynW(item.pszText, text.c_str(), item.cchTextMax);
        } catch (const std::bad_alloc&) {
            // An empty cell; the next paint asks again.
        }
        return 0;
    }
    case NM_CUSTOMDRAW:
        return OnCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(&header)));
    case NM_CLICK:
    case NM_DBLCLK: {
        const auto& activate = reinterpret_cast<const NMITEMACTIVATE&>(header);
        if (activate.iItem < 0 || !list.IsValidIndex(static_cast<std::size_t>(activate.iItem))) return 0;
        DeselectAll();
        SelectRow(static_cast<std::size_t>(activate.iItem));
        if (header.code == NM_CLICK && activate.iSubItem == kBookmarkVisibleColumn) {
            if (!Busy()) {
                list.Toggle(static_cast<std::size_t>(activate.iItem));
                AfterChange();
            }
        } else if (header.code == NM_DBLCLK && activate.iSubItem != kBookmarkVisibleColumn) {
            RunBookmarkAction(BookmarkAction::Jump);
        }
        return 0;
    }
    case LVN_KEYDOWN: {
        const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(header);
        if (key.wVKey == VK_RETURN) {
            RunBookmarkAction(BookmarkAction::Jump);
        } else if (key.wVKey == VK_DELETE || key.wVKey == VK_SPACE) {
            const std::optional<std::size_t> index = SelectedIndex();
            if (index && !Busy()) {
                if (key.wVKey == VK_DELETE)
                    list.Delete(*index);
                else
                    list.Toggle(*index);
                AfterChange();
            }
        }
        return 0;
    }
    case LVN_ITEMCHANGED:
        RefreshBookmarkList();
        break;
    default:
        break;
    }
    return DefWindowProcW(window, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

LRESULT BookmarkController::OnCustomDraw(NMLVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
    case CDDS_ITEMPREPAINT:
        return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        break;
    default:
        return CDRF_DODEFAULT;
    }
    const std::size_t index = static_cast<std::size_t>(draw.nmcd.dwItemSpec);
    if (draw.iSubItem != kBookmarkColorColumn || !list.IsValidIndex(index)) return CDRF_DODEFAULT;
    RECT cell{};
    cell.top = kBookmarkColorColumn;
    cell.left = LVIR_BOUNDS;
    if (!SendMessageW(listView, LVM_GETSUBITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&cell)))
        return CDRF_DODEFAULT;

    HDC dc = draw.nmcd.hdc;
    const Bookmark& bookmark = list.At(index);
    const bool selected =
        (ListView_GetItemState(listView, static_cast<int>(index), LVIS_SELECTED) & LVIS_SELECTED) != 0;
    const bool focused = GetFocus() == listView;
    FillRect(dc, &cell, GetSysColorBrush(selected ? (focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE) : COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(selected && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SetBkMode(dc, TRANSPARENT);

    const int scale = static_cast<int>(dpi);
    const int pad = ScaleForDpi(3, static_cast<UINT>(scale));
    RECT textRect = cell;
    textRect.left += pad;
    textRect.right -= ScaleForDpi(20, static_cast<UINT>(scale));
    const std::wstring text = FormatBookmarkColor(bookmark.color);
    DrawTextW(dc, text.c_str(), -1, &textRect, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);

    RECT swatch{cell.right - ScaleForDpi(18, static_cast<UINT>(scale)) + pad, cell.top + pad, cell.right - pad,
                cell.bottom - pad};
    if (swatch.right > swatch.left && swatch.bottom > swatch.top) {
        UniqueBrush brush(CreateSolidBrush(bookmark.color));
        if (brush) FillRect(dc, &swatch, brush.Get());
        FrameRect(dc, &swatch, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    }
    return CDRF_SKIPDEFAULT;
}

HMENU BookmarkController::CreateContextMenu() const {
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return nullptr;
    const std::optional<std::size_t> index = SelectedIndex();
    const bool usable = index.has_value() && !Busy();
    const bool canJump = usable && CanJumpTo(list.At(*index));
    const bool visible = index.has_value() && list.At(*index).visible;
    const std::wstring texts[5] = {
        LookupText("bookmark.jump"),
        LookupText("bookmark.rename"),
        LookupText("bookmark.change_color"),
        LookupText("bookmark.toggle"),
        LookupText("bookmark.delete") + L"\tDel",
    };
    for (UINT i = 0; i < 5; ++i) {
        UINT flags = MF_STRING;
        const bool enabled = i == static_cast<UINT>(BookmarkAction::Jump) ? canJump : usable;
        if (!enabled) flags |= MF_GRAYED;
        if (i == static_cast<UINT>(BookmarkAction::Toggle) && usable && visible) flags |= MF_CHECKED;
        AppendMenuW(menu, flags, kBookmarkActionFirstId + i, texts[i].c_str());
    }
    return menu;
}

void BookmarkController::OnContextMenu(POINT screen) {
    if (listView == nullptr) return;
    if (screen.x == -1 && screen.y == -1) {
        POINT client{0, 0};
        if (const std::optional<std::size_t> index = SelectedIndex()) {
            RECT bounds{};
            if (ListView_GetItemRect(listView, static_cast<int>(*index), &bounds, LVIR_BOUNDS))
                client = POINT{bounds.left, bounds.bottom};
        }
        screen = client;
        ClientToScreen(listView, &screen);
    } else {
        LVHITTESTINFO hit{};
        hit.pt = screen;
        ScreenToClient(listView, &hit.pt);
        const int item = ListView_HitTest(listView, &hit);
        DeselectAll();
        if (item >= 0 && list.IsValidIndex(static_cast<std::size_t>(item))) SelectRow(static_cast<std::size_t>(item));
    }
    const UniqueMenu menu(CreateContextMenu());
    if (!menu) return;
    const UINT id = static_cast<UINT>(TrackPopupMenuEx(menu.Get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                                       screen.x, screen.y, window, nullptr));
    if (id >= kBookmarkActionFirstId && id <= kBookmarkActionFirstId + 4)
        RunBookmarkAction(static_cast<BookmarkAction>(id - kBookmarkActionFirstId));
}

} // namespace ztr
