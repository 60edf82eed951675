/*
 * Drives the bookmark list window with real window messages, simulated keys and direct calls, then
 * compares the bookmark model, the list rows, the hex view's caret, the focus and the window
 * positions. The tests go through one harness, which holds the main window, the view and the
 * bookmarks, and whose busy flag blocks the commands. Steps that open a dialog, message box or
 * popup menu do not return until it closes, so a timer that reads and dismisses it has to be
 * started first. Host callbacks are replaced where a test needs its own prompt, colour choice or
 * number format.
 */
#include "BookmarkHarness.h"

#if ZTR_HAVE_PROMPT_DIALOG
#include "ui/PromptDialog.h"
#endif
#include "i18n/StringTable.h"

#include "DialogDriver.h"
#include "ScreenCapture.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <functional>

namespace ztr {
namespace {

using test::BookmarkHarness;
using test::TextOf;
using test::TimerScript;

// GoogleTest builds a new fixture object for each test, so bookmarks, selection and window
// positions do not carry over from one to the next. The string table is set once for the suite,
// and the expected texts below are its English ones.
class BookmarkWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        SetStringTableBaseDirectory(L"");
        SetStringTableLanguage(L"en-US");
    }
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use the harness
    // windows without checking them again.
    void SetUp() override { ASSERT_TRUE(h.Ok()); }

    // Fills the list to its limit: one byte at 5, then 0x10 to 0x20 given backwards, then 4000 to
    // 4095. Tests rely on this order, with row 1 starting at 0x10. It returns void because
    // ASSERT_EQ cannot be used in a function that returns a value.
    void AddThree() {
        h.AddAtCaret(5);
        h.AddFromSelection(0x20, 0x10);
        h.AddFromSelection(4000, 4095);
        ASSERT_EQ(h.bookmarks.Count(), 3u);
    }
    // Changes a copy of the current host and hands it back whole, so callbacks that the change
    // leaves alone stay as the harness set them.
    void WithHost(const std::function<void(BookmarkHost&)>& change) {
        BookmarkHost host = h.bookmarks.Host();
        change(host);
        h.bookmarks.SetHost(std::move(host));
    }
    // Gives screen coordinates, so the results for two top-level windows can be compared directly.
    static RECT WindowRect(HWND window) {
        RECT r{};
        GetWindowRect(window, &r);
        return r;
    }

    BookmarkHarness h;
};

// The second range is given backwards and must be listed from its lower end. Ends are inclusive:
// 0x10 to 0x20 counts 17 bytes, and 4090 to 5000 counts 911.
TEST_F(BookmarkWindowTest, ThreeBookmarksAreListedWithTheirRangesAndColours) {
    // the shell passes its locale-aware number format
    WithHost([](BookmarkHost& host) { host.formatCount = [](std::uint64_t n) { return L"n=" + std::to_wstring(n); }; });
    h.AddAtCaret(5);
    HWND window = h.bookmarks.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetFocus(), h.view.Window()); // shown without taking the focus
    h.AddFromSelection(0x20, 0x10);
    // past the end of the document: partial
    const AddBookmarkResult third = h.bookmarks.AddBookmark(4090, 5000, LookupText("bookmark.name"));
    ASSERT_EQ(third.status, AddBookmarkStatus::Added);
    // The third bookmark is added directly and not from the view, so the rows are refreshed by
    // hand and the selection stays on index 1.
    h.bookmarks.RefreshBookmarkList();

    wchar_t className[64]{};
    GetClassNameW(window, className, 64);
    EXPECT_STREQ(className, kBookmarkWindowClassName);
    wchar_t title[64]{};
    GetWindowTextW(window, title, 64);
    EXPECT_EQ(std::wstring(title), L"Bookmarks");
    EXPECT_TRUE(h.ListChecked());
    EXPECT_EQ(h.HeaderText(0), L"Visible");
    EXPECT_EQ(h.HeaderText(6), L"State");

    ASSERT_EQ(h.RowCount(), 3);
    const wchar_t* expected[3][7] = {
        {L"\u25CF Shown", L"Bookmark 1", L"#FFBE3C", L"0x5", L"0x5", L"n=1", L""},
        {L"\u25CF Shown", L"Bookmark 2", L"#41BE96", L"0x10", L"0x20", L"n=17", L""},
        {L"\u25CF Shown", L"Bookmark 3", L"#649BFF", L"0xFFA", L"0x1388", L"n=911", L"Partly beyond end of file"},
    };
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 7; ++column)
            EXPECT_EQ(h.CellText(row, column), expected[row][column]) << row << "," << column;
    // the row of the last bookmark added from the view is selected
    EXPECT_EQ(h.bookmarks.SelectedIndex(), std::optional<std::size_t>(1));

    // Docked below the main window, as wide as it.
    const RECT main = WindowRect(h.Main());
    const RECT list = WindowRect(window);
    EXPECT_EQ(list.left, main.left);
    EXPECT_EQ(list.right, main.right);
    // The list starts four pixels below the main window's bottom edge; the docking test further
    // down expects the same gap.
    EXPECT_EQ(list.top, main.bottom + 4);
    EXPECT_EQ(list.bottom - list.top, 200);

    // The swatch at the right of the colour cell shows the bookmark's colour.
    HWND listView = h.bookmarks.ListView();
    RedrawWindow(listView, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    GdiFlush();
    BookmarkHarness::Pump();
    for (int row = 0; row < 3; ++row) {
        RECT cell{};
        // LVM_GETSUBITEMRECT takes its input in the rectangle it fills: top holds the column, here
        // 2 for the colour, and left the kind of bounds. Both are overwritten by the answer, so
        // they are set again for each row.
        cell.top = 2;
        cell.left = LVIR_BOUNDS;
        ASSERT_TRUE(SendMessageW(listView, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell)));
        // Nine pixels in from the cell's right edge, at half its height, is a point inside the
        // swatch. It is converted to screen coordinates because the capture works on the screen.
        POINT centre{cell.right - 9, (cell.top + cell.bottom) / 2};
        ClientToScreen(listView, &centre);
        const test::Image pixel = test::CaptureScreen({centre.x, centre.y, centre.x + 1, centre.y + 1});
        ASSERT_FALSE(pixel.Empty()) << "the screen cannot be captured";
        EXPECT_TRUE(test::ColourNear(pixel.At(0, 0), test::Rgb(h.bookmarks.Model().At(row).color), 8))
            << "row " << row << " pixel " << std::hex << pixel.At(0, 0);
    }
}

#if ZTR_HAVE_PROMPT_DIALOG
// One round of the rename dialog: the text put in the edit box, whether OK or Cancel is pressed,
// and the name the bookmark must have afterwards.
struct RenameCase {
    const wchar_t* typed;
    bool confirm;
    const wchar_t* expected;
};

// Runs the real dialog through the host callback and checks both ends: the request the window
// sent, and the name that reached the model and the list.
TEST_F(BookmarkWindowTest, RenameAsksWithThePromptDialog) {
    AddThree();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    BookmarkPromptRequest asked;
    WithHost([instance, &asked](BookmarkHost& host) {
        host.promptText = [instance, &asked](const BookmarkPromptRequest& r) {
            asked = r;
            return RunPromptDialog(r.owner, instance,
                                   PromptDialogTexts{r.title, r.prompt, L"", r.okLabel, r.cancelLabel}, r.initialText);
        };
    });

    // The order matters, because each round starts from the name the last one left. After the
    // first, the empty and the cancelled rounds must both still show " Header block ".
    const RenameCase cases[] = {
        {L" Header block ", true, L" Header block "}, // as typed, not trimmed
        {L"", true, L" Header block "},               // empty keeps the old name
        {L"Discarded", false, L" Header block "},     // cancelled
        {L"Tail", true, L"Tail"},
    };
    for (const RenameCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "typed \"" << testing::PrintToString(std::wstring(c.typed)) << "\"");
        const std::wstring before = h.bookmarks.Model().At(1).name;
        bool listEnabledDuringDialog = true;
        std::wstring prompt, initialText, cancelText;
        // Rename acts on the selected row, so row 1 is selected anew in each round.
        h.bookmarks.SelectRow(1);
        // Has to exist before the action runs, since the dialog keeps control until it is closed.
        // The step returns false while the dialog is not up yet.
        TimerScript script({[&] {
            HWND dialog = test::FindDialog(kPromptDialogClassName);
            if (dialog == nullptr) return false;
            // Can be seen only while the dialog is open, so it is stored here and checked after
            // the dialog has closed. The list must be disabled then and enabled again later.
            listEnabledDuringDialog = IsWindowEnabled(h.bookmarks.Window()) != FALSE;
            prompt = TextOf(GetDlgItem(dialog, kPromptLabelId));
            initialText = TextOf(GetDlgItem(dialog, kPromptEditId));
            cancelText = TextOf(GetDlgItem(dialog, IDCANCEL));
            SetWindowTextW(GetDlgItem(dialog, kPromptEditId), c.typed);
            const int button = c.confirm ? IDOK : IDCANCEL;
            // Posted and not sent, so this step finishes before the dialog handles the button and
            // closes.
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
            return true;
        }});
        h.bookmarks.RunBookmarkAction(BookmarkAction::Rename);
        BookmarkHarness::Pump();

        ASSERT_TRUE(script.Finished()) << "no prompt dialog";
        EXPECT_FALSE(script.TimedOut());
        EXPECT_EQ(asked.owner, h.Main());
        EXPECT_EQ(asked.title, L"Rename Bookmark");
        EXPECT_EQ(prompt, L"Bookmark");
        EXPECT_EQ(initialText, before);
        EXPECT_EQ(cancelText, L"Cancel");
        EXPECT_FALSE(listEnabledDuringDialog);
        EXPECT_TRUE(IsWindowEnabled(h.bookmarks.Window()));
        EXPECT_EQ(h.bookmarks.Model().At(1).name, c.expected);
        EXPECT_EQ(h.CellText(1, 1), c.expected);
        // The neighbouring row must keep its name, which shows that the rename hit the selected
        // bookmark alone.
        EXPECT_EQ(h.bookmarks.Model().At(0).name, L"Bookmark 1");
    }
}

#else
// Keeps the test's name in builds without the dialog, where it is reported as skipped.
TEST_F(BookmarkWindowTest, RenameAsksWithThePromptDialog) { GTEST_SKIP() << "this build has no prompt dialog"; }
#endif

// Covers two ways in which adding leaves the count at three: a range that already exists moves the
// selection to its row, and a new range beyond the limit brings up a warning.
TEST_F(BookmarkWindowTest, ExistingRangeIsSelectedAndAFourthIsRefusedWithAWarning) {
    AddThree();
    // Starts on row 2 so that the move to row 1 shows. The range added next is the one AddThree
    // gave backwards, so it has to match whichever end comes first.
    h.bookmarks.SelectRow(2);
    h.AddFromSelection(0x10, 0x20);
    EXPECT_EQ(h.bookmarks.Count(), 3u);
    EXPECT_EQ(h.bookmarks.SelectedIndex(), std::optional<std::size_t>(1));

    const std::vector<Bookmark> before = h.bookmarks.Model().Items();
    // The limit box is read and dismissed while it runs its own loop.
    std::wstring limitBoxCaption;
    TimerScript script({[&] {
        HWND box = test::FindMessageBox();
        // The box must belong to the main window; one with another owner is passed over and the
        // step reports that it is not done.
        if (box == nullptr || GetWindow(box, GW_OWNER) != h.Main()) return false;
        limitBoxCaption = TextOf(box);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return true;
    }});
    // Position 100 is in none of the three ranges, so this is a real fourth bookmark. The call
    // comes back once the script has dismissed the warning.
    h.AddAtCaret(100);
    EXPECT_TRUE(script.Finished()) << "no warning box";
    EXPECT_EQ(limitBoxCaption, L"Bookmarks");
    ASSERT_EQ(h.bookmarks.Count(), 3u);
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(h.bookmarks.Model().At(i).start, before[i].start);
    EXPECT_EQ(h.RowCount(), 3);
}

TEST_F(BookmarkWindowTest, DelDeletesAndSpaceTogglesTheSelectedBookmark) {
    AddThree();
    h.bookmarks.SelectRow(1);
    h.KeyInList(VK_DELETE);
    ASSERT_EQ(h.bookmarks.Count(), 2u);
    ASSERT_EQ(h.RowCount(), 2);
    EXPECT_EQ(h.CellText(0, 1), L"Bookmark 1");
    // The last row moves up but keeps its name; bookmarks are not renumbered after a deletion.
    EXPECT_EQ(h.CellText(1, 1), L"Bookmark 3");

    h.bookmarks.SelectRow(0);
    h.KeyInList(VK_SPACE);
    EXPECT_FALSE(h.bookmarks.Model().At(0).visible);
    EXPECT_EQ(h.CellText(0, 0), L"\u25CB Hidden");

    // While a search or a clipboard transfer runs, the keys do nothing.
    h.busy = true;
    // Row 0 is still selected and hidden. If either key got through, the count would drop to one
    // or the bookmark would become visible again, and the checks below would notice.
    h.KeyInList(VK_DELETE);
    h.KeyInList(VK_SPACE);
    EXPECT_EQ(h.bookmarks.Count(), 2u);
    EXPECT_FALSE(h.bookmarks.Model().At(0).visible);
    h.busy = false;

    // Without a selected row there is nothing to delete.
    ListView_SetItemState(h.bookmarks.ListView(), -1, 0, LVIS_SELECTED);
    h.KeyInList(VK_DELETE);
    EXPECT_EQ(h.bookmarks.Count(), 2u);
}

// Tries each action twice while busy, by direct call and by menu command, and expects no change.
// It then sends the command once more while free to show that the same action does work.
TEST_F(BookmarkWindowTest, EveryActionIsRefusedWhileBusy) {
    AddThree();
    // Both counters must end at one. A higher number would mean that a dialog was opened during a
    // busy attempt, even if its answer was dropped.
    int prompts = 0;
    int colourDialogs = 0;
    WithHost([&](BookmarkHost& host) {
        host.promptText = [&](const BookmarkPromptRequest&) {
            ++prompts;
            return std::optional<std::wstring>(L"Renamed");
        };
        host.chooseColor = [&](HWND, std::uint32_t) {
            ++colourDialogs;
            return std::optional<std::uint32_t>(0x00123456);
        };
    });
    // Pairs an action with the proof that it ran. The checks look at index 1, the selected row, or
    // at the caret and the count.
    struct ActionCase {
        BookmarkAction action;
        std::function<bool()> changed; // after the action ran while not busy
    };
    // Delete comes last because it removes the bookmark at index 1 that the earlier cases work on.
    const ActionCase cases[] = {
        {BookmarkAction::Jump, [&] { return h.view.Caret() == 0x10; }},
        {BookmarkAction::Rename, [&] { return prompts == 1 && h.bookmarks.Model().At(1).name == L"Renamed"; }},
        {BookmarkAction::ChangeColor,
         [&] { return colourDialogs == 1 && h.bookmarks.Model().At(1).color == 0x00123456u; }},
        {BookmarkAction::Toggle, [&] { return !h.bookmarks.Model().At(1).visible; }},
        {BookmarkAction::Delete, [&] { return h.bookmarks.Count() == 2; }},
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        // Sets the caret away from 0x10, so a jump to the bookmark's start can be told from no
        // jump.
        h.view.SetCaret(0, false);
        h.bookmarks.SelectRow(1);
        // Taken afresh in each round, since earlier actions have already changed the name, colour
        // or visibility. The busy attempts are compared with this state and not with the first
        // one.
        const std::vector<Bookmark> before = h.bookmarks.Model().Items();
        h.busy = true;
        h.bookmarks.RunBookmarkAction(c.action);
        // the menu commands reach the action the same way
        SendMessageW(h.bookmarks.Window(), WM_COMMAND, kBookmarkActionFirstId + static_cast<UINT>(c.action), 0);
        BookmarkHarness::Pump();
        h.busy = false;
        // Fatal, because the lines below read index 1, which must still exist.
        ASSERT_EQ(h.bookmarks.Count(), before.size());
        EXPECT_EQ(h.bookmarks.Model().At(1).name, before[1].name);
        EXPECT_EQ(h.bookmarks.Model().At(1).color, before[1].color);
        EXPECT_EQ(h.bookmarks.Model().At(1).visible, before[1].visible);
        EXPECT_EQ(h.view.Caret(), 0u);

        SendMessageW(h.bookmarks.Window(), WM_COMMAND, kBookmarkActionFirstId + static_cast<UINT>(c.action), 0);
        BookmarkHarness::Pump();
        EXPECT_TRUE(c.changed());
    }
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(colourDialogs, 1);
}

// Goes through the ways to reach a bookmark from the list: Enter and a double click jump, a click
// in the first column toggles, and a start past the document's end leaves the caret alone.
TEST_F(BookmarkWindowTest, JumpMovesTheCaretToTheStartOfTheBookmark) {
    h.AddFromSelection(0x100, 0x1FF);
    h.AddAtCaret(0x300);
    h.bookmarks.AddBookmark(5000, 5010, L"Beyond");
    h.bookmarks.RefreshBookmarkList();
    // Gives the view a selection, so the check after Enter shows that a jump also clears it.
    h.view.SelectRange(0x10, 0x20);

    // Enter on the first row
    h.bookmarks.SelectRow(0);
    // The list holds the focus before Enter, so finding it on the view afterwards shows that the
    // jump moved it.
    SetFocus(h.bookmarks.ListView());
    h.KeyInList(VK_RETURN);
    EXPECT_EQ(h.view.Caret(), 0x100u);
    EXPECT_FALSE(h.view.HasSelection());
    EXPECT_EQ(GetFocus(), h.view.Window());

    // A double click in the name column of the second row
    NMITEMACTIVATE activate{};
    activate.hdr.hwndFrom = h.bookmarks.ListView();
    activate.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(h.bookmarks.ListView()));
    activate.hdr.code = NM_DBLCLK;
    activate.iItem = 1;
    activate.iSubItem = 1;
    SendMessageW(h.bookmarks.Window(), WM_NOTIFY, activate.hdr.idFrom, reinterpret_cast<LPARAM>(&activate));
    EXPECT_EQ(h.bookmarks.SelectedIndex(), std::optional<std::size_t>(1));
    EXPECT_EQ(h.view.Caret(), 0x300u);

    // A single click in the visible column toggles instead
    activate.hdr.code = NM_CLICK;
    activate.iItem = 0;
    activate.iSubItem = 0;
    SendMessageW(h.bookmarks.Window(), WM_NOTIFY, activate.hdr.idFrom, reinterpret_cast<LPARAM>(&activate));
    EXPECT_EQ(h.bookmarks.SelectedIndex(), std::optional<std::size_t>(0));
    EXPECT_FALSE(h.bookmarks.Model().At(0).visible);
    // Still the position from the double click: toggling the first bookmark must not jump to its
    // start at 0x100.
    EXPECT_EQ(h.view.Caret(), 0x300u);

    // Beyond the end of the document nothing happens
    h.bookmarks.SelectRow(2);
    h.KeyInList(VK_RETURN);
    EXPECT_EQ(h.view.Caret(), 0x300u);
}

// Copies what the tests need from a menu, so it can be checked after the menu is gone. The flags
// are indexed by command offset: 3 is the visibility toggle and 4 is delete.
struct MenuState {
    UINT flags[5]{};
    std::wstring deleteText;
};

// Looks the items up by command id and not by position, so separators or a new order in the menu
// do not matter.
MenuState ReadMenu(HMENU menu) {
    MenuState state;
    for (UINT i = 0; i < 5; ++i) state.flags[i] = GetMenuState(menu, kBookmarkActionFirstId + i, MF_BYCOMMAND);
    wchar_t text[128]{};
    GetMenuStringW(menu, kBookmarkActionFirstId + 4, text, 128, MF_BYCOMMAND);
    state.deleteText = text;
    return state;
}

// Expects the items to be greyed when no row is selected or the harness is busy, and the toggle's
// check mark to follow the visibility of the selected bookmark.
TEST_F(BookmarkWindowTest, ContextMenuFollowsSelectionAndState) {
    AddThree();
    h.bookmarks.AddBookmark(0, 0, L"x"); // refused: limit
    h.bookmarks.SelectRow(0);
    h.bookmarks.RunBookmarkAction(BookmarkAction::Toggle);
    // Clears the selection before choosing a row, so nullopt really means no row. The test
    // destroys the menu itself, after the flags and text have been copied out.
    auto menuFor = [&](std::optional<std::size_t> row) {
        ListView_SetItemState(h.bookmarks.ListView(), -1, 0, LVIS_SELECTED);
        if (row) h.bookmarks.SelectRow(*row);
        HMENU menu = h.bookmarks.CreateContextMenu();
        MenuState state = ReadMenu(menu);
        DestroyMenu(menu);
        return state;
    };
    auto grayed = [](UINT flags) { return (flags & MF_GRAYED) != 0; };
    auto checked = [](UINT flags) { return (flags & MF_CHECKED) != 0; };

    MenuState none = menuFor(std::nullopt);
    for (UINT flags : none.flags) EXPECT_TRUE(grayed(flags));

    MenuState visibleRow = menuFor(1);
    for (UINT flags : visibleRow.flags) EXPECT_FALSE(grayed(flags));
    EXPECT_TRUE(checked(visibleRow.flags[3]));
    EXPECT_EQ(visibleRow.deleteText, L"Delete\tDel");

    MenuState hiddenRow = menuFor(0);
    EXPECT_FALSE(checked(hiddenRow.flags[3]));

    h.busy = true;
    // Same row as visibleRow above, so the busy flag alone accounts for the greyed items.
    MenuState busy = menuFor(1);
    for (UINT flags : busy.flags) EXPECT_TRUE(grayed(flags));
    h.busy = false;
}

// The menu opened by a right click is read while it is open, then dismissed.
MenuState openMenuState;
// Kept outside the test because a timer callback gets no pointer to user data. The test resets
// this flag and the tick count before it starts the timer.
bool openMenuSeen = false;
int openMenuTicks = 0;

// Called from the popup menu's own message loop, as the opening call is still waiting. It finds
// the menu window by its system class name and asks it for the menu handle. Both ways out stop the
// timer and end the menu.
void CALLBACK ReadOpenMenu(HWND, UINT, UINT_PTR id, DWORD) {
    HWND popup = FindWindowW(L"#32768", nullptr);
    HMENU menu = popup != nullptr ? reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0)) : nullptr;
    if (menu == nullptr) {
        // Gives up on the 101st tick without a menu, about three seconds at 30 ms a tick. The flag
        // then stays false and the test skips its last check.
        if (++openMenuTicks > 100) {
            KillTimer(nullptr, id);
            EndMenu();
        }
        return;
    }
    KillTimer(nullptr, id);
    // Read before EndMenu, while the handle taken from the open popup still refers to a live menu.
    openMenuState = ReadMenu(menu);
    openMenuSeen = true;
    EndMenu();
}

TEST_F(BookmarkWindowTest, RightClickOnEmptySpaceDeselectsAndGreysTheMenu) {
    h.AddAtCaret(5);
    ASSERT_TRUE(h.bookmarks.SelectedIndex().has_value());
    RECT client{};
    GetClientRect(h.bookmarks.ListView(), &client);
    // Five pixels above the bottom edge, half way across: below the single row when the list has
    // room to spare. WM_CONTEXTMENU carries screen coordinates, hence the conversion.
    POINT empty{client.right / 2, client.bottom - 5};
    ClientToScreen(h.bookmarks.ListView(), &empty);

    openMenuSeen = false;
    openMenuTicks = 0;
    // Must run before the message is sent, because SendMessageW does not return while the menu is
    // open. Without a window the system picks the timer id, which the callback receives and uses
    // to stop it.
    ASSERT_NE(SetTimer(nullptr, 0, 30, &ReadOpenMenu), 0u);
    SendMessageW(h.bookmarks.Window(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h.bookmarks.ListView()),
                 MAKELPARAM(empty.x, empty.y));
    BookmarkHarness::Pump();

    // Checked before the possible skip, since losing the selection does not depend on reading the
    // popup.
    EXPECT_FALSE(h.bookmarks.SelectedIndex().has_value());
    if (!openMenuSeen) GTEST_SKIP() << "the open popup menu could not be read on this system";
    for (UINT flags : openMenuState.flags) EXPECT_TRUE((flags & MF_GRAYED) != 0);
}

// Follows the flag that remembers the user's wish: closing the list sets it, the list command
// flips it, and opening a document clears it. While it is set, new bookmarks are added without
// showing the window.
TEST_F(BookmarkWindowTest, ClosedListStaysHiddenUntilTheListCommand) {
    h.AddAtCaret(5);
    HWND window = h.bookmarks.Window();
    ASSERT_TRUE(IsWindowVisible(window));
    SendMessageW(window, WM_CLOSE, 0, 0);
    BookmarkHarness::Pump();
    EXPECT_TRUE(IsWindow(window)); // hidden, not destroyed
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_TRUE(h.bookmarks.UserHidden());
    EXPECT_FALSE(h.ListChecked());
    EXPECT_EQ(GetFocus(), h.view.Window());

    h.AddAtCaret(6);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(h.RowCount(), 2); // refreshed while hidden

    h.bookmarks.ShowBookmarkWindow(BookmarkListShow::Toggle, BookmarkListFocus::Move); // the list command
    BookmarkHarness::Pump();
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_FALSE(h.bookmarks.UserHidden());
    EXPECT_TRUE(h.ListChecked());
    // Move puts the focus in the list when the toggle shows it; when the toggle hides it again,
    // the focus is back on the view.
    EXPECT_EQ(GetFocus(), h.bookmarks.ListView());

    h.bookmarks.ShowBookmarkWindow(BookmarkListShow::Toggle, BookmarkListFocus::Move);
    BookmarkHarness::Pump();
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_TRUE(h.bookmarks.UserHidden());
    EXPECT_EQ(GetFocus(), h.view.Window());

    // Opening a document empties the list and lets the next bookmark show it again.
    h.bookmarks.OnDocumentOpened();
    EXPECT_EQ(h.bookmarks.Count(), 0u);
    EXPECT_EQ(h.RowCount(), 0);
    EXPECT_FALSE(h.bookmarks.UserHidden());
    h.AddAtCaret(7);
    EXPECT_TRUE(IsWindowVisible(window));
    // The names start again at 1 for a new document, although two bookmarks were added before it.
    EXPECT_EQ(h.bookmarks.Model().At(0).name, L"Bookmark 1");
}

// Checks the two placement modes: docked under the main window until the user moves the list, then
// kept at a fixed offset from the main window's top left corner.
TEST_F(BookmarkWindowTest, DocksBelowThenFollowsTheMainWindowAtTheUsersOffset) {
    RECT work{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(h.Main(), MONITOR_DEFAULTTONEAREST), &monitor);
    work = monitor.rcWork;
    // A main window as tall as the work area is shortened to make room.
    SetWindowPos(h.Main(), nullptr, work.left + 10, work.top, 700, work.bottom - work.top, SWP_NOZORDER);
    BookmarkHarness::Pump();
    h.AddAtCaret(5);
    HWND window = h.bookmarks.Window();
    RECT main = WindowRect(h.Main());
    RECT list = WindowRect(window);
    // A third of the work area, but at most 200 pixels. With a work area 1040 high the list gets
    // 200 and the main window shrinks to 1040 - 200 - 4 = 836.
    const int listHeight = std::min<int>((work.bottom - work.top) / 3, 200);
    EXPECT_EQ(main.bottom - main.top, (work.bottom - work.top) - listHeight - 4);
    EXPECT_EQ(list.top, main.bottom + 4);
    EXPECT_EQ(list.bottom, work.bottom);
    EXPECT_FALSE(h.bookmarks.OffsetSet());

    // The user drags the list away.
    SetWindowPos(window, nullptr, main.left + 300, main.top + 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Windows sends this message when a drag ends. SetWindowPos does not, so it is sent by hand to
    // have the new place taken as the user's own.
    SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_TRUE(h.bookmarks.OffsetSet());
    EXPECT_EQ(h.bookmarks.Offset().x, 300);
    EXPECT_EQ(h.bookmarks.Offset().y, 120);

    SetWindowPos(h.Main(), nullptr, main.left + 40, main.top + 25, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    BookmarkHarness::Pump();
    list = WindowRect(window);
    // The rectangle in main dates from before the move, so the expected place adds both steps: 40
    // + 300 across and 25 + 120 down.
    EXPECT_EQ(list.left, main.left + 340);
    EXPECT_EQ(list.top, main.top + 145);

    // Minimising the main window hides the list without forgetting that it is shown.
    ShowWindow(h.Main(), SW_MINIMIZE);
    BookmarkHarness::Pump();
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_TRUE(h.bookmarks.Shown());
    ShowWindow(h.Main(), SW_RESTORE);
    BookmarkHarness::Pump();
    EXPECT_TRUE(IsWindowVisible(window));
}

// Sends the DPI message by hand, so no second monitor is needed. From 96 to 144 DPI sizes grow by
// half: the name column goes from 150 to 225 pixels.
TEST_F(BookmarkWindowTest, FollowsADpiChangeWithNewFontAndColumnWidths) {
    h.AddAtCaret(5);
    HWND listView = h.bookmarks.ListView();
    EXPECT_EQ(ListView_GetColumnWidth(listView, 1), 150);
    RECT suggested = WindowRect(h.bookmarks.Window());
    // Taller than the docked height, which is at most 200, so a matching bottom edge later shows
    // that the suggested rectangle was applied.
    suggested.bottom = suggested.top + 300;
    SendMessageW(h.bookmarks.Window(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    BookmarkHarness::Pump();

    EXPECT_EQ(h.bookmarks.FontDpi(), 144u);
    const int widths[7] = {128, 225, 143, 135, 135, 128, 225};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(ListView_GetColumnWidth(listView, i), widths[i]) << i;
    LOGFONTW font{};
    ASSERT_NE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(listView, WM_GETFONT, 0, 0)), sizeof(font), &font), 0);
    // A negative height asks for the character height without internal leading; 18 pixels at 144
    // DPI is nine points.
    EXPECT_EQ(font.lfHeight, -18);
    EXPECT_EQ(WindowRect(h.bookmarks.Window()).bottom, suggested.bottom);
    // margins of 12 pixels at 144 DPI
    RECT inside{};
    GetWindowRect(listView, &inside);
    POINT origin{inside.left, inside.top};
    // The list view's corner comes in screen coordinates; in its parent's client coordinates it is
    // the margin itself.
    ScreenToClient(h.bookmarks.Window(), &origin);
    EXPECT_EQ(origin.x, 12);
    EXPECT_EQ(origin.y, 12);
}

} // namespace
} // namespace ztr
