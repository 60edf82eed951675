// The struct view window under a real display: rows, selection, columns, scrolling, copy and
// the requests it posts to its owner.

#include "Clipboard.h"
#include "OwnerWindow.h"

#include "base/WindowMessages.h"
#include "structpattern/StructEvaluator.h"
#include "structpattern/StructPatternLoader.h"
#include "structpattern/ui/StructViewLayout.h"
#include "structpattern/ui/StructViewWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ztr {
namespace {

using test::ClientPoint;
using test::OwnerWindow;

// Builds rows in field order name, offset, value, size. The digits after 0x are decimal, so row 3
// carries offset 0x12; these are plain display texts. The exact copy check uses three rows, whose
// offsets 0, 4 and 8 read the same in either base. A count of 0 gives an empty list.
std::vector<StructDisplayRow> SampleRows(int count) {
    std::vector<StructDisplayRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(
            {L"field" + std::to_wstring(i), L"0x" + std::to_wstring(i * 4), L"0x" + std::to_wstring(i), L"4"});
    return rows;
}

// Writes the calling thread's key state table, because a WM_KEYDOWN sent directly does not change
// it and carries no modifier. The current table is read first so the other keys keep their state.
// A call with true needs a later call with false, or the following keys are still seen with
// Control held.
void HoldControl(bool down) {
    BYTE keys[256]{};
    GetKeyboardState(keys);
    // The high bit, 0x80, is what marks a key as down in this table.
    keys[VK_CONTROL] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

// Gives each test a real owner window with a shown struct view on top of it. Tests drive the view
// by sending it messages and then pump the owner, so that posted messages are handled before the
// expectations run.
class StructViewWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(owner.Window(), nullptr);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use
        // view.Window() without checking it.
        ASSERT_TRUE(view.Create(owner.Window(), GetModuleHandleW(nullptr), LoadStructViewLabels(), ThemeFromIndex(0)));
        // The view has to be visible for the pixel, update region and edit box checks, but showing
        // it this way does not activate it.
        ShowWindow(view.Window(), SW_SHOWNOACTIVATE);
        owner.Pump();
    }
    // Sends the key straight to the window procedure, whatever window has the focus. No key-up
    // follows and no modifier is set; combine it with HoldControl for Control shortcuts.
    void Key(UINT key) {
        SendMessageW(view.Window(), WM_KEYDOWN, key, 0);
        owner.Pump();
    }
    // Sends just the one mouse message it is given. A button press therefore needs its own
    // WM_LBUTTONUP afterwards, otherwise a drag stays in progress and the mouse stays captured.
    void Click(UINT msg, int x, int y) {
        SendMessageW(view.Window(), msg, MK_LBUTTON, ClientPoint(x, y));
        owner.Pump();
    }

    // The owner is declared before the view because members are destroyed in reverse order: the
    // view goes first, while its owner window still exists.
    OwnerWindow owner{700, 100, 600, 500};
    StructViewWindow view;
};

// Pins the pure geometry at 96 DPI with literal numbers, so no window is needed. A changed margin,
// gap or default width shows up here first.
TEST(StructViewLayout, ColumnsDividersRowsAndButtons) {
    const StructColumnWidths w = kStructColumnDefaults;
    // A column starts at the 12 pixel margin plus the widths before it, with 16 pixels of gap
    // after each, less the horizontal scroll. Column 3 at scroll 10 starts at 12 + 88 + 236 + 88 -
    // 10 = 414.
    EXPECT_EQ(StructColumnStart(w, 0, 0), 12);
    EXPECT_EQ(StructColumnStart(w, 1, 0), 12 + 72 + 16);
    EXPECT_EQ(StructColumnStart(w, 3, 10), 12 + 72 + 16 + 220 + 16 + 72 + 16 - 10);
    // The divider sits in the middle of the 16 pixel gap after its column: column 1 starts at 100,
    // is 220 wide, and 8 more gives 328.
    EXPECT_EQ(StructColumnDivider(w, 1, 0), 100 + 220 + 8);
    // The last 72 equals two margins of 12 and three gaps of 16 around the four columns.
    EXPECT_EQ(StructContentWidth(w), 72 + 220 + 72 + 280 + 72);

    // Divider hits only inside the header band and within 6 pixels.
    struct Case {
        // The info value is the height of the open panel, which pushes the header down: with 40, y
        // 110 hits as y 70 does with 0, and y 100 misses as y 60 does. For x, 333 is 5 pixels from
        // the divider and hits, while 334 is 6 away and misses.
        int x, y, info, expected;
    };
    for (const Case c : {Case{328, 70, 0, 1}, Case{333, 70, 0, 1}, Case{334, 70, 0, -1}, Case{328, 60, 0, -1},
                         Case{328, 96, 0, -1}, Case{328, 110, 40, 1}, Case{328, 100, 40, -1}, Case{92, 80, 0, 0}}) {
        EXPECT_EQ(StructDividerAt(w, 0, c.info, c.x, c.y), c.expected) << c.x << "," << c.y;
    }
    // The row is (y - 96 - info + scroll) / 32, and -1 above the table or past the row count. At y
    // 101 with scroll 64 that is 69 / 32 = 2; at y 416 it is 10, which ten rows do not have.
    EXPECT_EQ(StructRowAt(95, 0, 0, 10), -1);
    EXPECT_EQ(StructRowAt(96, 0, 0, 10), 0);
    EXPECT_EQ(StructRowAt(96 + 32 * 3 + 5, 0, 0, 10), 3);
    EXPECT_EQ(StructRowAt(96 + 5, 0, 64, 10), 2);
    EXPECT_EQ(StructRowAt(96 + 32 * 10, 0, 0, 10), -1);

    // The menu button ends where column 1 ends, at 100 + 220 = 320, and is 20 pixels wide, hence
    // the left edge of 300.
    const RECT menu = StructMenuButtonRect(w, 0, 0);
    EXPECT_EQ(menu.left, 300);
    EXPECT_EQ(menu.top, 70);
    EXPECT_EQ(menu.bottom, 88);

    // Buttons are placed from the right edge inwards with 8 pixels between them. For a width of
    // 800, info takes 718 to 788, close ends at 710 and, at 80 wide, starts at 630, so reload ends
    // at 622.
    const StructButtonRects b = StructButtonLayout(800);
    EXPECT_EQ(b.info.right, 788);
    EXPECT_EQ(b.info.left, 718);
    EXPECT_EQ(b.close.right, 710);
    EXPECT_EQ(b.reload.right - b.reload.left, 128);
    EXPECT_EQ(b.open.right, b.reload.left - 8);
    EXPECT_EQ(b.open.top, 10);
    EXPECT_EQ(b.open.bottom, 36);
}

// At 144 DPI every length is half as long again; a button is as wide as its label needs.
TEST(StructViewLayout, ScalesWithTheDpiAndButtonsFitTheirLabels) {
    // The factor is 144 / 96 = 1.5, so the 32 pixel row becomes 48 and the default 220 of column 1
    // becomes 330.
    const StructMetrics m = StructMetricsFor(144);
    EXPECT_EQ(m.rowHeight, 48);
    EXPECT_EQ(m.tableTop, 144);
    EXPECT_EQ(m.defaults[1], 330);
    EXPECT_EQ(m.minimums[3], 180);
    EXPECT_EQ(m.minTrackWidth, 780);
    StructColumnWidths w = m.defaults;
    EXPECT_EQ(StructColumnStart(w, 1, 0, m), 18 + 108 + 24);
    EXPECT_EQ(StructRowAt(144 + 48 * 2 + 1, 0, 0, 10, m), 2);
    // Eight pixels off would miss at 96 DPI; the hit distance grows with the scale too, from 6 to
    // 9 pixels.
    EXPECT_EQ(StructDividerAt(w, 0, 0, StructColumnDivider(w, 0, 0, m) + 8, 100, m), 0);
    const RECT menu = StructMenuButtonRect(w, 0, 0, m);
    EXPECT_EQ(menu.right - menu.left, 30);
    EXPECT_EQ(menu.bottom - menu.top, 27);

    const StructButtonRects scaled = StructButtonLayout(1200, m);
    EXPECT_EQ(scaled.reload.right - scaled.reload.left, 192);
    EXPECT_EQ(scaled.open.bottom - scaled.open.top, 39);
    // "Schließen" measured wider than the 80 pixels of Close: the button takes the label and its padding.
    const StructButtonRects fitted = StructButtonLayout(800, kStructMetrics96, {0, 0, 120, 0});
    // The measured label of 120 plus 20 of padding exceeds the standard width, so close becomes
    // 140 wide. Info has a measured width of 0 and keeps its 70, and reload moves left to make
    // room.
    EXPECT_EQ(fitted.close.right - fitted.close.left, 140);
    EXPECT_EQ(fitted.info.right - fitted.info.left, 70);
    EXPECT_EQ(fitted.reload.right, fitted.close.left - 8);
}

// The title, the definition line and a blank line come first in the three states; the state then
// decides the rest. Errors get the prefix and a colon, the empty message stands alone, and rows
// get a header line.
TEST(StructViewLayout, CopyTextOfEachState) {
    StructCopyTexts t{L"Struct View", L"Definition: a.zsp", L"Error", L"Offset", L"Value", L"Size", L"Name"};
    EXPECT_EQ(BuildStructCopyText(t, StructViewState::Error, L"line 3: bad", {}),
              L"Struct View\r\nDefinition: a.zsp\r\n\r\nError: line 3: bad");
    EXPECT_EQ(BuildStructCopyText(t, StructViewState::Empty, L"nothing", {}),
              L"Struct View\r\nDefinition: a.zsp\r\n\r\nnothing");
    // The row starts with its name, but the copied line ends with it: the text follows the column
    // order offset, value, size, name, separated by tabs, with no line break after the last row.
    EXPECT_EQ(BuildStructCopyText(t, StructViewState::Rows, L"", {{L"n", L"0x0", L"0x01", L"1"}}),
              L"Struct View\r\nDefinition: a.zsp\r\n\r\nOffset\tValue\tSize\tName\r\n0x0\t0x01\t1\tn");
    EXPECT_EQ(StructDefinitionLine(L"Definition", L""), L"Definition: -");
}

TEST_F(StructViewWindowTest, RegistersItsClassAndStartsEmptyWithNoDefinition) {
    wchar_t name[64]{};
    GetClassNameW(view.Window(), name, 64);
    EXPECT_STREQ(name, kStructViewClassName);
    // A child window has no GW_OWNER, so this also proves that the view is a top-level window
    // owned by the main one.
    EXPECT_EQ(GetWindow(view.Window(), GW_OWNER), owner.Window());

    // With no definition there is nothing to reload, close or describe, so those three buttons are
    // disabled. Open has to stay enabled, as it is the way out of this state.
    view.ShowEmpty(view.Labels().emptyMessage);
    EXPECT_EQ(view.State(), StructViewState::Empty);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(view.Window(), kStructReloadButtonId)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(view.Window(), kStructCloseButtonId)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(view.Window(), kStructInfoButtonId)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(view.Window(), kStructOpenButtonId)));
    const std::wstring copy = view.CopyAsText();
    EXPECT_NE(copy.find(view.Labels().definitionCaption + L": -\r\n"), std::wstring::npos) << copy;

    // A second registration through a second instance is accepted.
    StructViewWindow second;
    EXPECT_TRUE(second.Create(owner.Window(), GetModuleHandleW(nullptr), LoadStructViewLabels(), ThemeFromIndex(1)));
}

// Checks that Ctrl+C and WM_COPY put the same text on the clipboard, then how the selection fares
// when the rows are replaced.
TEST_F(StructViewWindowTest, ShowsRowsAndCopiesThemToTheClipboard) {
    view.ShowRows(L"demo.zsp", SampleRows(3), L"info text");
    EXPECT_EQ(view.State(), StructViewState::Rows);
    ASSERT_EQ(view.Rows().size(), 3u);
    EXPECT_EQ(view.SelectedRow(), 2); // a fresh list selects its last row
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(view.Window(), kStructReloadButtonId)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(view.Window(), kStructInfoButtonId)));

    test::ClearClipboard();
    HoldControl(true);
    Key('C');
    // Control is released before the later Key(VK_UP), which is meant as a plain key.
    HoldControl(false);
    const std::wstring expected =
        view.Labels().title + L"\r\n" + view.Labels().definitionCaption + L": demo.zsp\r\n\r\n" +
        view.Labels().offsetColumn + L"\t" + view.Labels().valueColumn + L"\t" + view.Labels().sizeColumn + L"\t" +
        view.Labels().nameColumn + L"\r\n0x0\t0x0\t4\tfield0\r\n0x4\t0x1\t4\tfield1" + L"\r\n0x8\t0x2\t4\tfield2";
    EXPECT_EQ(test::ClipboardText(), expected);

    // Emptied again so that the text left by Ctrl+C cannot satisfy the check of WM_COPY.
    test::ClearClipboard();
    SendMessageW(view.Window(), WM_COPY, 0, 0);
    EXPECT_EQ(test::ClipboardText(), expected);

    // The selection survives a refresh that keeps it in range.
    Key(VK_UP);
    // The selection moved from 2 to 1 and three rows still contain 1, so it stays. With a single
    // row, 1 is out of range and row 0 is selected.
    view.ShowRows(L"demo.zsp", SampleRows(3), L"info text");
    EXPECT_EQ(view.SelectedRow(), 1);
    view.ShowRows(L"demo.zsp", SampleRows(1), L"info text");
    EXPECT_EQ(view.SelectedRow(), 0);
}

// The text of the visible read-only edit box that shows the empty or error message.
std::wstring ShownMessage(HWND view) {
    for (HWND child = GetWindow(view, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16]{};
        GetClassNameW(child, name, 16);
        if (_wcsicmp(name, L"Edit") == 0 && IsWindowVisible(child)) {
            const RECT none{};
            RECT r{};
            GetWindowRect(child, &r);
            if (EqualRect(&r, &none)) continue;
            // GetWindowTextW writes a terminating null and counts it in the buffer size, hence the
            // extra character. Resizing to the returned length removes it again, so the result
            // compares equal to a plain string.
            std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(child)) + 1, L'\0');
            text.resize(static_cast<std::size_t>(GetWindowTextW(child, text.data(), static_cast<int>(text.size()))));
            POINT topLeft{r.left, r.top};
            ScreenToClient(view, &topLeft);
            // The rectangle is in screen coordinates and is converted first, so the limit counts
            // from the top of the client area. Edit boxes that start higher up are not the
            // message.
            if (topLeft.y >= 74) return text;
        }
    }
    return L"<none>";
}

TEST_F(StructViewWindowTest, ErrorStateShowsAndCopiesPrefixAndMessage) {
    // The message arrives with bare line feeds, but an edit control breaks lines at a carriage
    // return and line feed pair, so the shown text is expected with both.
    view.ShowError(L"bad.zsp", L"Line 2, Col 5: expected ';'\n  x y\n    ^", L"");
    EXPECT_EQ(ShownMessage(view.Window()),
              view.Labels().errorPrefix + L": Line 2, Col 5: expected ';'\r\n  x y\r\n    ^");
    // Goes through rows, empty and error in turn to show that a state leaves no text of the one
    // before it on screen.
    view.ShowRows(L"bad.zsp", SampleRows(1), L"");
    EXPECT_EQ(ShownMessage(view.Window()), L"<none>");
    view.ShowEmpty(view.Labels().emptyMessage);
    EXPECT_EQ(ShownMessage(view.Window()), view.Labels().emptyMessage);
    view.ShowError(L"bad.zsp", L"line 2, column 5: expected ';'", L"");
    EXPECT_EQ(view.State(), StructViewState::Error);
    EXPECT_TRUE(view.Rows().empty());
    EXPECT_EQ(view.CopyAsText(), view.Labels().title + L"\r\n" + view.Labels().definitionCaption +
                                     L": bad.zsp\r\n\r\n" + view.Labels().errorPrefix +
                                     L": line 2, column 5: expected ';'");
}

// Four fresh rows select row 3, so the selection is cleared first. From none, Up does nothing and
// Down enters at row 0; after that the keys stop at row 0 and row 3 instead of wrapping around.
TEST_F(StructViewWindowTest, KeyboardSelectionStopsAtTheEnds) {
    view.ShowRows(L"demo.zsp", SampleRows(4), L"");
    Click(WM_LBUTTONDOWN, 20, 40); // in the title band: clears the selection
    SendMessageW(view.Window(), WM_LBUTTONUP, 0, ClientPoint(20, 40));
    EXPECT_EQ(view.SelectedRow(), -1);
    Key(VK_UP);
    EXPECT_EQ(view.SelectedRow(), -1);
    Key(VK_DOWN);
    EXPECT_EQ(view.SelectedRow(), 0);
    Key(VK_UP);
    EXPECT_EQ(view.SelectedRow(), 0);
    for (int i = 0; i < 6; ++i) Key(VK_DOWN);
    EXPECT_EQ(view.SelectedRow(), 3);

    // The literal position holds at 96 DPI without an info panel: 138 - 96 = 42, and 42 / 32 gives
    // row 1.
    Click(WM_LBUTTONDOWN, 200, 96 + 32 + 10);
    SendMessageW(view.Window(), WM_LBUTTONUP, 0, ClientPoint(200, 96 + 32 + 10));
    EXPECT_EQ(view.SelectedRow(), 1);
    EXPECT_EQ(GetFocus(), view.Window());
}

// The owner hears of every row the user chooses, and of nothing else: not of a click beside the
// rows, not of the selection that new rows keep.
TEST_F(StructViewWindowTest, ChoosingARowTellsTheOwnerWhichOne) {
    std::vector<int> chosen;
    view.SetRowChosenHandler([&](int row) { chosen.push_back(row); });
    // Selects the last row by itself without calling the handler, which is why the list expected
    // below starts with the first click.
    view.ShowRows(L"demo.zsp", SampleRows(6), L"");
    const StructMetrics& m = view.Metrics();
    // Aims at the middle of a row and takes the sizes from the view, so it holds at any DPI and
    // with the panel open. Row numbers past the end give a point below the table's last row.
    auto rowY = [&](int row) { return m.tableTop + view.InfoHeight() + row * m.rowHeight + m.rowHeight / 2; };

    Click(WM_LBUTTONDOWN, 200, rowY(2));
    SendMessageW(view.Window(), WM_LBUTTONUP, 0, ClientPoint(200, rowY(2)));
    Click(WM_LBUTTONDOWN, 200, rowY(2)); // the same row again: chosen again
    SendMessageW(view.Window(), WM_LBUTTONUP, 0, ClientPoint(200, rowY(2)));
    Key(VK_DOWN);
    Key(VK_UP);
    Key(VK_UP);
    Key(VK_RETURN);
    // Two clicks on row 2, Down to 3, Up to 2, Up to 1, and Enter, which reports the selected row
    // 1 once more without moving.
    EXPECT_EQ(chosen, (std::vector<int>{2, 2, 3, 2, 1, 1}));

    chosen.clear();
    Click(WM_LBUTTONDOWN, 200, rowY(7)); // below the last row: the selection goes, nothing is chosen
    SendMessageW(view.Window(), WM_LBUTTONUP, 0, ClientPoint(200, rowY(7)));
    EXPECT_EQ(view.SelectedRow(), -1);
    // With nothing selected, Enter and Up have no row to report. The next Down selects row 0 and
    // is the one choice in the final list.
    Key(VK_RETURN);
    Key(VK_UP);
    EXPECT_TRUE(chosen.empty());
    Key(VK_DOWN);
    view.ShowRows(L"demo.zsp", SampleRows(6), L""); // new values keep row 0 selected without a choice
    view.ShowRows(L"demo.zsp", SampleRows(0), L"");
    Key(VK_RETURN);
    EXPECT_EQ(chosen, (std::vector<int>{0}));
}

TEST_F(StructViewWindowTest, ColumnDragStopsAtTheMinimumAndDoubleClickRestores) {
    view.ShowRows(L"demo.zsp", SampleRows(2), L"");
    // The position is taken from the current widths and scroll, because the divider moves with
    // both.
    const int divider = StructColumnDivider(view.ColumnWidths(), 1, view.ScrollX());
    Click(WM_LBUTTONDOWN, divider, 75);
    EXPECT_EQ(GetCapture(), view.Window());
    // The width would become 220 - 500, so it stops at the minimum of 80 for this column.
    SendMessageW(view.Window(), WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(divider - 500, 75));
    EXPECT_EQ(view.ColumnWidths()[1], 80);
    // The width is counted from where the drag began, 220 + 30 = 250, not from the clamped 80.
    // Passing the minimum and coming back therefore leaves the divider under the pointer.
    SendMessageW(view.Window(), WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(divider + 30, 75));
    EXPECT_EQ(view.ColumnWidths()[1], 250);
    EXPECT_EQ(view.ContentWidth(), 72 + 250 + 72 + 280 + 72);
    SendMessageW(view.Window(), WM_LBUTTONUP, 0, ClientPoint(divider + 30, 75));
    EXPECT_NE(GetCapture(), view.Window());
    // After the release a further move must leave the width alone, so the drag has to end with the
    // button and not just with the capture.
    SendMessageW(view.Window(), WM_MOUSEMOVE, 0, ClientPoint(divider + 90, 75));
    EXPECT_EQ(view.ColumnWidths()[1], 250);

    // The drag shifted the divider by 30 pixels, so a double-click at the old place would miss it.
    const int moved = StructColumnDivider(view.ColumnWidths(), 1, view.ScrollX());
    Click(WM_LBUTTONDBLCLK, moved, 75);
    EXPECT_EQ(view.ColumnWidths()[1], 220);
}

// Covers the whole path from definition text through loading and evaluation to the view, with more
// members than the view lists. The 257 rows are 256 members and a closing row named with three
// dots.
TEST_F(StructViewWindowTest, AThreeHundredMemberStructShows257RowsWithAMatchingScrollRange) {
    std::wstring text = L"struct Big {\n";
    for (int i = 0; i < 300; ++i) text += L"  uint8_t m" + std::to_wstring(i) + L";\n";
    text += L"};\n";
    auto pattern = std::make_shared<StructPatternFile>();
    std::wstring error;
    ASSERT_TRUE(LoadStructPatternText(text, *pattern, error)) << error;
    const auto rows = EvaluateStruct(BuildStructEvalRequestWithoutData(0, pattern, L"-", {}));
    view.ShowRows(L"big.zsp", rows, FormatStructInfo(*pattern));
    ASSERT_EQ(view.Rows().size(), 257u);
    EXPECT_EQ(view.Rows().back().name, L"...");
    EXPECT_EQ(view.ContentHeight(), 257 * 32);
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(view.Window(), SB_VERT, &si));
    // nMax is the last position in the range, counted from 0, so the content height is nMax + 1 =
    // 257 * 32 = 8224.
    EXPECT_EQ(si.nMax + 1, 257 * 32);

    Key(VK_HOME);
    EXPECT_EQ(view.ScrollY(), 0);
    // The delta is in the high word and negative means down. A full notch is 120, so this is a
    // quarter of one, yet it scrolls the full step of 48 pixels, one and a half rows.
    SendMessageW(view.Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-30)), 0);
    EXPECT_EQ(view.ScrollY(), 48); // a partial notch counts as one
    Key(VK_END);
    // The furthest position leaves one page visible, hence the range less nPage. Page Up goes back
    // exactly one more page.
    EXPECT_EQ(view.ScrollY(), static_cast<int>(si.nMax + 1 - si.nPage));
    Key(VK_PRIOR);
    EXPECT_EQ(view.ScrollY(), static_cast<int>(si.nMax + 1 - 2 * si.nPage));

    // Selecting a row above the visible part scrolls it to the top.
    Key(VK_HOME);
    view.ShowRows(L"big.zsp", rows, FormatStructInfo(*pattern));
    Click(WM_LBUTTONDOWN, 200, 100);
    SendMessageW(view.Window(), WM_LBUTTONUP, 0, ClientPoint(200, 100));
    EXPECT_EQ(view.SelectedRow(), 0);
    // End scrolls but leaves the selection at row 0. Down then selects row 1, far above the
    // visible part, and the view scrolls to that row's top at 1 * 32.
    Key(VK_END);
    Key(VK_DOWN);
    EXPECT_EQ(view.SelectedRow(), 1);
    EXPECT_EQ(view.ScrollY(), 32);
}

TEST_F(StructViewWindowTest, ButtonsPostToTheOwnerUnlessBusy) {
    view.ShowRows(L"demo.zsp", SampleRows(2), L"summary");
    struct Case {
        int id;
        UINT message;
    };
    bool busy = false;
    // The query is asked at each request and reads the local variable by reference, so changing
    // busy takes effect without setting the query again.
    view.SetBusyQuery([&] { return busy; });
    for (const Case c : {Case{kStructOpenButtonId, WM_APP_STRUCT_CHOOSE_DEFINITION},
                         Case{kStructReloadButtonId, WM_APP_STRUCT_RELOAD_DEFINITION},
                         Case{kStructCloseButtonId, WM_APP_STRUCT_UNLOAD_DEFINITION}}) {
        // The owner keeps counting until cleared, so every case starts from zero.
        owner.Clear();
        busy = true;
        SendMessageW(GetDlgItem(view.Window(), c.id), BM_CLICK, 0, 0);
        owner.Pump();
        EXPECT_EQ(owner.Count(c.message), 0) << c.id;
        busy = false;
        SendMessageW(GetDlgItem(view.Window(), c.id), BM_CLICK, 0, 0);
        owner.Pump();
        // Exactly 1 also shows that the click made while busy was dropped and not kept for later;
        // otherwise the count would be 2.
        EXPECT_EQ(owner.Count(c.message), 1) << c.id;
    }
    owner.Clear();
    busy = true;
    // F5 asks for the same reload as the button and has to respect the busy state in the same way.
    Key(VK_F5);
    EXPECT_EQ(owner.Count(WM_APP_STRUCT_RELOAD_DEFINITION), 0);
    busy = false;
    Key(VK_F5);
    EXPECT_EQ(owner.Count(WM_APP_STRUCT_RELOAD_DEFINITION), 1);

    // Closing asks the owner instead of destroying the window.
    SendMessageW(view.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    owner.Pump();
    EXPECT_TRUE(IsWindow(view.Window()));
    EXPECT_EQ(owner.Count(WM_APP_STRUCT_VIEW_CLOSED), 1);
}

TEST_F(StructViewWindowTest, InfoButtonOpensThePanelAboveTheTable) {
    view.ShowRows(L"demo.zsp", SampleRows(2), L"pointer size 8\nmember alignment 8");
    // Having an info text is not enough: the panel takes no space until its button is pressed.
    EXPECT_EQ(view.InfoHeight(), 0);
    SendMessageW(GetDlgItem(view.Window(), kStructInfoButtonId), BM_CLICK, 0, 0);
    owner.Pump();
    EXPECT_TRUE(view.InfoVisible());
    EXPECT_GT(view.InfoHeight(), 20);
    // The table moves down by the height of the panel, so the first row starts at 96 plus that
    // height.
    EXPECT_EQ(StructRowAt(96 + view.InfoHeight(), view.InfoHeight(), 0, 2), 0);
    // The toggle persists across a reload of other rows.
    view.ShowEmpty(L"none");
    // InfoVisible is the user's choice and outlives the change of state, while InfoHeight is the
    // space really taken, which is 0 as long as there is no info text to show.
    EXPECT_TRUE(view.InfoVisible());
    EXPECT_EQ(view.InfoHeight(), 0);
}

TEST_F(StructViewWindowTest, PaintsTheThemeAndTheSelectedRow) {
    view.ShowRows(L"demo.zsp", SampleRows(3), L"");
    ASSERT_EQ(view.SelectedRow(), 2);
    // RDW_UPDATENOW paints before the call returns, so the pixels read next belong to the current
    // state.
    RedrawWindow(view.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = GetDC(view.Window());
    const COLORREF probe = GetPixel(dc, 4, 40);
    if (probe == CLR_INVALID) {
        // The skip leaves the function at once, so the device context is released before it.
        ReleaseDC(view.Window(), dc);
        GTEST_SKIP() << "window pixels cannot be read back on this display";
    }
    EXPECT_EQ(probe, RGB(0xE0, 0xE8, 0xF2));                             // title band
    // At x 4 the pixel lies left of the first column, which starts at 12, so no text covers the
    // background. The y values are the middles of row 2 and row 0.
    EXPECT_EQ(GetPixel(dc, 4, 96 + 2 * 32 + 16), RGB(0xD6, 0xE4, 0xF6)); // selected row
    EXPECT_EQ(GetPixel(dc, 4, 96 + 16), RGB(0xFA, 0xFA, 0xFA));          // plain row
    ReleaseDC(view.Window(), dc);

    view.SetTheme(ThemeFromIndex(3));
    RedrawWindow(view.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    dc = GetDC(view.Window());
    EXPECT_EQ(GetPixel(dc, 4, 96 + 16), RGB(0x11, 0x11, 0x11));
    EXPECT_EQ(GetPixel(dc, 4, 96 + 2 * 32 + 16), RGB(0x38, 0x38, 0x38));
    ReleaseDC(view.Window(), dc);
}

// The pixels of a picture of the view's client: the kept one brought up to date, or one drawn afresh.
std::vector<std::uint32_t> Picture(StructViewWindow& view, bool retained) {
    RECT client{};
    GetClientRect(view.Window(), &client);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = client.right;
    // A negative height makes the bitmap top-down, so the first pixel is the top left one. At 32
    // bits a line needs no padding, and the pixels can be read as one block of width times height.
    info.bmiHeader.biHeight = -client.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(view.Window());
    UniqueMemoryDc dc(CreateCompatibleDC(screen));
    ReleaseDC(view.Window(), screen);
    UniqueBitmap bitmap(CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // An empty result means that no picture could be made. Two empty results would compare equal,
    // so the caller checks for one before it relies on comparisons.
    if (!dc || !bitmap) return {};
    // Declared after the bitmap and the device context, so it is destroyed before either of them.
    ScopedSelection keep(dc.Get(), bitmap.Get());
    if (retained)
        view.PaintRetainedInto(dc.Get());
    else
        view.PaintWholeInto(dc.Get());
    // GDI may batch its drawing, so it has to be flushed before the bits are read directly.
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    // Copies the pixels into the vector while the bitmap still owns the memory.
    return {pixels, pixels + static_cast<std::size_t>(client.right) * client.bottom};
}

// New values redraw only the rows whose texts changed, or whose selection did; the kept picture then equals
// the whole picture drawn afresh, pixel for pixel. A scroll or a new row count draws everything.
TEST_F(StructViewWindowTest, NewValuesRedrawOnlyTheChangedRowsAndLookAsAWholeRepaint) {
    std::vector<StructDisplayRow> rows = SampleRows(8);
    view.ShowRows(L"demo.zsp", rows, L"");
    // Starts from a known row, so the later move from 1 to 5 touches exactly two rows: the one
    // left and the one entered.
    view.SelectRow(1);
    RedrawWindow(view.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_FALSE(Picture(view, true).empty());
    // The rows number is the count of rows expected to be redrawn and is not compared when whole
    // is true.
    struct Step {
        const char* name;
        std::function<void()> change;
        bool whole;
        int rows;
    };
    // The steps run in this order and share the rows list, so each builds on the changes before
    // it. Row 6 changes two texts in the third step but is one row, which makes 2 together with
    // row 0.
    const Step steps[] = {
        {"the same values", [&] { view.ShowRows(L"demo.zsp", rows, L""); }, false, 0},
        {"one value", [&] {
             rows[3].value = L"0x7F";
             view.ShowRows(L"demo.zsp", rows, L"");
         }, false, 1},
        {"two values and a name", [&] {
             rows[0].value = L"0x1";
             rows[6].value = L"0x2";
             rows[6].name = L"renamed";
             view.ShowRows(L"demo.zsp", rows, L"");
         }, false, 2},
        {"the selection moves", [&] { view.SelectRow(5); }, false, 2},
        {"a row more", [&] {
             rows.push_back(rows.back());
             view.ShowRows(L"demo.zsp", rows, L"");
         }, true, 0},
        {"the theme", [&] { view.SetTheme(ThemeFromIndex(3)); }, true, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(); // new values compose at once, a selection or a theme at the paint: both count
        // Read before Picture, because bringing the kept picture up to date composes again and
        // replaces the report.
        const StructViewWindow::ComposeReport atChange = view.LastCompose();
        const std::vector<std::uint32_t> kept = Picture(view, true);
        const StructViewWindow::ComposeReport atPaint = view.LastCompose();
        EXPECT_EQ(atChange.whole || atPaint.whole, step.whole);
        if (!step.whole) {
            // Either report may hold the work: a changed value counts 1 + 0, a moved selection 0 +
            // 2.
            EXPECT_EQ(atChange.rows + atPaint.rows, step.rows);
        }
        EXPECT_EQ(kept, Picture(view, false)) << "the kept picture differs from a whole repaint";
    }
    // Counted where the values arrive: a value change composes at once and invalidates only its row.
    RedrawWindow(view.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    rows[2].value = L"0x55";
    view.ShowRows(L"demo.zsp", rows, L"");
    EXPECT_FALSE(view.LastCompose().whole);
    EXPECT_EQ(view.LastCompose().rows, 1);
    RECT invalid{};
    // The repaint before the change left nothing invalid, so this rectangle comes from the new
    // value alone and is one row high.
    ASSERT_TRUE(GetUpdateRect(view.Window(), &invalid, FALSE));
    EXPECT_EQ(invalid.bottom - invalid.top, view.Metrics().rowHeight);
    EXPECT_EQ(Picture(view, true), Picture(view, false));
}

TEST_F(StructViewWindowTest, RemembersItsWidthAndFollowsADpiChange) {
    SetWindowPos(view.Window(), nullptr, 0, 0, 810, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    owner.Pump();
    EXPECT_EQ(view.WindowWidth(), 810);
    // Asks for less than the smallest width; both the real window and the remembered width have to
    // stay at or above it.
    SetWindowPos(view.Window(), nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    owner.Pump();
    RECT r{};
    GetWindowRect(view.Window(), &r);
    EXPECT_GE(r.right - r.left, kStructMinTrackWidth);
    EXPECT_GE(view.WindowWidth(), kStructMinTrackWidth);

    // WM_DPICHANGED carries the new DPI in both words and a suggested window rectangle. The view
    // is expected to take over that rectangle, hence the width of 1000 below.
    RECT suggested{100, 100, 100 + 1000, 100 + 900};
    SendMessageW(view.Window(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    owner.Pump();
    EXPECT_EQ(view.Dpi(), 144u);
    HFONT font =
        reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(view.Window(), kStructOpenButtonId), WM_GETFONT, 0, 0));
    LOGFONTW lf{};
    ASSERT_TRUE(GetObjectW(font, sizeof(lf), &lf));
    // A font of 14 points at 144 DPI is 14 * 144 / 72 = 28 pixels; the minus sign asks for
    // character height rather than cell height.
    EXPECT_EQ(lf.lfHeight, -MulDiv(14, 144, 72));
    EXPECT_EQ(view.WindowWidth(), 1000);
}

// The menu has three entries at the top level, and the choices inside them have the ids 1 to 6.
// One of each pair is checked: 1, 4 and 6 for these options.
TEST(StructValueFormatMenu, ChecksTheCurrentChoices) {
    const StructViewLabels labels = LoadStructViewLabels();
    StructValueOptions options;
    options.byteArrayFormat = ByteArrayFormat::Hex;
    options.byteOrder = ByteOrder::Big;
    options.numericBase = NumericBase::Decimal;
    HMENU menu = CreateStructValueFormatMenu(labels, options);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    // Indexed by menu id, so entry 0 is unused. For an id that does not exist GetMenuState returns
    // all bits set, which reads as checked and fails for the ids expected to be unchecked.
    const bool expected[7] = {false, true, false, false, true, false, true};
    for (UINT id = 1; id <= 6; ++id)
        EXPECT_EQ((GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0, expected[id]) << id;
    // The menu is not attached to a window, so it has to be destroyed here; its submenus go with
    // it.
    DestroyMenu(menu);
}

} // namespace
} // namespace ztr
