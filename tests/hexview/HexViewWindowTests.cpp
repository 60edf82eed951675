/*
 * Drives a real view window with keyboard, mouse, wheel, scroll bar and menu messages, then checks
 * the caret, selection, scroll position, document bytes and the notifications that reached the
 * parent. Tests begin with Open, which writes a temporary file, attaches it as an editable
 * document and clears the message log, so that counts start at zero. The harness helpers empty the
 * queue after each input, so posted notifications are already logged when a check runs. Tests
 * about what happens before the queue is emptied call SendMessageW directly.
 */
#include "ViewHarness.h"

#include "TempDir.h"
#include "base/WindowMessages.h"
#include "document/EditableDocument.h"

#include <gtest/gtest.h>

namespace ztr {
namespace {

using test::PointLParam;
using test::ViewHarness;

class HexViewWindow : public testing::Test {
protected:
    void Open(const std::vector<std::uint8_t>& bytes, int width = 700, int height = 480) {
        const std::wstring path = dir.File(L"data.bin");
        ASSERT_TRUE(test::WriteFileBytes(path, bytes));
        ASSERT_TRUE(document.Open(path));
        harness = std::make_unique<ViewHarness>(width, height);
        ASSERT_TRUE(harness->Ok());
        harness->view.SetDocument(&document);
        harness->Pump();
        // Attaching a document may notify the parent too; dropping those records after the pump
        // lets a test count only what its own input causes.
        harness->ClearMessages();
    }

    std::uint8_t ByteAt(std::uint64_t offset) const {
        const ByteBlock block = document.Read(offset, 1);
        // An offset with no byte to read yields 0xEE instead of indexing an empty block.
        return block.bytes.empty() ? 0xEE : block.bytes[0];
    }

    HexView& View() { return harness->view; }

    // Members are destroyed in reverse order: the window goes before the document it shows, and
    // the document before the directory that holds its file.
    test::TempDir dir;
    EditableDocument document;
    std::unique_ptr<ViewHarness> harness;
};

TEST_F(HexViewWindow, ReadOnlyRefusesEveryEdit) {
    Open(std::vector<std::uint8_t>(64, 0));
    ASSERT_FALSE(View().Editable()); // every attached document starts read-only
    harness->Char(L'4');
    harness->Char(L'a');
    harness->Char(L'z'); // not a digit: not an edit either
    harness->Key(VK_DELETE);
    harness->Key(VK_BACK);
    harness->Key(VK_INSERT);
    harness->Key('X', false, true);
    harness->Key('V', false, true);
    harness->Key('C', false, true); // copying is allowed
    // Seven refusals: the digits 4 and a, Delete, Backspace, Insert, Ctrl+X and Ctrl+V. The letter
    // z and Ctrl+C add none.
    EXPECT_EQ(harness->Count(WM_APP_READONLY_BLOCKED), 7);
    // The notice is posted, not sent, so the view's key handling is over before the parent reacts.
    EXPECT_FALSE(harness->Last(WM_APP_READONLY_BLOCKED)->sent);
    EXPECT_EQ(View().EditMode(), EditMode::Overwrite);
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.Size(), 64u);
}

TEST_F(HexViewWindow, OverwriteTypesTheHighThenTheLowDigit) {
    Open({0x00, 0x00, 0x7F});
    View().SetEditable(true);
    harness->Pump();
    harness->ClearMessages();
    harness->Char(L'4');
    // The first digit goes into the document at once as the high half, 0x00 to 0x40, while the
    // caret waits on the byte for the low half.
    EXPECT_EQ(ByteAt(0), 0x40);
    EXPECT_EQ(View().Caret(), 0u);
    EXPECT_EQ(harness->Count(WM_APP_VIEW_CHANGED), 1);
    harness->Char(L'1');
    EXPECT_EQ(ByteAt(0), 0x41);
    EXPECT_EQ(View().Caret(), 1u);
    EXPECT_EQ(document.Size(), 3u);

    // Moves to the last byte, where there is no next byte to step to after the second digit. Both
    // letter cases count as digits, so e and E make 0xEE.
    harness->Key(VK_END, false, true);
    ASSERT_EQ(View().Caret(), 2u);
    harness->Char(L'e');
    harness->Char(L'E');
    EXPECT_EQ(ByteAt(2), 0xEE);
    EXPECT_EQ(View().Caret(), 2u); // the last byte keeps the caret
}

TEST_F(HexViewWindow, InsertModeHoldsAPendingNibble) {
    Open({0xAA, 0xBB});
    View().SetEditable(true);
    harness->Key(VK_INSERT);
    ASSERT_EQ(View().EditMode(), EditMode::Insert);
    harness->ClearMessages();
    harness->Char(L'4');
    EXPECT_TRUE(View().HasPendingNibble());
    // Unlike overwriting, inserting leaves the document alone until the second digit completes the
    // byte: 4 is held in the view, then 41 goes in before AA.
    EXPECT_EQ(document.Size(), 2u);
    EXPECT_EQ(harness->Count(WM_APP_VIEW_CHANGED), 1);
    harness->Char(L'1');
    EXPECT_FALSE(View().HasPendingNibble());
    ASSERT_EQ(document.Size(), 3u);
    EXPECT_EQ(ByteAt(0), 0x41);
    EXPECT_EQ(ByteAt(1), 0xAA);
    EXPECT_EQ(View().Caret(), 1u);

    harness->Char(L'7'); // a caret move drops the pending digit
    harness->Key(VK_RIGHT);
    EXPECT_FALSE(View().HasPendingNibble());
    // The caret moved from 1 to 2, so Backspace removes the byte at offset 1, AA, and 41 BB
    // remains. The dropped 7 leaves no trace.
    harness->Key(VK_BACK);
    EXPECT_EQ(document.Size(), 2u);
    EXPECT_EQ(ByteAt(0), 0x41);
    EXPECT_EQ(ByteAt(1), 0xBB);

    harness->Key(VK_END, false, true); // insert mode may stand behind the last byte
    EXPECT_EQ(View().Caret(), 2u);
    // Back in overwrite mode the caret needs a byte to stand on, so it steps from 2, the
    // document's size, to 1.
    harness->Key(VK_INSERT);
    EXPECT_EQ(View().Caret(), 1u);
}

TEST_F(HexViewWindow, OverwriteInAnEmptyFileIsRefused) {
    Open({});
    View().SetEditable(true);
    harness->Pump();
    harness->ClearMessages();
    harness->Char(L'5');
    // Last returns a pointer into the harness's log, so it may be used only until another message
    // is recorded.
    const auto* blocked = harness->Last(WM_APP_OVERWRITE_BLOCKED);
    ASSERT_NE(blocked, nullptr);
    EXPECT_EQ(blocked->wParam, 1u);
    EXPECT_EQ(document.Size(), 0u);
}

TEST_F(HexViewWindow, KeyboardNavigationAndSelection) {
    // 1605 bytes: a hundred full rows and a last row of five, offsets 1600 to 1604.
    std::vector<std::uint8_t> bytes(16 * 100 + 5);
    Open(bytes);
    View().SetCaret(5, false);
    // The first Shift+Right selects the byte under the caret without moving on; the second extends
    // the range to 6. That is why two presses end on 6 and not on 7.
    harness->Key(VK_RIGHT, true);
    harness->Key(VK_RIGHT, true);
    EXPECT_TRUE(View().HasSelection());
    EXPECT_EQ(View().SelectionFirst(), 5u);
    EXPECT_EQ(View().SelectionLast(), 6u);
    EXPECT_EQ(View().Caret(), 6u);
    harness->Key(VK_LEFT, true);
    EXPECT_EQ(View().SelectionLast(), 5u);
    EXPECT_EQ(View().Caret(), 5u);
    harness->Key(VK_ESCAPE);
    EXPECT_FALSE(View().HasSelection());

    harness->Key(VK_END);
    EXPECT_EQ(View().Caret(), 15u);
    harness->Key(VK_HOME);
    EXPECT_EQ(View().Caret(), 0u);
    harness->Key(VK_DOWN);
    EXPECT_EQ(View().Caret(), 16u);
    // A page is the number of rows shown: with 20 rows, PageDown goes from 16 to 16 + 320 = 336,
    // and PageUp returns to 16.
    const std::uint64_t visible = View().Model().VisibleRows();
    harness->Key(VK_NEXT);
    EXPECT_EQ(View().Caret(), 16 + 16 * visible);
    harness->Key(VK_PRIOR);
    EXPECT_EQ(View().Caret(), 16u);

    harness->Key(VK_END, false, true);
    EXPECT_EQ(View().Caret(), bytes.size() - 1);
    EXPECT_EQ(View().TopRow(), View().Model().MaxTopRow()); // the caret stays in view
    // Home goes to 1600. A full row would end at 1615, so End has to stop at 1604.
    harness->Key(VK_HOME);
    harness->Key(VK_END); // on the partial last row End stops on the last byte
    EXPECT_EQ(View().Caret(), bytes.size() - 1);
    harness->Key(VK_HOME, true, true);
    EXPECT_EQ(View().SelectionFirst(), 0u);
    EXPECT_EQ(View().TopRow(), 0u);
    EXPECT_GT(harness->Count(WM_APP_VIEW_CHANGED), 10);
}

TEST_F(HexViewWindow, ClickDragAndTheGap) {
    Open(std::vector<std::uint8_t>(16 * 10));
    // Row 1, column 2 is offset 16 + 2 = 18, which becomes the anchor of the drag.
    harness->Send(WM_LBUTTONDOWN, MK_LBUTTON, PointLParam(harness->Cell(1, 2)));
    EXPECT_EQ(GetCapture(), harness->ViewWindow());
    EXPECT_FALSE(View().HasSelection()); // a press alone places the caret
    EXPECT_EQ(View().Caret(), 18u);
    harness->Send(WM_MOUSEMOVE, MK_LBUTTON, PointLParam(harness->Cell(3, 4)));
    // The button is released one cell beyond the last move, and the selection still ends at 3 * 16
    // + 5 = 53: the release position counts as well.
    harness->Send(WM_LBUTTONUP, 0, PointLParam(harness->Cell(3, 5)));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(View().SelectionFirst(), 18u);
    EXPECT_EQ(View().SelectionLast(), 53u);
    EXPECT_EQ(View().Caret(), 53u);

    // A shift click keeps the anchor byte.
    harness->Send(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, PointLParam(harness->Cell(0, 1, true)));
    harness->Send(WM_LBUTTONUP, 0, PointLParam(harness->Cell(0, 1, true)));
    // Taking the smaller and larger end keeps the check independent of the direction in which the
    // selection was made.
    EXPECT_EQ(std::min(View().SelectionFirst(), View().SelectionLast()), 1u);
    EXPECT_EQ(std::max(View().SelectionFirst(), View().SelectionLast()), 18u);

    harness->ClearMessages();
    const HexViewModel& model = View().Model();
    // Halfway across the space between the hex and text columns, where no byte lies. A click there
    // must leave caret and selection alone and notify nobody.
    const POINT gap{model.ToPixels(model.TextStart() - model.metrics.columnGap / 2), harness->Cell(2, 0).y};
    harness->Send(WM_LBUTTONDOWN, MK_LBUTTON, PointLParam(gap));
    harness->Send(WM_LBUTTONUP, 0, PointLParam(gap));
    EXPECT_EQ(View().Caret(), 1u);
    EXPECT_TRUE(View().HasSelection());
    EXPECT_EQ(harness->Count(WM_APP_VIEW_CHANGED), 0);
}

TEST_F(HexViewWindow, DraggingBelowTheViewScrollsWithTheSelection) {
    Open(std::vector<std::uint8_t>(16 * 500), 700, 300);
    RECT rc{};
    GetClientRect(harness->ViewWindow(), &rc);
    harness->Send(WM_LBUTTONDOWN, MK_LBUTTON, PointLParam(harness->Cell(0, 0)));
    // The pointer rests 30 pixels below the client area. No further mouse move follows, so any
    // scrolling after this has to come from the view itself.
    harness->Send(WM_MOUSEMOVE, MK_LBUTTON, PointLParam(POINT{harness->Cell(0, 3).x, rc.bottom + 30}));
    if (GetCapture() != harness->ViewWindow())
        GTEST_SKIP() << "the mouse capture is not held by the view on this display";
    // 600 ms hold about twelve ticks; the bounds of 4 and 14 leave room for late timers and a
    // little overrun.
    harness->PumpFor(600);
    const std::uint64_t top = View().TopRow();
    EXPECT_GE(top, 4u); // one row per 50 ms tick
    EXPECT_LE(top, 14u);
    // While scrolling, the caret is carried along on the lowest row shown, and the selection still
    // begins at the anchor, offset 0.
    EXPECT_EQ(View().Caret() / 16, top + View().Model().VisibleRows() - 1);
    EXPECT_EQ(View().SelectionFirst(), 0u);
    harness->Send(WM_LBUTTONUP, 0, PointLParam(POINT{10, 10}));
    harness->PumpFor(150);
    EXPECT_EQ(View().TopRow(), top); // released: no more scrolling
}

TEST_F(HexViewWindow, WheelScrollsAndCtrlWheelZooms) {
    Open(std::vector<std::uint8_t>(16 * 500));
    // The wheel delta is the signed high word of wParam, hence the cast. One notch of -120 moves
    // three rows down.
    harness->Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(View().TopRow(), 3u);
    harness->Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    // The first notch up already returns to row 0; the second shows that scrolling stops there.
    harness->Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(View().TopRow(), 0u);

    harness->ClearMessages();
    const float rowHeight = View().Model().metrics.rowHeight;
    harness->Send(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), 0);
    EXPECT_NEAR(View().Zoom(), 1.1f, 1e-5);
    EXPECT_GT(View().Model().metrics.rowHeight, rowHeight);
    ASSERT_EQ(harness->Count(WM_APP_REFRESH_STATUS), 1);
    // The status refresh is sent, so the parent has handled it before the wheel message returns.
    EXPECT_TRUE(harness->Last(WM_APP_REFRESH_STATUS)->sent);
    // Far more notches than needed, to show that the zoom stops at 2.5.
    for (int i = 0; i < 30; ++i) harness->Send(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), 0);
    EXPECT_NEAR(View().Zoom(), 2.5f, 1e-5);
    harness->ClearMessages();
    harness->Send(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), 0);
    EXPECT_EQ(harness->Count(WM_APP_REFRESH_STATUS), 0); // at the limit nothing happens
    View().ResetZoom();
    EXPECT_FLOAT_EQ(View().Zoom(), 1.0f);
    harness->Send(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-120)), 0);
    EXPECT_NEAR(View().Zoom(), 0.9f, 1e-5);
}

TEST_F(HexViewWindow, ScrollBarCommands) {
    Open(std::vector<std::uint8_t>(16 * 500));
    const HexViewModel& model = View().Model();
    harness->Send(WM_VSCROLL, SB_BOTTOM);
    EXPECT_EQ(View().TopRow(), model.MaxTopRow());
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    // The bar is updated only once the queue is empty; Send has already pumped, so its values are
    // current here.
    ASSERT_TRUE(GetScrollInfo(harness->ViewWindow(), SB_VERT, &si));
    EXPECT_EQ(si.nMax, 499);
    // Windows limits the position to nMax - nPage + 1: with a page of 20 rows, 499 - 20 + 1 = 480
    // puts row 499 at the bottom.
    EXPECT_EQ(si.nPos, si.nMax - static_cast<int>(si.nPage) + 1);
    harness->Send(WM_VSCROLL, SB_PAGEUP);
    EXPECT_EQ(View().TopRow(), model.MaxTopRow() - model.VisibleRows());
    harness->Send(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(View().TopRow(), model.MaxTopRow() - model.VisibleRows() + 1);
    harness->Send(WM_VSCROLL, SB_TOP);
    harness->Send(WM_VSCROLL, SB_LINEUP);
    EXPECT_EQ(View().TopRow(), 0u);
}

TEST_F(HexViewWindow, ContextMenuRequests) {
    Open(std::vector<std::uint8_t>(16 * 40), 320, 300); // narrow: the hex area scrolls
    // Row 3, column 15, the rightmost hex cell. In a window this narrow it is reached only by
    // scrolling sideways, which the assertion below confirms.
    View().SetCaret(16 * 3 + 15, false);
    const HexViewModel& model = View().Model();
    ASSERT_GT(model.scrollX, 0);
    harness->ClearMessages();
    // An lParam of -1 is how Windows marks a menu opened from the keyboard. There is no mouse
    // position, so the view takes the place from the caret.
    harness->Send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(harness->ViewWindow()), static_cast<LPARAM>(-1));
    const auto* request = harness->Last(WM_APP_EDIT_CONTEXT_MENU);
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(request->sent);
    EXPECT_EQ(reinterpret_cast<HWND>(request->wParam), harness->ViewWindow());
    // The lower left corner of the caret's hex cell, scrolled as shown.
    POINT expected{static_cast<LONG>(15 * 3 * model.metrics.hexCharWidth + model.HexAreaLeft() - model.scrollX),
                   static_cast<LONG>(4 * model.metrics.rowHeight + model.metrics.margin)};
    ClientToScreen(harness->ViewWindow(), &expected);
    EXPECT_EQ(request->point.x, expected.x);
    EXPECT_EQ(request->point.y, expected.y);

    // From the mouse, outside the selection: the caret moves to the byte under the mouse.
    View().SelectRange(0, 3);
    POINT screen = harness->Cell(1, 0);
    // WM_CONTEXTMENU carries screen coordinates, while Cell returns client ones.
    ClientToScreen(harness->ViewWindow(), &screen);
    harness->Send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(harness->ViewWindow()), PointLParam(screen));
    EXPECT_FALSE(View().HasSelection());
    EXPECT_EQ(View().Caret(), 16u);
    EXPECT_EQ(harness->Last(WM_APP_EDIT_CONTEXT_MENU)->point.x, screen.x);
}

TEST_F(HexViewWindow, FontChangesLayOutAgainAndNotify) {
    Open(std::vector<std::uint8_t>(16 * 10));
    const float hexWidth = View().Model().metrics.hexCharWidth;
    harness->ClearMessages();
    View().SetFont(L"Consolas", 60.0f, false, false); // limited to 48 points
    harness->Pump();
    // 48 points at 96 DIPs per 72 points are 48 * 96 / 72 = 64 DIPs.
    EXPECT_FLOAT_EQ(View().Model().metrics.fontSizeDip, 64.0f);
    EXPECT_EQ(harness->Count(WM_APP_VIEW_CHANGED), 1);
    if (hexWidth > 2.0f) {
        EXPECT_GT(View().Model().metrics.hexCharWidth, 2.5f * hexWidth);
    }
    harness->ClearMessages();
    View().SetFont(L"CONSOLAS", 48.0f, false, false); // the same font, named differently: nothing to do
    // An empty font name changes nothing either, although size and weight differ; the count below
    // covers both calls.
    View().SetFont(L"", 12.0f, true, false);
    harness->Pump();
    EXPECT_EQ(harness->Count(WM_APP_VIEW_CHANGED), 0);
    View().SetFont(L"Consolas", 4.0f, true, true);
    // 4 points would be 5.33 DIPs; the lower limit holds the size at 8.
    EXPECT_FLOAT_EQ(View().Model().metrics.fontSizeDip, 8.0f);
    EXPECT_GE(View().Model().metrics.rowHeight, 17.0f);
}

TEST_F(HexViewWindow, AttachingADocumentStartsReadOnlyAtTheTop) {
    Open(std::vector<std::uint8_t>(16 * 300));
    View().SetEditable(true);
    View().SelectRange(100, 200);
    View().ScrollToRow(50);
    // Attaching the same document again resets the view just as a new one would: editing,
    // selection, scroll position and caret all start over.
    View().SetDocument(&document);
    EXPECT_FALSE(View().Editable());
    EXPECT_FALSE(View().HasSelection());
    EXPECT_EQ(View().TopRow(), 0u);
    EXPECT_EQ(View().Caret(), 0u);
}

// A scrolling key, wheel notch or bar command presents the view's rows before it returns; the bar follows
// once the queue is empty, at the view's position.
TEST_F(HexViewWindow, ScrollingPresentsTheRowsFirstAndTheBarFollowsOnceIdle) {
    Open(std::vector<std::uint8_t>(16 * 5000));
    HWND view = harness->ViewWindow();
    const HexViewModel& model = View().Model();
    struct Step {
        const char* name;
        UINT message;
        WPARAM wParam;
        bool caretOnBottomRow; // the caret first goes to the last row shown
    };
    // The steps share one view and run in this order, each from where the last one stopped. The
    // downward steps come first so that the upward ones have rows to return to.
    const Step steps[] = {
        {"Down at the bottom row", WM_KEYDOWN, VK_DOWN, true},
        {"PageDown", WM_KEYDOWN, VK_NEXT, false},
        {"wheel notch down", WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), false},
        {"wheel notch up", WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), false},
        {"bar line down", WM_VSCROLL, SB_LINEDOWN, false},
        {"PageUp", WM_KEYDOWN, VK_PRIOR, false},
    };
    const auto bar = [&](UINT mask) {
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = mask;
        EXPECT_TRUE(GetScrollInfo(view, SB_VERT, &si));
        return si;
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // With 20 rows shown from row 0, the caret goes to row 19; Down then moves it to row 20
        // and must scroll by exactly one row.
        if (step.caretOnBottomRow) View().SetCaret(16 * (View().TopRow() + model.VisibleRows() - 1), false);
        harness->Pump();
        const std::uint64_t top = View().TopRow();
        const std::uint64_t presents = View().PresentCount();
        const SCROLLINFO before = bar(SIF_POS);
        // Sent directly, because the harness's Send would empty the queue and let the bar catch up
        // before the checks.
        SendMessageW(view, step.message, step.wParam, 0);
        // Without a real scroll the checks below would have nothing to show, so the test stops
        // here.
        ASSERT_NE(View().TopRow(), top);
        if (step.caretOnBottomRow) {
            EXPECT_EQ(View().TopRow(), top + 1);
        }
        EXPECT_GT(View().PresentCount(), presents);
        EXPECT_FALSE(GetUpdateRect(view, nullptr, FALSE)) << "rows left for a later paint";
        // The bar has not moved yet: setting it costs more than the rows under some window systems.
        EXPECT_TRUE(View().ScrollBarsDue());
        EXPECT_EQ(bar(SIF_POS).nPos, before.nPos);
        harness->Pump();
        const SCROLLINFO idle = bar(SIF_ALL);
        EXPECT_FALSE(View().ScrollBarsDue());
        EXPECT_EQ(idle.nPos, model.VerticalBar().nPos);
        EXPECT_EQ(idle.nMax, model.VerticalBar().nMax);
        EXPECT_EQ(static_cast<int>(idle.nPage), static_cast<int>(model.VerticalBar().nPage));
    }
}

// A bar that appears or goes changes the client area, so it is set at once, before the rows are composed.
TEST_F(HexViewWindow, ABarThatAppearsIsSetAtOnce) {
    Open(std::vector<std::uint8_t>(16 * 2));
    ASSERT_FALSE(GetWindowLongW(harness->ViewWindow(), GWL_STYLE) & WS_VSCROLL);
    View().SetEditable(true);
    harness->Key(VK_INSERT);
    // Two digits make a byte and 16 bytes a row, so the limit allows 80 new rows. The loop ends
    // with the key press that brings up the bar, with no pumping in between.
    for (int i = 0; i < 2 * 16 * 80 && !(GetWindowLongW(harness->ViewWindow(), GWL_STYLE) & WS_VSCROLL); ++i)
        SendMessageW(harness->ViewWindow(), WM_CHAR, L'0', 0);
    EXPECT_TRUE(GetWindowLongW(harness->ViewWindow(), GWL_STYLE) & WS_VSCROLL);
    EXPECT_FALSE(View().ScrollBarsDue());
    RECT client{};
    GetClientRect(harness->ViewWindow(), &client);
    // The bar takes width from the client area, and the model must already have been laid out for
    // the narrower one.
    EXPECT_EQ(View().Model().clientWidthPx, client.right);
    harness->Pump();
}

} // namespace
} // namespace ztr
