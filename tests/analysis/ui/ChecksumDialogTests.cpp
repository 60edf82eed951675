/*
 * Drives the checksum dialog from inside its own modal call. ShowChecksumDialog does not return
 * until the dialog has closed, so each test first sets up a script of timed steps that find the
 * window, read it and press its buttons. A step returns false while the state it waits for has not
 * come yet, and true once it has done its part. What the steps record is checked after the call
 * returns.
 */
#include "Clipboard.h"
#include "DialogDriver.h"
#include "MemoryDocument.h"
#include "OwnerWindow.h"

#include "analysis/ui/ChecksumDialog.h"
#include "i18n/StringTable.h"

#include <gtest/gtest.h>

namespace ztr {
namespace {

using test::FindDialog;
using test::TextOf;
using test::TimerScript;

class ChecksumDialogTest : public ::testing::Test {
protected:
    void SetUp() override { SetStringTableLanguage(L"en-US"); }
    ChecksumDialogRequest Request(const IReadOnlyDocument& document, std::uint64_t offset, std::uint64_t length,
                                  bool isSelection) const {
        ChecksumDialogRequest request;
        request.owner = owner.Window();
        // The request keeps only a pointer, so the document must outlive the dialog.
        request.document = &document;
        request.offset = offset;
        request.length = length;
        request.isSelection = isSelection;
        request.locale = L"en-US";
        return request;
    }
    test::OwnerWindow owner;
};

// The selection "abc" inside a larger document: every digest shown, Copy puts one on the clipboard,
// Copy All all five with their names, Close ends the window.
TEST_F(ChecksumDialogTest, ShowsTheDigestsOfTheSelectionAndCopiesThem) {
    test::MemoryDocument document({'x', 'a', 'b', 'c', 'y'});
    HWND dialog = nullptr;
    std::wstring range, sha256, crc, copied, copiedAll;
    TimerScript script({
        [&] {
            dialog = FindDialog(kChecksumDialogClassName);
            return dialog != nullptr;
        },
        [&] {
            // The digests are read only once the status line says the work is done.
            if (TextOf(GetDlgItem(dialog, kChecksumStatusId)) != LookupText("dialog.checksum.done")) return false;
            range = TextOf(GetDlgItem(dialog, 3201));
            // Values and Copy buttons are numbered alike: index 0 is the CRC and index 3 is
            // SHA-256.
            crc = TextOf(GetDlgItem(dialog, kChecksumValueId + 0));
            sha256 = TextOf(GetDlgItem(dialog, kChecksumValueId + 3));
            test::ClearClipboard();
            SendMessageW(GetDlgItem(dialog, kChecksumCopyId + 3), BM_CLICK, 0, 0);
            copied = test::ClipboardText();
            SendMessageW(GetDlgItem(dialog, kChecksumCopyAllId), BM_CLICK, 0, 0);
            copiedAll = test::ClipboardText();
            // Closing the window is what lets ShowChecksumDialog return.
            SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
            return true;
        },
    });
    EXPECT_EQ(ShowChecksumDialog(Request(document, 1, 3, true)), ChecksumStatus::Done);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(FindDialog(kChecksumDialogClassName), nullptr);
    // The range shown includes its last byte: offset 1 with length 3 ends at 1 + 3 - 1 = 3.
    EXPECT_NE(range.find(LookupText("dialog.checksum.selection") + L" 00000001\u201300000003"), std::wstring::npos)
        << range;
    // These are the well-known digests of "abc", so taking in the x or y beside the selection
    // would change them all.
    EXPECT_EQ(crc, L"352441c2");
    EXPECT_EQ(sha256, L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(copied, sha256);
    EXPECT_NE(copiedAll.find(L"MD5: 900150983cd24fb0d6963f7d28e17f72\r\n"), std::wstring::npos) << copiedAll;
    EXPECT_NE(copiedAll.find(L"SHA-256: " + sha256 + L"\r\n"), std::wstring::npos);
}

// Escape while a large document is being digested stops the work and closes the window; so does the close
// box, and the document is never read to its end.
TEST_F(ChecksumDialogTest, EscapeAndCloseCancelALongComputation) {
    for (const bool escape : {true, false}) {
        // 512 MiB is meant to keep the computation going when the first step runs.
        test::MemoryDocument document(std::vector<std::uint8_t>(512u << 20, 7));
        // Starts as TRUE so that the final check fails if the step never read the button's state.
        BOOL copyEnabled = TRUE;
        TimerScript script({
            [&] {
                HWND dialog = FindDialog(kChecksumDialogClassName);
                if (dialog == nullptr) return false;
                copyEnabled = IsWindowEnabled(GetDlgItem(dialog, kChecksumCopyId + 4));
                // The messages are posted, so the step returns before the dialog acts on them, and
                // the key passes through the dialog's message loop as a typed one would.
                if (escape)
                    PostMessageW(GetDlgItem(dialog, IDCANCEL), WM_KEYDOWN, VK_ESCAPE, 0);
                else
                    PostMessageW(dialog, WM_CLOSE, 0, 0);
                return true;
            },
        });
        EXPECT_EQ(ShowChecksumDialog(Request(document, 0, document.Size(), false)), ChecksumStatus::Cancelled);
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(FindDialog(kChecksumDialogClassName), nullptr);
        EXPECT_FALSE(copyEnabled);
        // Fewer bytes requested than the document holds shows that reading stopped early.
        EXPECT_LT(document.bytesAsked, document.Size());
    }
}

} // namespace
} // namespace ztr
