// The menu bar and status bar of a real main window: structure, labels, check marks and texts.
#include "base/WindowMessages.h"
#include "app/AppWindow.h"
#include "app/CommandId.h"
#include "app/CommandTable.h"
#include "i18n/LanguageCatalog.h"
#include "i18n/StringTable.h"

#include "Clipboard.h"
#include "MessagePump.h"
#include "ProcessDriver.h"
#include "TempDir.h"

#include "ui/FileDialogFilter.h"

#include <gtest/gtest.h>
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwctype>
#include <set>
#include <memory>
#include <thread>
#include <string>
#include <vector>

namespace ztr {
namespace {

using namespace commands;

using test::PumpPending;

// Reads an item's text as the menu stores it, with the ampersand before the access key and the tab
// before the key text. The buffer is zeroed, so a position that does not exist reads as an empty
// string, and a text of more than 1023 characters is cut.
std::wstring RawLabel(HMENU menu, UINT position) {
    wchar_t text[1024] = {};
    GetMenuStringW(menu, position, text, 1024, MF_BYPOSITION);
    return text;
}

// The label as read: without its access key marker and its key text.
std::wstring Label(HMENU menu, UINT position) {
    std::wstring raw = RawLabel(menu, position);
    // Everything from the tab on is key text: "&Save\tCtrl+S" becomes "&Save". With no tab, find
    // gives npos and substr keeps the whole string.
    raw = raw.substr(0, raw.find(L'\t'));
    // Languages without Latin letters carry the access key as a four-character suffix such as
    // "(&F)". It has to go before the loop below, which would strip only the ampersand and leave
    // "(F)" in the label.
    if (raw.size() >= 4 && raw.compare(raw.size() - 4, 2, L"(&") == 0 && raw.back() == L')') raw.erase(raw.size() - 4);
    std::wstring plain;
    // A single ampersand is dropped and the character after it kept, while a doubled one stands
    // for a real ampersand: "&Open" reads "Open" and "A && B" reads "A & B". An ampersand at the
    // very end adds nothing.
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == L'&') {
            if (i + 1 < raw.size() && raw[i + 1] == L'&') plain += L'&';
            ++i;
            if (i < raw.size() && raw[i] != L'&') plain += raw[i];
            continue;
        }
        plain += raw[i];
    }
    return plain;
}

bool IsSeparator(HMENU menu, UINT position) {
    return (GetMenuState(menu, position, MF_BYPOSITION) & MF_SEPARATOR) != 0;
}

// The item must exist: GetMenuState answers -1 for a missing one, and that value has the greyed
// bit set like all others.
bool Greyed(HMENU menu, UINT position) { return (GetMenuState(menu, position, MF_BYPOSITION) & MF_GRAYED) != 0; }

// Looks the command up by id, which searches the popups below the bar too, so a test need not know
// where an item sits. The id must be in the menu, since the -1 for an unknown id reads as checked.
bool Checked(HMENU bar, CommandId id) { return (GetMenuState(bar, id, MF_BYCOMMAND) & MF_CHECKED) != 0; }

// Gives each test a main window of its own, with its settings file in a temporary folder of its
// own. SetUp only constructs the object; the window exists after Start, which leaves a test room
// to choose the language or write files first. Run then drives the window by commands.
class AppMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<AppWindow>();
        // Set before Start calls Initialize, and pointing into a fresh folder, so the tests can
        // count on a start without recent files or favourites.
        app->UseSettingsFile(dir.File(L"zantor.settings.json"));
    }
    void TearDown() override {
        app.reset();
        // Messages still queued when the window goes are handled here, so that they do not run
        // into the next test.
        PumpPending();
        // The string table's language is shared by the whole process, not held by the window. A
        // test that switched to German would otherwise leave German texts to the tests after it.
        SetStringTableLanguage(L"system");
    }
    // Opens the window, with a document if a path is given and empty otherwise. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void Start(std::optional<std::wstring> path = std::nullopt) {
        ASSERT_TRUE(app->Initialize(GetModuleHandleW(nullptr), std::move(path)));
        ASSERT_NE(app->MenuBar(), nullptr);
    }
    // Sends the message a menu choice would cause, so the command goes through the window's own
    // handling. SendMessageW returns once the command is done, and the pump then delivers what it
    // posted. For a command with a modal dialog or menu, the call does not return until that
    // closes, so such tests need a second thread.
    void Run(CommandId id) {
        SendMessageW(app->MainWindow(), WM_COMMAND, id, 0);
        PumpPending();
    }
    std::wstring MakeFile(const std::wstring& name, std::size_t size) {
        std::wstring path = dir.File(name);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_TRUE(test::WriteFileBytes(path, test::RandomBytes(size, 3)));
        return path;
    }
    // The popup at a position of the bar: 0 file, 1 edit, 2 view, 3 bookmarks, 4 settings, 5
    // tools, 6 help. Fetch it again after each command, because the bar is rebuilt and an older
    // handle may belong to a menu that is gone.
    HMENU Top(int index) const { return GetSubMenu(app->MenuBar(), index); }

    // Declared before the window, so it is destroyed after it: the folder outlives whatever the
    // window still holds open in it.
    test::TempDir dir;
    std::unique_ptr<AppWindow> app;
};

TEST_F(AppMenuTest, RegistersTheWholeCommandTable) {
    Start();
    const auto& list = AppCommandList();
    // The count catches commands registered beyond the table, and the loop below catches entries
    // that are missing or carry another name.
    EXPECT_EQ(app->Commands().Count(), list.size());
    for (const CommandEntry& entry : list) {
        const Command* command = app->Commands().Find(entry.id);
        // Has to end the test, since the next line reads through the pointer.
        ASSERT_NE(command, nullptr) << entry.id;
        EXPECT_EQ(command->name, entry.name);
    }
    // A command can be known and still disabled. Execute must then refuse and return false, not
    // merely leave the menu item grey.
    EXPECT_FALSE(app->Commands().IsEnabled(EditUndo));
    EXPECT_FALSE(app->Commands().Execute(EditUndo));
    EXPECT_FALSE(app->Commands().IsEnabled(FileSave)); // nothing open
    // The recent-file commands are registered even while no file fills them; they are just
    // disabled. The index counts from zero, so this is the sixth.
    EXPECT_FALSE(app->Commands().IsEnabled(FileRecent(5)));
}

// Every item of a menu and its popups has one access key of its own among its siblings.
void ExpectAccessKeys(HMENU menu, const std::wstring& where) {
    // A fresh set for each call limits the comparison to siblings: a popup may use the same letter
    // as an item of the menu above it.
    std::set<wchar_t> keys;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (IsSeparator(menu, i)) continue;
        const std::wstring raw = RawLabel(menu, i);
        wchar_t key = 0;
        int markers = 0;
        // Stops one short of the end because a marker needs a character after it. A doubled
        // ampersand is a literal one, so both are skipped; otherwise "A && B" would count as
        // having a marker.
        for (std::size_t k = 0; k + 1 < raw.size(); ++k) {
            if (raw[k] != L'&') continue;
            if (raw[k + 1] == L'&') {
                ++k;
                continue;
            }
            // Upper case, so that "&Save" and "Clo&se" count as the same key, as they do for the
            // keyboard.
            key = static_cast<wchar_t>(towupper(raw[k + 1]));
            ++markers;
        }
        EXPECT_EQ(markers, 1) << where << " item " << i;
        // An item without a marker leaves key at 0. The count above reports it, and a second such
        // item in the same menu also fails here as a repeat.
        EXPECT_TRUE(keys.insert(key).second) << where << ": " << raw << " repeats an access key";
        // Descends into the popup with the path so far, so a failure names the item in the form
        // "de-DE > &Datei".
        if (HMENU popup = GetSubMenu(menu, i)) ExpectAccessKeys(popup, where + L" > " + raw);
    }
}

TEST_F(AppMenuTest, KeysShownBesideTheirItemsAndAccessKeysInEveryLanguage) {
    Start(MakeFile(L"keys.bin", 16));
    struct Expected {
        CommandId id;
        const wchar_t* english;
        const wchar_t* german;
    };
    const Expected rows[] = {
        {FileOpen, L"Ctrl+O", L"Strg+O"},
        {FileSave, L"Ctrl+S", L"Strg+S"},
        {FileSaveAs, L"Ctrl+Shift+S", L"Strg+Umschalt+S"},
        {FileClose, L"Ctrl+W", L"Strg+W"},
        {EditUndo, L"Ctrl+Z", L"Strg+Z"},
        {EditRedo, L"Ctrl+Y", L"Strg+Y"},
        {EditCut, L"Ctrl+X", L"Strg+X"},
        {EditDelete, L"Del", L"Entf"},
        {ViewFindNext, L"F3", L"F3"},
        {ViewFindPrevious, L"Shift+F3", L"Umschalt+F3"},
        {ViewZoomIn, L"Ctrl++", L"Strg++"},
        {ViewZoomReset, L"Ctrl+0", L"Strg+0"},
        {EditReadOnly, L"Ctrl+R", L"Strg+R"},
        {BookmarkAdd, L"Ctrl+B", L"Strg+B"},
    };
    auto keyText = [this](CommandId id) {
        wchar_t text[512] = {};
        GetMenuStringW(app->MenuBar(), id, text, 512, MF_BYCOMMAND);
        const std::wstring label = text;
        const auto tab = label.find(L'\t');
        // The test for npos matters: npos + 1 wraps to 0, and substr(0) would return the whole
        // label as if it were key text. A missing item or one without keys gives an empty string,
        // which matches no row.
        return tab == std::wstring::npos ? std::wstring() : label.substr(tab + 1);
    };
    Run(Language(1)); // en-US
    for (const Expected& row : rows) EXPECT_EQ(keyText(row.id), row.english) << row.id;
    wchar_t save[256] = {};
    GetMenuStringW(app->MenuBar(), FileSave, save, 256, MF_BYCOMMAND);
    // The raw text, so that marker, label, tab and key text are all checked in their places at
    // once.
    EXPECT_STREQ(save, L"&Save\tCtrl+S");
    ExpectAccessKeys(app->MenuBar(), L"en-US");
    Run(Language(4)); // de-DE
    for (const Expected& row : rows) EXPECT_EQ(keyText(row.id), row.german) << row.id;
    ExpectAccessKeys(app->MenuBar(), L"de-DE");
    // With en-US checked above, this covers the entries 1 to 15; entry 0 is the system's language,
    // which has no texts of its own.
    for (CommandId language = 2; language <= 15; ++language) {
        Run(Language(language));
        ExpectAccessKeys(app->MenuBar(), app->Settings().language);
    }
    Run(Language(2)); // ja-JP: the English letter in parentheses
    wchar_t file[256] = {};
    GetMenuStringW(app->MenuBar(), 0, file, 256, MF_BYPOSITION);
    // LookupText answers in the language just chosen, so the expected text is the Japanese word.
    // Label would strip the suffix, which is why the text is read raw here.
    EXPECT_EQ(std::wstring(file), LookupText("menu.file") + L"(&F)");
}

TEST_F(AppMenuTest, MenuBarStructureAndLabelsFollowTheLanguage) {
    Start();
    // Serves both languages: the labels and LookupText must follow the same switch. Each menu is
    // fetched inside, after the rebuild, and its count is mostly asserted first because the checks
    // go by position. A failed ASSERT leaves only the lambda.
    auto expectLabels = [this] {
        HMENU bar = app->MenuBar();
        ASSERT_EQ(GetMenuItemCount(bar), 7);
        const char* top[] = {"menu.file", "bookmark.menu", "menu.settings", "menu.help"};
        EXPECT_EQ(Label(bar, 0), LookupText(top[0]));
        EXPECT_EQ(Label(bar, 1), LookupText("menu.edit"));
        EXPECT_EQ(Label(bar, 2), LookupText("menu.view"));
        EXPECT_EQ(Label(bar, 3), LookupText(top[1]));
        EXPECT_EQ(Label(bar, 4), LookupText(top[2]));
        EXPECT_EQ(Label(bar, 5), LookupText("menu.tools"));
        EXPECT_EQ(Label(bar, 6), LookupText(top[3]));
        EXPECT_EQ(Label(Top(5), 0), LookupText("menu.tools.checksums"));
        EXPECT_TRUE(Greyed(Top(5), 0)); // nothing open

        // No recent files: open, save, save as, close, compare with, one separator, exit.
        HMENU file = Top(0);
        ASSERT_EQ(GetMenuItemCount(file), 7);
        EXPECT_EQ(Label(file, 0), LookupText("menu.file.open"));
        EXPECT_EQ(Label(file, 2), LookupText("menu.file.save_as"));
        EXPECT_EQ(Label(file, 4), LookupText("menu.file.compare"));
        EXPECT_TRUE(Greyed(file, 4)); // nothing to compare
        EXPECT_TRUE(IsSeparator(file, 5));
        EXPECT_EQ(Label(file, 6), LookupText("menu.file.exit"));
        EXPECT_TRUE(Greyed(file, 1)); // save with nothing open

        HMENU edit = Top(1);
        // The count includes separators, as do the positions used below. Inserting an item into a
        // menu shifts those after it, so the numbers here move with it.
        ASSERT_EQ(GetMenuItemCount(edit), 11);
        EXPECT_EQ(Label(edit, 5), LookupText("menu.edit.copy_as"));
        HMENU copyAs = GetSubMenu(edit, 5);
        ASSERT_NE(copyAs, nullptr);
        EXPECT_EQ(GetMenuItemCount(copyAs), 4);
        EXPECT_EQ(Label(copyAs, 0), LookupText("menu.edit.copy_as.c_array"));
        // The last of the four formats, so greying only the first would not be enough.
        EXPECT_TRUE(Greyed(copyAs, 3)); // nothing selected
        EXPECT_EQ(Label(edit, 0), LookupText("menu.edit.undo"));
        EXPECT_TRUE(Greyed(edit, 0));
        EXPECT_TRUE(Greyed(edit, 1));
        EXPECT_EQ(Label(edit, 10), LookupText("menu.edit.readonly"));

        HMENU view = Top(2);
        ASSERT_EQ(GetMenuItemCount(view), 10);
        EXPECT_EQ(Label(view, 1), LookupText("menu.view.find_next"));
        EXPECT_EQ(Label(view, 2), LookupText("menu.view.find_previous"));
        EXPECT_EQ(Label(view, 3), LookupText("menu.view.replace"));
        EXPECT_EQ(Label(view, 4), LookupText("menu.view.edit_history"));
        EXPECT_TRUE(Greyed(view, 4));
        EXPECT_EQ(Label(view, 5), LookupText("menu.view.overview"));
        EXPECT_TRUE(Greyed(view, 5));
        EXPECT_EQ(Label(view, 6), LookupText("menu.view.goto"));
        EXPECT_EQ(Label(view, 8), LookupText("menu.view.highlight_changes"));
        HMENU zoom = GetSubMenu(view, 9);
        ASSERT_NE(zoom, nullptr);
        EXPECT_EQ(Label(view, 9), LookupText("menu.view.zoom"));
        EXPECT_EQ(GetMenuItemCount(zoom), 4);

        HMENU settings = Top(4);
        ASSERT_EQ(GetMenuItemCount(settings), 6);
        EXPECT_EQ(Label(settings, 0), LookupText("menu.view.encoding"));
        EXPECT_EQ(Label(settings, 5), LookupText("menu.settings.font"));
        HMENU encoding = GetSubMenu(settings, 0);
        ASSERT_NE(encoding, nullptr);
        // No favourites: the popup starts with a separator.
        EXPECT_TRUE(IsSeparator(encoding, 0));
        EXPECT_EQ(Label(encoding, 1), LookupText("menu.view.encoding.favorite"));
        const int count = GetMenuItemCount(encoding);
        // The separator that opens the popup is counted. One favourite would come before it and
        // shift the positions below by one.
        ASSERT_EQ(count, 18);
        EXPECT_EQ(Label(encoding, 8), LookupText("menu.view.encoding.japanese"));
        // The ten entries from Japanese at 8 to Western at 17 stay available although no file is
        // open: an encoding can be chosen beforehand.
        for (int i = 8; i < 18; ++i) EXPECT_FALSE(Greyed(encoding, i)) << Label(encoding, i);
        EXPECT_EQ(Label(encoding, 16), LookupText("menu.view.encoding.greek"));
        EXPECT_EQ(Label(encoding, 17), LookupText("menu.view.encoding.western"));
        HMENU western = GetSubMenu(encoding, 17);
        ASSERT_NE(western, nullptr);
        // GetMenuItemID gives -1 for a popup, so this also shows that the entry is a command
        // itself.
        EXPECT_EQ(GetMenuItemID(western, 0), ViewEncodingWindows1252);
        EXPECT_EQ(Label(western, 0), L"Windows-1252");

        HMENU language = GetSubMenu(settings, 2);
        ASSERT_EQ(GetMenuItemCount(language), 16);
        // The popup starts with the system entry, so position 4 is entry 3 of the catalog. The
        // command ids are shifted in the same way: Language(4) is de-DE.
        EXPECT_EQ(Label(language, 4), LanguageCatalog()[3].menuName);
    };
    SetStringTableLanguage(L"en-US");
    Run(Language(1));
    expectLabels();
    // Kept to prove that the texts really change. The lambda compares the menu with the string
    // table, and would pass in both rounds if both had stayed English.
    const std::wstring englishFile = Label(app->MenuBar(), 0);
    EXPECT_TRUE(Checked(app->MenuBar(), Language(1)));

    Run(Language(4)); // de-DE
    EXPECT_EQ(app->Settings().language, L"de-DE");
    expectLabels();
    EXPECT_NE(Label(app->MenuBar(), 0), englishFile);
    EXPECT_TRUE(Checked(app->MenuBar(), Language(4)));
    // The marks are exclusive: choosing German must clear English and must not mark the system
    // entry.
    EXPECT_FALSE(Checked(app->MenuBar(), Language(1)));
    EXPECT_FALSE(Checked(app->MenuBar(), Language(0)));

    // The system entry names the language it stands for.
    Run(Language(0));
    // Fetched after the command, since the popup read inside the lambda belonged to an earlier
    // bar. The expected name below holds where the system's language resolves to English.
    HMENU language = GetSubMenu(Top(4), 2);
    EXPECT_EQ(Label(language, 0), LookupText("menu.view.language.system") + L" (English)");
    EXPECT_TRUE(Checked(app->MenuBar(), Language(0)));
}

// The menu bar is rebuilt for every check mark: the view keeps its size and draws nothing again.
TEST_F(AppMenuTest, RebuildingTheMenuBarLeavesTheViewAlone) {
    Start(MakeFile(L"rebuild.bin", 4096));
    // Lets the first painting finish before size and row count are taken; rows drawn late would
    // otherwise be blamed on the menus.
    PumpPending();
    RECT before{};
    GetClientRect(app->View().Window(), &before);
    const std::size_t drawn = app->View().Frame().RowsDrawnInAll();
    // Choosing the current encoding changes nothing in the view, and favourites concern only the
    // menu. So any row drawn from here on comes from the rebuild itself.
    Run(ViewEncodingAscii); // the encoding already chosen
    Run(ViewEncodingAddFavorite);
    Run(ViewEncodingRemoveFavorite);
    // A repaint is only requested at first and happens when messages are handled. Without this
    // pump a needless one would still be waiting and escape the count.
    PumpPending();
    RECT after{};
    GetClientRect(app->View().Window(), &after);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(app->View().Frame().RowsDrawnInAll(), drawn) << "rows drawn again by menu rebuilds";
}

TEST_F(AppMenuTest, EncodingThemeAndFavouriteCheckMarks) {
    Start(MakeFile(L"marks.bin", 64));
    HMENU bar = app->MenuBar();
    EXPECT_TRUE(Checked(bar, ViewEncodingAscii));
    // A document opens read-only, which is why later tests send EditReadOnly once before they
    // edit.
    EXPECT_TRUE(Checked(bar, EditReadOnly));

    Run(ViewEncodingAscii + 4); // Shift_JIS
    // The command rebuilt the bar, so the handle is fetched again; the old one must not be asked
    // for marks.
    bar = app->MenuBar();
    EXPECT_EQ(app->CurrentEncoding(), EncodingId::ShiftJis);
    EXPECT_EQ(app->View().Encoding(), EncodingId::ShiftJis);
    EXPECT_TRUE(Checked(bar, ViewEncodingAscii + 4));
    EXPECT_FALSE(Checked(bar, ViewEncodingAscii));
    EXPECT_NE(app->StatusLine().find(EncodingDisplayName(EncodingId::ShiftJis)), std::wstring::npos);
    // The single-byte Windows code pages are commands now, Windows-1252 under its own id.
    Run(ViewEncodingWindows1252);
    EXPECT_EQ(app->CurrentEncoding(), EncodingId::Windows1252);
    EXPECT_EQ(app->Settings().encoding, EncodingId::Windows1252);
    EXPECT_TRUE(Checked(app->MenuBar(), ViewEncodingWindows1252));
    Run(ViewEncodingAscii + 13);
    EXPECT_EQ(app->CurrentEncoding(), EncodingId::Windows1251);
    EXPECT_FALSE(Checked(app->MenuBar(), ViewEncodingWindows1252));
    // Back to Shift_JIS, because the favourite added below is whatever encoding is current.
    Run(ViewEncodingAscii + 4);

    for (CommandId t = 0; t < 4; ++t) {
        Run(ViewThemeLight + t);
        EXPECT_EQ(ThemeIndex(app->View().CurrentTheme()), t);
        EXPECT_EQ(app->Settings().theme, t);
        // Checks all four marks after each choice: for t = 2 only the third may be set. A mark
        // that was never cleared would show here.
        for (CommandId u = 0; u < 4; ++u) EXPECT_EQ(Checked(app->MenuBar(), ViewThemeLight + u), u == t) << t << u;
    }

    // A favourite appears at the top of the encoding popup with a star and carries the check mark.
    Run(ViewEncodingAddFavorite);
    ASSERT_EQ(app->Settings().encodingFavorites.size(), 1u);
    HMENU encoding = GetSubMenu(Top(4), 0);
    EXPECT_EQ(Label(encoding, 0), EncodingFavoriteLabel(EncodingId::ShiftJis));
    EXPECT_TRUE(Checked(app->MenuBar(), EncodingFavorite(0)));
    // The current encoding is already a favourite, so adding it again is not offered and the list
    // gets no duplicate.
    EXPECT_FALSE(app->Commands().IsEnabled(ViewEncodingAddFavorite));
    Run(ViewEncodingAscii + 1);
    // The mark belongs to the encoding in use, not to being a favourite: it goes when another
    // encoding is chosen, while the favourite stays.
    EXPECT_FALSE(Checked(app->MenuBar(), EncodingFavorite(0)));
    Run(EncodingFavorite(0));
    EXPECT_EQ(app->CurrentEncoding(), EncodingId::ShiftJis);
    Run(ViewEncodingClearFavorites);
    EXPECT_TRUE(app->Settings().encodingFavorites.empty());

    Run(EditReadOnly);
    EXPECT_FALSE(Checked(app->MenuBar(), EditReadOnly));
}

TEST_F(AppMenuTest, RecentFilesFillTheFileMenuAndReopen) {
    Start();
    std::vector<std::wstring> paths;
    // Nine files, one more than the file menu lists directly, so the popup for the rest has to
    // appear. The newest comes first: recent[0] is paths[8] and recent[8] is paths[0].
    for (int i = 0; i < 9; ++i) {
        paths.push_back(MakeFile(L"recent" + std::to_wstring(i) + L".bin", 16 + i));
        ASSERT_TRUE(app->OpenDocument(paths.back()));
    }
    const auto& recent = app->Settings().recentFiles;
    ASSERT_EQ(recent.size(), 9u);
    EXPECT_EQ(recent.front(), paths.back());

    // Items 1 to 8 in the file menu, the ninth in the "more" popup.
    HMENU file = Top(0);
    // Five commands, a separator, eight files, the popup, a separator and exit make 17. The files
    // therefore sit at positions 6 to 13 and the popup at 14.
    ASSERT_EQ(GetMenuItemCount(file), 5 + 1 + 8 + 1 + 1 + 1);
    EXPECT_EQ(Label(file, 6), L"1 " + recent[0]);
    EXPECT_EQ(Label(file, 13), L"8 " + recent[7]);
    HMENU more = GetSubMenu(file, 14);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(Label(file, 14), LookupText("menu.file.more_recent"));
    ASSERT_EQ(GetMenuItemCount(more), 1);
    EXPECT_EQ(Label(more, 0), L"9 " + recent[8]);

    // Index 8 is the ninth and oldest file. Opening it again moves it to the front without a
    // second entry, so the size stays at nine.
    Run(FileRecent(8));
    EXPECT_EQ(app->Document().Path(), paths[0]);
    EXPECT_EQ(app->Settings().recentFiles.front(), paths[0]);
    EXPECT_EQ(app->Settings().recentFiles.size(), 9u);
}

TEST_F(AppMenuTest, RelativePathIsRememberedAbsolute) {
    const std::wstring path = MakeFile(L"relative.bin", 8);
    wchar_t previous[MAX_PATH] = {};
    // The current directory belongs to the whole process, so it is saved here and put back as soon
    // as the file is open.
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(dir.Path().wstring().c_str()));
    Start();
    // Kept in a variable and not asserted on the spot: a failing ASSERT would leave the test
    // before the directory is restored, and later tests would run inside a folder about to be
    // deleted.
    const bool opened = app->OpenDocument(L"relative.bin");
    SetCurrentDirectoryW(previous);
    ASSERT_TRUE(opened);
    ASSERT_EQ(app->Settings().recentFiles.size(), 1u);
    EXPECT_EQ(app->Settings().recentFiles[0], app->Document().Path());
    // Compared without regard to case, since Windows may return the same path in another spelling
    // of its letters.
    EXPECT_EQ(_wcsicmp(app->Settings().recentFiles[0].c_str(), path.c_str()), 0);
}

TEST_F(AppMenuTest, StatusTextsForAKnownDocumentAndCaret) {
    // The expected texts below hold English words and the English digit grouping, so the language
    // must not depend on the machine.
    SetStringTableLanguage(L"en-US");
    Start(MakeFile(L"status.bin", 3000));
    HWND view = app->View().Window();
    // The caret starts at offset 0, so three steps give the 0x00000003 expected below.
    for (int i = 0; i < 3; ++i) SendMessageW(view, WM_KEYDOWN, VK_RIGHT, 0);
    PumpPending();
    ASSERT_EQ(app->View().Caret(), 3u);
    const std::wstring zoom = L"  " + LookupText("status.zoom") + L": 100%";
    const std::wstring head =
        LookupText("status.offset") + L": 0x00000003  " + LookupText("status.encoding") + L": ASCII";
    EXPECT_EQ(app->StatusLine(), head + L"  " + LookupText("status.readonly") + zoom);
    // 3000 / 1024 is 2.93, shown with one decimal as 2.9 KB.
    EXPECT_EQ(app->FileSizeText(), L"3,000 bytes (2.9 KB)");
    EXPECT_EQ(app->SelectionText(), L""); // a caret alone counts nothing
    EXPECT_EQ(app->MessageLine(), L"");

    Run(EditReadOnly);
    // Once the document is editable, the editing mode takes the place of the read-only note; the
    // parts before and after stay as they were.
    EXPECT_EQ(app->StatusLine(),
              head + L"  " + LookupText("status.mode") + L": " + LookupText("status.mode.overwrite") + zoom);
    // Insert mode only briefly: its blink timer keeps a slow software renderer busy.
    SendMessageW(view, WM_KEYDOWN, VK_INSERT, 0);
    // Asks the window to refresh its texts directly, without pumping messages, so the insert
    // mode's timer does not get to run in between.
    SendMessageW(app->MainWindow(), WM_APP_VIEW_CHANGED, 0, 0);
    EXPECT_NE(app->StatusLine().find(LookupText("status.mode.insert")), std::wstring::npos) << app->StatusLine();
    // The key toggles, so this returns to overwrite mode before the byte is typed.
    SendMessageW(view, WM_KEYDOWN, VK_INSERT, 0);
    // Two hex digits make one byte, so 7 and F write 0x7F at the caret. The modified note then has
    // to appear just before the zoom.
    SendMessageW(view, WM_CHAR, L'7', 0);
    SendMessageW(view, WM_CHAR, L'F', 0);
    PumpPending();
    EXPECT_NE(app->StatusLine().find(L"  " + LookupText("status.modified") + zoom), std::wstring::npos)
        << app->StatusLine();

    Run(ViewZoomIn);
    EXPECT_NE(app->StatusLine().find(LookupText("status.zoom") + L": 110%"), std::wstring::npos) << app->StatusLine();
    Run(ViewZoomReset);
    EXPECT_NE(app->StatusLine().find(zoom), std::wstring::npos);

    Run(EditSelectAll);
    EXPECT_EQ(app->SelectionText(), LookupText("status.selected_bytes") + L" 3,000 bytes");
    // Escape drops the selection and the count with it.
    SendMessageW(view, WM_KEYDOWN, VK_ESCAPE, 0);
    PumpPending();
    EXPECT_FALSE(app->View().HasSelection());
    EXPECT_EQ(app->SelectionText(), L"");
    // Plain caret keys after Escape must not begin a new selection, so the count stays empty.
    SendMessageW(view, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(view, WM_KEYDOWN, VK_RIGHT, MAKELPARAM(1, 0));
    SendMessageW(view, WM_KEYDOWN, VK_END, 0);
    PumpPending();
    EXPECT_EQ(app->SelectionText(), L"");

    // Each language's own word, in the form its count takes.
    Run(EditSelectAll);
    // Switches only the string table; no command runs and no menu is rebuilt. The message after it
    // makes the window build its texts again in the new language.
    SetStringTableLanguage(L"ru-RU");
    SendMessageW(app->MainWindow(), WM_APP_VIEW_CHANGED, 0, 0);
    // The search starts at "000", so the character Russian puts between the 3 and the zeros does
    // not matter to the test.
    EXPECT_NE(app->FileSizeText().find(L"000 \u0431\u0430\u0439\u0442 ("), std::wstring::npos); // "байт" after 3000
    SetStringTableLanguage(L"de-DE");
    SendMessageW(app->MainWindow(), WM_APP_VIEW_CHANGED, 0, 0);
    EXPECT_EQ(app->SelectionText(), LookupText("status.selected_bytes") + L" 3.000 Byte");
    SetStringTableLanguage(L"en-US");
    SendMessageW(app->MainWindow(), WM_APP_VIEW_CHANGED, 0, 0);

    // The owner draw paints without failing and the bar keeps the two-line height.
    RECT bar{};
    GetWindowRect(app->StatusBar(), &bar);
    // At least, not exactly: the height may grow with the font and the display scaling.
    EXPECT_GE(bar.bottom - bar.top, 40);
    // RDW_UPDATENOW makes the bar paint before the call returns, so the drawing code runs within
    // this line and not at some later pump.
    EXPECT_TRUE(RedrawWindow(app->StatusBar(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW));
}

TEST_F(AppMenuTest, ClipboardProgressFillsTheMessageAreaAndFailuresStayFourSeconds) {
    SetStringTableLanguage(L"en-US");
    Start(MakeFile(L"clip.bin", 64));
    // No transfer takes place: the reports are handed to the window by hand, which makes every
    // phase reachable at once. Here 50 of 200 gives 25%.
    ClipboardProgress report;
    report.done = 50;
    report.total = 200;
    app->OnClipboardProgress(report);
    EXPECT_EQ(app->MessageLine(),
              LookupText("status.clipboard_copying") + L" 25%  " + LookupText("status.clipboard_cancel_hint"));
    // Once the data is being handed over, the percentage and the hint about cancelling give way to
    // a plain text.
    report.phase = ClipboardPhase::Committing;
    report.done = 200;
    app->OnClipboardProgress(report);
    EXPECT_EQ(app->MessageLine(), LookupText("status.clipboard_publishing"));

    ClipboardProgress cancelled;
    cancelled.phase = ClipboardPhase::Finished;
    // The operation picks the wording: a cancelled paste is reported as a paste and not as a copy.
    cancelled.operation = ClipboardOperation::Paste;
    cancelled.cancelled = true;
    app->OnClipboardProgress(cancelled);
    EXPECT_TRUE(app->TransientMessageActive());
    EXPECT_EQ(app->MessageLine(), LookupText("status.paste_cancelled"));
    // Sends the timer message by hand instead of waiting four seconds; the message must be gone
    // right after it.
    SendMessageW(app->MainWindow(), WM_TIMER, 1, 0);
    EXPECT_EQ(app->MessageLine(), L"");

    ClipboardProgress done;
    done.phase = ClipboardPhase::Finished;
    done.succeeded = true;
    app->OnClipboardProgress(done);
    // A success needs no message of its own. Only the cancelled end above left one for the timer
    // to clear.
    EXPECT_FALSE(app->TransientMessageActive());
}

// Tools > Strings lists the strings of the document, or of the selection, and a double-click on one selects
// its bytes in the hex view; opening another file empties the list.
TEST_F(AppMenuTest, StringsCommandListsTheStringsAndSelectsOne) {
    const std::wstring path = dir.File(L"strings.bin");
    std::vector<std::uint8_t> bytes(64, 0);
    // "first" fills the offsets 4 to 8 and "second" 40 to 45. The terminators are not copied; the
    // zeros around the texts end them.
    for (const auto& [at, text] : {std::pair{4, "first"}, std::pair{40, "second"}})
        std::copy(text, text + std::strlen(text), bytes.begin() + at);
    ASSERT_TRUE(test::WriteFileBytes(path, bytes));
    Start(path);
    Run(ToolsStrings);
    StringsWindow& strings = app->Strings();
    ASSERT_TRUE(IsWindowVisible(strings.Window()));
    // The search runs in the background and reports through messages, so waiting without pumping
    // would never see it finish. The 200 rounds of at least 5 ms bound the wait if it hangs.
    for (int i = 0; i < 200 && strings.Running(); ++i) {
        Sleep(5);
        PumpPending();
    }
    ASSERT_EQ(strings.RowCount(), 2u);
    EXPECT_EQ(strings.RowText(1), "second");
    HWND list = strings.List();
    RECT item{};
    ASSERT_TRUE(ListView_GetItemRect(list, 1, &item, LVIR_LABEL));
    // The middle of the second row's label, in the list's own client coordinates, as a mouse
    // message needs them.
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(list, WM_LBUTTONUP, 0, at);
    PumpPending();
    ASSERT_TRUE(app->View().HasSelection());
    // The ends may come in either order, depending on the direction of the selection. Both are
    // inclusive: six bytes from 40 end at 45.
    EXPECT_EQ(std::min(app->View().SelectionFirst(), app->View().SelectionLast()), 40u);
    EXPECT_EQ(std::max(app->View().SelectionFirst(), app->View().SelectionLast()), 45u);

    // With the selection "second" only, one string is found.
    Run(ToolsStrings);
    for (int i = 0; i < 200 && strings.Running(); ++i) {
        Sleep(5);
        PumpPending();
    }
    ASSERT_EQ(strings.RowCount(), 1u);
    // The offset counts from the start of the document, not of the selection, which would give 0.
    EXPECT_EQ(strings.Row(0).offset, 40u);

    ASSERT_TRUE(app->OpenDocument(MakeFile(L"other.bin", 8)));
    EXPECT_EQ(strings.RowCount(), 0u);
}

TEST_F(AppMenuTest, CopyAndBookmarkCommandsReachTheirFeatures) {
    const std::wstring path = dir.File(L"copy.bin");
    ASSERT_TRUE(test::WriteFileBytes(path, {0x01, 0xAB, 0xFF}));
    Start(path);
    EXPECT_FALSE(app->Commands().IsEnabled(EditCopy)); // no selection yet
    Run(EditSelectAll);
    ASSERT_TRUE(app->Commands().IsEnabled(EditCopy));
    EXPECT_FALSE(app->Commands().IsEnabled(EditCut)); // read-only
    Run(EditCopy);
    ASSERT_TRUE(OpenClipboard(app->MainWindow()));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    // The text is copied while the memory is locked and the clipboard open. The handle belongs to
    // the clipboard, so it is unlocked but not freed, and must not be used after CloseClipboard.
    std::wstring text = data != nullptr ? static_cast<const wchar_t*>(GlobalLock(data)) : L"";
    if (data != nullptr) GlobalUnlock(data);
    CloseClipboard();
    EXPECT_NE(text.find(L"01"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"FF"), std::wstring::npos) << text;
    Run(EditCopyAsBase64);
    // The bytes 01 AB FF are the bits 000000 011010 101111 111111, that is 0, 26, 47 and 63, or
    // "Aav/" in Base64. Three bytes fill one group, so there is no padding.
    EXPECT_EQ(test::ClipboardText(), L"Aav/");
    Run(EditCopyAsCArray);
    EXPECT_EQ(test::ClipboardText(), L"unsigned char data[3] = {\r\n    0x01, 0xAB, 0xFF\r\n};");

    EXPECT_FALSE(app->Commands().IsEnabled(BookmarkClear));
    Run(BookmarkAdd);
    EXPECT_EQ(app->Bookmarks().Count(), 1u);
    EXPECT_TRUE(app->Commands().IsEnabled(BookmarkClear));
    Run(BookmarkClear);
    EXPECT_EQ(app->Bookmarks().Count(), 0u);

    // Opening a file drops the bookmarks of the previous one.
    Run(BookmarkAdd);
    ASSERT_EQ(app->Bookmarks().Count(), 1u);
    ASSERT_TRUE(app->OpenDocument(MakeFile(L"next.bin", 8)));
    EXPECT_EQ(app->Bookmarks().Count(), 0u);
}

// The commands that open a modal dialog open it over the main window, which is disabled meanwhile.
TEST_F(AppMenuTest, DialogCommandsOpenTheirDialogs) {
    Start(MakeFile(L"dialogs.bin", 256));
    struct Case {
        CommandId id;
        const wchar_t* className;
    };
    const Case cases[] = {
        {ViewGoTo, L"Zantor.PromptDialog"},    {ViewFind, L"Zantor.SearchDialog"},
        {ViewReplace, L"Zantor.SearchDialog"}, {ToolsChecksums, L"Zantor.ChecksumDialog"},
        {SettingsFont, L"Zantor.FontDialog"},  {HelpAbout, L"Zantor.AboutDialog"},
    };
    HWND main = app->MainWindow();
    for (const Case& c : cases) {
        std::atomic<bool> found{false};
        std::atomic<bool> ownerDisabled{false};
        // Has to run before the command is sent, because SendMessageW returns only when the dialog
        // has closed. The thread looks for the window by class every 50 ms, up to 200 times, notes
        // whether the owner is disabled and then closes the dialog.
        std::thread closer([&] {
            for (int i = 0; i < 200 && !found; ++i) {
                HWND dialog = FindWindowW(c.className, nullptr);
                if (dialog != nullptr && IsWindowVisible(dialog)) {
                    found = true;
                    ownerDisabled = !IsWindowEnabled(main);
                    // Posted, not sent, so the thread does not wait while the dialog's own loop
                    // takes the message and ends.
                    PostMessageW(dialog, WM_CLOSE, 0, 0);
                }
                Sleep(50);
            }
        });
        SendMessageW(main, WM_COMMAND, c.id, 0);
        closer.join();
        // Read after the join, when the thread has written both flags. The owner must be enabled
        // again and the dialog gone, or the next case could find the old window: find and replace
        // share a class.
        EXPECT_TRUE(found) << c.id;
        EXPECT_TRUE(ownerDisabled) << c.id;
        EXPECT_TRUE(IsWindowEnabled(main)) << c.id;
        EXPECT_EQ(FindWindowW(c.className, nullptr), nullptr) << c.id;
    }
}

// View > Overview counts the selection, or the whole document without one, in a window of its own; a click
// on its entropy plot moves the hex view's caret to the offset under it.
TEST_F(AppMenuTest, OverviewCountsTheDocumentAndAClickOnItsPlotMovesTheCaret) {
    const std::size_t size = 300000;
    Start(MakeFile(L"overview.bin", size));
    Run(ViewOverview);
    const OverviewWindow& overview = app->Overview();
    ASSERT_NE(overview.Window(), nullptr);
    EXPECT_TRUE(IsWindowVisible(overview.Window()));
    EXPECT_EQ(GetWindow(overview.Window(), GW_OWNER), app->MainWindow());
    // The count runs on a worker, and messages must keep flowing meanwhile. The snapshot is taken
    // only when the worker has stopped, so its numbers are final.
    ASSERT_TRUE(test::PumpUntil([&] { return !overview.Worker().Running(); }, 20000));
    OverviewSnapshot result = overview.Worker().Snapshot();
    ASSERT_EQ(result.state, OverviewState::Finished);
    EXPECT_EQ(result.offset, 0u);
    EXPECT_EQ(result.length, size);
    EXPECT_EQ(result.done, size);

    const RECT plot = overview.EntropyPlot();
    const int x = plot.left + (plot.right - plot.left) / 2;
    SendMessageW(overview.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, (plot.top + plot.bottom) / 2));
    SendMessageW(overview.Window(), WM_LBUTTONUP, 0, MAKELPARAM(x, (plot.top + plot.bottom) / 2));
    PumpPending();
    // The plot has a border of one pixel on each side, so the data spans its width less two. In a
    // plot 402 pixels wide, a click 201 from the left gives 200 / 400 * 300000 = 150000.
    const double expected = static_cast<double>(x - plot.left - 1) / (plot.right - plot.left - 2) * size;
    // One pixel stands for many bytes, so the caret is allowed to be off by half a percent, here
    // 1500 bytes.
    EXPECT_NEAR(static_cast<double>(app->View().Caret()), expected, size / 200.0);

    // With a selection the command counts only that.
    Run(EditSelectAll);
    Run(ViewOverview);
    ASSERT_TRUE(test::PumpUntil([&] { return !overview.Worker().Running(); }, 20000));
    result = overview.Worker().Snapshot();
    EXPECT_EQ(result.length, size);
    // The selection covers the whole document, so the length alone could not tell the two cases
    // apart; the status text does.
    EXPECT_NE(overview.StatusText().find(LookupText("overview.selection")), std::wstring::npos);
    // Opening another file stops the run and leaves its counts alone.
    ASSERT_TRUE(app->OpenDocument(MakeFile(L"next.bin", 8)));
    EXPECT_FALSE(overview.Worker().Running());
}

// The open dialog names its file types in the current language and starts beside the open file.
TEST_F(AppMenuTest, OpenDialogFiltersAndStartsInTheFolderOfTheDocument) {
    SetStringTableLanguage(L"de-DE");
    const std::wstring folder = dir.File(L"sub");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring path = folder + L"\\shown.bin";
    ASSERT_TRUE(test::WriteFileBytes(path, test::RandomBytes(16, 1)));
    Start(path);
    std::atomic<bool> found{false};
    std::wstring typeText, startFolder;
    // The open dialog is modal, so it is read and cancelled from this thread while the command
    // below waits.
    std::thread closer([&] {
        for (int i = 0; i < 200 && !found; ++i) {
            HWND dialog = FindWindowW(L"#32770", nullptr);
            DWORD pid = 0;
            if (dialog != nullptr) GetWindowThreadProcessId(dialog, &pid);
            // "#32770" is the class of every standard dialog, so another program's may be found
            // first. Comparing the process id keeps the test from reading or cancelling a foreign
            // window.
            if (dialog != nullptr && pid == GetCurrentProcessId() && IsWindowVisible(dialog)) {
                Sleep(200); // the dialog fills its controls after it shows
                wchar_t text[MAX_PATH] = {};
                if (HWND types = GetDlgItem(dialog, cmb1)) {
                    // Entry 0 of the file type box. The pointer may be sent along because the
                    // dialog lives in the same process.
                    SendMessageW(types, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
                    typeText = text;
                }
                text[0] = L'\0';
                SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(text));
                startFolder = text;
                // Set after both texts are stored, and the main thread reads them only after the
                // join, so the plain strings need no lock.
                found = true;
                PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            }
            Sleep(50);
        }
    });
    Run(FileOpen);
    closer.join();
    ASSERT_TRUE(found);
    EXPECT_EQ(typeText, LookupText("dialog.filter.all_files"));
    // Compares without regard to case, as file names are compared on Windows; -1 means the strings
    // end at their terminator.
    EXPECT_EQ(CompareStringOrdinal(startFolder.c_str(), -1, folder.c_str(), -1, TRUE), CSTR_EQUAL)
        << std::string(startFolder.begin(), startFolder.end());
}

TEST(FileDialogFilter, LabelsPatternsAndFolders) {
    // Each label and pattern ends in a null character, and one more closes the list: 19 + 4 + 7 +
    // 6 + 1 = 37. The length is given because a string built from the pointer alone would end at
    // the first null.
    EXPECT_EQ(BuildFileFilter({{L"Alle Dateien (*.*)", L"*.*"}, {L"Muster", L"*.zsp"}}),
              std::wstring(L"Alle Dateien (*.*)\0*.*\0Muster\0*.zsp\0\0", 37));
    EXPECT_EQ(BuildFileFilter({}), std::wstring(1, L'\0'));
    EXPECT_EQ(FolderOfFile(L"C:\\data\\file.bin"), L"C:\\data");
    // The root keeps its backslash, since "C:" alone means the current folder of that drive and
    // not its root.
    EXPECT_EQ(FolderOfFile(L"C:\\file.bin"), L"C:\\");
    EXPECT_EQ(FolderOfFile(L"\\\\server\\share\\f"), L"\\\\server\\share");
    EXPECT_EQ(FolderOfFile(L"file.bin"), L"");
}

// One item of a menu as it was shown: a command or a submenu, greyed or not, checked or not.
struct ShownItem {
    std::wstring where;
    CommandId id = 0;
    bool submenu = false;
    bool greyed = false;
    bool checked = false;
};

// Every item of menu and of its submenus. With owner, each menu is first announced to it as the system
// announces a menu that opens, so the states read are those the user sees.
void CollectItems(HWND owner, HMENU menu, const std::wstring& where, std::vector<ShownItem>& out) {
    // Must come before the states are read, since the owner may set them only now. The context
    // menu passes no owner: it is already on screen, so the system has announced it.
    if (owner != nullptr) SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if ((state & MF_SEPARATOR) != 0) continue;
        ShownItem item;
        item.where = where + L" > " + Label(menu, static_cast<UINT>(i));
        HMENU submenu = GetSubMenu(menu, i);
        item.submenu = submenu != nullptr;
        item.id = item.submenu ? 0 : GetMenuItemID(menu, i);
        item.greyed = (state & MF_GRAYED) != 0;
        item.checked = (state & MF_CHECKED) != 0;
        out.push_back(item);
        // The item is stored before its submenu is entered, so the list runs in the order of the
        // menu, and the path grows by one label per level.
        if (submenu != nullptr) CollectItems(owner, submenu, item.where, out);
    }
}

// Reads the context menu the main window shows for the hex view, from another thread while it is up.
std::vector<ShownItem> ShowContextMenuAndRead(AppWindow& app) {
    std::vector<ShownItem> items;
    std::atomic<bool> shown{false};
    // The menu's own loop holds the calling thread inside SendMessageW below, so a second thread
    // has to read the menu and end it. It fills items while the caller waits, and the join comes
    // before anyone else reads them.
    std::thread reader([&] {
        for (int i = 0; i < 200 && !shown; ++i) {
            HWND popup = FindWindowW(L"#32768", nullptr);
            if (popup != nullptr && IsWindowVisible(popup)) {
                // "#32768" is the system's class for popup menu windows; MN_GETHMENU asks such a
                // window for the menu it shows.
                CollectItems(nullptr, reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0)), L"context",
                             items);
                shown = true;
                // Escape closes the menu without choosing anything, so reading it changes no
                // state. It is posted so that the menu loop picks it up.
                PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
            }
            Sleep(50);
        }
    });
    POINT point{200, 200};
    // The point lives on this stack frame; its address may be passed because the call returns only
    // after the menu has closed.
    SendMessageW(app.MainWindow(), WM_APP_EDIT_CONTEXT_MENU, reinterpret_cast<WPARAM>(app.View().Window()),
                 reinterpret_cast<LPARAM>(&point));
    reader.join();
    EXPECT_TRUE(shown) << "no context menu";
    return items;
}

// What the registry says about every item; a submenu opens whenever no save or transfer runs.
void ExpectItemsFollowTheRegistry(const std::vector<ShownItem>& items, const CommandRegistry& registry) {
    for (const ShownItem& item : items) {
        if (item.submenu) {
            EXPECT_FALSE(item.greyed) << item.where;
            continue;
        }
        EXPECT_EQ(item.greyed, !registry.IsEnabled(item.id)) << item.where << " (" << item.id << ")";
        EXPECT_EQ(item.checked, registry.IsChecked(item.id)) << item.where << " (" << item.id << ")";
    }
}

bool Shows(const std::vector<ShownItem>& items, CommandId id, bool enabled) {
    // True if the item's state is the one asked for: with enabled true, an item that is not
    // greyed. A missing item is reported as a failure, since the false returned would otherwise
    // pass wherever a disabled item is expected.
    for (const ShownItem& item : items)
        if (!item.submenu && item.id == id) return item.greyed != enabled;
    ADD_FAILURE() << "no item " << id;
    return false;
}

// The selection and the editing mode change without a rebuild of the menus; what each menu shows when
// it opens must still be what its commands say, in the menu bar and in the context menu alike.
TEST_F(AppMenuTest, EveryItemShowsItsCommandsStateWhenItsMenuOpens) {
    SetStringTableLanguage(L"en-US");
    Start(MakeFile(L"states.bin", 64));
    Run(ViewEncodingAddFavorite); // a favourite item with a check mark
    // Puts text on the clipboard, so that whether paste is offered depends only on the editing
    // mode.
    ASSERT_TRUE(test::PutClipboardText(app->MainWindow(), L"41 42"));
    struct Case {
        const char* name;
        bool editable;
        bool selection;
    };
    const Case cases[] = {
        {"read-only, selection", false, true},
        {"read-only, no selection", false, false},
        {"editable, selection", true, true},
        {"editable, no selection", true, false},
        {"read-only again, selection", false, true},
    };
    HWND view = app->View().Window();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The command toggles, so it is sent only when the mode differs from the one the case
        // needs.
        if (app->View().Editable() != c.editable) Run(EditReadOnly);
        if (c.selection) {
            Run(EditSelectAll);
        } else {
            SendMessageW(view, WM_KEYDOWN, VK_ESCAPE, 0);
            PumpPending();
        }
        // Makes sure the case was really set up; the checks after it would otherwise describe
        // another state.
        ASSERT_EQ(app->View().HasSelection(), c.selection);
        ASSERT_EQ(app->View().Editable(), c.editable);

        std::vector<ShownItem> bar;
        for (int top = 0; top < GetMenuItemCount(app->MenuBar()); ++top)
            CollectItems(app->MainWindow(), Top(top), Label(app->MenuBar(), top), bar);
        // A guard against an empty or short list, for which the loop over the items would pass
        // without checking much.
        ASSERT_GT(bar.size(), 80u);
        ExpectItemsFollowTheRegistry(bar, app->Commands());
        std::vector<ShownItem> context = ShowContextMenuAndRead(*app);
        ASSERT_EQ(context.size(), 13u); // nine commands, the copy-as submenu and its four formats
        ExpectItemsFollowTheRegistry(context, app->Commands());

        // And the registry says what the user expects.
        for (std::vector<ShownItem>* items : {&bar, &context}) {
            EXPECT_EQ(Shows(*items, EditCopy, true), c.selection);
            // Relies on the ids of the formats following one another without a gap from C array to
            // hex string.
            for (CommandId format = EditCopyAsCArray; format <= EditCopyAsHexString; ++format)
                EXPECT_EQ(Shows(*items, format, true), c.selection) << format;
            // Cutting removes bytes, so it needs a selection and an editable document; copying
            // needs only the selection, and pasting only the editable document.
            EXPECT_EQ(Shows(*items, EditCut, true), c.selection && c.editable);
            EXPECT_EQ(Shows(*items, EditPaste, true), c.editable);
        }
        EXPECT_EQ(Checked(app->MenuBar(), EditReadOnly), !c.editable);
        EXPECT_TRUE(Checked(app->MenuBar(), EncodingFavorite(0)));
        EXPECT_TRUE(Checked(app->MenuBar(), ViewEncodingAscii));
    }
}

// The menu bar opened from the keyboard, as the system opens it: the copy-as formats follow the selection.
TEST_F(AppMenuTest, EditMenuOpenedFromTheKeyboardOffersCopyAsForASelection) {
    SetStringTableLanguage(L"en-US");
    Start(MakeFile(L"keyboard.bin", 64));
    Run(EditSelectAll); // after the last rebuild of the menus
    std::atomic<bool> shown{false};
    // Both flags start as true, the failing value, so a menu that was never read cannot pass for
    // one with its items enabled.
    std::atomic<bool> copyAsGreyed{true};
    std::atomic<bool> formatGreyed{true};
    std::thread reader([&] {
        for (int i = 0; i < 200 && !shown; ++i) {
            HWND popup = FindWindowW(L"#32768", nullptr);
            if (popup != nullptr && IsWindowVisible(popup)) {
                HMENU menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
                // Other popups may show up first, so only the edit menu counts. Any other one is
                // closed below and the search goes on.
                if (menu == Top(1)) {
                    copyAsGreyed = Greyed(menu, 5);
                    formatGreyed = Greyed(GetSubMenu(menu, 5), 0);
                    shown = true;
                }
                // One Escape closes the popup, the next leaves the menu bar.
                PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
                Sleep(200);
                PostMessageW(app->MainWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
            }
            Sleep(50);
        }
        if (!shown) {
            // Whatever opened instead, the menu loop must end for the test to go on.
            for (int k = 0; k < 3; ++k) PostMessageW(app->MainWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
        }
    });
    // Does what Alt+E does: the system opens the menu whose access key is this letter, which is
    // why the test fixes English first. The call returns when the menu loop ends.
    SendMessageW(app->MainWindow(), WM_SYSCOMMAND, SC_KEYMENU, L'e');
    reader.join();
    ASSERT_TRUE(shown) << "the edit menu did not open";
    EXPECT_FALSE(copyAsGreyed);
    EXPECT_FALSE(formatGreyed);
}

TEST_F(AppMenuTest, ContextMenuHoldsTheEditCommands) {
    Start(MakeFile(L"context.bin", 32));
    std::atomic<bool> shown{false};
    std::atomic<int> items{0};
    // Starts as false, as does the next flag, so only a menu that was really read can make the
    // checks below pass.
    std::atomic<bool> readOnlyChecked{false};
    std::atomic<bool> undoGreyed{false};
    std::thread closer([&] {
        for (int i = 0; i < 200 && !shown; ++i) {
            HWND popup = FindWindowW(L"#32768", nullptr);
            if (popup != nullptr && IsWindowVisible(popup)) {
                HMENU menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
                // Counts positions, so separators are included and the copy-as submenu counts
                // once, without its formats.
                items = GetMenuItemCount(menu);
                readOnlyChecked = (GetMenuState(menu, EditReadOnly, MF_BYCOMMAND) & MF_CHECKED) != 0;
                undoGreyed = (GetMenuState(menu, EditUndo, MF_BYCOMMAND) & MF_GRAYED) != 0;
                shown = true;
                PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
            }
            Sleep(50);
        }
    });
    POINT point{200, 200};
    SendMessageW(app->MainWindow(), WM_APP_EDIT_CONTEXT_MENU, reinterpret_cast<WPARAM>(app->View().Window()),
                 reinterpret_cast<LPARAM>(&point));
    closer.join();
    ASSERT_TRUE(shown);
    EXPECT_EQ(items, 11);
    EXPECT_TRUE(readOnlyChecked);
    EXPECT_TRUE(undoGreyed);
    EXPECT_FALSE(app->View().Editable()); // nothing chosen, nothing done
}

} // namespace
} // namespace ztr

namespace ztr {
namespace {

// The compare runs as the main window's comparing activity: its commands wait meanwhile, and an edit
// typed in the compare window's left view is an edit of the main window's document.
TEST_F(AppMenuTest, CompareRunsAsTheComparingActivityAndItsEditsAreTheDocuments) {
    constexpr std::size_t kSize = std::size_t{64} << 20; // more than one slice of reading
    std::vector<std::uint8_t> bytes(kSize, 0);
    const std::wstring first = dir.File(L"first.bin");
    const std::wstring second = dir.File(L"second.bin");
    ASSERT_TRUE(test::WriteFileBytes(first, bytes));
    // Only the last byte differs, so the compare has to read both files to the end before it finds
    // anything.
    bytes.back() = 1;
    ASSERT_TRUE(test::WriteFileBytes(second, bytes));
    bytes.clear();
    Start(first);
    SendMessageW(app->MainWindow(), WM_COMMAND, EditReadOnly, 0); // editable
    ASSERT_TRUE(app->CompareWith(second));
    CompareWindow& compare = app->Comparison();
    // Checked before any message is pumped, while the compare cannot yet have reported its end;
    // the busy state would otherwise be missed.
    EXPECT_EQ(app->CurrentActivity(), Activity::Comparing);
    EXPECT_FALSE(app->Commands().IsEnabled(FileSave));
    EXPECT_FALSE(app->Commands().IsEnabled(FileCompare));
    ASSERT_TRUE(test::PumpUntil([&] { return app->CurrentActivity() == Activity::Idle; }, 60000));
    // One range of one byte at the last offset, 67108863, with the same position on both sides.
    EXPECT_EQ(compare.Ranges(), (std::vector<DiffRange>{MakeDiffRange(kSize - 1, 1, kSize - 1, 1)}));
    EXPECT_TRUE(app->Commands().IsEnabled(FileCompare));

    HWND left = compare.Left().Window();
    compare.Left().SetCaret(0, false);
    // Two hex digits at offset 0 make the byte 0x41 in place of 0. The compare's left view works
    // on the main window's document, so the change must show there, in the title and in undo.
    SendMessageW(left, WM_CHAR, L'4', 0);
    SendMessageW(left, WM_CHAR, L'1', 0);
    PumpPending();
    EXPECT_TRUE(app->Document().IsModified());
    EXPECT_EQ(app->Document().Read(0, 1).bytes, std::vector<std::uint8_t>{0x41});
    const std::wstring title = test::WindowTitle(app->MainWindow());
    EXPECT_EQ(title.substr(title.size() - 2), L" *") << title;
    EXPECT_TRUE(app->Commands().IsEnabled(EditUndo));
    // Waits for both: after an edit the new run is first only pending, and in that gap Running
    // alone would already be false while the ranges are still the old ones.
    ASSERT_TRUE(test::PumpUntil([&] { return !compare.RestartPending() && !compare.Running(); }, 60000));
    EXPECT_EQ(compare.Ranges(),
              (std::vector<DiffRange>{MakeDiffRange(0, 1, 0, 1), MakeDiffRange(kSize - 1, 1, kSize - 1, 1)}));
    // Undone in the main window, the compare window sees it and compares again.
    Run(EditUndo);
    EXPECT_FALSE(app->Document().IsModified());
    ASSERT_TRUE(test::PumpUntil([&] { return !compare.RestartPending() && !compare.Running(); }, 60000));
    EXPECT_EQ(compare.Ranges(), (std::vector<DiffRange>{MakeDiffRange(kSize - 1, 1, kSize - 1, 1)}));

    // A close while it runs waits for the compare to stop, then closes.
    compare.SetMode(CompareMode::Aligned);
    ASSERT_EQ(app->CurrentActivity(), Activity::Comparing);
    // Posted, so that it is handled inside the pump, together with the messages by which the
    // compare reports that it has stopped. The window's handle turns null once it is gone, while
    // the AppWindow object lives on until TearDown.
    PostMessageW(app->MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(test::PumpUntil([&] { return app->MainWindow() == nullptr; }, 20000));
}

} // namespace
} // namespace ztr
