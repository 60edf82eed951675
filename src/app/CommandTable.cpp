/*
 * Describes the application's commands and submenus as two constant tables and answers questions
 * about them by id. A row stands for one command or a family of them; CommandMemberId and
 * CommandName turn a row and a member index into an id and a name, and FindCommandRow goes the
 * other way. CommandEnabled and CommandChecked find the row, then hand its rule the caller's
 * CommandState and the index. Rules see only that snapshot, while actions get the AppWindow and
 * work on live data, so some actions test their index again. A new command needs a row here, and
 * its id must not match a member of an earlier row.
 */
#include "app/CommandTable.h"

#include "app/AppWindow.h"
#include "app/RecentFiles.h"
#include "app/dialogs/AboutDialog.h"
#include "i18n/LanguageCatalog.h"

// Lower folders name the ids they use; they must agree with the table.
static_assert(ztr::kEncodingMenuCommandBase == ztr::commands::ViewEncodingAscii);
static_assert(ztr::kWindows1252MenuCommand == ztr::commands::ViewEncodingWindows1252);

namespace ztr {
namespace {

using namespace commands;
using Index = std::uint32_t;

// Cut, copy and paste pass KeyRoute::View because the hex view handles those keys itself; the
// binding then only supplies the text beside the menu item. The other Ctrl keys keep the default
// and become accelerators.
constexpr KeyBinding Ctrl(std::uint16_t key, KeyRoute route = KeyRoute::Accelerator) {
    return {KeyModifiers::Ctrl, key, route};
}
constexpr KeyBinding CtrlShift(std::uint16_t key) { return {KeyModifiers::CtrlShift, key, KeyRoute::Accelerator}; }
constexpr KeyBinding Shift(std::uint16_t key) { return {KeyModifiers::Shift, key, KeyRoute::Accelerator}; }
// Used for both routes: F3 is an accelerator, while Delete belongs to the hex view and is only
// shown in the menu.
constexpr KeyBinding Plain(std::uint16_t key, KeyRoute route = KeyRoute::Accelerator) {
    return {KeyModifiers::None, key, route};
}

// Enable rules, on top of the standard rule.
bool DocumentOpen(const CommandState& s, Index) { return s.documentOpen; }
// What moves the caret or selection or reads the whole document waits while a search drives them.
bool ViewFree(const CommandState& s) { return Allows(s.activity, Permit::ViewCommands); }
bool IdleWithDocument(const CommandState& s, Index) { return ViewFree(s) && s.documentOpen; }
// Tests no document, so the bookmark list can be toggled with nothing open.
bool NotSearching(const CommandState& s, Index) { return ViewFree(s); }
bool CanCut(const CommandState& s, Index) { return s.editable && s.documentOpen && s.hasSelection; }
bool CanCopy(const CommandState& s, Index) { return s.documentOpen && s.hasSelection; }
bool CanPaste(const CommandState& s, Index) { return s.editable && s.documentOpen && s.clipboardHasText; }
// Takes the hex view's own verdict, which already covers the caret and the selection; unlike
// CanCut it needs no separate tests here.
bool CanDelete(const CommandState& s, Index) { return s.canDelete; }
// The editable test is already part of canUndo, so only the running activity is added.
bool CanUndo(const CommandState& s, Index) { return ViewFree(s) && s.canUndo; }
bool CanRedo(const CommandState& s, Index) { return ViewFree(s) && s.canRedo; }
// The size test matters to the action too: EditSelectAll selects up to Size() - 1, and with an
// empty document that unsigned subtraction would wrap to a huge offset.
bool CanSelectAll(const CommandState& s, Index) { return ViewFree(s) && s.documentOpen && s.size > 0; }
// Without a selection the caret must stand on a byte. In a document of 16 bytes, caret 15 can be
// bookmarked, but caret 16, just past the end, cannot unless something is selected.
bool CanAddBookmark(const CommandState& s, Index i) {
    return CanSelectAll(s, i) && (s.hasSelection || s.caret < s.size);
}
bool HasBookmarks(const CommandState& s, Index) { return ViewFree(s) && s.bookmarkCount > 0; }
// The family has a fixed number of ids while the list varies. With three recent files, members 0
// to 2 are enabled and member 3 and later are not.
bool RecentExists(const CommandState& s, Index i) { return i < s.recentCount; }
bool FavoriteExists(const CommandState& s, Index i) { return i < s.favoriteCount; }
// Refuses both a duplicate and an entry beyond the limit, so the command is disabled when the
// current encoding is already a favourite or the list is full.
bool CanAddFavorite(const CommandState& s, Index) {
    return !s.currentIsFavorite && s.favoriteCount < kMaxEncodingFavorites;
}
bool IsFavorite(const CommandState& s, Index) { return s.currentIsFavorite; }
bool HasFavorites(const CommandState& s, Index) { return s.favoriteCount > 0; }

// Check rules.
bool ReadOnly(const CommandState& s, Index) { return !s.editable; }
bool InspectorShown(const CommandState& s, Index) { return s.dataInspectorVisible; }
bool StructViewShown(const CommandState& s, Index) { return s.structViewVisible; }
bool BookmarkListShown(const CommandState& s, Index) { return s.bookmarkListVisible; }
bool ChangesHighlighted(const CommandState& s, Index) { return s.highlightChanges; }
bool EditHistoryShown(const CommandState& s, Index) { return s.editHistoryVisible; }
// The bound comes first because the family can have more members than there are favourites. With
// two favourites, member 2 gives false without reading the vector.
bool FavoriteChosen(const CommandState& s, Index i) { return i < s.favorites.size() && s.favorites[i] == s.encoding; }
// Member 0 is the system language, then the catalogue's languages in order.
bool LanguageChosen(const CommandState& s, Index i) {
    // Has to return before the subtraction below: the index is unsigned, so 0 - 1 would wrap.
    // Member 3, for example, is compared with catalogue entry 2.
    if (i == 0) return s.language == kSystemLanguage;
    return i - 1 < LanguageCatalog().size() && s.language == LanguageCatalog()[i - 1].tag;
}
// A rule is a plain function pointer and cannot carry a captured value, so the theme is a template
// argument and each theme row names its own instance. The index is of no use here, as these rows
// have a single member.
template <Theme T> bool ThemeChosen(const CommandState& s, Index) { return s.themeIndex == ThemeIndex(T); }
// Member k stands for the encoding whose enum value is k. CommandMemberId and the row's action
// make the same cast, so the mark, the id and the effect agree only as long as all three do.
bool EncodingChosen(const CommandState& s, Index k) { return s.encoding == static_cast<EncodingId>(k); }

// Encoding k's command name, in catalogue order.
constexpr const wchar_t* kEncodingCommandNames[kEncodingCount] = {
    L"ViewEncodingAscii",
    L"ViewEncodingUtf8",
    L"ViewEncodingUtf16Le",
    L"ViewEncodingUtf16Be",
    L"ViewEncodingJapaneseShiftJis",
    L"ViewEncodingKoreanWindows949",
    L"ViewEncodingKoreanEucKr",
    L"ViewEncodingChineseBig5",
    L"ViewEncodingChineseGbk",
    L"ViewEncodingThaiTis620",
    L"ViewEncodingVietnameseWindows1258",
    L"ViewEncodingIndicIsciiDevanagari",
    L"ViewEncodingEasternEuropeanWindows1250",
    L"ViewEncodingCyrillicWindows1251",
    L"ViewEncodingGreekWindows1253",
    L"ViewEncodingWesternWindows1252",
};

// Both zoom commands use it, one with a minus sign, so a change here keeps the steps in and out
// equal.
constexpr float kZoomStep = 0.1f;

} // namespace

// In the order of the menus; the actions may reach the window's own members.
const CommandRow AppWindow::kCommandRows[] = {
    // File
    {.id = FileOpen, .name = L"FileOpen", .text = "menu.file.open", .menu = Popup::File, .keys = {Ctrl('O')},
     .action = [](AppWindow& app, Index) { app.ShowOpenDialog(); }},
    {.id = FileSave, .name = L"FileSave", .text = "menu.file.save", .menu = Popup::File, .keys = {Ctrl('S')},
     .enabled = DocumentOpen, .action = [](AppWindow& app, Index) { app.SaveFile(false); }},
    {.id = FileSaveAs, .name = L"FileSaveAs", .text = "menu.file.save_as", .menu = Popup::File,
     .keys = {CtrlShift('S')}, .enabled = DocumentOpen, .action = [](AppWindow& app, Index) { app.SaveFile(true); }},
    {.id = FileClose, .name = L"FileClose", .text = "menu.file.close", .menu = Popup::File, .keys = {Ctrl('W')},
     .enabled = DocumentOpen, .action = [](AppWindow& app, Index) { app.CloseDocument(); }},
    {.id = FileCompare, .name = L"FileCompare", .text = "menu.file.compare", .menu = Popup::File,
     .keys = {Ctrl('K')}, .enabled = IdleWithDocument, .action = [](AppWindow& app, Index) { app.ShowCompareDialog(); }},
    {.id = FileRecent.base, .name = L"FileRecent", .menu = Popup::File, .gap = Gap::Before, .enabled = RecentExists,
     .action = [](AppWindow& app, Index i) {
         // Counts the usable entries of the live list, not those of a captured state. The bound is
         // tested first, so an index beyond the list ends here without asking the user about
         // unsaved changes; a refusal there keeps the current document.
         if (i >= UsableRecentCount(app.settings.recentFiles) || !app.ConfirmSaveChanges()) return;
         const std::wstring path = app.settings.recentFiles[i]; // a copy: opening reorders the list
         app.OpenDocument(path);
     },
     .count = FileRecent.count_, .items = ItemSource::RecentFiles},
    {.id = FileExit, .name = L"FileExit", .text = "menu.file.exit", .menu = Popup::File, .gap = Gap::Before,
     .action = [](AppWindow& app, Index) {
         // DestroyWindow does not send WM_CLOSE, so unsaved changes have to be asked about here.
         // The window is tested after the question, right before its handle is used.
         if (app.ConfirmSaveChanges() && app.mainWindow) DestroyWindow(app.mainWindow.Get());
     }},

    // Edit; its copy-as submenu follows Copy
    {.id = EditUndo, .name = L"EditUndo", .text = "menu.edit.undo", .menu = Popup::Edit, .keys = {Ctrl('Z')},
     .enabled = CanUndo, .action = [](AppWindow& app, Index) { app.hexView.Undo(); }},
    {.id = EditRedo, .name = L"EditRedo", .text = "menu.edit.redo", .menu = Popup::Edit,
     .keys = {Ctrl('Y'), CtrlShift('Z')}, .enabled = CanRedo, .action = [](AppWindow& app, Index) { app.hexView.Redo(); }},
    {.id = EditCut, .name = L"EditCut", .text = "menu.edit.cut", .menu = Popup::Edit, .gap = Gap::Before,
     .keys = {Ctrl('X', KeyRoute::View)}, .enabled = CanCut,
     .action = [](AppWindow& app, Index) { app.hexView.RunClipboardOperation(ClipboardOperation::Cut); }},
    {.id = EditCopy, .name = L"EditCopy", .text = "menu.edit.copy", .menu = Popup::Edit,
     .keys = {Ctrl('C', KeyRoute::View)}, .enabled = CanCopy,
     .action = [](AppWindow& app, Index) { app.hexView.RunClipboardOperation(ClipboardOperation::Copy); }},
    {.id = EditPaste, .name = L"EditPaste", .text = "menu.edit.paste", .menu = Popup::Edit,
     .keys = {Ctrl('V', KeyRoute::View)}, .enabled = CanPaste,
     .action = [](AppWindow& app, Index) {
         // Paste is the one clipboard command whose result is looked at: when it returns false,
         // the beep tells the user that it did not go through.
         if (!app.hexView.RunClipboardOperation(ClipboardOperation::Paste)) MessageBeep(MB_ICONEXCLAMATION);
     }},
    {.id = EditDelete, .name = L"EditDelete", .text = "menu.edit.delete", .menu = Popup::Edit,
     .keys = {Plain(VK_DELETE, KeyRoute::View)}, .enabled = CanDelete,
     .action = [](AppWindow& app, Index) { app.hexView.DeleteAtCaret(false); }},
    {.id = EditSelectAll, .name = L"EditSelectAll", .text = "menu.edit.select_all", .menu = Popup::Edit,
     .keys = {Ctrl('A')}, .enabled = CanSelectAll,
     .action = [](AppWindow& app, Index) { app.hexView.SelectRange(0, app.document.Size() - 1); }},
    {.id = EditReadOnly, .name = L"EditReadOnly", .text = "menu.edit.readonly", .menu = Popup::Edit,
     .gap = Gap::Before, .keys = {Ctrl('R')}, .checked = ReadOnly,
     .action = [](AppWindow& app, Index) { app.ToggleReadOnly(); }},
    {.id = EditCopyAsCArray, .name = L"EditCopyAsCArray", .text = "menu.edit.copy_as.c_array", .menu = Popup::CopyAs,
     .enabled = CanCopy, .action = [](AppWindow& app, Index) { app.hexView.RunCopyAs(CopyAsFormat::CArray); }},
    {.id = EditCopyAsPythonBytes, .name = L"EditCopyAsPythonBytes", .text = "menu.edit.copy_as.python_bytes",
     .menu = Popup::CopyAs, .enabled = CanCopy,
     .action = [](AppWindow& app, Index) { app.hexView.RunCopyAs(CopyAsFormat::PythonBytes); }},
    {.id = EditCopyAsBase64, .name = L"EditCopyAsBase64", .text = "menu.edit.copy_as.base64", .menu = Popup::CopyAs,
     .enabled = CanCopy, .action = [](AppWindow& app, Index) { app.hexView.RunCopyAs(CopyAsFormat::Base64); }},
    {.id = EditCopyAsHexString, .name = L"EditCopyAsHexString", .text = "menu.edit.copy_as.hex_string",
     .menu = Popup::CopyAs, .enabled = CanCopy,
     .action = [](AppWindow& app, Index) { app.hexView.RunCopyAs(CopyAsFormat::HexString); }},

    // View; the zoom submenu comes last
    {.id = ViewFind, .name = L"ViewFind", .text = "menu.view.find", .menu = Popup::View, .keys = {Ctrl('F')},
     .action = [](AppWindow& app, Index) { app.ShowSearch(AppWindow::SearchDialogKind::Find); }},
    {.id = ViewFindNext, .name = L"ViewFindNext", .text = "menu.view.find_next", .menu = Popup::View,
     .keys = {Plain(VK_F3)}, .enabled = IdleWithDocument,
     .action = [](AppWindow& app, Index) { app.FindAgain(SearchDirection::Next); }},
    {.id = ViewFindPrevious, .name = L"ViewFindPrevious", .text = "menu.view.find_previous", .menu = Popup::View,
     .keys = {Shift(VK_F3)}, .enabled = IdleWithDocument,
     .action = [](AppWindow& app, Index) { app.FindAgain(SearchDirection::Previous); }},
    {.id = ViewReplace, .name = L"ViewReplace", .text = "menu.view.replace", .menu = Popup::View, .keys = {Ctrl('H')},
     .action = [](AppWindow& app, Index) { app.ShowSearch(AppWindow::SearchDialogKind::Replace); }},
    {.id = ViewEditHistory, .name = L"ViewEditHistory", .text = "menu.view.edit_history", .menu = Popup::View,
     .enabled = IdleWithDocument, .checked = EditHistoryShown,
     .action = [](AppWindow& app, Index) { app.editHistory.Toggle(); }},
    {.id = ViewOverview, .name = L"ViewOverview", .text = "menu.view.overview", .menu = Popup::View,
     .enabled = CanSelectAll, .action = [](AppWindow& app, Index) { app.ShowOverview(); }},
    {.id = ViewGoTo, .name = L"ViewGoTo", .text = "menu.view.goto", .menu = Popup::View, .keys = {Ctrl('G')},
     .action = [](AppWindow& app, Index) { app.ShowGoTo(); }},
    {.id = ViewHighlightChanges, .name = L"ViewHighlightChanges", .text = "menu.view.highlight_changes",
     .menu = Popup::View, .gap = Gap::Before, .checked = ChangesHighlighted,
     .action = [](AppWindow& app, Index) {
         // The setting is flipped before the other steps because the view is given the new value
         // and the save has to include it.
         app.settings.highlightChanges = !app.settings.highlightChanges;
         app.hexView.SetHighlightChanges(app.settings.highlightChanges);
         app.SaveSettingsQuietly();
         app.RebuildMenu();
     }},
    {.id = ViewZoomOut, .name = L"ViewZoomOut", .text = "menu.view.zoom.out", .menu = Popup::Zoom,
     .keys = {Ctrl(VK_OEM_MINUS), Ctrl(VK_SUBTRACT)},
     .action = [](AppWindow& app, Index) {
         app.hexView.ZoomBy(-kZoomStep);
         app.RebuildMenu();
     }},
    // "+" is shifted on many layouts
    {.id = ViewZoomIn, .name = L"ViewZoomIn", .text = "menu.view.zoom.in", .menu = Popup::Zoom,
     .keys = {Ctrl(VK_OEM_PLUS), CtrlShift(VK_OEM_PLUS), Ctrl(VK_ADD)},
     .action = [](AppWindow& app, Index) {
         app.hexView.ZoomBy(kZoomStep);
         app.RebuildMenu();
     }},
    {.id = ViewZoomReset, .name = L"ViewZoomReset", .text = "menu.view.zoom.reset", .menu = Popup::Zoom,
     .gap = Gap::Before, .keys = {Ctrl('0'), Ctrl(VK_NUMPAD0)},
     .action = [](AppWindow& app, Index) {
         app.hexView.ResetZoom();
         app.RebuildMenu();
     }},

    // Bookmarks
    {.id = BookmarkAdd, .name = L"BookmarkAdd", .text = "bookmark.add", .menu = Popup::Bookmark, .keys = {Ctrl('B')},
     .enabled = CanAddBookmark, .action = [](AppWindow& app, Index) { app.bookmarks.AddBookmarkFromView(); }},
    {.id = commands::BookmarkList, .name = L"BookmarkList", .text = "bookmark.list", .menu = Popup::Bookmark,
     .enabled = NotSearching, .checked = BookmarkListShown, .action = [](AppWindow& app, Index) {
         // The item's check mark follows the visibility of the list, so the menu bar states are
         // refreshed only after the window has been toggled.
         app.bookmarks.ShowBookmarkWindow(BookmarkListShow::Toggle, BookmarkListFocus::Move);
         app.RefreshMenuBarStates();
     }},
    {.id = BookmarkClear, .name = L"BookmarkClear", .text = "bookmark.clear", .menu = Popup::Bookmark,
     .enabled = HasBookmarks, .action = [](AppWindow& app, Index) { app.bookmarks.ClearBookmarks(); }},

    // Settings: the encoding, theme, language and analysis submenus, then the font
    {.id = SettingsFont, .name = L"SettingsFont", .text = "menu.settings.font", .menu = Popup::Settings,
     .gap = Gap::Before, .action = [](AppWindow& app, Index) { app.ShowFont(); }},
    {.id = EncodingFavorite.base, .name = L"EncodingFavorite", .menu = Popup::Encoding, .enabled = FavoriteExists,
     .checked = FavoriteChosen,
     .action = [](AppWindow& app, Index i) {
         // FavoriteExists judged a captured state, but this reads the live list, so the index is
         // checked again before it is used. An index past the end does nothing.
         if (i < app.settings.encodingFavorites.size()) app.SetEncoding(app.settings.encodingFavorites[i]);
     },
     .count = EncodingFavorite.count_, .items = ItemSource::Favorites},
    {.id = ViewEncodingAddFavorite, .name = L"ViewEncodingAddFavorite", .text = "menu.view.encoding.favorite.add_current",
     .menu = Popup::Favorite, .enabled = CanAddFavorite,
     .action = [](AppWindow& app, Index) { app.ChangeFavorites(&AddEncodingFavorite); }},
    {.id = ViewEncodingRemoveFavorite, .name = L"ViewEncodingRemoveFavorite",
     .text = "menu.view.encoding.favorite.remove_current", .menu = Popup::Favorite, .enabled = IsFavorite,
     .action = [](AppWindow& app, Index) { app.ChangeFavorites(&RemoveEncodingFavorite); }},
    {.id = ViewEncodingClearFavorites, .name = L"ViewEncodingClearFavorites",
     .text = "menu.view.encoding.favorite.clear", .menu = Popup::Favorite, .enabled = HasFavorites,
     .action = [](AppWindow& app, Index) {
         // ChangeFavorites passes the list and an encoding, as adding and removing need. Clearing
         // needs only the list, so this lambda drops the second argument and hands the result on.
         app.ChangeFavorites([](std::vector<EncodingId>& list, EncodingId) { return ClearEncodingFavorites(list); });
     }},
    {.id = ViewEncodingAscii, .menu = Popup::Encoding, .gap = Gap::Before, .checked = EncodingChosen,
     .action = [](AppWindow& app, Index k) { app.SetEncoding(static_cast<EncodingId>(k)); }, .count = kEncodingCount,
     .items = ItemSource::Encodings, .memberNames = kEncodingCommandNames},
    {.id = ViewThemeLight, .name = L"ViewThemeLight", .text = "menu.view.theme.light", .menu = Popup::Theme,
     .checked = ThemeChosen<Theme::Light>, .action = [](AppWindow& app, Index) { app.SetTheme(Theme::Light); }},
    {.id = ViewThemeLight + 1, .name = L"ViewThemeCoolSlate", .text = "menu.view.theme.coolslate",
     .menu = Popup::Theme, .checked = ThemeChosen<Theme::CoolSlate>,
     .action = [](AppWindow& app, Index) { app.SetTheme(Theme::CoolSlate); }},
    {.id = ViewThemeLight + 2, .name = L"ViewThemeDarkBlue", .text = "menu.view.theme.darkblue", .menu = Popup::Theme,
     .checked = ThemeChosen<Theme::DarkBlue>, .action = [](AppWindow& app, Index) { app.SetTheme(Theme::DarkBlue); }},
    {.id = ViewThemeBlack, .name = L"ViewThemeBlack", .text = "menu.view.theme.black", .menu = Popup::Theme,
     .checked = ThemeChosen<Theme::Black>, .action = [](AppWindow& app, Index) { app.SetTheme(Theme::Black); }},
    {.id = Language.base, .name = L"Language", .text = "menu.view.language.system", .menu = Popup::Language,
     .checked = LanguageChosen,
     .action = [](AppWindow& app, Index i) {
         // Uses the same shift as LanguageChosen: member 0 is the system setting and member 1 is
         // catalogue entry 0. The row has 1 + kLanguageCount members, so that count must not
         // exceed the number of catalogue entries.
         app.SetLanguage(i == 0 ? kSystemLanguage : LanguageCatalog()[i - 1].tag);
     },
     .count = 1 + kLanguageCount, .items = ItemSource::Languages, .firstName = L"LanguageSystem"},
    {.id = SettingsAnalysisDataInspector, .name = L"SettingsAnalysisDataInspector",
     .text = "menu.settings.analysis.data_inspector", .menu = Popup::Analysis, .checked = InspectorShown,
     .action = [](AppWindow& app, Index) {
         // Without a panel the command does nothing. The new state is the reverse of what the
         // panel itself reports, so no separate flag can drift away from it.
         if (app.inspectorPanel) app.inspectorPanel->SetInspectorVisible(!app.inspectorPanel->Visible());
     }},
    {.id = SettingsAnalysisStructView, .name = L"SettingsAnalysisStructView",
     .text = "menu.settings.analysis.struct_view", .menu = Popup::Analysis, .checked = StructViewShown,
     .action = [](AppWindow& app, Index) {
         // Works like the data inspector above: it reads the visibility from the object and does
         // nothing when there is none.
         if (app.structDefinitions) app.structDefinitions->SetStructViewVisible(!app.structDefinitions->Visible());
     }},

    // Tools and Help
    {.id = ToolsChecksums, .name = L"ToolsChecksums", .text = "menu.tools.checksums", .menu = Popup::Tools,
     .enabled = IdleWithDocument, .action = [](AppWindow& app, Index) { app.ShowChecksums(); }},
    {.id = ToolsStrings, .name = L"ToolsStrings", .text = "menu.tools.strings", .menu = Popup::Tools,
     .enabled = IdleWithDocument, .action = [](AppWindow& app, Index) { app.ShowStrings(); }},
    {.id = HelpAbout, .name = L"HelpAbout", .text = "menu.help.about", .menu = Popup::Help,
     .action = [](AppWindow& app, Index) { ShowAboutDialog(app.mainWindow.Get(), app.instance); }},
};

namespace {

// Each row gives the submenu, its parent, its text key and optionally the command it follows and a
// separator. Copy-as hangs after EditCopy, for instance, and Zoom after ViewHighlightChanges. The
// Settings submenus name no anchor, so they come before SettingsFont, whose own gap separates
// them. The regional submenus share the first encoding id as anchor, which stands for the whole
// encodings row, and so appear in the order written here; moving one of these rows moves its menu.
constexpr PopupRow kPopupRows[] = {
    {Popup::File, Popup::Bar, "menu.file"},
    {Popup::Edit, Popup::Bar, "menu.edit"},
    {Popup::View, Popup::Bar, "menu.view"},
    {Popup::Bookmark, Popup::Bar, "bookmark.menu"},
    {Popup::Settings, Popup::Bar, "menu.settings"},
    {Popup::Tools, Popup::Bar, "menu.tools"},
    {Popup::Help, Popup::Bar, "menu.help"},
    {Popup::CopyAs, Popup::Edit, "menu.edit.copy_as", EditCopy},
    {Popup::Zoom, Popup::View, "menu.view.zoom", ViewHighlightChanges},
    {Popup::Encoding, Popup::Settings, "menu.view.encoding"},
    {Popup::Theme, Popup::Settings, "menu.view.theme"},
    {Popup::Language, Popup::Settings, "menu.view.language"},
    {Popup::Analysis, Popup::Settings, "menu.settings.analysis"},
    {Popup::Favorite, Popup::Encoding, "menu.view.encoding.favorite", EncodingFavorite.base, Gap::Before},
    // The regional submenus follow the common encodings.
    {Popup::Japanese, Popup::Encoding, "menu.view.encoding.japanese", ViewEncodingAscii, Gap::Before},
    {Popup::Korean, Popup::Encoding, "menu.view.encoding.korean", ViewEncodingAscii},
    {Popup::Chinese, Popup::Encoding, "menu.view.encoding.chinese", ViewEncodingAscii},
    {Popup::Thai, Popup::Encoding, "menu.view.encoding.thai", ViewEncodingAscii},
    {Popup::Vietnamese, Popup::Encoding, "menu.view.encoding.vietnamese", ViewEncodingAscii},
    {Popup::Indic, Popup::Encoding, "menu.view.encoding.indic", ViewEncodingAscii},
    {Popup::EasternEuropean, Popup::Encoding, "menu.view.encoding.eastern_european", ViewEncodingAscii},
    {Popup::Cyrillic, Popup::Encoding, "menu.view.encoding.cyrillic", ViewEncodingAscii},
    {Popup::Greek, Popup::Encoding, "menu.view.encoding.greek", ViewEncodingAscii},
    {Popup::Western, Popup::Encoding, "menu.view.encoding.western", ViewEncodingAscii},
};

// Collects the two groups separately and joins them at the end, so table order is kept within each
// group. The recent files, favourites and languages come out first, although their rows are
// scattered through the table.
std::vector<CommandEntry> MakeCommandList() {
    std::vector<CommandEntry> families;
    std::vector<CommandEntry> singles;
    for (const CommandRow& row : AppCommandRows()) {
        // The encodings row has many members too, but it names them one by one through
        // memberNames, so it is listed with the single commands at its place in the table.
        std::vector<CommandEntry>& list = row.count > 1 && row.memberNames == nullptr ? families : singles;
        // Expands a row into one entry per member; a single command has count 1 and gives one
        // entry with index 0.
        for (Index i = 0; i < row.count; ++i) list.push_back({CommandMemberId(row, i), CommandName(row, i)});
    }
    families.insert(families.end(), singles.begin(), singles.end());
    return families;
}

} // namespace

// The span covers a static array, so the rows, and the pointers FindCommandRow returns into it,
// stay valid for as long as the program runs.
std::span<const CommandRow> AppCommandRows() { return AppWindow::kCommandRows; }

std::span<const PopupRow> AppPopupRows() { return kPopupRows; }

// Tries each member of each row in table order and stops at the first match. For FileRecent.base +
// 2 it returns the recent files row and sets the index to 2. On failure the index is left
// untouched, which is why the callers below start it at 0.
const CommandRow* FindCommandRow(CommandId id, std::uint32_t* index) {
    for (const CommandRow& row : AppCommandRows()) {
        for (Index i = 0; i < row.count; ++i) {
            // Compares computed ids instead of testing a range from row.id to row.id + count,
            // because the encodings take their ids from a function and not from their position.
            if (CommandMemberId(row, i) != id) continue;
            if (index != nullptr) *index = i;
            return &row;
        }
    }
    return nullptr;
}

// For rows other than the encodings the ids are consecutive: Language.base + 3 is member 3, the
// third catalogue language. The index is not checked, so callers must keep it below row.count.
CommandId CommandMemberId(const CommandRow& row, std::uint32_t index) {
    if (row.items == ItemSource::Encodings) return EncodingMenuCommandId(static_cast<EncodingId>(index));
    return row.id + index;
}

// The order of the tests decides the name. FileOpen has one member and keeps its plain name;
// member 0 of the language row is LanguageSystem through firstName, and member 1 is Language1; the
// recent files have no firstName and start at FileRecent0. Names are also what commands are stored
// under, so changing this scheme or a row's name changes the stored key.
std::wstring CommandName(const CommandRow& row, std::uint32_t index) {
    // Comes first because the encodings row leaves its name empty. The array needs an entry for
    // each member, which is why it is sized by kEncodingCount, the same constant as the row's
    // count.
    if (row.memberNames != nullptr) return row.memberNames[index];
    if (row.count == 1) return row.name;
    if (index == 0 && row.firstName != nullptr) return row.firstName;
    return row.name + std::to_wstring(index);
}

// Built at the first call and then shared, so all callers get a reference to the same vector.
// Building it on demand also avoids depending on the order in which static objects of different
// source files are initialised.
const std::vector<CommandEntry>& AppCommandList() {
    static const std::vector<CommandEntry> list = MakeCommandList();
    return list;
}

// Looks only at the activity, so the answer is the same for all commands at a given moment.
bool StandardCommandRule(const CommandState& s) { return Allows(s.activity, Permit::Commands); }

// The standard rule is applied here once for all rows, so a row's own rule can only narrow the
// answer. With three recent files, the id of member 5 is found, passes the standard rule while
// idle, and is then refused by RecentExists. A row without a rule is enabled whenever the standard
// rule holds.
bool CommandEnabled(CommandId id, const CommandState& s) {
    Index index = 0;
    const CommandRow* row = FindCommandRow(id, &index);
    if (row == nullptr || !StandardCommandRule(s)) return false;
    return row->enabled == nullptr || row->enabled(s, index);
}

// Leaves the standard rule out on purpose of the result: a mark shows a state, so the read-only
// item, for instance, stays checked while a running activity keeps it disabled.
bool CommandChecked(CommandId id, const CommandState& s) {
    Index index = 0;
    const CommandRow* row = FindCommandRow(id, &index);
    return row != nullptr && row->checked != nullptr && row->checked(s, index);
}

} // namespace ztr
