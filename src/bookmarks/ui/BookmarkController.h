#pragma once
// The bookmarks of the running program: the list, its actions and the list window
// "Zantor.Bookmarks" that shows them beside the main window. UI thread only.

#include "bookmarks/ui/BookmarkHost.h"
#include "bookmarks/BookmarkList.h"
#include "base/GdiObjects.h"
#include "ui/ThemedControls.h"
#include "ui/WindowBase.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <optional>

namespace ztr {

inline constexpr wchar_t kBookmarkWindowClassName[] = L"Zantor.Bookmarks";
inline constexpr UINT kBookmarkActionFirstId = 3100;

enum class BookmarkAction {
    Jump = 0,
    Rename = 1,
    ChangeColor = 2,
    Toggle = 3,
    Delete = 4,
};

// The command id of an action in the list's context menu, and the action of a command id (none for others).
UINT BookmarkActionCommand(BookmarkAction action);
std::optional<BookmarkAction> BookmarkActionOfCommand(UINT id);

// Show: the list appears (an added bookmark). Toggle: the list command, which hides a shown list and, unlike
// Show, overrides the user's hiding of it.
enum class BookmarkListShow : std::uint8_t { Show, Toggle };
// Move: the focus goes to the list, or back to the hex view when the list was hidden.
enum class BookmarkListFocus : std::uint8_t { Keep, Move };

class BookmarkController : public WindowBase<BookmarkController> {
public:
    BookmarkController() = default;
    ~BookmarkController();

    void SetHost(BookmarkHost newHost) { host = std::move(newHost); }
    const BookmarkHost& Host() const { return host; }

    const BookmarkList& Model() const { return list; }
    // For HexView::SetBookmarks.
    const std::vector<Bookmark>* Items() const { return &list.Items(); }
    std::size_t Count() const { return list.Count(); }

    AddBookmarkResult AddBookmark(std::uint64_t start, std::uint64_t end, const std::wstring& baseName);
    // The add command: the selection, or the byte at the caret, becomes a bookmark and is shown in the list.
    // Limits and memory failures are reported by message box.
    void AddBookmarkFromView();
    // Applies action to the row selected in the list window; nothing while busy.
    void RunBookmarkAction(BookmarkAction action);
    void ClearBookmarks();
    // A document was opened: no bookmarks, the list hidden and allowed to show again on the next add.
    void OnDocumentOpened();

    // List window
    void ShowBookmarkWindow(BookmarkListShow show, BookmarkListFocus focus);
    void RefreshBookmarkList();
    void SetTheme(Theme theme) { themed.SetTheme(theme); }
    void PlaceBookmarkWindow();
    void DestroyBookmarkWindow();
    HWND ListView() const { return listView; }
    bool Shown() const { return shown; }
    bool UserHidden() const { return userHidden; }
    bool OffsetSet() const { return offsetSet; }
    POINT Offset() const { return offset; }
    UINT FontDpi() const { return fontDpi; }
    // The selected row when it is a bookmark.
    std::optional<std::size_t> SelectedIndex() const;
    void SelectRow(std::size_t index);
    // The context menu for the current selection and state (the caller destroys it).
    HMENU CreateContextMenu() const;

private:
    friend class WindowBase<BookmarkController>;
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        return themed.Filter(message, wParam, lParam);
    }
    void OnExitSizeMove();
    void OnSize(UINT, int, int) { Layout(); }
    void AfterDpiChanged() { Layout(); }
    void OnClose();
    void OnDestroy();
    bool OnCommand(UINT id, UINT code, HWND control);
    std::optional<LRESULT> OnNotify(const NMHDR& header);
    LRESULT OnListNotify(const NMHDR& header);
    void OnGetCellText(NMLVDISPINFOW& info) const;
    void OnItemClick(const NMITEMACTIVATE& activate, bool doubleClick);
    void OnListKey(WORD key);
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW& draw);
    void OnContextMenu(POINT screenPoint);
    bool CreateBookmarkWindow();
    void Layout();
    void SetColumnWidths(UINT forDpi);

    // A row of the list as the list view's item index, and an item index as a row (when it is one).
    static int ItemOfRow(std::size_t row);
    std::optional<std::size_t> RowOfItem(int item) const;
    bool Busy() const;
    bool CanJumpTo(const Bookmark& bookmark) const;
    std::uint64_t DocumentSize() const;
    void DeselectAll();
    void AfterChange();
    void RepaintView();
    void FocusView();
    void TellShown(bool isShown);
    void LayoutMainWindow();

    BookmarkHost host;
    BookmarkList list;

    HWND listView = nullptr;
    UniqueFont font;
    ThemedControls themed;
    UINT fontDpi = 0;
    bool shown = false;
    bool userHidden = false;
    bool offsetSet = false;
    POINT offset{0, 0};
    bool placing = false;
};

} // namespace ztr
