/*
 * Carries out the bookmark commands on the list and keeps the hex view and the list window in step
 * with it. An action takes its target from the selected row, changes the list and ends in
 * AfterChange, which repaints both. The host supplies the document, the view, the dialogs and the
 * layout; several of these may be unset, and the code then falls back or does nothing.
 */
#include "bookmarks/ui/BookmarkController.h"

#include "document/IReadOnlyDocument.h"
#include "hexview/HexView.h"
#include "i18n/StringTable.h"

#include <algorithm>
#include <new>

namespace ztr {

// Runs while the members are still alive, so window handlers called during the destruction can use
// them.
BookmarkController::~BookmarkController() { DestroyBookmarkWindow(); }

// A host without a busy callback counts as idle.
bool BookmarkController::Busy() const { return host.busy && host.busy(); }

// Without an open document the size is 0, which makes every bookmark outside and stops
// AddBookmarkFromView.
std::uint64_t BookmarkController::DocumentSize() const {
    return host.document != nullptr && host.document->IsOpen() ? host.document->Size() : 0;
}

// Only the start has to exist: in a document of 100 bytes a bookmark from 90 to 120 can be jumped
// to, one from 100 cannot.
bool BookmarkController::CanJumpTo(const Bookmark& bookmark) const {
    return host.document != nullptr && host.document->IsOpen() && bookmark.start < host.document->Size();
}

AddBookmarkResult BookmarkController::AddBookmark(std::uint64_t start, std::uint64_t end,
                                                  const std::wstring& baseName) {
    return list.AddBookmark(start, end, baseName);
}

void BookmarkController::AddBookmarkFromView() {
    if (host.view == nullptr || Busy()) return;
    const HexView& view = *host.view;
    const std::uint64_t size = DocumentSize();
    // The command is disabled in these cases; a direct call must not mark the end of the document.
    if (size == 0 || (!view.HasSelection() && view.Caret() >= size)) return;

    // Without a selection the range is the single byte at the caret: caret 5 gives 5 to 5.
    std::uint64_t start = view.Caret();
    std::uint64_t end = start;
    if (view.HasSelection()) {
        start = std::min(view.SelectionFirst(), view.SelectionLast());
        end = std::max(view.SelectionFirst(), view.SelectionLast());
    }
    try {
        const AddBookmarkResult result = list.AddBookmark(start, end, LookupText("bookmark.name"));
        // The list reports lack of memory as a status. Throwing it again brings it to the same
        // message as a failed text lookup or list refresh.
        if (result.status == AddBookmarkStatus::OutOfMemory) throw std::bad_alloc();
        if (result.status == AddBookmarkStatus::LimitReached) {
            MessageBoxW(host.mainWindow, LookupText("bookmark.limit").c_str(), LookupText("bookmark.menu").c_str(),
                        MB_ICONWARNING);
            return;
        }
        // A range that was already bookmarked also gets here, so adding it again shows and selects
        // the existing row.
        if (!userHidden) ShowBookmarkWindow(BookmarkListShow::Show, BookmarkListFocus::Keep);
        if (listView != nullptr) {
            RefreshBookmarkList(); // the row must exist before it can be selected
            // SelectedIndex returns the first selected row, so an older selection higher up would
            // otherwise remain the target of the next action.
            DeselectAll();
            SelectRow(result.index);
        }
        AfterChange();
    } catch (const std::bad_alloc&) {
        MessageBoxW(host.mainWindow, LookupText("bookmark.memory_error").c_str(), LookupText("bookmark.menu").c_str(),
                    MB_ICONERROR);
    }
}

void BookmarkController::RunBookmarkAction(BookmarkAction action) {
    if (Busy() || window == nullptr || listView == nullptr) return;
    const std::optional<std::size_t> selected = SelectedIndex();
    if (!selected) return;
    const std::size_t index = *selected;

    switch (action) {
    case BookmarkAction::Jump: {
        const Bookmark& bookmark = list.At(index);
        if (!CanJumpTo(bookmark)) break;
        // While the view's clipboard work runs the caret stays where it is, but the main window
        // still comes to the front.
        if (host.view != nullptr && !host.view->ClipboardBusy()) host.view->SetCaret(bookmark.start, false);
        if (host.mainWindow != nullptr) SetForegroundWindow(host.mainWindow);
        FocusView();
        break;
    }
    case BookmarkAction::Rename: {
        BookmarkPromptRequest request;
        request.owner = host.mainWindow;
        request.title = LookupText("bookmark.rename");
        request.prompt = LookupText("bookmark.name");
        request.initialText = list.At(index).name;
        request.okLabel = LookupText("dialog.common.ok");
        request.cancelLabel = LookupText("dialog.common.cancel");
        // The prompt is given the main window as its owner, so the list window is disabled
        // separately to keep clicks there from starting another action meanwhile.
        EnableWindow(window, FALSE);
        const std::optional<std::wstring> answer = host.promptText ? host.promptText(request) : std::nullopt;
        // The list window may have been destroyed while the prompt was open.
        if (window != nullptr) EnableWindow(window, TRUE);
        // The dialog pumps messages: check the row again before writing to it.
        if (answer && !answer->empty()) list.Rename(index, *answer);
        break;
    }
    case BookmarkAction::ChangeColor: {
        const std::uint32_t initial = list.At(index).color;
        EnableWindow(window, FALSE);
        // A host callback replaces the standard colour dialog. Either one returns nothing when no
        // colour was chosen, and the old colour then stays.
        const std::optional<std::uint32_t> chosen = host.chooseColor ? host.chooseColor(host.mainWindow, initial)
                                                                     : ChooseBookmarkColor(host.mainWindow, initial);
        if (window != nullptr) EnableWindow(window, TRUE);
        if (chosen) list.SetColor(index, *chosen);
        break;
    }
    case BookmarkAction::Toggle:
        list.Toggle(index);
        break;
    case BookmarkAction::Delete:
        list.Delete(index);
        break;
    }
    // Reached after a cancelled dialog or a refused jump too; the refresh then just shows the
    // unchanged list.
    AfterChange();
}

void BookmarkController::ClearBookmarks() {
    list.ClearBookmarks();
    AfterChange();
}

void BookmarkController::OnDocumentOpened() {
    list.ClearBookmarks();
    shown = false;
    // Hiding the list by hand lasts only until the next document is opened.
    userHidden = false;
    if (window != nullptr) ShowWindow(window, SW_HIDE);
    TellShown(false);
    AfterChange();
}

// The hex view reads the bookmarks through a pointer and is not told of changes, so every change
// to the list must end here.
void BookmarkController::AfterChange() {
    RepaintView();
    RefreshBookmarkList();
}

void BookmarkController::RepaintView() {
    if (host.view != nullptr && host.view->Window() != nullptr) InvalidateRect(host.view->Window(), nullptr, FALSE);
}

void BookmarkController::FocusView() {
    if (host.view != nullptr && host.view->Window() != nullptr) SetFocus(host.view->Window());
}

void BookmarkController::TellShown(bool isShown) {
    if (host.shownChanged) host.shownChanged(isShown);
}

// The host's callback takes over the whole layout; without one, only the bookmark window is
// placed.
void BookmarkController::LayoutMainWindow() {
    if (host.layoutMainWindow)
        host.layoutMainWindow();
    else
        PlaceBookmarkWindow();
}

} // namespace ztr
