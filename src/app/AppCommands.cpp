// The main window's commands: the state their rules read, their registration from the command table and
// the actions too long for a row of it.
#include "app/AppWindow.h"

#include "app/RecentFiles.h"
#include "app/dialogs/FontDialog.h"
#include "app/dialogs/GoToDialog.h"
#include "analysis/ui/ChecksumDialog.h"
#include "search/ui/RunSearch.h"
#include "search/SearchHistory.h"
#include "i18n/StringTable.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace ztr {
namespace {

// What the dialogs that act on the view share: their owner and the view, and a way to refresh the status.
template <class Context>
Context ViewDialogContext(HWND owner, HINSTANCE instance, HexView& view, std::function<void()> updateStatus) {
    // Works for context types that have these four fields; the caller fills in the rest
    // afterwards. The view is held as a plain pointer, so it must outlive the dialog that uses the
    // context.
    Context context;
    context.owner = owner;
    context.instance = instance;
    context.view = &view;
    context.updateStatus = std::move(updateStatus);
    return context;
}

} // namespace

// Takes a new snapshot on each call and caches nothing. Each enabled or checked query of a
// registered command comes through here, so slow work added to this method is repeated for each
// command asked about.
CommandState AppWindow::CurrentCommandState() const {
    CommandState state;
    state.activity = activity.Current();
    state.documentOpen = document.IsOpen();
    state.size = state.documentOpen ? document.Size() : 0;
    state.caret = hexView.Caret();
    state.editable = hexView.Editable();
    state.hasSelection = hexView.HasSelection();
    state.canDelete = hexView.CanDelete();
    state.canUndo = hexView.CanUndo();
    state.canRedo = hexView.CanRedo();
    // Asks only whether text is on offer, which Windows answers without the clipboard being
    // opened.
    state.clipboardHasText = IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
    state.recentCount = UsableRecentCount(settings.recentFiles);
    // The clamp also bounds the copy into state.favorites below: a list longer than
    // kMaxEncodingFavorites yields only its first entries, and a shorter one is never read past
    // its end.
    state.favoriteCount = std::min(settings.encodingFavorites.size(), kMaxEncodingFavorites);
    state.currentIsFavorite = IsEncodingFavorite(settings.encodingFavorites, currentEncoding);
    state.bookmarkCount = bookmarks.Count();
    state.encoding = currentEncoding;
    state.favorites.assign(settings.encodingFavorites.begin(),
                           settings.encodingFavorites.begin() +
                               static_cast<std::ptrdiff_t>(state.favoriteCount));
    // Before the view has a window, the theme comes from the settings instead. Passing the stored
    // number through ThemeFromIndex and back gives both cases the same kind of index.
    state.themeIndex = ThemeIndex(hexView.Window() != nullptr ? hexView.CurrentTheme() : ThemeFromIndex(settings.theme));
    state.language = StringTableLanguage();
    state.dataInspectorVisible = settings.dataInspectorVisible;
    state.structViewVisible = settings.structViewVisible;
    state.bookmarkListVisible = bookmarks.Shown();
    state.highlightChanges = settings.highlightChanges;
    state.editHistoryVisible = editHistory.Shown();
    return state;
}

void AppWindow::RegisterCommands() {
    for (const CommandEntry& entry : AppCommandList()) {
        std::uint32_t index = 0;
        // Every id in AppCommandList() must have a row in the table, because the result is
        // dereferenced at once. The index found here is later handed to the row's action.
        const CommandRow& row = *FindCommandRow(entry.id, &index);
        // Copied out of the loop's references, since the callbacks below run long after this
        // iteration has ended.
        const CommandId id = entry.id;
        const CommandAction action = row.action;
        commands.AddCommand(
            id, entry.name, [this, id] { return CommandEnabled(id, CurrentCommandState()); },
            [this, action, index] { action(*this, index); },
            [this, id] { return CommandChecked(id, CurrentCommandState()); });
    }
}

void AppWindow::ToggleReadOnly() {
    // The view also drops a half-typed digit, repaints and reports the change.
    hexView.SetEditable(!hexView.Editable());
    // Must follow SetEditable: the compare window's look reads the editable flag back from the hex
    // view.
    compare.ApplyLook();
    RefreshMenuBarStates();
    // Editing stays possible, for Save As; the user learns now rather than at the first save.
    if (hexView.Editable() && document.IsOpen()) {
        const DWORD attributes = GetFileAttributesW(document.Path().c_str());
        // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a file whose
        // attributes can't be read would be reported as read-only.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
            ShowStatusMessage("status.file_read_only", false);
    }
    UpdateStatus();
}

void AppWindow::ChangeFavorites(bool (*change)(std::vector<EncodingId>&, EncodingId)) {
    // A false result from the change function means there is nothing to store, so both the save
    // and the menu rebuild are skipped.
    if (!change(settings.encodingFavorites, currentEncoding)) return;
    SaveSettingsQuietly();
    RebuildMenu();
}

// The host points at this window's members and its callbacks capture this, so it must not outlive
// the window. The encoding is a copy: a later change of encoding does not reach a host already
// made.
SearchHost AppWindow::MakeSearchHost() {
    SearchHost host;
    host.document = &document;
    host.view = &hexView;
    host.encoding = currentEncoding;
    host.settings = &settings;
    host.saveSettings = [this] { SaveSettingsQuietly(); };
    // Whether this host's search is the one running: a search begun inside it keeps its own.
    host.setSearchState = [this, begun = std::make_shared<bool>(false)](bool running, const std::wstring& text) {
        // The flag is shared, so copies of the host or of this callback agree on who owns the
        // activity. If Begin refuses, it stays false and the matching stop ends nothing. Repeated
        // starts after a successful one begin nothing more, and a second stop is harmless.
        if (running && !*begun) *begun = activity.Begin(Activity::Searching);
        if (!running && *begun) {
            *begun = false;
            EndActivity(Activity::Searching);
        }
        searchProgressText = running ? text : std::wstring();
    };
    host.updateStatus = [this] { UpdateStatus(); };
    host.statusBar = statusBar;
    host.pumpMessages = [this] { PumpPendingMessages(); };
    host.editable = &document;
    host.toggleReadOnly = [this] { ToggleReadOnly(); };
    host.formatCount = [this](std::uint64_t count) { return FormatNumber(FormatLocale(), std::to_wstring(count), 0); };
    return host;
}

// Ends an activity the search left running. After a search that already reported its end, this
// only clears the progress text again.
void AppWindow::EndSearch(const SearchHost& host) {
    if (host.setSearchState) host.setSearchState(false, {});
}

void AppWindow::ShowSearch(SearchDialogKind kind) {
    SearchHost host = MakeSearchHost();
    if (kind == SearchDialogKind::Replace) {
        ShowReplaceDialog(host, mainWindow.Get(), instance);
        EndSearch(host);
        // Replacing can modify the document, so the title and the analysis are refreshed here as
        // well, unlike after a plain search.
        UpdateTitle();
        UpdateStatus();
        RefreshAnalysis();
        return;
    }
    ShowSearchDialog(host, mainWindow.Get(), instance);
    EndSearch(host);
    UpdateStatus();
}

// Searches again for the newest query of the history, without the dialog.
void AppWindow::FindAgain(SearchDirection direction) {
    // Also guards the front() call below, which needs at least one entry.
    if (settings.searchHistory.empty()) {
        commands.Execute(commands::ViewFind);
        return;
    }
    SearchHost host = MakeSearchHost();
    // There is no search dialog here to own the message, so the window passed in is ignored and
    // the main window is used.
    host.showMessage = [this](HWND, const std::wstring& text, const std::wstring& caption, UINT type) {
        MessageBoxW(mainWindow.Get(), text.c_str(), caption.c_str(), type);
    };
    const SearchHistoryEntry last = settings.searchHistory.front();
    SearchDialogResult query;
    query.kind = SearchKindFromName(last.kind);
    query.query = last.query;
    // Only the kind and the text come from the history entry; case matching and wrapping follow
    // the current settings.
    query.matchCase = settings.searchMatchCase;
    query.wrapAround = settings.searchWrapAround;
    RunSearch(host, query, direction, nullptr);
    EndSearch(host);
    UpdateStatus();
    FocusView();
}

void AppWindow::ShowGoTo() {
    auto context = ViewDialogContext<GoToContext>(mainWindow.Get(), instance, hexView, [this] { UpdateStatus(); });
    context.documentOpen = document.IsOpen();
    ShowGoToDialog(context);
}

void AppWindow::ShowFont() {
    auto context =
        ViewDialogContext<FontDialogContext>(mainWindow.Get(), instance, hexView, [this] { UpdateStatus(); });
    context.settings = &settings;
    context.saveSettings = [this] { SaveSettingsQuietly(); };
    ShowFontDialog(context);
    // The compare window takes its font from the settings, which the dialog may just have changed.
    compare.ApplyLook();
}

void AppWindow::ShowChecksums() {
    ChecksumDialogRequest request;
    request.owner = mainWindow.Get();
    request.instance = instance;
    request.document = &document;
    request.isSelection = hexView.HasSelection();
    // The selection's two ends may come in either order, and both are inclusive. With first 32 and
    // last 16, the offset is 16 and the length 32 - 16 + 1 = 17.
    const std::uint64_t lo = std::min(hexView.SelectionFirst(), hexView.SelectionLast());
    const std::uint64_t hi = std::max(hexView.SelectionFirst(), hexView.SelectionLast());
    request.offset = request.isSelection ? lo : 0;
    request.length = request.isSelection ? hi - lo + 1 : document.Size();
    request.locale = FormatLocale();
    ShowChecksumDialog(request);
    if (hexView.Window() != nullptr) SetFocus(hexView.Window());
}

void AppWindow::ShowOverview(bool activate) {
    if (overview.Window() == nullptr) {
        OverviewHost host;
        host.moveCaret = [this](std::uint64_t at) {
            // The position is checked against the present size, because the document may have
            // shrunk or closed since the overview was counted.
            if (!activity.Allows(Permit::ViewCommands) || at >= document.Size()) return;
            hexView.SetCaret(at, false);
        };
        host.mayRead = [this] { return activity.Allows(Permit::SideWindows); };
        host.refresh = [this] {
            if (activity.Allows(Permit::ViewCommands)) StartOverview();
        };
        host.arrange = [this] { ArrangeSideWindows(); };
        host.shownChanged = [this](bool shown) {
            // ReopenAnalysisWindows reads this setting to decide whether to bring the window back.
            settings.overviewVisible = shown;
            SaveSettingsQuietly();
        };
        if (!overview.Create(mainWindow.Get(), instance, std::move(host), ThemeFromIndex(settings.theme))) return;
    }
    StartOverview();
    overview.Show(activate);
}

// Counts the selection if there is one, otherwise the whole document from offset 0. Also serves as
// the overview's own refresh.
void AppWindow::StartOverview() {
    const bool isSelection = hexView.HasSelection();
    const std::uint64_t lo = std::min(hexView.SelectionFirst(), hexView.SelectionLast());
    const std::uint64_t hi = std::max(hexView.SelectionFirst(), hexView.SelectionLast());
    overview.Start(document, isSelection ? lo : 0, isSelection ? hi - lo + 1 : document.Size(), isSelection,
                   FormatLocale());
    overview.SetCaret(hexView.Caret());
}

// A selection of one byte has equal ends and gives length 1, so HasSelection, not the length, must
// tell it from no selection.
void AppWindow::ShowStrings(bool activate) {
    const std::uint64_t lo = std::min(hexView.SelectionFirst(), hexView.SelectionLast());
    const std::uint64_t hi = std::max(hexView.SelectionFirst(), hexView.SelectionLast());
    if (hexView.HasSelection())
        strings.Search(lo, hi - lo + 1, activate);
    else
        strings.Search(0, document.Size(), activate);
}

// The overview and the strings list left open when the program last ended open again over the first document,
// without taking the focus from the hex view; once open, a document opened later leaves them as they are.
void AppWindow::ReopenAnalysisWindows() {
    // A call made while startupDeferred is set opens nothing, so the windows need another call
    // once it is cleared.
    if (startupDeferred || !document.IsOpen() || document.Size() == 0 || !activity.Allows(Permit::ViewCommands))
        return;
    if (settings.overviewVisible && overview.Window() == nullptr) ShowOverview(false);
    if (settings.stringsVisible && strings.Window() == nullptr) ShowStrings(false);
}

// Resets more than the bookmarks: the strings list and the compare window are also told that the
// document is being replaced. Opening a file runs this after the new document is in place, closing
// runs it before the document is closed.
void AppWindow::ResetBookmarks() {
    strings.DocumentReplaced();
    compare.DocumentReplaced();
    bookmarks.OnDocumentOpened();
    RefreshMenuBarStates();
}

void AppWindow::CloseDocument() {
    // False when the user cancels or the save fails; nothing has been touched by then, so the
    // document simply stays open.
    if (!ConfirmSaveChanges()) return;
    ResetBookmarks();
    // Stops the count before the document it belongs to is closed.
    overview.Cancel();
    document.Close();
    // The same object as before, set again so that the view takes up its closed state.
    hexView.SetDocument(&document);
    RebuildMenu();
    UpdateTitle();
    UpdateStatus();
    RefreshAnalysis();
}

} // namespace ztr
