/*
 * Runs the prompt, choice and go-to dialogs for real and checks their answers, layout and texts,
 * along with the two functions that parse and resolve an offset. Each dialog test prepares a
 * TimerScript and then makes the call that blocks; the steps look at the open dialog, store what
 * they see in local variables and end it. The checks follow once the call has returned. GoToTest
 * adds a hex view over a document in memory, so the caret shows what an entry did.
 */
#include "DialogDriver.h"
#include "MemoryDocument.h"
#include "MessagePump.h"
#include "OwnerWindow.h"
#include "ScreenCapture.h"

#include "app/dialogs/GoToDialog.h"
#include "app/dialogs/GoToOffset.h"
#include "ui/ChoiceDialog.h"
#include "ui/PromptDialog.h"
#include "hexview/HexView.h"
#include "i18n/StringTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ztr {
namespace {

using test::FindDialog;
using test::FindMessageBox;
using test::TimerScript;

// An empty expected value means that the text must be refused.
struct OffsetCase {
    const wchar_t* text;
    std::optional<GoToRequest> expected;
};

// These three shorten the tables: an amount counted from the start of the file, forward from the
// caret or back from it.
constexpr GoToRequest At(std::uint64_t amount) { return {GoToOrigin::Start, amount}; }
constexpr GoToRequest Forward(std::uint64_t amount) { return {GoToOrigin::ForwardFromCaret, amount}; }
constexpr GoToRequest Back(std::uint64_t amount) { return {GoToOrigin::BackFromCaret, amount}; }

TEST(ParseGoToRequest, HexDecimalAndRelativeOffsets) {
    // Digits are hexadecimal unless a leading # or a trailing d makes them decimal, so 1A2B and
    // #6699 are the same offset. The d counts as a suffix only after plain decimal digits: 6699d
    // is decimal, 1Ad is 0x1AD. A sign stands in front of all this, and +10 moves by 16.
    const OffsetCase cases[] = {
        {L"1A2B", At(6699)},
        {L"  0x1a2b\t", At(6699)},
        {L"\t0X1A2B \r\n", At(6699)},
        {L"0", At(0)},
        {L"0x0", At(0)},
        {L"FFFFFFFFFFFFFFFF", At(UINT64_MAX)},
        {L"0000000000000000001", At(1)}, // leading zeros are not significant
        {L"#6699", At(6699)},
        {L"6699d", At(6699)},
        {L" 6699D ", At(6699)},
        {L"#18446744073709551615", At(UINT64_MAX)},
        {L"1Ad", At(0x1AD)},   // letters make it hexadecimal, the d included
        {L"0x10d", At(0x10D)}, // so does the prefix
        {L"-1", Back(1)},
        {L"+A", Forward(10)},
        {L"+#10", Forward(10)},
        {L"-10d", Back(10)},
        {L"+0x20", Forward(0x20)},
        {L"", std::nullopt},
        {L"   ", std::nullopt},
        {L"0x", std::nullopt},
        {L" 0X ", std::nullopt},
        {L"12 34", std::nullopt},
        {L"1G", std::nullopt},
        {L"10000000000000000", std::nullopt},     // 17 significant digits overflow
        {L"#18446744073709551616", std::nullopt}, // one past 64 bits
        {L"#", std::nullopt},
        {L"d", At(0xD)}, // a hexadecimal digit alone
        {L"#1A", std::nullopt},
        {L"#-1", std::nullopt},
        {L"+", std::nullopt},
        {L"+-1", std::nullopt},
        {L"- 1", std::nullopt},
        {L"0x0x10", std::nullopt},
        {L"x10", std::nullopt},
        {L"10h", std::nullopt},
        {L"\v10", std::nullopt}, // only space, tab, CR and LF are trimmed
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseGoToRequest(c.text), c.expected)
            << "text: \"" << std::string(c.text, c.text + wcslen(c.text)) << "\"";
}

TEST(ResolveGoTo, StaysInsideTheFileOrSaysWhy) {
    struct Case {
        GoToRequest request;
        // The last value is the highest offset allowed and not the size: 0xFF stands for a file of
        // 256 bytes.
        std::uint64_t caret, last;
        GoToOutcome outcome;
        std::uint64_t offset;
    };
    // From 0x20, going forward by 0xE0 gives 0x100, one too far, and going back by 0x21 is one too
    // many. The row with UINT64_MAX would come out as offset 0 if the sum were simply added in 64
    // bits.
    const Case cases[] = {
        {At(0x10), 0, 0xFF, GoToOutcome::Inside, 0x10},
        {At(0xFF), 0, 0xFF, GoToOutcome::Inside, 0xFF},
        {At(0x100), 0, 0xFF, GoToOutcome::PastEnd, 0},
        {Forward(0x10), 0x20, 0xFF, GoToOutcome::Inside, 0x30},
        {Forward(0xE0), 0x20, 0xFF, GoToOutcome::PastEnd, 0},
        {Forward(UINT64_MAX), 1, UINT64_MAX, GoToOutcome::PastEnd, 0}, // no wrap-around
        {Back(0x20), 0x20, 0xFF, GoToOutcome::Inside, 0},
        {Back(0x21), 0x20, 0xFF, GoToOutcome::BeforeStart, 0},
        {At(0), 0, 0, GoToOutcome::Inside, 0}, // an empty file
    };
    for (const Case& c : cases) {
        const GoToTarget target = ResolveGoTo(c.request, c.caret, c.last);
        EXPECT_EQ(target.outcome, c.outcome) << c.request.amount;
        // The offset is compared only for a target inside the file; in the other rows the 0 is a
        // filler.
        if (c.outcome == GoToOutcome::Inside) {
            EXPECT_EQ(target.offset, c.offset) << c.request.amount;
        }
    }
}

// Null while no prompt is visible. The steps use that as their sign to return false and wait for
// another tick.
HWND PromptEdit() { return GetDlgItem(FindDialog(kPromptDialogClassName), kPromptEditId); }

TEST(PromptDialog, ReturnsTheTypedTextUntrimmedOnEnter) {
    test::OwnerWindow owner;
    std::wstring initialShown;
    std::wstring titleShown;
    std::wstring cancelShown;
    bool ownerDisabled = false;
    TimerScript script({
        [&] {
            HWND edit = PromptEdit();
            if (edit == nullptr) return false;
            HWND dialog = GetParent(edit);
            initialShown = test::TextOf(edit);
            titleShown = test::TextOf(dialog);
            cancelShown = test::TextOf(GetDlgItem(dialog, IDCANCEL));
            // Read while the dialog runs, because the owner is enabled again by the time the call
            // returns.
            ownerDisabled = !IsWindowEnabled(owner.Window());
            SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"  typed text "));
            // Posted and not sent: a sent key would go straight to the edit control and bypass the
            // dialog's message loop, which has to see Enter.
            PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
            return true;
        },
    });
    const auto result = RunPromptDialog(owner.Window(), nullptr,
                                        PromptDialogTexts{L"Title", L"Prompt:", L"", L"OK", L"Abbrechen"}, L"initial");
    EXPECT_FALSE(script.TimedOut());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, L"  typed text ");
    EXPECT_EQ(initialShown, L"initial");
    EXPECT_EQ(titleShown, L"Title");
    EXPECT_EQ(cancelShown, L"Abbrechen");
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner.Window()));
    EXPECT_EQ(FindDialog(kPromptDialogClassName), nullptr);
}

TEST(PromptDialog, EscapeCancelButtonAndCloseBoxGiveNoResult) {
    test::OwnerWindow owner;
    // One prompt is opened for each ending: Esc in the entry, the cancel button's command and the
    // close box.
    const std::function<void(HWND)> endings[] = {
        [](HWND dialog) { PostMessageW(GetDlgItem(dialog, kPromptEditId), WM_KEYDOWN, VK_ESCAPE, 0); },
        [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); },
        [](HWND dialog) { PostMessageW(dialog, WM_CLOSE, 0, 0); },
    };
    for (const auto& end : endings) {
        TimerScript script({
            [&] {
                HWND edit = PromptEdit();
                if (edit == nullptr) return false;
                // Text is typed first, so a prompt that returned its entry in spite of the
                // cancelling would be noticed.
                SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"ignored"));
                end(GetParent(edit));
                return true;
            },
        });
        EXPECT_FALSE(RunPromptDialog(owner.Window(), nullptr, PromptDialogTexts{L"T", L"P", L""}, L"").has_value());
        EXPECT_FALSE(script.TimedOut());
        EXPECT_TRUE(IsWindowEnabled(owner.Window()));
    }
}

TEST(PromptDialog, QuitMessageEndsTheDialogAndReachesTheMainLoop) {
    test::OwnerWindow owner;
    TimerScript script({
        [&] {
            if (PromptEdit() == nullptr) return false;
            // A modal loop that takes WM_QUIT out of the queue has to post it again, or the
            // program's main loop would never learn that it should end.
            PostQuitMessage(7);
            return true;
        },
    });
    EXPECT_FALSE(RunPromptDialog(owner.Window(), nullptr, PromptDialogTexts{L"T", L"P", L""}, L"x").has_value());
    MSG message{};
    // The filter picks out WM_QUIT alone and checks that the exit code 7 survived. Removing the
    // message also keeps it from ending the dialogs of later tests.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);
}

// The buttons have consecutive ids in the order of their labels, so index 1 is the id after the
// first.
HWND ChoiceButton(std::size_t index) {
    return GetDlgItem(FindDialog(kChoiceDialogClassName), kChoiceFirstButtonId + static_cast<int>(index));
}

RECT ChildRect(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    // A RECT is two points in a row, so both corners are converted from screen to the parent's
    // client coordinates in one call.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

ChoiceDialogTexts ThreeChoices() {
    ChoiceDialogTexts texts;
    texts.title = L"Title";
    texts.message = L"First paragraph of the question.\r\n\r\nA second one, long enough to be wrapped over more "
                    L"than one line of the dialog at its usual width, with the answers explained.";
    texts.buttons = {L"Trotzdem \u00fcberschreiben und fortfahren", L"Speichern unter...", L"Abbrechen"};
    // Default and cancel are the same button here. Tests that have to tell them apart change the
    // default.
    texts.defaultButton = 2;
    texts.cancelButton = 2;
    return texts;
}

// Each label fits its button, the row is in order and inside the window, the message sits above it,
// the default button has the focus, and the owner is disabled meanwhile.
TEST(ChoiceDialog, ShowsTheMessageAndEveryLabelWhole) {
    test::OwnerWindow owner;
    const ChoiceDialogTexts texts = ThreeChoices();
    std::wstring message, title;
    std::vector<std::wstring> labels;
    std::vector<RECT> buttons;
    RECT client{}, messageRect{};
    bool ownerDisabled = false, defaultFocused = false;
    std::vector<int> textWidths;
    TimerScript script({
        [&] {
            // The last button is asked for, so the dialog is visible and its row complete before
            // anything is measured.
            if (ChoiceButton(2) == nullptr) return false;
            HWND dialog = FindDialog(kChoiceDialogClassName);
            // Read by the id that system message boxes use, so this also checks that the dialog's
            // text can be found in the same way.
            message = test::MessageBoxText(dialog);
            title = test::TextOf(dialog);
            GetClientRect(dialog, &client);
            messageRect = ChildRect(GetDlgItem(dialog, kChoiceMessageId));
            for (std::size_t i = 0; i < 3; ++i) {
                HWND button = ChoiceButton(i);
                labels.push_back(test::TextOf(button));
                buttons.push_back(ChildRect(button));
                HDC dc = GetDC(button);
                // A fresh device context has the system font selected. The button's own font must
                // be chosen before measuring, or the width would belong to other letters than
                // those shown.
                HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
                SIZE size{};
                GetTextExtentPoint32W(dc, labels.back().c_str(), static_cast<int>(labels.back().size()), &size);
                // The font belongs to the dialog, so the context gets its old one back before it
                // is released.
                SelectObject(dc, old);
                ReleaseDC(button, dc);
                textWidths.push_back(size.cx);
            }
            ownerDisabled = !IsWindowEnabled(owner.Window());
            defaultFocused = GetFocus() == ChoiceButton(2);
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kChoiceFirstButtonId + 1, BN_CLICKED), 0);
            return true;
        },
    });
    // The step presses the second button, and the result is its index, 1, not its id.
    EXPECT_EQ(RunChoiceDialog(owner.Window(), nullptr, texts), 1u);
    EXPECT_FALSE(script.TimedOut());
    EXPECT_EQ(message, texts.message);
    EXPECT_EQ(title, L"Title");
    ASSERT_EQ(labels, texts.buttons);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_GT(buttons[i].right - buttons[i].left, textWidths[i]) << "label " << i << " is cut";
        EXPECT_GE(buttons[i].left, client.left);
        EXPECT_LE(buttons[i].right, client.right);
        EXPECT_LE(buttons[i].bottom, client.bottom);
        EXPECT_GE(buttons[i].top, messageRect.bottom);
        // The first button has no left neighbour. The others must start strictly to the right of
        // where the one before ends.
        if (i > 0) {
            EXPECT_LT(buttons[i - 1].right, buttons[i].left);
        }
    }
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(defaultFocused);
    EXPECT_TRUE(IsWindowEnabled(owner.Window()));
    EXPECT_EQ(FindDialog(kChoiceDialogClassName), nullptr);
}

// Enter takes the default (here Cancel, as a refusal should); Esc and the close box the cancel button;
// Enter on another focused button that one; a click its own.
TEST(ChoiceDialog, EnterEscapeCloseAndClicksGiveTheirAnswers) {
    test::OwnerWindow owner;
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        // The Esc and close box rows make button 0 the default and expect 2, so an answer taken
        // from the default by mistake would fail.
        std::size_t defaultButton;
        std::size_t expected;
    };
    const Case cases[] = {
        {"Enter", [](HWND dialog) { PostMessageW(dialog, WM_KEYDOWN, VK_RETURN, 0); }, 2, 2},
        {"EnterOnTheFirstAsDefault", [](HWND dialog) { PostMessageW(dialog, WM_KEYDOWN, VK_RETURN, 0); }, 0, 0},
        {"Escape", [](HWND dialog) { PostMessageW(dialog, WM_KEYDOWN, VK_ESCAPE, 0); }, 0, 2},
        {"CloseBox", [](HWND dialog) { PostMessageW(dialog, WM_CLOSE, 0, 0); }, 0, 2},
        {"EnterOnAFocusedButton",
         [](HWND dialog) {
             // This works because steps run on the dialog's own thread; SetFocus cannot give the
             // focus to another thread's window. Enter must then choose button 0 although 2 is the
             // default.
             SetFocus(ChoiceButton(0));
             PostMessageW(dialog, WM_KEYDOWN, VK_RETURN, 0);
         },
         2, 0},
        {"Click", [](HWND) { PostMessageW(ChoiceButton(1), BM_CLICK, 0, 0); }, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChoiceDialogTexts texts = ThreeChoices();
        texts.defaultButton = c.defaultButton;
        TimerScript script({
            [&] {
                if (ChoiceButton(2) == nullptr) return false;
                c.act(FindDialog(kChoiceDialogClassName));
                return true;
            },
        });
        EXPECT_EQ(RunChoiceDialog(owner.Window(), nullptr, texts), c.expected);
        EXPECT_FALSE(script.TimedOut());
        EXPECT_TRUE(IsWindowEnabled(owner.Window()));
    }
}

// A hex view over a document inside the owner window, as the main window has it.
class GoToTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 0x10000 bytes make 0xFFFF the last valid offset, the limit that the entries below play
        // against.
        document.bytes.assign(0x10000, 0x5A);
        ASSERT_TRUE(view.Create(owner.Window(), GetModuleHandleW(nullptr), 0, 0, 760, 540, 100));
        // The view gets the document's address. The members are declared as owner, document and
        // view, so the view is destroyed first, while the other two still exist.
        view.SetDocument(&document);
        test::PumpFor(30);
    }

    // What the prompt shows after refusing an entry; read while it is still open.
    struct Refusal {
        bool shown = false; // the dialog stayed open with a message under the entry
        std::wstring message;
        std::wstring caption;
        std::wstring entry;
        bool entrySelected = false;
        bool entryFocused = false;
    };

    static bool ReadRefusal(Refusal& out) {
        HWND edit = PromptEdit();
        if (edit == nullptr) return false;
        HWND dialog = GetParent(edit);
        HWND error = GetDlgItem(dialog, kPromptErrorId);
        // False until a message is visible and has text, so as a step this waits for the refusal
        // to appear.
        if (error == nullptr || !IsWindowVisible(error) || GetWindowTextLengthW(error) == 0) return false;
        out.shown = true;
        out.message = test::TextOf(error);
        out.caption = test::TextOf(dialog);
        out.entry = test::TextOf(edit);
        // Starts out as an impossible selection, so a request that fills in neither value is not
        // taken for a fully selected entry.
        DWORD start = 1, end = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        // Selected means from 0 to the length: 0 to 3 for "xyz".
        out.entrySelected = start == 0 && end == out.entry.size();
        out.entryFocused = GetFocus() == edit;
        return true;
    }

    static TimerScript::Step Enter(const std::wstring& text) {
        // The text is captured by value, because the step runs long after this function has
        // returned.
        return [text] {
            HWND edit = PromptEdit();
            if (edit == nullptr) return false;
            SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
            PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
            return true;
        };
    }

    // Lets the dialog's loop take what was posted before the next step runs.
    static TimerScript::Step NextTick() {
        // The first call returns false and sets the flag, the second returns true, which puts one
        // tick between the neighbouring steps. The flag is shared, so copies of the step agree on
        // it.
        auto waited = std::make_shared<bool>(false);
        return [waited] { return std::exchange(*waited, true); };
    }

    void Run(std::vector<TimerScript::Step> steps) {
        // Built before ShowGoToDialog, which blocks: only the timer gets anything done while the
        // dialog is open.
        TimerScript script(std::move(steps));
        GoToContext context;
        context.owner = owner.Window();
        context.view = &view;
        context.documentOpen = true;
        context.updateStatus = [this] { ++statusUpdates; };
        ShowGoToDialog(context);
        EXPECT_FALSE(script.TimedOut());
        // A dialog that closed too early would leave steps undone without running out of time, so
        // both are checked.
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(FindDialog(kPromptDialogClassName), nullptr);
    }

    // Types text into the go-to prompt and confirms it. A refused entry keeps the dialog open: what it
    // shows is read, and the dialog cancelled.
    void GoTo(const std::wstring& text, bool expectRefusal = false) {
        // Cleared first, so a test that calls GoTo twice cannot read the refusal of the earlier
        // entry.
        refusal = {};
        std::vector<TimerScript::Step> steps{Enter(text)};
        if (expectRefusal)
            steps.push_back([this] {
                if (!ReadRefusal(refusal)) return false;
                // A refused entry leaves the prompt open, and Run would not return until the
                // script timed out.
                PostMessageW(FindDialog(kPromptDialogClassName), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                return true;
            });
        Run(std::move(steps));
    }

    test::OwnerWindow owner;
    test::MemoryDocument document;
    HexView view;
    Refusal refusal;
    int statusUpdates = 0;
};

TEST_F(GoToTest, ValidOffsetMovesTheCaretAndInvalidOneIsReported) {
    view.SetCaret(0x20, false);
    GoTo(L"  0x1a2b\t");
    EXPECT_EQ(view.Caret(), 6699u);
    EXPECT_FALSE(view.HasSelection());
    EXPECT_EQ(FindMessageBox(), nullptr);
    EXPECT_EQ(statusUpdates, 1);

    // The second entry is refused, so neither the caret nor the count of status updates may change
    // from what the first one left.
    GoTo(L"12 34", true);
    EXPECT_EQ(view.Caret(), 6699u);
    EXPECT_TRUE(refusal.shown);
    EXPECT_EQ(refusal.message, LookupText("error.goto_invalid"));
    EXPECT_EQ(refusal.caption, LookupText("dialog.goto.title"));
    EXPECT_EQ(statusUpdates, 1);
}

TEST_F(GoToTest, PastTheEndIsReportedAndRelativeOffsetsCountFromTheCaret) {
    view.SetCaret(0x100, false);
    // The document ends at 0xFFFF, far below this offset.
    GoTo(L"FFFFFFFF", true);
    EXPECT_EQ(refusal.message, LookupText("error.goto_past_end"));
    EXPECT_EQ(view.Caret(), 0x100u);
    // The caret is at 0x100, which is 256, so 257 back is one byte before the start.
    GoTo(L"-#257", true);
    EXPECT_EQ(refusal.message, LookupText("error.goto_before_start"));
    EXPECT_EQ(view.Caret(), 0x100u);

    // Without # the 10 is hexadecimal and moves the caret by 16, to 0x110. The decimal -#16 after
    // it takes back exactly the same distance.
    GoTo(L"+10");
    EXPECT_EQ(view.Caret(), 0x110u);
    GoTo(L"-#16");
    EXPECT_EQ(view.Caret(), 0x100u);
    GoTo(L"4096d");
    EXPECT_EQ(view.Caret(), 4096u);
    GoTo(L"FFFF"); // the last byte
    EXPECT_EQ(view.Caret(), 0xFFFFu);
}

// A wrong entry keeps the dialog: the message stands under the entry, which is selected and keeps the
// keyboard, so what the user types next goes into it and never into the document. A valid one closes it.
TEST_F(GoToTest, WrongEntriesKeepTheDialogOpenUntilAValidOffset) {
    // Only an editable view could show that keys meant for the prompt went into the document
    // instead; the copy taken below is compared at the end.
    view.SetEditable(true);
    view.SetCaret(0x40, false);
    const std::vector<std::uint8_t> before = document.bytes;
    Refusal notOffset, pastEnd;
    std::wstring typed;
    RECT dialogBefore{}, dialogAfter{};
    Run({
        [&] {
            if (PromptEdit() == nullptr) return false;
            // The place before any message is shown, to be compared with the one after two
            // refusals.
            GetWindowRect(FindDialog(kPromptDialogClassName), &dialogBefore);
            return true;
        },
        Enter(L"xyz"),
        [&] { return ReadRefusal(notOffset); },
        [&] {
            // Keys as the user types them, to whatever has the focus.
            for (wchar_t c : std::wstring(L"12q")) PostMessageW(GetFocus(), WM_CHAR, c, 1);
            return true;
        },
        NextTick(),
        [&] {
            // Read one tick after the keys were posted. In the same tick they would still be in
            // the queue and the entry would read "xyz".
            typed = test::TextOf(PromptEdit());
            return true;
        },
        Enter(L"10000"), // one past the last byte
        [&] {
            // Hexadecimal 10000 is 0x10000, a well-formed offset, so the message must change from
            // the invalid one to the one for the end of the file.
            if (!ReadRefusal(pastEnd)) return false;
            GetWindowRect(FindDialog(kPromptDialogClassName), &dialogAfter);
            return true;
        },
        Enter(L" 0x1a2b "),
    });
    EXPECT_TRUE(notOffset.shown);
    EXPECT_EQ(notOffset.message, LookupText("error.goto_invalid"));
    EXPECT_EQ(notOffset.entry, L"xyz");
    EXPECT_TRUE(notOffset.entrySelected);
    EXPECT_TRUE(notOffset.entryFocused);
    EXPECT_EQ(typed, L"12q"); // the selected entry was replaced
    EXPECT_TRUE(pastEnd.shown);
    EXPECT_EQ(pastEnd.message, LookupText("error.goto_past_end"));
    EXPECT_EQ(pastEnd.entry, L"10000");
    EXPECT_TRUE(pastEnd.entrySelected);
    EXPECT_TRUE(pastEnd.entryFocused);
    // The dialog made room for the message and kept its place.
    EXPECT_EQ(dialogAfter.left, dialogBefore.left);
    EXPECT_EQ(dialogAfter.top, dialogBefore.top);
    EXPECT_GT(dialogAfter.bottom - dialogAfter.top, dialogBefore.bottom - dialogBefore.top);
    EXPECT_EQ(FindMessageBox(), nullptr);

    EXPECT_EQ(document.bytes, before);
    EXPECT_EQ(view.Caret(), 6699u);
    // Two refusals and one success give a single update.
    EXPECT_EQ(statusUpdates, 1);
}

// The buttons stay inside the dialog once it has grown for a message, and a changed entry clears it.
TEST_F(GoToTest, MessageRoomKeepsTheButtonsInsideAndClearsWhenTheEntryChanges) {
    // A start value that no dialog shows, so a step that never ran is not mistaken for a message
    // that was cleared.
    std::wstring afterChange = L"<unread>";
    bool buttonsInside = false;
    std::size_t redPixels = 0;
    // The document has 65536 bytes, so going back 999999 leads before the start wherever the caret
    // is.
    Run({
        Enter(L"-#999999"),
        [&] {
            Refusal r;
            if (!ReadRefusal(r)) return false;
            HWND dialog = FindDialog(kPromptDialogClassName);
            RECT client{}, button{};
            GetClientRect(dialog, &client);
            GetWindowRect(GetDlgItem(dialog, IDCANCEL), &button);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&button), 2);
            RECT error{};
            GetWindowRect(GetDlgItem(dialog, kPromptErrorId), &error);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&error), 2);
            RECT note{};
            GetWindowRect(GetDlgItem(dialog, kPromptNoteId), &note);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&note), 2);
            // From top to bottom the order is message, note, button, end of the client area, and
            // none of them may overlap the next.
            buttonsInside = button.bottom <= client.bottom && error.bottom <= note.top && note.bottom <= button.top;
            // The message is drawn where the user sees it, in its warning colour.
            const test::Image shot = test::CaptureWindow(dialog);
            RECT frame{};
            GetWindowRect(dialog, &frame);
            POINT origin{0, 0};
            ClientToScreen(dialog, &origin);
            // The rectangle is relative to the client area, but the picture starts at the corner
            // of the window frame. The shift adds the width of the border and the height of the
            // title bar.
            OffsetRect(&error, origin.x - frame.left, origin.y - frame.top);
            redPixels = test::CountNear(shot, error, 0xC41E1E, 40);
            // Any change of the entry should clear the message; one typed digit is enough.
            PostMessageW(PromptEdit(), WM_CHAR, L'7', 1);
            return true;
        },
        NextTick(),
        [&] {
            // Read after NextTick, when the dialog's loop has handled the digit.
            afterChange = test::TextOf(GetDlgItem(FindDialog(kPromptDialogClassName), kPromptErrorId));
            PostMessageW(FindDialog(kPromptDialogClassName), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return true;
        },
    });
    EXPECT_TRUE(buttonsInside);
    EXPECT_GT(redPixels, 20u);
    EXPECT_EQ(afterChange, L"");
}

// The rule of the offset syntax is shown under the edit box, and the buttons speak the language.
TEST_F(GoToTest, DialogShowsTheRuleAndTranslatedButtons) {
    std::wstring note, ok, cancel;
    // Checks inside a step must be EXPECT: a failing ASSERT returns without a value, which a step
    // that returns bool does not allow.
    TimerScript script({[&] {
        HWND edit = PromptEdit();
        if (edit == nullptr) return false;
        HWND dialog = GetParent(edit);
        note = test::TextOf(GetDlgItem(dialog, kPromptNoteId));
        ok = test::TextOf(GetDlgItem(dialog, IDOK));
        cancel = test::TextOf(GetDlgItem(dialog, IDCANCEL));
        RECT client{}, button{};
        GetClientRect(dialog, &client);
        GetWindowRect(GetDlgItem(dialog, IDCANCEL), &button);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&button), 2);
        EXPECT_LE(button.bottom, client.bottom);
        EXPECT_LE(button.right, client.right);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
    }});
    GoToContext context;
    context.owner = owner.Window();
    context.view = &view;
    context.documentOpen = true;
    ShowGoToDialog(context);
    EXPECT_TRUE(script.Finished());
    // Compared with the string table and not with fixed words, so the test holds in whatever
    // language is set.
    EXPECT_EQ(note, LookupText("dialog.goto.note"));
    EXPECT_EQ(ok, LookupText("dialog.common.ok"));
    EXPECT_EQ(cancel, LookupText("dialog.common.cancel"));
}

} // namespace
} // namespace ztr
