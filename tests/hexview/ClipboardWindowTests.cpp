// Copy, cut and paste through the real clipboard, driven by keys sent to a hex view window.

#include "Clipboard.h"
#include "ViewHarness.h"

#include "TempDir.h"
#include "base/WindowMessages.h"
#include "document/EditableDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

namespace ztr {
namespace {

using test::ViewHarness;
using Bytes = std::vector<std::uint8_t>;

// Runs the operations through a view in a real window. Open writes a file, loads it and puts a new
// window on it; the tests then send keys or call the view, and compare the clipboard, the
// document, the window's messages and the collected reports.
class ClipboardTransfer : public testing::Test {
protected:
    // May be called repeatedly in one test. The file name is new each time, and so is the window,
    // which therefore starts in overwrite mode and in the hex column. The reports are kept, so
    // tests that loop clear them themselves.
    void Open(const Bytes& bytes, bool editable = true) {
        const std::wstring path = dir.File(L"data" + std::to_wstring(++files) + L".bin");
        ASSERT_TRUE(test::WriteFileBytes(path, bytes));
        ASSERT_TRUE(document.Open(path));
        harness = std::make_unique<ViewHarness>();
        ASSERT_TRUE(harness->Ok());
        harness->view.SetDocument(&document);
        harness->view.SetEditable(editable);
        harness->view.SetClipboardProgressCallback([this](const ClipboardProgress& p) {
            reports.push_back(p);
            return onReport ? onReport(p) : true;
        });
        // Messages from setting up the window are handled and forgotten here, so later counts
        // belong to the test's own actions.
        harness->Pump();
        harness->ClearMessages();
    }

    Bytes Content(const EditableDocument& doc) const {
        Bytes all;
        // Reads in steps of 1 MiB; the last request may reach past the end and then brings only
        // what is there. The position advances by the full step, so a short read in the middle
        // would show up as missing bytes.
        for (std::uint64_t at = 0; at < doc.Size(); at += 1 << 20) {
            const ByteBlock block = doc.Read(at, 1 << 20);
            all.insert(all.end(), block.bytes.begin(), block.bytes.end());
        }
        return all;
    }
    Bytes Content() const { return Content(document); }

    bool Put(const std::wstring& text) { return test::PutClipboardText(harness->Parent(), text); }
    std::wstring ClipboardText() {
        const auto content = test::ReadClipboardText(harness->Parent());
        return content ? content->text : L"<none>";
    }

    // Null unless the very last report is the Finished one, so a non-null result also shows that
    // nothing was reported after the end.
    const ClipboardProgress* Finished() const {
        return !reports.empty() && reports.back().phase == ClipboardPhase::Finished ? &reports.back() : nullptr;
    }

    HexView& View() { return harness->view; }

    test::TempDir dir;
    int files = 0;
    // Declared between dir and harness on purpose to be kept: members are destroyed in reverse
    // order, so the window goes before the document it shows, and the document before the
    // directory that holds its file.
    EditableDocument document;
    std::unique_ptr<ViewHarness> harness;
    std::vector<ClipboardProgress> reports;
    std::function<bool(const ClipboardProgress&)> onReport;
};

TEST_F(ClipboardTransfer, CopyPutsHexTextWithItsTerminator) {
    Open({0x00, 0xAB, 0xFF, 0x11}, false); // copying needs no editing
    View().SelectRange(0, 2);
    // After the key come shift and ctrl, so this is Ctrl+C.
    harness->Key('C', false, true);
    const auto content = test::ReadClipboardText(harness->Parent());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->text, L"00 AB FF");
    EXPECT_TRUE(content->terminated);
    // Three bytes give eight characters and a terminator, nine units of two bytes. The block may
    // be larger than asked for, hence no exact comparison.
    EXPECT_GE(content->blockBytes, 18u); // 6 bytes per byte, terminator included

    // The start, the only chunk, the commit and the end.
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0].phase, ClipboardPhase::Transferring);
    EXPECT_EQ(reports[0].done, 0u);
    EXPECT_EQ(reports[0].total, 3u);
    EXPECT_EQ(reports[1].phase, ClipboardPhase::Transferring);
    EXPECT_EQ(reports[1].done, 3u);
    EXPECT_EQ(reports[2].phase, ClipboardPhase::Committing);
    EXPECT_EQ(reports[2].done, 3u);
    EXPECT_EQ(reports[2].total, 3u);
    const ClipboardProgress* end = Finished();
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->succeeded);
    EXPECT_FALSE(end->cancelled);
    EXPECT_EQ(end->operation, ClipboardOperation::Copy);
    // The closing report carries no counts: both are zero.
    EXPECT_EQ(end->done + end->total, 0u);
    EXPECT_FALSE(View().ClipboardBusy());
    EXPECT_TRUE(View().HasSelection()); // a copy keeps the selection
}

TEST_F(ClipboardTransfer, CopyWithoutSelectionDoesNothing) {
    Open({1, 2, 3});
    ASSERT_TRUE(Put(L"11 22"));
    harness->Key('C', false, true);
    // Ctrl+Insert, the second key for copying.
    harness->Key(VK_INSERT, false, true);
    // Not even a Finished report: without a selection no transfer is started.
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(ClipboardText(), L"11 22");
}

TEST_F(ClipboardTransfer, CutCopiesThenDeletesTheSelection) {
    struct Key {
        UINT key;
        bool shift, ctrl;
    };
    // Ctrl+X and Shift+Delete must do the same.
    for (const Key key : {Key{'X', false, true}, Key{VK_DELETE, true, false}}) {
        Open({0x00, 0xAB, 0xFF, 0x11});
        reports.clear();
        // Both ends belong to the selection, so this takes AB and FF.
        View().SelectRange(1, 2);
        harness->Key(key.key, key.shift, key.ctrl);
        EXPECT_EQ(ClipboardText(), L"AB FF") << key.key;
        EXPECT_EQ(Content(), (Bytes{0x00, 0x11})) << key.key;
        // The caret stays where the removed bytes began, now in front of 11.
        EXPECT_EQ(View().Caret(), 1u);
        EXPECT_FALSE(View().HasSelection());
        ASSERT_NE(Finished(), nullptr);
        EXPECT_TRUE(Finished()->succeeded && Finished()->operation == ClipboardOperation::Cut);
        EXPECT_GE(harness->Count(WM_APP_VIEW_CHANGED), 1);
    }
}

TEST_F(ClipboardTransfer, ReadOnlyRefusesCutAndPasteBeforeTouchingTheClipboard) {
    Open({0x00, 0xAB, 0xFF, 0x11}, false);
    ASSERT_TRUE(Put(L"11 22"));
    View().SelectRange(0, 3);
    // Only the messages caused by the four keys below are to be counted.
    harness->ClearMessages();
    harness->Key('X', false, true);
    harness->Key(VK_DELETE, true, false);
    harness->Key('V', false, true);
    harness->Key(VK_INSERT, true, false);
    EXPECT_EQ(harness->Count(WM_APP_READONLY_BLOCKED), 4);
    // Calling the operation directly meets the same refusal as the keys do.
    EXPECT_FALSE(View().RunClipboardOperation(ClipboardOperation::Cut));
    EXPECT_FALSE(View().RunClipboardOperation(ClipboardOperation::Paste));
    EXPECT_TRUE(reports.empty()); // nothing was even started
    EXPECT_EQ(ClipboardText(), L"11 22");
    EXPECT_EQ(Content(), (Bytes{0x00, 0xAB, 0xFF, 0x11}));
    EXPECT_FALSE(document.IsModified());
}

TEST_F(ClipboardTransfer, PasteGoesToTheSelectionOrTheCaret) {
    struct Case {
        const char* name;
        bool insert;
        // The last may lie before the first, as when a selection is dragged backwards: 3 to 1
        // covers the bytes at 1, 2 and 3.
        int selFirst, selLast; // -1: no selection
        std::uint64_t caret;
        const wchar_t* text;
        Bytes expected;
        std::uint64_t expectedCaret;
        // Otherwise the wParam expected with WM_APP_PASTE_BLOCKED.
        WPARAM blocked; // 0: the paste succeeds
    };
    const Bytes initial{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    // Overwriting never changes the size. Four bytes fit a selection from 1 to 4 but not one from
    // 1 to 3, which is refused with 1. Three bytes at caret 4 would need offsets 4 to 6 while the
    // file ends at 5, which is refused with 2. After overwriting the last byte the caret stays at
    // 5, whereas in insert mode it may stand behind the end, as the step from 6 to 7 shows.
    const Case cases[] = {
        {"insert over a selection", true, 1, 1, 0, L"AA BB CC", {0x00, 0xAA, 0xBB, 0xCC, 0x22, 0x33, 0x44, 0x55}, 4, 0},
        {"insert over a backward selection", true, 3, 1, 0, L"AA", {0x00, 0xAA, 0x44, 0x55}, 2, 0},
        {"insert at the caret", true, -1, -1, 2, L"0a1B", {0x00, 0x11, 0x0A, 0x1B, 0x22, 0x33, 0x44, 0x55}, 4, 0},
        {"insert behind the end", true, -1, -1, 6, L"EE", {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0xEE}, 7, 0},
        {"overwrite an equal selection", false, 1, 4, 0, L"DE AD\r\nBE EF", {0x00, 0xDE, 0xAD, 0xBE, 0xEF, 0x55}, 5, 0},
        {"overwrite at the caret", false, -1, -1, 1, L"99 98", {0x00, 0x99, 0x98, 0x33, 0x44, 0x55}, 3, 0},
        {"overwrite the last byte", false, -1, -1, 5, L"77", {0x00, 0x11, 0x22, 0x33, 0x44, 0x77}, 5, 0},
        {"overwrite a shorter selection", false, 1, 3, 0, L"DE AD\r\nBE EF", initial, 0, 1},
        {"overwrite past the end", false, -1, -1, 4, L"01 02 03", initial, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(initial);
        reports.clear();
        // The new view overwrites until the Insert key switches it.
        if (c.insert) harness->Key(VK_INSERT);
        View().SetCaret(c.caret, false);
        // Comes after SetCaret because selecting moves the caret too; in the rows with a selection
        // the caret column is not used.
        if (c.selFirst >= 0) View().SelectRange(c.selFirst, c.selLast);
        const std::uint64_t caretBefore = View().Caret();
        ASSERT_TRUE(Put(c.text));
        harness->ClearMessages();
        harness->Key('V', false, true);
        EXPECT_EQ(Content(), c.expected);
        ASSERT_NE(Finished(), nullptr);
        EXPECT_EQ(Finished()->operation, ClipboardOperation::Paste);
        EXPECT_EQ(Finished()->succeeded, c.blocked == 0);
        EXPECT_FALSE(Finished()->cancelled);
        if (c.blocked == 0) {
            EXPECT_EQ(View().Caret(), c.expectedCaret);
            EXPECT_FALSE(View().HasSelection());
            EXPECT_GE(harness->Count(WM_APP_VIEW_CHANGED), 1);
            EXPECT_EQ(harness->Count(WM_APP_PASTE_BLOCKED), 0);
        } else {
            // A refused paste must leave the caret, the selection and the document exactly as they
            // were.
            const auto* blocked = harness->Last(WM_APP_PASTE_BLOCKED);
            ASSERT_NE(blocked, nullptr);
            EXPECT_EQ(blocked->wParam, c.blocked);
            EXPECT_FALSE(blocked->sent); // posted
            EXPECT_EQ(View().Caret(), caretBefore);
            EXPECT_EQ(View().HasSelection(), c.selFirst >= 0);
            EXPECT_FALSE(document.IsModified());
        }
    }
}

TEST_F(ClipboardTransfer, InvalidTextIsRefusedWithNothingChanged) {
    Open({0x10, 0x20, 0x30});
    harness->Key(VK_INSERT);
    // Two bytes are selected in insert mode, so a paste that went ahead by mistake would remove
    // them and be noticed.
    View().SelectRange(0, 1);
    // In order: a pair split by a space, an odd number of digits, no text, only blanks, a good
    // pair followed by a bad one, and a prefix that is not accepted. The document is opened once,
    // so each text must leave it intact for the next.
    for (const wchar_t* text : {L"0 A", L"ABC", L"", L"  \r\n", L"12 3x", L"0x41"}) {
        SCOPED_TRACE(testing::Message() << "text of " << wcslen(text) << " units");
        ASSERT_TRUE(Put(text));
        reports.clear();
        harness->ClearMessages();
        EXPECT_FALSE(View().RunClipboardOperation(ClipboardOperation::Paste));
        // The reason is posted, not sent, so it arrives only when the queue is pumped.
        harness->Pump();
        EXPECT_EQ(Content(), (Bytes{0x10, 0x20, 0x30}));
        EXPECT_TRUE(View().HasSelection());
        // The reason is told: the text belongs in the text column.
        ASSERT_EQ(harness->Count(WM_APP_PASTE_BLOCKED), 1);
        EXPECT_EQ(harness->Last(WM_APP_PASTE_BLOCKED)->wParam, kPasteNotHex);
        ASSERT_NE(Finished(), nullptr);
        // A refusal is neither a success nor a cancel.
        EXPECT_FALSE(Finished()->succeeded || Finished()->cancelled);
    }
    EXPECT_FALSE(document.IsModified());
}

// Text that another program copied: characters of the current encoding in the text column, as typing
// would write them, in one undo step; refused with its reason in the hex column.
TEST_F(ClipboardTransfer, TextFromAnotherProgramPastesAsCharactersInTheTextColumn) {
    struct Case {
        const char* name;
        bool textColumn;
        bool insert;
        EncodingId encoding;
        int selFirst, selLast; // -1: no selection
        std::uint64_t caret;
        const wchar_t* text;
        Bytes expected; // the initial bytes when refused
        std::uint64_t expectedCaret;
        WPARAM blocked; // 0: the paste succeeds
    };
    const Bytes initial{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    // In the text column a line break is data and becomes 0D 0A, so "a\r\n" fills the three
    // selected bytes exactly. UTF-16 big-endian writes U+20AC as 20 AC with no byte order mark,
    // and four bytes move the caret from 6 to 10. "DE AD" is five characters here but two bytes in
    // the hex column. One character that cannot be encoded refuses the whole text, including the
    // "h" before it.
    const Case cases[] = {
        {"insert at the caret", true, true, EncodingId::Ascii, -1, -1, 2, L"hello",
         {0x00, 0x11, 'h', 'e', 'l', 'l', 'o', 0x22, 0x33, 0x44, 0x55}, 7, 0},
        {"overwrite at the caret", true, false, EncodingId::Ascii, -1, -1, 1, L"hi",
         {0x00, 'h', 'i', 0x33, 0x44, 0x55}, 3, 0},
        {"overwrite an equal selection", true, false, EncodingId::Ascii, 2, 4, 0, L"a\r\n",
         {0x00, 0x11, 'a', 0x0D, 0x0A, 0x55}, 5, 0},
        {"insert over a selection in UTF-8", true, true, EncodingId::Utf8, 1, 4, 0, L"h\u00E9",
         {0x00, 'h', 0xC3, 0xA9, 0x55}, 4, 0},
        {"UTF-16 big-endian", true, true, EncodingId::Utf16Be, -1, -1, 6, L"A\u20AC",
         {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x00, 'A', 0x20, 0xAC}, 10, 0},
        {"Shift_JIS", true, true, EncodingId::ShiftJis, -1, -1, 0, L"\u65E5\u672C",
         {0x93, 0xFA, 0x96, 0x7B, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, 4, 0},
        {"hexadecimal-looking text is still text", true, true, EncodingId::Ascii, -1, -1, 0, L"DE AD",
         {'D', 'E', ' ', 'A', 'D', 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, 5, 0},
        {"a character ASCII cannot hold", true, true, EncodingId::Ascii, -1, -1, 0, L"h\u00E9llo", initial, 0,
         kPasteUnencodable},
        {"overwrite past the end", true, false, EncodingId::Ascii, -1, -1, 4, L"abc", initial, 0, kPastePastEnd},
        {"text in the hex column", false, true, EncodingId::Ascii, -1, -1, 0, L"hello", initial, 0, kPasteNotHex},
        {"hexadecimal text in the hex column", false, true, EncodingId::Ascii, -1, -1, 0, L"DE AD",
         {0xDE, 0xAD, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(initial);
        reports.clear();
        View().SetEncoding(c.encoding);
        if (c.insert) harness->Key(VK_INSERT);
        // Tab moves from the hex column, where a new view starts, to the text column.
        if (c.textColumn) harness->Key(VK_TAB);
        // Checked first, since the same text gives different bytes in the two columns.
        ASSERT_EQ(View().TextColumnActive(), c.textColumn);
        View().SetCaret(c.caret, false);
        if (c.selFirst >= 0) View().SelectRange(c.selFirst, c.selLast);
        ASSERT_TRUE(Put(c.text));
        harness->ClearMessages();
        harness->Key('V', false, true);
        harness->Pump();
        EXPECT_EQ(Content(), c.expected);
        ASSERT_NE(Finished(), nullptr);
        EXPECT_EQ(Finished()->succeeded, c.blocked == 0);
        if (c.blocked != 0) {
            const auto* blocked = harness->Last(WM_APP_PASTE_BLOCKED);
            ASSERT_NE(blocked, nullptr);
            EXPECT_EQ(blocked->wParam, c.blocked);
            EXPECT_FALSE(document.IsModified());
            // A refused paste must not leave an empty undo step behind.
            EXPECT_FALSE(View().CanUndo());
            continue;
        }
        EXPECT_EQ(harness->Count(WM_APP_PASTE_BLOCKED), 0);
        EXPECT_EQ(View().Caret(), c.expectedCaret);
        EXPECT_FALSE(View().HasSelection());
        // One undo step takes the whole paste back, and redo brings it again.
        ASSERT_TRUE(View().Undo());
        EXPECT_EQ(Content(), initial);
        // Nothing is left to undo, so removing the selection and inserting the text were a single
        // step.
        EXPECT_FALSE(View().CanUndo());
        ASSERT_TRUE(View().Redo());
        EXPECT_EQ(Content(), c.expected);
    }
}

// Bytes copied in a view are bytes wherever they are pasted, the text column included.
TEST_F(ClipboardTransfer, BytesCopiedInAViewPasteAsBytesInTheTextColumn) {
    Open({0x00, 0xFF, 0x41, 0x42});
    harness->Key(VK_INSERT);
    harness->Key(VK_TAB);
    ASSERT_TRUE(View().TextColumnActive());
    View().SelectRange(0, 1);
    harness->Key('C', false, true);
    // The copy is hex text even though the text column is active.
    ASSERT_EQ(ClipboardText(), L"00 FF");
    View().SetCaret(4, false);
    harness->Key('V', false, true);
    // Two bytes are added at the end, not the five characters of "00 FF". The text alone cannot
    // make the difference: the same five characters follow below with the opposite result.
    EXPECT_EQ(Content(), (Bytes{0x00, 0xFF, 0x41, 0x42, 0x00, 0xFF}));
    // The same text put there by another program is text.
    ASSERT_TRUE(Put(L"00 FF"));
    View().SetCaret(0, false);
    harness->Key('V', false, true);
    // Five characters now stand in front of the earlier content: two digits, a space and two
    // letters.
    EXPECT_EQ(Content(), (Bytes{'0', '0', ' ', 'F', 'F', 0x00, 0xFF, 0x41, 0x42, 0x00, 0xFF}));
}

TEST_F(ClipboardTransfer, ProgressCountsSelectionBytesForCopyAndTextUnitsTwiceForPaste) {
    const std::uint64_t n = (5u << 20) / 2; // two and a half chunks
    Open(Bytes(n, 0x5A));
    View().SelectRange(0, n - 1);
    ASSERT_TRUE(View().RunClipboardOperation(ClipboardOperation::Copy));
    std::vector<std::uint64_t> done;
    for (const auto& r : reports)
        if (r.phase == ClipboardPhase::Transferring) {
            done.push_back(r.done);
            EXPECT_EQ(r.total, n);
        }
    // A report at the start and one after each chunk of 1 MiB; the last chunk is only half full
    // and ends at n.
    EXPECT_EQ(done, (std::vector<std::uint64_t>{0, 1u << 20, 2u << 20, n}));
    // The two others are the commit and the end.
    ASSERT_EQ(reports.size(), done.size() + 2);
    EXPECT_EQ(reports[reports.size() - 2].phase, ClipboardPhase::Committing);

    // Paste the same text back: scanned once to count, once to convert.
    const auto content = test::ReadClipboardText(harness->Parent());
    ASSERT_TRUE(content);
    // Taken from the size of the block, which may be larger than the text, so the total can exceed
    // the units that are really scanned.
    const std::uint64_t units = content->blockBytes / 2;
    harness->Key(VK_INSERT);
    reports.clear();
    View().SelectRange(0, n - 1);
    ASSERT_TRUE(View().RunClipboardOperation(ClipboardOperation::Paste));
    // The selection is replaced by just as many bytes, so the size does not change.
    EXPECT_EQ(document.Size(), n);
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports[0].done, 0u);
    // A placeholder, 0 of 1, sent before the size of the text is known. The loop below starts at
    // index 1 to leave it out.
    EXPECT_EQ(reports[0].total, 1u);
    std::vector<std::uint64_t> expected;
    const std::uint64_t textUnits = 3 * n; // where the terminator stops the scan
    // One report every 262144 units. The text has 3 * 2621440 = 7864320 units with its terminator,
    // which makes 30 reports in each pass.
    for (std::uint64_t i = 0; i < textUnits; i += 262144) expected.push_back(i);
    // The count jumps to units when the first pass ends, even if the terminator came earlier. The
    // second pass starts from the same value, so units appears twice in a row.
    expected.push_back(units);
    for (std::uint64_t i = 0; i < textUnits; i += 262144) expected.push_back(units + i);
    done.clear();
    for (std::size_t i = 1; i < reports.size(); ++i)
        if (reports[i].phase == ClipboardPhase::Transferring) {
            done.push_back(reports[i].done);
            EXPECT_EQ(reports[i].total, 2 * units);
        }
    EXPECT_EQ(done, expected);
    EXPECT_EQ(reports[reports.size() - 2].phase, ClipboardPhase::Committing);
    EXPECT_EQ(reports[reports.size() - 2].done, 2 * units);
    EXPECT_TRUE(Finished()->succeeded);
}

enum class CancelBy { CallbackFalse, EscapeKey, Request };

// Repeats its tests for each way to cancel. The base is WithParamInterface and not TestWithParam,
// because ClipboardTransfer already derives from testing::Test.
class ClipboardCancel : public ClipboardTransfer, public testing::WithParamInterface<CancelBy> {
protected:
    // Cancels at the report `when` picks, the way the user or the application would.
    void CancelWhen(std::function<bool(const ClipboardProgress&)> when) {
        // when is captured by value, since the handler outlives this call.
        onReport = [this, when](const ClipboardProgress& p) {
            // The Finished report is left out because by then there is nothing to cancel.
            if (p.phase == ClipboardPhase::Finished || !when(p)) return true;
            switch (GetParam()) {
            case CancelBy::CallbackFalse:
                return false;
            case CancelBy::EscapeKey:
                // The application's pump dispatches the key to the busy view.
                PostMessageW(View().Window(), WM_KEYDOWN, VK_ESCAPE, 1);
                // Pumping inside the callback delivers the key while the transfer is still on the
                // stack. The handler then returns true, so the cancel can come only from the key.
                harness->Pump();
                return true;
            case CancelBy::Request:
                // The request must be accepted at these moments, the commit report included.
                EXPECT_TRUE(View().RequestClipboardCancel());
                return true;
            }
            return true;
        };
    }
};

TEST_P(ClipboardCancel, CancelledCopyLeavesTheOldClipboardText) {
    const std::uint64_t n = 3u << 20;
    Open(test::RandomBytes(n, 3));
    ASSERT_TRUE(Put(L"11 22"));
    View().SelectRange(0, n - 1);
    for (ClipboardPhase phase : {ClipboardPhase::Transferring, ClipboardPhase::Committing}) {
        SCOPED_TRACE(static_cast<int>(phase));
        reports.clear();
        CancelWhen([phase](const ClipboardProgress& p) {
            // While transferring, this picks the first report after a chunk, 1 MiB of 3. At the
            // commit the text is already built, and the old clipboard content must still survive.
            return p.phase == phase && (phase == ClipboardPhase::Committing || p.done > 0);
        });
        EXPECT_FALSE(View().RunClipboardOperation(ClipboardOperation::Copy));
        ASSERT_NE(Finished(), nullptr);
        EXPECT_TRUE(Finished()->cancelled);
        EXPECT_FALSE(Finished()->succeeded);
        EXPECT_EQ(ClipboardText(), L"11 22");
        EXPECT_FALSE(View().ClipboardBusy());
    }
    // A cancelled cut deletes nothing either.
    reports.clear();
    // The starting report has zero done, so this cancels after the first chunk as well.
    CancelWhen([](const ClipboardProgress& p) { return p.done > 0; });
    EXPECT_FALSE(View().RunClipboardOperation(ClipboardOperation::Cut));
    EXPECT_TRUE(Finished()->cancelled && Finished()->operation == ClipboardOperation::Cut);
    EXPECT_EQ(document.Size(), n);
    EXPECT_FALSE(document.IsModified());
}

TEST_P(ClipboardCancel, CancelledPasteLeavesTheDocument) {
    Open({0x01, 0x02, 0x03});
    harness->Key(VK_INSERT);
    std::wstring text;
    // 600000 units, more than two steps of 262144, so that both passes have reports in their
    // middle to cancel at.
    for (int i = 0; i < 200000; ++i) text += L"C3 ";
    ASSERT_TRUE(Put(text));
    struct Moment {
        const char* name;
        std::function<bool(const ClipboardProgress&)> when;
    };
    // The phases alone do not separate counting from converting, as both are Transferring. The
    // total covers two passes, so the first lies below half of it and the second above. A total of
    // 1 is found only in the report sent before the text is measured.
    const Moment moments[] = {
        {"opening", [](const ClipboardProgress& p) { return p.total == 1; }},
        {"counting",
         [](const ClipboardProgress& p) {
             return p.phase == ClipboardPhase::Transferring && p.done > 0 && p.done < p.total / 2;
         }},
        {"converting",
         [](const ClipboardProgress& p) { return p.phase == ClipboardPhase::Transferring && p.done > p.total / 2; }},
        {"applying", [](const ClipboardProgress& p) { return p.phase == ClipboardPhase::Committing; }},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        reports.clear();
        CancelWhen(m.when);
        EXPECT_FALSE(View().RunClipboardOperation(ClipboardOperation::Paste));
        ASSERT_NE(Finished(), nullptr);
        EXPECT_TRUE(Finished()->cancelled);
        // The same document serves all four moments, so bytes left behind by one cancel would show
        // here.
        EXPECT_EQ(Content(), (Bytes{0x01, 0x02, 0x03}));
        EXPECT_FALSE(document.IsModified());
    }
    // The clipboard was closed again each time: another program can still use it.
    EXPECT_EQ(ClipboardText().size(), text.size());
}

INSTANTIATE_TEST_SUITE_P(Ways, ClipboardCancel,
                         testing::Values(CancelBy::CallbackFalse, CancelBy::EscapeKey, CancelBy::Request),
                         [](const testing::TestParamInfo<CancelBy>& info) {
                             // These names become part of the test names, where GoogleTest accepts
                             // only letters, digits and underscores.
                             switch (info.param) {
                             case CancelBy::CallbackFalse:
                                 return std::string("CallbackFalse");
                             case CancelBy::EscapeKey:
                                 return std::string("EscapeKey");
                             default:
                                 return std::string("Request");
                             }
                         });

TEST_F(ClipboardTransfer, BusyViewSwallowsInputAndIgnoresDocumentChanges) {
    Open(Bytes(3u << 20, 0x42));
    View().SelectRange(0, 9);
    EditableDocument other;
    bool checked = false;
    // Runs in the middle of the cut, at its first report, and only once. What it tries must change
    // neither the bytes that are cut nor the document they are cut from.
    onReport = [&](const ClipboardProgress& p) {
        if (checked || p.phase != ClipboardPhase::Transferring) return true;
        checked = true;
        EXPECT_TRUE(View().ClipboardBusy());
        EXPECT_FALSE(View().CanCopy());
        EXPECT_FALSE(View().CanPaste());
        EXPECT_FALSE(View().CanDelete());
        // Everything a user might do meanwhile.
        BYTE keys[256]{};
        // The view is called on this thread, so setting the thread's key state makes the messages
        // below count as pressed with Ctrl. Sending them, unlike posting, has them handled before
        // the callback returns.
        GetKeyboardState(keys);
        keys[VK_CONTROL] = 0x80;
        SetKeyboardState(keys);
        SendMessageW(View().Window(), WM_KEYDOWN, 'C', 1);
        SendMessageW(View().Window(), WM_KEYDOWN, 'X', 1);
        // Ctrl is let go again, so that the digit and Delete arrive as plain typing.
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
        SendMessageW(View().Window(), WM_CHAR, L'7', 1);
        SendMessageW(View().Window(), WM_KEYDOWN, VK_DELETE, 1);
        SendMessageW(View().Window(), WM_LBUTTONDOWN, MK_LBUTTON, test::PointLParam(harness->Cell(2, 3)));
        View().SelectRange(20, 30);
        // If this were accepted, the cut would go on to delete from a document it had not copied
        // from.
        View().SetDocument(&other);
        View().SetEditable(false);
        EXPECT_FALSE(View().RunClipboardOperation(ClipboardOperation::Copy)); // no second transfer inside the first
        return true;
    };
    ASSERT_TRUE(View().RunClipboardOperation(ClipboardOperation::Cut));
    EXPECT_TRUE(checked);
    EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                            [](const auto& r) { return r.phase == ClipboardPhase::Finished; }),
              1);
    // Ten bytes, the selection from 0 to 9. The selection from 20 to 30 tried meanwhile would have
    // given eleven.
    EXPECT_EQ(ClipboardText(), L"42 42 42 42 42 42 42 42 42 42");
    EXPECT_EQ(document.Size(), (3u << 20) - 10); // the cut went to the same document
    EXPECT_TRUE(View().Editable());
    EXPECT_FALSE(View().RequestClipboardCancel()); // nothing runs any more
}

TEST_F(ClipboardTransfer, SixtyFourMebibytesRoundTripThroughTheClipboard) {
    const std::uint64_t n = 64u << 20;
    const Bytes source = test::RandomBytes(n, 64);
    Open(source, false);
    View().SelectRange(0, n - 1);
    ASSERT_TRUE(View().RunClipboardOperation(ClipboardOperation::Copy));
    {
        ASSERT_TRUE(OpenClipboard(harness->Parent()));
        HANDLE data = GetClipboardData(CF_UNICODETEXT);
        ASSERT_NE(data, nullptr);
        // Each byte takes two digits and a separator, or the terminator after the last one: three
        // units, six bytes, 384 MiB in total.
        EXPECT_GE(GlobalSize(data), 6 * n);
        const auto* text = static_cast<const wchar_t*>(GlobalLock(data));
        ASSERT_NE(text, nullptr);
        // The last pair of digits stands at 3n - 3 and 3n - 2, so the terminator follows at 3n - 1
        // and the last space comes at 3n - 4.
        EXPECT_EQ(text[3 * n - 1], L'\0');
        EXPECT_EQ(text[3 * n - 4], L' ');
        // The handle still belongs to the clipboard, so it is unlocked but not freed, and the text
        // must not be used after this.
        GlobalUnlock(data);
        CloseClipboard();
    }
    // Into a second, one-byte document: the paste replaces its only byte.
    EditableDocument target;
    const std::wstring path = dir.File(L"target.bin");
    ASSERT_TRUE(test::WriteFileBytes(path, {0x99}));
    ASSERT_TRUE(target.Open(path));
    View().SetDocument(&target);
    View().SetEditable(true);
    harness->Key(VK_INSERT);
    View().SelectRange(0, 0);
    ASSERT_TRUE(View().RunClipboardOperation(ClipboardOperation::Paste));
    ASSERT_EQ(target.Size(), n);
    EXPECT_TRUE(Content(target) == source);
    // In insert mode the caret ends behind the last pasted byte.
    EXPECT_EQ(View().Caret(), n);
    // target is destroyed when this body ends, before the fixture's window is, so the view must
    // let go of it first.
    View().SetDocument(nullptr);
}

} // namespace
} // namespace ztr
