// The list view inside the bookmark window: cell texts, the colour swatch, clicks, keys and the context menu.
#include "bookmarks/ui/BookmarkController.h"
#include "base/DpiScaling.h"
#include "base/UserHandles.h"

#include "bookmarks/BookmarkCells.h"
#include "document/IReadOnlyDocument.h"
#include "i18n/StringTable.h"

#include <commctrl.h>
#include <windowsx.h>

#include <iterator>
#include <new>

namespace ztr {

namespace {

// The context menu's items in command id order, from kBookmarkActionFirstId.
struct ActionItem {
    BookmarkAction action;
    const char* textKey;
    const wchar_t* keyText; // after a tab, beside the text
};
// The position in this table sets the command id, not the enum value: Jump is 3100 and Delete
// 3104. CreateContextMenu adds the items in the same order.
constexpr ActionItem kActionItems[] = {
    {BookmarkAction::Jump, "bookmark.jump", L""},
    {BookmarkAction::Rename, "bookmark.rename", L""},
    {BookmarkAction::ChangeColor, "bookmark.change_color", L""},
    {BookmarkAction::Toggle, "bookmark.toggle", L""},
    {BookmarkAction::Delete, "bookmark.delete", L"\tDel"},
};
constexpr UINT kActionItemCount = static_cast<UINT>(std::size(kActionItems));

} // namespace

// An action missing from the table gives the id after the last item, which BookmarkActionOfCommand
// refuses.
UINT BookmarkActionCommand(BookmarkAction action) {
    UINT id = kBookmarkActionFirstId;
    for (const ActionItem& item : kActionItems) {
        if (item.action == action) break;
        ++id;
    }
    return id;
}

std::optional<BookmarkAction> BookmarkActionOfCommand(UINT id) {
    if (id < kBookmarkActionFirstId || id >= kBookmarkActionFirstId + kActionItemCount) return std::nullopt;
    // The range check above keeps this index inside the table. The 0 of a cancelled menu lies
    // below the first id and is refused there.
    return kActionItems[id - kBookmarkActionFirstId].action;
}

// Rows and items have the same numbers. Code that converts goes through this and RowOfItem, so a
// different order would mostly be a change to these two.
int BookmarkController::ItemOfRow(std::size_t row) { return static_cast<int>(row); }

// The list view reports -1 for no item, and its item count can lag behind the list, so both ends
// are checked.
std::optional<std::size_t> BookmarkController::RowOfItem(int item) const {
    if (item < 0 || !list.IsValidIndex(static_cast<std::size_t>(item))) return std::nullopt;
    return static_cast<std::size_t>(item);
}

std::optional<std::size_t> BookmarkController::SelectedIndex() const {
    if (listView == nullptr) return std::nullopt;
    // The search starts before the first item and gives the topmost selected row, or -1, which
    // becomes no row.
    return RowOfItem(ListView_GetNextItem(listView, -1, LVNI_SELECTED));
}

// Adds to the selection instead of replacing it; callers that want a single row call DeselectAll
// first.
void BookmarkController::SelectRow(std::size_t index) {
    if (listView == nullptr || !list.IsValidIndex(index)) return;
    const int item = ItemOfRow(index);
    ListView_SetItemState(listView, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(listView, item, FALSE);
}

void BookmarkController::DeselectAll() {
    // Item -1 applies the change to all items at once.
    if (listView != nullptr) ListView_SetItemState(listView, -1, 0, LVIS_SELECTED);
}

void BookmarkController::OnGetCellText(NMLVDISPINFOW& info) const {
    LVITEMW& item = info.item;
    if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) return;
    // Set first, so that each early return and a failed allocation leave a valid empty string.
    item.pszText[0] = L'\0';
    const std::optional<std::size_t> row = RowOfItem(item.iItem);
    const std::optional<BookmarkColumnId> column = BookmarkColumnAt(item.iSubItem);
    if (!row || !column) return;
    try {
        const std::wstring text = BookmarkCellText(list.At(*row), *column, DocumentSize(), host.formatCount);
        // Cuts the text to cchTextMax - 1 characters and always terminates it.
        lstrcpynW(item.pszText, text.c_str(), item.cchTextMax);
    } catch (const std::bad_alloc&) {
        // An empty cell; the next paint asks again.
    }
}

// A click in the visible column toggles the row; a double click anywhere else jumps to it.
void BookmarkController::OnItemClick(const NMITEMACTIVATE& activate, bool doubleClick) {
    const std::optional<std::size_t> row = RowOfItem(activate.iItem);
    if (!row) return;
    // Leaves the clicked row as the only one selected, which is where RunBookmarkAction looks for
    // its target.
    DeselectAll();
    SelectRow(*row);
    const bool inVisibleColumn = BookmarkColumnAt(activate.iSubItem) == BookmarkColumnId::Visible;
    // A double click arrives as NM_CLICK and then NM_DBLCLK. In the visible column the first
    // toggles the row and the second does nothing, so it toggles once.
    if (!doubleClick && inVisibleColumn) {
        if (!Busy()) {
            list.Toggle(*row);
            AfterChange();
        }
    } else if (doubleClick && !inVisibleColumn) {
        RunBookmarkAction(BookmarkAction::Jump);
    }
}

// Return takes the same path as a double click. Delete and Space change the list directly, after
// their own checks for a selected row and a busy host.
void BookmarkController::OnListKey(WORD key) {
    if (key == VK_RETURN) {
        RunBookmarkAction(BookmarkAction::Jump);
        return;
    }
    if (key != VK_DELETE && key != VK_SPACE) return;
    const std::optional<std::size_t> index = SelectedIndex();
    if (!index || Busy()) return;
    if (key == VK_DELETE)
        list.Delete(*index);
    else
        list.Toggle(*index);
    AfterChange();
}

LRESULT BookmarkController::OnListNotify(const NMHDR& header) {
    auto& writable = const_cast<NMHDR&>(header); // the list view hands these out to be filled in
    switch (header.code) {
    case LVN_GETDISPINFOW:
        OnGetCellText(reinterpret_cast<NMLVDISPINFOW&>(writable));
        return 0;
    case NM_CUSTOMDRAW:
        return OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW&>(writable));
    case NM_CLICK:
    case NM_DBLCLK:
        OnItemClick(reinterpret_cast<const NMITEMACTIVATE&>(header), header.code == NM_DBLCLK);
        return 0;
    case LVN_KEYDOWN:
        OnListKey(reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey);
        return 0;
    case LVN_ITEMCHANGED:
        // SelectRow and DeselectAll change item states and so lead here as well: a refresh can run
        // in the middle of them.
        RefreshBookmarkList();
        break;
    default:
        break;
    }
    return DefWindowProcW(window, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// Draws only the colour cells itself. The list view asks stage by stage, and subitem calls come
// only if the earlier stages requested them.
LRESULT BookmarkController::OnCustomDraw(NMLVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
    case CDDS_ITEMPREPAINT:
        // CDRF_NOTIFYITEMDRAW and CDRF_NOTIFYSUBITEMDRAW have the same value, so one return serves
        // both stages.
        return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        break;
    default:
        return CDRF_DODEFAULT;
    }
    const std::size_t index = static_cast<std::size_t>(draw.nmcd.dwItemSpec);
    // The index is checked because a paint may still ask for a row that the list no longer has.
    if (BookmarkColumnAt(draw.iSubItem) != BookmarkColumnId::Color || !list.IsValidIndex(index)) return CDRF_DODEFAULT;
    RECT cell{};
    if (!ListView_GetSubItemRect(listView, ItemOfRow(index), BookmarkColumnIndex(BookmarkColumnId::Color), LVIR_BOUNDS,
                                 &cell))
        return CDRF_DODEFAULT;

    HDC dc = draw.nmcd.hdc;
    const Bookmark& bookmark = list.At(index);
    const bool selected = (ListView_GetItemState(listView, ItemOfRow(index), LVIS_SELECTED) & LVIS_SELECTED) != 0;
    const bool focused = GetFocus() == listView;
    // The default drawing is skipped for this cell, so its background and selection colours must
    // be painted here.
    const ThemedControls::CellColours colours = themed.Cell(selected, focused);
    UniqueBrush back(CreateSolidBrush(colours.background));
    if (back) FillRect(dc, &cell, back.Get());
    SetTextColor(dc, colours.text);
    SetBkMode(dc, TRANSPARENT);

    const int pad = ScaleForDpi(3, dpi);
    RECT textRect = cell;
    textRect.left += pad;
    // Keeps the text off the swatch. At 96 DPI, a cell from 0 to 95 has its text from 3 to 75 and
    // its swatch from 80 to 92.
    textRect.right -= ScaleForDpi(20, dpi);
    const std::wstring text = FormatBookmarkColor(bookmark.color);
    DrawTextW(dc, text.c_str(), -1, &textRect, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);

    RECT swatch{cell.right - ScaleForDpi(18, dpi) + pad, cell.top + pad, cell.right - pad, cell.bottom - pad};
    // The swatch width does not depend on the column width, so a row too low for the padding is
    // what leaves nothing to draw.
    if (swatch.right > swatch.left && swatch.bottom > swatch.top) {
        UniqueBrush brush(CreateSolidBrush(bookmark.color));
        if (brush) FillRect(dc, &swatch, brush.Get());
        // The frame keeps a swatch visible when its colour matches the background. A stock brush
        // is not owned and needs no deletion.
        FrameRect(dc, &swatch, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    }
    // Stops the list view from drawing its own text over the cell.
    return CDRF_SKIPDEFAULT;
}

HMENU BookmarkController::CreateContextMenu() const {
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return nullptr;
    const std::optional<std::size_t> index = SelectedIndex();
    // While the host is busy all items are grey, though the menu still opens. Jump also needs a
    // start inside the document.
    const bool usable = index.has_value() && !Busy();
    const bool canJump = usable && CanJumpTo(list.At(*index));
    const bool visible = index.has_value() && list.At(*index).visible;
    for (const ActionItem& item : kActionItems) {
        UINT flags = MF_STRING;
        if (!(item.action == BookmarkAction::Jump ? canJump : usable)) flags |= MF_GRAYED;
        if (item.action == BookmarkAction::Toggle && usable && visible) flags |= MF_CHECKED;
        const std::wstring text = LookupText(item.textKey) + item.keyText;
        AppendMenuW(menu, flags, BookmarkActionCommand(item.action), text.c_str());
    }
    return menu;
}

void BookmarkController::OnContextMenu(POINT screen) {
    if (listView == nullptr) return;
    // The keyboard sends -1, -1 instead of a position. The menu then opens below the selected row,
    // or at the list's top left corner when there is none.
    if (screen.x == -1 && screen.y == -1) {
        POINT client{0, 0};
        if (const std::optional<std::size_t> index = SelectedIndex()) {
            RECT bounds{};
            if (ListView_GetItemRect(listView, ItemOfRow(*index), &bounds, LVIR_BOUNDS))
                client = POINT{bounds.left, bounds.bottom};
        }
        screen = client;
        ClientToScreen(listView, &screen);
    } else {
        LVHITTESTINFO hit{};
        hit.pt = screen;
        ScreenToClient(listView, &hit.pt);
        const std::optional<std::size_t> row = RowOfItem(ListView_HitTest(listView, &hit));
        // A right click selects the row under it before the menu is built, because the menu and
        // the action both read the selection. On empty space nothing stays selected and the items
        // are grey.
        DeselectAll();
        if (row) SelectRow(*row);
    }
    const UniqueMenu menu(CreateContextMenu());
    if (!menu) return;
    // TPM_RETURNCMD hands back the chosen id and TPM_NONOTIFY suppresses the messages to the
    // window, so the action runs once, from here.
    const UINT id = static_cast<UINT>(TrackPopupMenuEx(menu.Get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                                       screen.x, screen.y, window, nullptr));
    if (const std::optional<BookmarkAction> action = BookmarkActionOfCommand(id)) RunBookmarkAction(*action);
}

} // namespace ztr
