#include "DialogDriver.h"
#include "MemoryDocument.h"
#include "MessagePump.h"
#include "OwnerWindow.h"

#include "app/dialogs/GoToDialog.h"
#include "app/dialogs/GoToOffset.h"
#include "ui/ChoiceDialog.h"
#include "ui/PromptDialog.h"
#include "hexview/HexView.h"
#include "i18n/StringTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ztr {
namespace {

using test::FindDialog;
using test::FindMessageBox;
using test::TimerScript;

struct OffsetCase {
    const wchar_t* text;
    std::optional<GoToRequest> expected;
};

constexpr GoToRequest At(std::uint64_t amount) { return {GoToOrigin::Start, amount}; }
constexpr GoToRequest Forward(std::uint64_t amount) { return {GoToOrigin::ForwardFromCaret, amount}; }
constexpr GoToRequest Back(std::uint64_t amount) { return {GoToOrigin::BackFromCaret, amount}; }

TEST(ParseGoToRequest, HexDecimalAndRelativeOffsets) {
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
        std::uint64_t caret, last;
        GoToOutcome outcome;
        std::uint64_t offset;
    };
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
        if (c.outcome == GoToOutcome::Inside) EXPECT_EQ(target.offset, c.offset) << c.request.amount;
    }
}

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
            ownerDisabled = !IsWindowEnabled(owner.Window());
            SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"  typed text "));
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
                SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"ignored"));
                end(GetParent(edit));
                return true;
            },
        });
        EXPECT_FALSE(RunPromptDialog(owner.Window(), nullptr, PromptDialogTexts{L"T", L"P"}, L"").has_value());
        EXPECT_FALSE(script.TimedOut());
        EXPECT_TRUE(IsWindowEnabled(owner.Window()));
    }
}

TEST(PromptDialog, QuitMessageEndsTheDialogAndReachesTheMainLoop) {
    test::OwnerWindow owner;
    TimerScript script({
        [&] {
            if (PromptEdit() == nullptr) return false;
            PostQuitMessage(7);
            return true;
        },
    });
    EXPECT_FALSE(RunPromptDialog(owner.Window(), nullptr, PromptDialogTexts{L"T", L"P"}, L"x").has_value());
    MSG message{};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);
}

HWND ChoiceButton(std::size_t index) {
    return GetDlgItem(FindDialog(kChoiceDialogClassName), kChoiceFirstButtonId + static_cast<int>(index));
}

RECT ChildRect(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

ChoiceDialogTexts ThreeChoices() {
    ChoiceDialogTexts texts;
    texts.title = L"Title";
    texts.message = L"First paragraph of the question.\r\n\r\nA second one, long enough to be wrapped over more "
                    L"than one line of the dialog at its usual width, with the answers explained.";
    texts.buttons = {L"Trotzdem \u00fcberschreiben und fortfahren", L"Speichern unter...", L"Abbrechen"};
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
            if (ChoiceButton(2) == nullptr) return false;
            HWND dialog = FindDialog(kChoiceDialogClassName);
            message = test::MessageBoxText(dialog);
            title = test::TextOf(dialog);
            GetClientRect(dialog, &client);
            messageRect = ChildRect(GetDlgItem(dialog, kChoiceMessageId));
            for (std::size_t i = 0; i < 3; ++i) {
                HWND button = ChoiceButton(i);
                labels.push_back(test::TextOf(button));
                buttons.push_back(ChildRect(button));
                HDC dc = GetDC(button);
                HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
                SIZE size{};
                GetTextExtentPoint32W(dc, labels.back().c_str(), static_cast<int>(labels.back().size()), &size);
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
        if (i > 0) EXPECT_LT(buttons[i - 1].right, buttons[i].left);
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
        document.bytes.assign(0x10000, 0x5A);
        ASSERT_TRUE(view.Create(owner.Window(), GetModuleHandleW(nullptr), 0, 0, 760, 540, 100));
        view.SetDocument(&document);
        test::PumpFor(30);
    }

    // Types text into the go-to prompt and confirms it; an error box, if any, is read and closed.
    void GoTo(const std::wstring& text, bool expectBox = false) {
        boxText.clear();
        std::vector<TimerScript::Step> steps{
            [&] {
                HWND edit = PromptEdit();
                if (edit == nullptr) return false;
                SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
                PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
                return true;
            },
        };
        if (expectBox)
            steps.push_back([&] {
                HWND box = FindMessageBox();
                if (box == nullptr) return false;
                boxText = test::MessageBoxText(box);
                boxCaption = test::TextOf(box);
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                return true;
            });
        TimerScript script(std::move(steps));
        GoToContext context;
        context.owner = owner.Window();
        context.view = &view;
        context.documentOpen = true;
        context.updateStatus = [this] { ++statusUpdates; };
        ShowGoToDialog(context);
        EXPECT_FALSE(script.TimedOut());
        EXPECT_TRUE(script.Finished());
    }

    test::OwnerWindow owner;
    test::MemoryDocument document;
    HexView view;
    std::wstring boxText;
    std::wstring boxCaption;
    int statusUpdates = 0;
};

TEST_F(GoToTest, ValidOffsetMovesTheCaretAndInvalidOneIsReported) {
    view.SetCaret(0x20, false);
    GoTo(L"  0x1a2b\t");
    EXPECT_EQ(view.Caret(), 6699u);
    EXPECT_FALSE(view.HasSelection());
    EXPECT_TRUE(boxText.empty());
    EXPECT_EQ(statusUpdates, 1);

    GoTo(L"12 34", true);
    EXPECT_EQ(view.Caret(), 6699u);
    EXPECT_EQ(boxText, LookupText("error.goto_invalid"));
    EXPECT_EQ(boxCaption, LookupText("dialog.goto.title"));
    EXPECT_EQ(statusUpdates, 1);
}

TEST_F(GoToTest, PastTheEndIsReportedAndRelativeOffsetsCountFromTheCaret) {
    view.SetCaret(0x100, false);
    GoTo(L"FFFFFFFF", true);
    EXPECT_EQ(boxText, LookupText("error.goto_past_end"));
    EXPECT_EQ(view.Caret(), 0x100u);
    GoTo(L"-#257", true);
    EXPECT_EQ(boxText, LookupText("error.goto_before_start"));
    EXPECT_EQ(view.Caret(), 0x100u);

    GoTo(L"+10");
    EXPECT_EQ(view.Caret(), 0x110u);
    GoTo(L"-#16");
    EXPECT_EQ(view.Caret(), 0x100u);
    GoTo(L"4096d");
    EXPECT_EQ(view.Caret(), 4096u);
    GoTo(L"FFFF"); // the last byte
    EXPECT_EQ(view.Caret(), 0xFFFFu);
}

// The rule of the offset syntax is shown under the edit box, and the buttons speak the language.
TEST_F(GoToTest, DialogShowsTheRuleAndTranslatedButtons) {
    std::wstring note, ok, cancel;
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
    EXPECT_EQ(note, LookupText("dialog.goto.note"));
    EXPECT_EQ(ok, LookupText("dialog.common.ok"));
    EXPECT_EQ(cancel, LookupText("dialog.common.cancel"));
}

} // namespace
} // namespace ztr
