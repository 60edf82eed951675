// Find and replace through the search host and the dialog in its replace form, over a real edited
// document in a hex view: contents, modes, messages and the one undo step of Replace All.

#include "DialogDriver.h"
#include "MessagePump.h"
#include "OwnerWindow.h"
#include "TempDir.h"

#include "document/EditableDocument.h"
#include "hexview/HexView.h"
#include "i18n/StringTable.h"
#include "search/ui/RunSearch.h"
#include "search/ui/SearchDialog.h"

#include <gtest/gtest.h>

#include <string>

namespace ztr {
namespace {

using test::FindDialog;
using test::TimerScript;

// Connects one real document, view and settings to a search host, so that a test can replace
// through RunReplace directly or through the dialog. Messages the host would show are collected in
// a list for the tests to compare.
class ReplaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetStringTableLanguage(L"en-US");
        ASSERT_TRUE(view.Create(owner.Window(), GetModuleHandleW(nullptr), 0, 0, 760, 540, 100));
        host.document = &document;
        // The same object is both what is searched and what is changed, so a search after a
        // replacement sees the new bytes.
        host.editable = &document;
        host.view = &view;
        host.settings = &settings;
        // Recording the text instead of opening a message box keeps a test from waiting for
        // someone to close it.
        host.showMessage = [this](HWND, const std::wstring& text, const std::wstring&, UINT) {
            messages.push_back(text);
        };
        host.pumpMessages = [] { test::PumpPending(); };
    }

    // Writes the text to a file and opens that, then makes the view editable in the wanted mode. A
    // test for a read-only view has to switch editing off after this call.
    void Open(const std::string& text, bool insertMode) {
        const std::wstring path = dir.File(L"data.bin");
        ASSERT_TRUE(test::WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end())));
        ASSERT_TRUE(document.Open(path));
        view.SetDocument(&document);
        view.SetEditable(true);
        // The view offers a toggle, so it is used only when the present mode differs from the
        // wanted one.
        if ((view.EditMode() == EditMode::Insert) != insertMode) view.ToggleEditMode();
    }

    std::string Text() const {
        const ByteBlock block = document.Read(0, document.Size());
        return std::string(block.bytes.begin(), block.bytes.end());
    }

    // Runs one replacement without the dialog. The list is cleared first, so the messages a test
    // compares come from this call alone.
    void Replace(const std::wstring& find, const std::wstring& with, bool all, bool matchCase = true) {
        messages.clear();
        SearchDialogResult query{SearchKind::Text, find, matchCase, false};
        RunReplace(host, query, ReplaceRequest{SearchKind::Text, with},
                   all ? ReplaceScope::All : ReplaceScope::SelectedHit, nullptr);
    }

    // Members are destroyed in reverse order: the view goes before the document it shows and the
    // window that owns it, and the document goes before the directory holding its file. Keep that
    // order when adding members.
    test::TempDir dir;
    test::OwnerWindow owner;
    EditableDocument document;
    HexView view;
    AppSettings settings;
    SearchHost host;
    std::vector<std::wstring> messages;
};

TEST_F(ReplaceTest, ReplaceAllInInsertModeIsOneUndoStep) {
    const std::string original = "one two One three one";
    Open(original, true);
    Replace(L"one", L"1", true);
    // The capitalised One stays, because matchCase is true unless the caller says otherwise.
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Text(), "1 two One three 1");
    // Two replacements each shorten the 21 bytes by two, leaving 17, and the last one ends the
    // text.
    EXPECT_EQ(view.Caret(), 17u);      // behind the last replacement
    Replace(L"ONE", L"", true, false); // ignoring case, an empty replacement deletes
    // The spaces on both sides of the deleted word remain, so two now stand together.
    EXPECT_EQ(Text(), "1 two  three 1");
    ASSERT_TRUE(view.Undo());
    EXPECT_EQ(Text(), "1 two One three 1");
    ASSERT_TRUE(view.Undo());
    EXPECT_EQ(Text(), original);
    // Two calls with three replacements in all were taken back by two undos, so each call made a
    // single step.
    EXPECT_FALSE(view.CanUndo());
    Replace(L"zzz", L"y", true);
    EXPECT_EQ(messages, std::vector<std::wstring>{LookupText("error.search_not_found")});
}

TEST_F(ReplaceTest, OverwriteModeRefusesOtherLengthsAndKeepsTheSize) {
    Open("one two one", false);
    Replace(L"one", L"1", true);
    // Putting one byte in place of three would move what follows, so overwrite mode refuses the
    // whole request and the text stays as it was.
    EXPECT_EQ(messages, std::vector<std::wstring>{LookupText("error.replace_length_overwrite")});
    EXPECT_EQ(Text(), "one two one");
    // With equal lengths the same request goes through.
    Replace(L"one", L"ONE", true);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Text(), "ONE two ONE");

    // The lengths agree here, so the refusal comes from editing being off and not from the length
    // rule.
    view.SetEditable(false);
    Replace(L"two", L"TWO", true);
    EXPECT_EQ(messages, std::vector<std::wstring>{LookupText("error.replace_read_only")});
    EXPECT_EQ(Text(), "ONE two ONE");
}

// Replace changes the selected hit only, then selects the next one; without a selected hit it only finds.
TEST_F(ReplaceTest, ReplaceTakesTheSelectedHitAndSelectsTheNext) {
    Open("ab ab ab", true);
    view.SetCaret(0, false);
    Replace(L"ab", L"xyz", false); // nothing selected: finds the first
    EXPECT_EQ(Text(), "ab ab ab");
    ASSERT_TRUE(view.HasSelection());
    // A selection can run in either direction, so the lower of its two ends is taken as the start.
    EXPECT_EQ(std::min(view.SelectionFirst(), view.SelectionLast()), 0u);
    Replace(L"ab", L"xyz", false);
    EXPECT_EQ(Text(), "xyz ab ab");
    // The first hit grew from two bytes to three, so the next one moved from 3 to 4. The search
    // has to go on behind the inserted text.
    EXPECT_EQ(std::min(view.SelectionFirst(), view.SelectionLast()), 4u);
    // Both ends belong to the selection: the two bytes of the hit are 4 and 5.
    EXPECT_EQ(std::max(view.SelectionFirst(), view.SelectionLast()), 5u);
    // Finding the next hit adds no undo step, so one undo restores the text.
    ASSERT_TRUE(view.Undo());
    EXPECT_EQ(Text(), "ab ab ab");
}

// The dialog in its replace form: both boxes typed, Replace All pressed, the count shown under the buttons.
TEST_F(ReplaceTest, ReplaceDialogRunsReplaceAllAndShowsTheCount) {
    // Insert mode is needed because each three-byte hit is replaced by four bytes.
    Open("cat dog cat bird cat", true);
    std::wstring note;
    // Starts as true so that the check for a missing Previous button fails if the step did not
    // run.
    bool hasPrevious = true;
    HWND dialog = nullptr;
    // The script has to exist before the dialog opens, since ShowReplaceDialog does not return
    // until the dialog is closed. A step returns false while what it waits for is not there yet.
    TimerScript script({
        [&] {
            dialog = FindDialog(kSearchDialogClassName);
            if (dialog == nullptr) return false;
            hasPrevious = GetDlgItem(dialog, kSearchPreviousId) != nullptr;
            HWND typeBox = GetDlgItem(dialog, kSearchTypeBoxId);
            SendMessageW(typeBox, CB_SETCURSEL, 1, 0);
            // CB_SETCURSEL does not send a change notification, so it is sent by hand to make the
            // dialog react to the new type.
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kSearchTypeBoxId, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(typeBox));
            SetWindowTextW(GetDlgItem(dialog, kSearchQueryBoxId), L"cat");
            HWND replaceType = GetDlgItem(dialog, kReplaceTypeBoxId);
            SendMessageW(replaceType, CB_SETCURSEL, 0, 0);                     // hexadecimal bytes
            // The query is text and the replacement is bytes: the two types are chosen separately.
            SetWindowTextW(GetDlgItem(dialog, kReplaceBoxId), L"46 49 53 48"); // FISH
            SendMessageW(GetDlgItem(dialog, kReplaceAllButtonId), BM_CLICK, 0, 0);
            return true;
        },
        [&] {
            note = test::TextOf(GetDlgItem(dialog, kSearchNoteId));
            // The note stays empty until there is a count to show, so this waits for the
            // replacement to finish.
            if (note.empty()) return false;
            // Posted, not sent, so that this step returns before the dialog starts to close.
            PostMessageW(dialog, WM_CLOSE, 0, 0);
            return true;
        },
    });
    ShowReplaceDialog(host, owner.Window(), nullptr);
    EXPECT_TRUE(script.Finished());
    EXPECT_FALSE(hasPrevious);
    EXPECT_EQ(Text(), "FISH dog FISH bird FISH");
    EXPECT_EQ(note, LookupText("dialog.replace.count") + L" 3");
    EXPECT_TRUE(messages.empty());
}

// Labels carry an & before their access key while messages name the box in plain words, so the
// marks are removed before one is looked for in the other. Each & goes, including both of a
// doubled one.
std::wstring WithoutAccessKey(std::wstring text) {
    std::erase(text, L'&');
    return text;
}

// The form's own boxes switch editing and insert mode while the modal dialog keeps the menu and keys away; the
// messages that ask for them name those boxes; the next opening shows what was left in the fields.
TEST_F(ReplaceTest, ReplaceFormSwitchesEditingAndRemembersItsFields) {
    Open("cat dog", false);
    view.SetEditable(false);
    // Guards the wording of the shown language: renaming a box without changing the message that
    // mentions it fails here.
    EXPECT_NE(LookupText("error.replace_read_only").find(WithoutAccessKey(LookupText("dialog.replace.allow_editing"))),
              std::wstring::npos);
    EXPECT_NE(LookupText("error.replace_length_overwrite")
                  .find(WithoutAccessKey(LookupText("dialog.replace.insert_mode"))),
              std::wstring::npos);
    bool editingShownOff = false, insertShownOff = false;
    TimerScript first({
        [&] {
            HWND dialog = FindDialog(kSearchDialogClassName);
            if (dialog == nullptr) return false;
            editingShownOff = SendMessageW(GetDlgItem(dialog, kReplaceAllowEditingId), BM_GETCHECK, 0, 0) == BST_UNCHECKED;
            insertShownOff = SendMessageW(GetDlgItem(dialog, kReplaceInsertModeId), BM_GETCHECK, 0, 0) == BST_UNCHECKED;
            // Switching on both boxes before the search is what lets a five-byte word stand in for
            // a three-byte one without a refusal.
            SendMessageW(GetDlgItem(dialog, kReplaceAllowEditingId), BM_CLICK, 0, 0);
            SendMessageW(GetDlgItem(dialog, kReplaceInsertModeId), BM_CLICK, 0, 0);
            HWND typeBox = GetDlgItem(dialog, kSearchTypeBoxId);
            SendMessageW(typeBox, CB_SETCURSEL, 1, 0);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kSearchTypeBoxId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(typeBox));
            SetWindowTextW(GetDlgItem(dialog, kSearchQueryBoxId), L"cat");
            SendMessageW(GetDlgItem(dialog, kReplaceTypeBoxId), CB_SETCURSEL, 1, 0);
            SetWindowTextW(GetDlgItem(dialog, kReplaceBoxId), L"tiger");
            // With no hit selected yet, this press finds the first one and replaces nothing.
            SendMessageW(GetDlgItem(dialog, kReplaceButtonId), BM_CLICK, 0, 0);
            return true;
        },
        [&] {
            HWND dialog = FindDialog(kSearchDialogClassName);
            // The search may still be running when this step is first tried, so closing waits
            // until the dialog says it is done.
            if (dialog == nullptr || SearchDialogStateOf(dialog)->searching) return false;
            // The key goes to the replacement box itself, which checks that Escape closes the
            // dialog while that box is being typed in.
            PostMessageW(GetDlgItem(dialog, kReplaceBoxId), WM_KEYDOWN, VK_ESCAPE, 0);
            return true;
        },
    });
    ShowReplaceDialog(host, owner.Window(), nullptr);
    EXPECT_TRUE(first.Finished());
    EXPECT_TRUE(editingShownOff);
    EXPECT_TRUE(insertShownOff);
    // The boxes act on the view itself, so the changes last after the dialog has closed.
    EXPECT_TRUE(view.Editable());
    EXPECT_EQ(view.EditMode(), EditMode::Insert);
    EXPECT_TRUE(messages.empty());

    std::wstring query, replacement;
    // Neither value is a list position, so the later checks cannot pass without the step having
    // read the boxes.
    LRESULT kind = -1, replacementKind = -1;
    bool editingShownOn = false, insertShownOn = false;
    // The second opening changes nothing: it reads what the dialog filled in by itself and closes.
    TimerScript second({
        [&] {
            HWND dialog = FindDialog(kSearchDialogClassName);
            if (dialog == nullptr) return false;
            query = test::TextOf(GetDlgItem(dialog, kSearchQueryBoxId));
            replacement = test::TextOf(GetDlgItem(dialog, kReplaceBoxId));
            kind = SendMessageW(GetDlgItem(dialog, kSearchTypeBoxId), CB_GETCURSEL, 0, 0);
            replacementKind = SendMessageW(GetDlgItem(dialog, kReplaceTypeBoxId), CB_GETCURSEL, 0, 0);
            editingShownOn = SendMessageW(GetDlgItem(dialog, kReplaceAllowEditingId), BM_GETCHECK, 0, 0) == BST_CHECKED;
            insertShownOn = SendMessageW(GetDlgItem(dialog, kReplaceInsertModeId), BM_GETCHECK, 0, 0) == BST_CHECKED;
            PostMessageW(dialog, WM_CLOSE, 0, 0);
            return true;
        },
    });
    ShowReplaceDialog(host, owner.Window(), nullptr);
    EXPECT_TRUE(second.Finished());
    EXPECT_EQ(query, L"cat");
    EXPECT_EQ(replacement, L"tiger");
    // Position 1 is the text type chosen in the first opening, in both lists.
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(replacementKind, 1);
    EXPECT_TRUE(editingShownOn);
    EXPECT_TRUE(insertShownOn);
    // The replacement is kept in the settings together with its type, so "tiger" is not taken for
    // hexadecimal bytes when it is restored.
    EXPECT_EQ(settings.replaceWith, (SearchHistoryEntry{L"text", L"tiger"}));
}

} // namespace
} // namespace ztr
