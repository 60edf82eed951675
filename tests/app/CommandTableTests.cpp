// The command table as data: which ids exist under which names, when each is enabled, and that the
// menus and keys made from it reach every command.
#include "app/CommandTable.h"

#include "app/Accelerators.h"
#include "app/CommandRegistry.h"
#include "app/Menus.h"
#include "i18n/LanguageFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <utility>

namespace ztr {
namespace {

using namespace commands;

TEST(CommandTable, EveryCommandOnceWithItsNameInRegistrationOrder) {
    const auto& list = AppCommandList();
    // The terms add up to 96. This is an ASSERT because the checks below index the list directly,
    // up to list[35], and must not run on a shorter one.
    ASSERT_EQ(list.size(), 16u + 3u + 1u + 15u + 15u + 16u + 3u + 4u + 3u + 5u + 1u + 4u + 2u /* undo, redo */ +
                               4u /* find next, previous, highlight, history */ + 1u /* replace */ +
                               1u /* strings */ + 1u /* overview */ + 1u /* compare */);
    std::set<CommandId> seen;
    // The set refuses an id it already holds, so second is false for a duplicate. The filled set
    // is used again at the end of the test.
    for (const CommandEntry& entry : list) EXPECT_TRUE(seen.insert(entry.id).second) << entry.id;

    // Families first, then the single commands in the order of the menus, from FileOpen to HelpAbout.
    EXPECT_EQ(list[0].id, 4000u);
    EXPECT_EQ(list[0].name, L"FileRecent0");
    EXPECT_EQ(list[15].name, L"FileRecent15");
    EXPECT_EQ(list[16].id, 1200u);
    // The families lie end to end: 16 recent files at 0 to 15, 3 favourites at 16 to 18, then the
    // system language and 15 others at 19 to 34. That puts FileOpen, the first single command, at
    // 35.
    EXPECT_EQ(list[18].name, L"EncodingFavorite2");
    EXPECT_EQ(list[19].id, 1300u);
    EXPECT_EQ(list[19].name, L"LanguageSystem");
    EXPECT_EQ(list[20].name, L"Language1");
    // Language ids count up from 1300 as the positions count up from 19, so Language15 has id 1315
    // at position 19 + 15 = 34.
    EXPECT_EQ(list[34].id, 1315u);
    EXPECT_EQ(list[34].name, L"Language15");
    EXPECT_EQ(list[35].name, L"FileOpen");
    EXPECT_EQ(list.back().name, L"HelpAbout"); // the single commands follow the menus

    // Fixed pairs of number and name, written as literals so that renumbering or renaming one of
    // these commands shows up here. Rows whose id is not in the map are passed over by the loop
    // below.
    const std::map<CommandId, std::wstring> named = {
        {1001, L"FileOpen"},
        {1002, L"FileSave"},
        {1003, L"FileClose"},
        {1040, L"FileSaveAs"},
        {1096, L"FileCompare"},
        {1037, L"EditUndo"},
        {1038, L"EditRedo"},
        {1041, L"EditCut"},
        {1043, L"EditPaste"},
        {1046, L"BookmarkAdd"},
        {1048, L"BookmarkClear"},
        {1004, L"EditReadOnly"},
        {1005, L"ViewFind"},
        {1006, L"ViewGoTo"},
        {1007, L"ViewEncodingAscii"},
        {1011, L"ViewEncodingJapaneseShiftJis"},
        {1018, L"ViewEncodingIndicIsciiDevanagari"},
        {1019, L"ViewEncodingEasternEuropeanWindows1250"},
        {1021, L"ViewEncodingGreekWindows1253"},
        {1100, L"ViewEncodingWesternWindows1252"},
        {1022, L"ViewEncodingAddFavorite"},
        {1024, L"ViewEncodingClearFavorites"},
        {1026, L"ViewThemeCoolSlate"},
        {1028, L"ViewThemeBlack"},
        {1031, L"ViewZoomReset"},
        {1032, L"SettingsFont"},
        {1033, L"SettingsAnalysisDataInspector"},
        {1034, L"SettingsAnalysisStructView"},
        {1035, L"FileExit"},
        {1036, L"HelpAbout"},
        {1060, L"ToolsChecksums"},
        {1061, L"EditCopyAsCArray"},
        {1063, L"EditCopyAsBase64"},
        {1065, L"ViewReplace"},
        {1066, L"ToolsStrings"},
    };
    for (const CommandEntry& entry : list) {
        auto it = named.find(entry.id);
        if (it != named.end()) {
            EXPECT_EQ(entry.name, it->second) << entry.id;
        }
    }
    EXPECT_EQ(seen.count(ViewEditHistory), 1u);
}

// The baseline state: an open, editable document with a selection, the caret inside it and the
// activity left at its default. The tests copy it and alter a few fields. The counts matter too:
// with recentCount 3 the last usable recent file is index 2, and with favoriteCount 1 only
// favourite 0 is usable.
CommandState Editable() {
    CommandState s;
    s.documentOpen = true;
    s.size = 100;
    s.caret = 10;
    s.editable = true;
    s.hasSelection = true;
    s.canDelete = true;
    s.canUndo = true;
    s.canRedo = true;
    s.clipboardHasText = true;
    s.recentCount = 3;
    s.favoriteCount = 1;
    s.bookmarkCount = 1;
    return s;
}

TEST(CommandTable, EnableRulesOverTheStates) {
    CommandState none;
    // Recent files do not depend on an open document, so this state has some in order to show
    // FileRecent(2) enabled without one.
    none.recentCount = 3;
    // The state is plain data, so clearing editable does not clear the flags that go with it; the
    // test sets each one itself.
    CommandState readOnly = Editable();
    readOnly.editable = false;
    readOnly.canDelete = false;
    readOnly.canUndo = false; // the view offers no undo while read-only
    readOnly.canRedo = false;
    // Saving and a clipboard transfer both turn off every command in the table below, even
    // FileExit and HelpAbout. Searching is milder and has a column of mixed values.
    CommandState saving = Editable();
    saving.activity = Activity::Saving;
    CommandState busy = Editable();
    busy.activity = Activity::ClipboardTransfer;
    CommandState searching = Editable();
    searching.activity = Activity::Searching;

    // The columns after the id stand in the same order as the states built above; 1 means enabled.
    struct Row {
        CommandId id;
        bool none, readOnly, editable, saving, busy, searching;
    };
    // Searching leaves commands such as FileOpen, EditCut and EditPaste enabled but turns off
    // EditSelectAll, undo and redo, the bookmark commands and the tools. FileRecent(5) is off in
    // every column because only three recent files exist, so indexes 0 to 2 are the valid ones.
    const Row rows[] = {
        {FileOpen, 1, 1, 1, 0, 0, 1},
        {FileSave, 0, 1, 1, 0, 0, 1},
        {FileSaveAs, 0, 1, 1, 0, 0, 1},
        {FileClose, 0, 1, 1, 0, 0, 1},
        {EditCut, 0, 0, 1, 0, 0, 1},
        {EditCopy, 0, 1, 1, 0, 0, 1},
        {EditPaste, 0, 0, 1, 0, 0, 1},
        {EditDelete, 0, 0, 1, 0, 0, 1},
        {EditSelectAll, 0, 1, 1, 0, 0, 0},
        {BookmarkAdd, 0, 1, 1, 0, 0, 0},
        {BookmarkList, 1, 1, 1, 0, 0, 0},
        {BookmarkClear, 0, 1, 1, 0, 0, 0},
        {EditReadOnly, 1, 1, 1, 0, 0, 1},
        {ViewFind, 1, 1, 1, 0, 0, 1},
        {ViewReplace, 1, 1, 1, 0, 0, 1},
        {ViewGoTo, 1, 1, 1, 0, 0, 1},
        {ViewEncodingAscii + 11, 1, 1, 1, 0, 0, 1},
        {ViewZoomIn, 1, 1, 1, 0, 0, 1},
        {FileExit, 1, 1, 1, 0, 0, 1},
        {HelpAbout, 1, 1, 1, 0, 0, 1},
        {ToolsChecksums, 0, 1, 1, 0, 0, 0},
        {ToolsStrings, 0, 1, 1, 0, 0, 0},
        {ViewOverview, 0, 1, 1, 0, 0, 0},
        {FileCompare, 0, 1, 1, 0, 0, 0},
        {EditCopyAsCArray, 0, 1, 1, 0, 0, 1},
        {EditCopyAsHexString, 0, 1, 1, 0, 0, 1},
        {FileRecent(2), 1, 1, 1, 0, 0, 1},
        {FileRecent(5), 0, 0, 0, 0, 0, 0},
        {EncodingFavorite(0), 0, 1, 1, 0, 0, 1},
        {Language(15), 1, 1, 1, 0, 0, 1},
        {EditUndo, 0, 0, 1, 0, 0, 0},
        {EditRedo, 0, 0, 1, 0, 0, 0},
        {ViewEditHistory, 0, 1, 1, 0, 0, 0},
        {ViewFindNext, 0, 1, 1, 0, 0, 0},
        {ViewHighlightChanges, 1, 1, 1, 0, 0, 1},
        {ViewEncodingAscii + 12, 1, 1, 1, 0, 0, 1},
        {ViewEncodingWindows1252, 1, 1, 1, 0, 0, 1},
    };
    // A failure names the row's id and the state, since the line number alone would not tell which
    // row went wrong.
    for (const Row& row : rows) {
        EXPECT_EQ(CommandEnabled(row.id, none), row.none) << row.id << " no document";
        EXPECT_EQ(CommandEnabled(row.id, readOnly), row.readOnly) << row.id << " read-only";
        EXPECT_EQ(CommandEnabled(row.id, Editable()), row.editable) << row.id << " editable";
        EXPECT_EQ(CommandEnabled(row.id, saving), row.saving) << row.id << " saving";
        EXPECT_EQ(CommandEnabled(row.id, busy), row.busy) << row.id << " clipboard busy";
        EXPECT_EQ(CommandEnabled(row.id, searching), row.searching) << row.id << " searching";
    }
}

TEST(CommandTable, EdgesOfSizeCaretAndFavourites) {
    // With a size of 0 there is nothing to select, and the caret at 0 is already at the end, so
    // there is nothing to bookmark either.
    CommandState empty = Editable();
    empty.size = 0;
    empty.caret = 0;
    empty.hasSelection = false;
    EXPECT_FALSE(CommandEnabled(EditSelectAll, empty));
    EXPECT_FALSE(CommandEnabled(BookmarkAdd, empty));

    CommandState atEnd = Editable();
    atEnd.hasSelection = false;
    // The caret may stand at 100 in a document of size 100, one past the last position. A bookmark
    // there needs a selection to mark; without one the command is off.
    atEnd.caret = atEnd.size;
    EXPECT_FALSE(CommandEnabled(BookmarkAdd, atEnd));
    atEnd.hasSelection = true;
    EXPECT_TRUE(CommandEnabled(BookmarkAdd, atEnd));

    // A default state has no document open, which shows that the favourite commands do not need
    // one.
    CommandState s;
    s.favoriteCount = 3;
    s.currentIsFavorite = false;
    EXPECT_FALSE(CommandEnabled(ViewEncodingAddFavorite, s)); // full, even for a new encoding
    EXPECT_FALSE(CommandEnabled(ViewEncodingRemoveFavorite, s));
    EXPECT_TRUE(CommandEnabled(ViewEncodingClearFavorites, s));
    EXPECT_TRUE(CommandEnabled(EncodingFavorite(2), s));
    // There is room for two more favourites here, yet adding is off because the current encoding
    // is one already. The same flag turns removing on.
    s.favoriteCount = 1;
    s.currentIsFavorite = true;
    EXPECT_FALSE(CommandEnabled(ViewEncodingAddFavorite, s));
    EXPECT_TRUE(CommandEnabled(ViewEncodingRemoveFavorite, s));
    // An index must be below the count: with one favourite, index 0 is the only valid one.
    EXPECT_FALSE(CommandEnabled(EncodingFavorite(1), s));
    s.favoriteCount = 0;
    s.currentIsFavorite = false;
    EXPECT_TRUE(CommandEnabled(ViewEncodingAddFavorite, s));
    EXPECT_FALSE(CommandEnabled(ViewEncodingClearFavorites, s));

    CommandState noClipboardText = Editable();
    noClipboardText.clipboardHasText = false;
    EXPECT_FALSE(CommandEnabled(EditPaste, noClipboardText));
}

TEST(CommandTable, CheckMarksFollowTheState) {
    CommandState s = Editable();
    s.encoding = EncodingId::ShiftJis;
    // The marks on favourites come from this list and not from favoriteCount, which is still 1
    // from Editable(): ShiftJis is the second entry, so EncodingFavorite(1) is expected to be
    // checked.
    s.favorites = {EncodingId::Utf8, EncodingId::ShiftJis};
    s.themeIndex = 2;
    s.language = L"de-DE";
    s.structViewVisible = true;
    s.bookmarkListVisible = true;
    std::set<CommandId> checked;
    for (const CommandEntry& entry : AppCommandList())
        if (CommandChecked(entry.id, s)) checked.insert(entry.id);
    // ShiftJis gives ViewEncodingAscii + 4, which is 1007 + 4 = 1011, and theme index 2 gives
    // ViewThemeLight + 2. EditReadOnly is missing because the state is editable.
    const std::set<CommandId> expected = {ViewEncodingAscii + 4, EncodingFavorite(1), ViewThemeLight + 2, Language(4),
                                          SettingsAnalysisStructView, BookmarkList};
    // Whole sets are compared, so a mark too many fails just as a missing one does.
    EXPECT_EQ(checked, expected);

    CommandState other;
    other.encoding = EncodingId::Windows1252;
    other.language = L"system";
    other.dataInspectorVisible = true;
    other.highlightChanges = true;
    other.editHistoryVisible = true;
    // Without this the marks of the first state would remain and the second comparison would fail.
    checked.clear();
    for (const CommandEntry& entry : AppCommandList())
        if (CommandChecked(entry.id, other)) checked.insert(entry.id);
    // Read-only too: nothing is editable in a fresh state.
    const std::set<CommandId> expectedOther = {ViewEncodingWindows1252, ViewThemeLight,       Language(0),
                                               EditReadOnly,            SettingsAnalysisDataInspector,
                                               ViewHighlightChanges,    ViewEditHistory};
    // Fields left alone count as well: the default theme index marks ViewThemeLight, and the
    // language "system" marks Language(0).
    EXPECT_EQ(checked, expectedOther);
    EXPECT_FALSE(CommandChecked(EncodingFavorite(2), s)); // no third favourite
    EXPECT_FALSE(CommandChecked(1999, s));
}

// The command ids of every item of menu and its submenus; each submenu must hold something.
void CollectIds(HMENU menu, std::multiset<CommandId>& ids) {
    // Recursion carries the same multiset down, so an id that appears in two submenus is kept
    // twice and can be counted by the caller.
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        // Submenus are handled first because GetMenuItemID gives no command id for an item that
        // opens one.
        if (HMENU popup = GetSubMenu(menu, i)) {
            EXPECT_GT(GetMenuItemCount(popup), 0) << "empty submenu at " << i;
            CollectIds(popup, ids);
        } else if ((GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) == 0) {
            // Separators never get here: they carry no command and would fail the later look-up of
            // each id. The state is read with MF_BYPOSITION because i is a position; without the
            // flag it would be taken for a command id.
            ids.insert(GetMenuItemID(menu, i));
        }
    }
}

TEST(CommandTable, EveryRowIsReachableFromAMenuOrAKey) {
    // Enough recent files and favourites for every member of their families to show.
    std::vector<std::wstring> recent;
    // Sixteen files fill the family from FileRecent(0) to FileRecent(15), and three encodings fill
    // the favourites. With fewer, the remaining members would have no item and the size check
    // below would fail.
    for (int i = 0; i < 16; ++i) recent.push_back(L"C:\\data\\file" + std::to_wstring(i) + L".bin");
    const std::vector<EncodingId> favorites = {EncodingId::Utf8, EncodingId::ShiftJis, EncodingId::Big5};
    MenuState state;
    // The state holds pointers to these vectors, so they have to outlive its use in BuildMenuBar.
    state.recentFiles = &recent;
    state.favorites = &favorites;
    state.language = L"system";
    state.systemLanguageTag = L"en-US";
    // Nothing is registered, yet the bar must still hold an item for each command of the table.
    const CommandRegistry registry;
    UniqueMenu bar = BuildMenuBar(registry, state);
    ASSERT_TRUE(bar);
    std::multiset<CommandId> inMenus;
    CollectIds(bar.Get(), inMenus);

    UniqueAccelerator table = CreateAppAccelerators();
    ASSERT_TRUE(table);
    ACCEL entries[128] = {};
    // Returns the number of entries copied, at most 128; a larger table would be cut off there and
    // its remaining keys left unchecked.
    const int count = CopyAcceleratorTableW(table.Get(), entries, 128);
    std::set<CommandId> keyed;
    std::set<std::pair<BYTE, WORD>> keys;
    for (int i = 0; i < count; ++i) {
        keyed.insert(entries[i].cmd);
        // The modifiers are part of the pair, so one key may serve several commands as long as its
        // modifiers differ.
        EXPECT_TRUE(keys.insert({entries[i].fVirt, entries[i].key}).second) << "key bound twice: " << entries[i].key;
    }

    for (const CommandEntry& entry : AppCommandList()) {
        EXPECT_TRUE(inMenus.count(entry.id) > 0 || keyed.count(entry.id) > 0) << "unreachable: " << entry.id;
        EXPECT_LE(inMenus.count(entry.id), 1u) << "in two places: " << entry.id;
    }
    // The reverse direction: an item or key whose id has no row in the table would lead nowhere.
    for (CommandId id : inMenus) EXPECT_NE(FindCommandRow(id), nullptr) << "menu item without a command: " << id;
    for (CommandId id : keyed) EXPECT_NE(FindCommandRow(id), nullptr) << "key without a command: " << id;
    // Taken with the checks that no command appears twice and no item lacks a row, equal sizes
    // mean that each command has exactly one menu item. A key is then an extra way to reach it.
    EXPECT_EQ(inMenus.size(), AppCommandList().size());

    // The context menu holds the edit menu's commands.
    UniqueMenu context = BuildEditContextMenu(registry);
    ASSERT_TRUE(context);
    std::multiset<CommandId> inContext;
    CollectIds(context.Get(), inContext);
    std::multiset<CommandId> inEditMenu;
    // Position 1 is the second popup of the bar, the edit menu. The handle still belongs to bar
    // and must not be destroyed separately. The comparison of the multisets ignores the order of
    // the items.
    CollectIds(GetSubMenu(bar.Get(), 1), inEditMenu);
    EXPECT_EQ(inContext, inEditMenu);
}

// Each encoding of the catalogue has its command, which is checked for that encoding alone.
TEST(CommandTable, EncodingCommandsFollowTheCatalogue) {
    for (std::uint32_t k = 0; k < kEncodingCount; ++k) {
        const EncodingId encoding = static_cast<EncodingId>(k);
        // The id is asked for and not computed from k, because the encoding commands are not one
        // unbroken run: ViewEncodingAscii has 1007 while Windows-1252 has 1100.
        const CommandId id = EncodingMenuCommandId(encoding);
        ASSERT_NE(FindCommandRow(id), nullptr) << k;
        CommandState state;
        // Every pair of encodings is tried, so a command that is also checked under a neighbouring
        // encoding is caught, not only one that misses its own.
        for (std::uint32_t other = 0; other < kEncodingCount; ++other) {
            state.encoding = static_cast<EncodingId>(other);
            EXPECT_EQ(CommandChecked(id, state), other == k) << k << " under " << other;
        }
    }
}

// Each menu text of the table stands in the English file, which every language file matches.
TEST(CommandTable, MenuTextsAreInTheEnglishFile) {
    std::wstring text;
    // The path is relative, so the tests must be started in the directory that contains resources.
    // Without the file there are no keys to compare with, hence the ASSERT.
    ASSERT_TRUE(ReadLanguageFile((std::filesystem::path(L"resources") / L"strings" / L"en-US.txt").wstring(), text));
    std::set<std::string> keys;
    for (const LanguageFileEntry& entry : ParseLanguageEntries(text)) keys.insert(entry.key);
    for (const CommandRow& row : AppCommandRows()) {
        // Only rows of these two kinds are looked up here; the others are skipped, so their text
        // may be null.
        if (row.items == ItemSource::Text || row.items == ItemSource::Languages) {
            // Must come before the look-up, which builds a std::string from the pointer.
            ASSERT_NE(row.text, nullptr) << row.id;
            EXPECT_TRUE(keys.count(row.text)) << row.text;
        }
    }
    for (const PopupRow& popup : AppPopupRows()) EXPECT_TRUE(keys.count(popup.text)) << popup.text;
}

} // namespace
} // namespace ztr
