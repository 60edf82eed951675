// The main window's commands: each id's action, with the enable rule of the command table.
#include "app/AppWindow.h"

#include "base/WindowMessages.h"
#include "app/Menus.h"
#include "app/RecentFiles.h"
#include "app/dialogs/AboutDialog.h"
#include "app/dialogs/FontDialog.h"
#include "app/dialogs/GoToDialog.h"
#include "analysis/ChecksumDialog.h"
#include "search/RunSearch.h"
#include "search/SearchHistory.h"
#include "i18n/LanguageCatalog.h"
#include "i18n/StringTable.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

// The bookmark window toggles its own list command; it must agree with the table.
static_assert(ztr::kBookmarkListCommandId == ztr::commands::BookmarkList);

namespace ztr {
namespace {

constexpr float kZoomStep = 0.1f;

} // namespace

CommandState AppWindow::CurrentCommandState() const {
    CommandState state;
    state.saving = saveInProgress;
    state.clipboardBusy = hexView.ClipboardBusy();
    state.searching = searchRunning;
    state.documentOpen = document.IsOpen();
    state.size = state.documentOpen ? document.Size() : 0;
    state.caret = hexView.Caret();
    state.editable = hexView.Editable();
    state.hasSelection = hexView.HasSelection();
    state.canDelete = hexView.CanDelete();
    state.canUndo = hexView.CanUndo();
    state.canRedo = hexView.CanRedo();
    state.clipboardHasText = IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
    state.recentCount = UsableRecentCount(settings.recentFiles);
    state.favoriteCount = std::min(settings.encodingFavorites.size(), kMaxEncodingFavorites);
    state.currentIsFavorite = IsEncodingFavorite(settings.encodingFavorites, currentEncoding);
    state.bookmarkCount = bookmarks.Count();
    state.encoding = currentEncoding;
    state.favorites.assign(settings.encodingFavorites.begin(),
                           settings.encodingFavorites.begin() +
                               static_cast<std::ptrdiff_t>(state.favoriteCount));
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
    using namespace commands;
    std::unordered_map<CommandId, std::function<void()>> actions;

    for (CommandId i = 0; i < FileRecent.count_; ++i) {
        actions[FileRecent(i)] = [this, i] {
            if (i >= UsableRecentCount(settings.recentFiles) || !ConfirmSaveChanges()) return;
            // A copy: opening the file reorders the list.
            const std::wstring path = settings.recentFiles[i];
            OpenDocument(path);
        };
    }
    for (CommandId i = 0; i < EncodingFavorite.count_; ++i) {
        actions[EncodingFavorite(i)] = [this, i] {
            if (i < settings.encodingFavorites.size()) SetEncoding(settings.encodingFavorites[i]);
        };
    }
    actions[Language(0)] = [this] { SetLanguage(kSystemLanguage); };
    for (CommandId i = 0; i < kLanguageCount; ++i) {
        actions[Language(i + 1)] = [this, i] { SetLanguage(LanguageCatalog()[i].tag); };
    }

    actions[FileOpen] = [this] { ShowOpenDialog(); };
    actions[FileSave] = [this] { SaveFile(false); };
    actions[FileClose] = [this] { CloseDocument(); };
    actions[FileSaveAs] = [this] { SaveFile(true); };
    actions[SettingsAnalysisDataInspector] = [this] {
        if (inspectorPanel) inspectorPanel->SetInspectorVisible(!inspectorPanel->Visible());
    };
    actions[SettingsAnalysisStructView] = [this] {
        if (structDefinitions) structDefinitions->SetStructViewVisible(!structDefinitions->Visible());
    };
    actions[BookmarkAdd] = [this] { bookmarks.AddBookmarkFromView(); };
    actions[commands::BookmarkList] = [this] {
        bookmarks.ShowBookmarkWindow(true, true);
        RefreshMenuBarStates();
    };
    actions[BookmarkClear] = [this] { bookmarks.ClearBookmarks(); };
    actions[EditCut] = [this] {
        if (hexView.Editable() && !IsBusy() && document.IsOpen() && hexView.HasSelection())
            hexView.RunClipboardOperation(true, false);
    };
    actions[EditCopy] = [this] {
        if (!IsBusy() && document.IsOpen() && hexView.HasSelection()) hexView.RunClipboardOperation(false, false);
    };
    for (CommandId f = 0; f < 4; ++f) {
        actions[EditCopyAsCArray + f] = [this, f] {
            if (!IsBusy() && document.IsOpen() && hexView.HasSelection())
                hexView.RunCopyAs(static_cast<CopyAsFormat>(f));
        };
    }
    actions[EditPaste] = [this] {
        const bool possible =
            hexView.Editable() && !IsBusy() && document.IsOpen() && IsClipboardFormatAvailable(CF_UNICODETEXT);
        if (!possible || !hexView.RunClipboardOperation(false, true)) MessageBeep(MB_ICONEXCLAMATION);
    };
    actions[EditDelete] = [this] { hexView.DeleteAtCaret(false); };
    actions[EditUndo] = [this] { hexView.Undo(); };
    actions[EditRedo] = [this] { hexView.Redo(); };
    actions[EditSelectAll] = [this] {
        if (!IsBusy() && document.Size() > 0) hexView.SelectRange(0, document.Size() - 1);
    };
    actions[EditReadOnly] = [this] {
        // The view also drops a half-typed digit, repaints and reports the change.
        if (!IsBusy()) hexView.SetEditable(!hexView.Editable());
        RefreshMenuBarStates();
        // Editing stays possible, for Save As; the user learns now rather than at the first save.
        if (hexView.Editable() && document.IsOpen()) {
            const DWORD attributes = GetFileAttributesW(document.Path().c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
                ShowStatusMessage("status.file_read_only", false);
        }
        UpdateStatus();
    };
    actions[ViewGoTo] = [this] {
        GoToContext context;
        context.owner = mainWindow.Get();
        context.instance = instance;
        context.view = &hexView;
        context.documentOpen = document.IsOpen();
        context.updateStatus = [this] { UpdateStatus(); };
        ShowGoToDialog(context);
    };
    auto searchHost = [this] {
        SearchHost host;
        host.document = &document;
        host.view = &hexView;
        host.encoding = currentEncoding;
        host.settings = &settings;
        host.saveSettings = [this] { SaveSettingsQuietly(); };
        host.setSearchState = [this](bool running, const std::wstring& progressText) {
            searchRunning = running;
            searchProgressText = running ? progressText : std::wstring();
        };
        host.updateStatus = [this] { UpdateStatus(); };
        host.statusBar = statusBar;
        host.pumpMessages = [this] { PumpPendingMessages(); };
        host.editable = &document;
        host.formatCount = [this](std::uint64_t count) {
            return FormatNumber(FormatLocale(), std::to_wstring(count), 0);
        };
        return host;
    };
    actions[ViewFind] = [this, searchHost] {
        SearchHost host = searchHost();
        ShowSearchDialog(host, mainWindow.Get(), instance);
        searchRunning = false;
        searchProgressText.clear();
        UpdateStatus();
    };
    actions[ViewReplace] = [this, searchHost] {
        SearchHost host = searchHost();
        ShowReplaceDialog(host, mainWindow.Get(), instance);
        searchRunning = false;
        searchProgressText.clear();
        UpdateTitle();
        UpdateStatus();
        RefreshAnalysis();
    };
    // Searches again for the newest query of the history, without the dialog.
    auto findAgain = [this, searchHost](SearchDirection direction) {
        if (settings.searchHistory.empty()) {
            commands.Execute(ViewFind);
            return;
        }
        SearchHost host = searchHost();
        host.showMessage = [this](HWND, const std::wstring& text, const std::wstring& caption, UINT type) {
            MessageBoxW(mainWindow.Get(), text.c_str(), caption.c_str(), type);
        };
        const SearchHistoryEntry last = settings.searchHistory.front();
        SearchDialogResult query;
        query.kind = SearchKindFromName(last.kind);
        query.query = last.query;
        query.matchCase = settings.searchMatchCase;
        query.wrapAround = settings.searchWrapAround;
        RunSearch(host, query, direction, nullptr);
        searchRunning = false;
        searchProgressText.clear();
        UpdateStatus();
        FocusView();
    };
    actions[ViewEditHistory] = [this] { editHistory.Toggle(); };
    actions[ViewHighlightChanges] = [this] {
        settings.highlightChanges = !settings.highlightChanges;
        hexView.SetHighlightChanges(settings.highlightChanges);
        SaveSettingsQuietly();
        RebuildMenu();
    };
    actions[ViewFindNext] = [findAgain] { findAgain(SearchDirection::Next); };
    actions[ViewFindPrevious] = [findAgain] { findAgain(SearchDirection::Previous); };
    actions[SettingsFont] = [this] {
        FontDialogContext context;
        context.owner = mainWindow.Get();
        context.instance = instance;
        context.view = &hexView;
        context.settings = &settings;
        context.saveSettings = [this] { SaveSettingsQuietly(); };
        context.updateStatus = [this] { UpdateStatus(); };
        ShowFontDialog(context);
    };
    actions[HelpAbout] = [this] { ShowAboutDialog(mainWindow.Get(), instance); };
    actions[ToolsChecksums] = [this] {
        if (IsBusy() || searchRunning || !document.IsOpen()) return;
        ChecksumDialogRequest request;
        request.owner = mainWindow.Get();
        request.instance = instance;
        request.document = &document;
        request.isSelection = hexView.HasSelection();
        const std::uint64_t lo = std::min(hexView.SelectionFirst(), hexView.SelectionLast());
        const std::uint64_t hi = std::max(hexView.SelectionFirst(), hexView.SelectionLast());
        request.offset = request.isSelection ? lo : 0;
        request.length = request.isSelection ? hi - lo + 1 : document.Size();
        request.locale = FormatLocale();
        ShowChecksumDialog(request);
        if (hexView.Window() != nullptr) SetFocus(hexView.Window());
    };
    for (std::uint32_t k = 0; k < kEncodingCount; ++k) {
        const auto id = static_cast<EncodingId>(k);
        actions[EncodingMenuCommandId(id)] = [this, id] { SetEncoding(id); };
    }
    auto changeFavorites = [this](bool (*change)(std::vector<EncodingId>&, EncodingId)) {
        if (!change(settings.encodingFavorites, currentEncoding)) return;
        SaveSettingsQuietly();
        RebuildMenu();
    };
    actions[ViewEncodingAddFavorite] = [changeFavorites] { changeFavorites(&AddEncodingFavorite); };
    actions[ViewEncodingRemoveFavorite] = [changeFavorites] { changeFavorites(&RemoveEncodingFavorite); };
    actions[ViewEncodingClearFavorites] = [changeFavorites] {
        changeFavorites([](std::vector<EncodingId>& list, EncodingId) { return ClearEncodingFavorites(list); });
    };
    for (CommandId t = 0; t < 4; ++t) {
        actions[ViewThemeLight + t] = [this, t] { SetTheme(ThemeFromIndex(t)); };
    }
    actions[ViewZoomOut] = [this] {
        hexView.ZoomBy(-kZoomStep);
        RebuildMenu();
    };
    actions[ViewZoomIn] = [this] {
        hexView.ZoomBy(kZoomStep);
        RebuildMenu();
    };
    actions[ViewZoomReset] = [this] {
        hexView.ResetZoom();
        RebuildMenu();
    };
    actions[FileExit] = [this] {
        if (ConfirmSaveChanges() && mainWindow) DestroyWindow(mainWindow.Get());
    };

    for (const CommandEntry& entry : AppCommandList()) {
        const CommandId id = entry.id;
        auto action = actions.find(id);
        commands.AddCommand(
            id, entry.name, [this, id] { return CommandEnabled(id, CurrentCommandState()); },
            action == actions.end() ? std::function<void()>{} : action->second,
            [this, id] { return CommandChecked(id, CurrentCommandState()); });
    }
}

void AppWindow::ResetBookmarks() {
    bookmarks.OnDocumentOpened();
    RefreshMenuBarStates();
}

void AppWindow::CloseDocument() {
    if (!ConfirmSaveChanges()) return;
    ResetBookmarks();
    document.Close();
    hexView.SetDocument(&document);
    RebuildMenu();
    UpdateTitle();
    UpdateStatus();
    RefreshAnalysis();
}

} // namespace ztr
