// The rules of a clipboard transfer without a view: one at a time, what a cancel stops and when it no
// longer can, what a copy builds; and publishing while another thread holds the clipboard.

#include "Clipboard.h"
#include "MemoryDocument.h"
#include "OwnerWindow.h"

#include "base/UniqueHandle.h"
#include "base/WindowMessages.h"
#include "hexview/ClipboardTransfer.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace ztr {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The text is read up to its terminating zero, so a builder that left it out would show here as
// extra characters. A block that cannot be locked gives a marker that equals no expected text.
std::wstring BlockText(const UniqueGlobal& block) {
    ScopedGlobalLock lock(block.Get());
    if (!lock) return L"<unreadable>";
    return std::wstring(static_cast<const wchar_t*>(lock.Pointer()));
}

// Drives a transfer with neither window nor view. The callback files each report in reports and
// then asks onReport, so a test can act from inside a running transfer and check the sequence
// afterwards.
class ClipboardTransferRules : public testing::Test {
protected:
    void SetUp() override {
        transfer.SetProgressCallback([this](const ClipboardProgress& p) {
            // Recording comes before the handler runs, so the report that triggers a cancel is
            // itself on the list.
            reports.push_back(p);
            return onReport ? onReport(p) : true;
        });
    }
    int Finishes() const {
        int n = 0;
        for (const ClipboardProgress& p : reports) n += p.phase == ClipboardPhase::Finished ? 1 : 0;
        return n;
    }
    // Needs at least one report; the tests call it after a Run that has ended.
    const ClipboardProgress& Last() const { return reports.back(); }

    ClipboardTransfer transfer;
    std::vector<ClipboardProgress> reports;
    // Empty means carry on; a handler that returns false cancels the transfer.
    std::function<bool(const ClipboardProgress&)> onReport;
};

TEST_F(ClipboardTransferRules, OneTransferAtATimeEndsOnceWhateverHappensInside) {
    EXPECT_FALSE(transfer.RequestCancel()); // nothing runs
    // Starts as true, so the check below passes only if the nested Run really returned false.
    bool inner = true;
    onReport = [&](const ClipboardProgress& p) {
        if (p.phase == ClipboardPhase::Finished) {
            EXPECT_FALSE(transfer.Busy()); // the app may start the next
        }
        return true;
    };
    EXPECT_TRUE(transfer.Run(ClipboardOperation::Cut, [&] {
        EXPECT_TRUE(transfer.Busy());
        // The nested Run is refused without a Finished report of its own, which is why the count
        // stays at one and the last report still names the cut.
        inner = transfer.Run(ClipboardOperation::Paste, [] { return true; });
        return true;
    }));
    EXPECT_FALSE(inner);
    ASSERT_EQ(Finishes(), 1);
    EXPECT_TRUE(Last().succeeded && Last().operation == ClipboardOperation::Cut && !Last().cancelled);

    // Running out of memory fails the transfer but leaves the view usable.
    EXPECT_FALSE(transfer.Run(ClipboardOperation::Paste, []() -> bool { throw std::bad_alloc(); }));
    EXPECT_FALSE(transfer.Busy());
    // The list is not cleared in between: one end from the cut and one from the failed paste.
    ASSERT_EQ(Finishes(), 2);
    EXPECT_TRUE(!Last().succeeded && Last().operation == ClipboardOperation::Paste && !Last().cancelled);

    // A cancelled transfer leaves nothing behind for the next one.
    EXPECT_FALSE(transfer.Run(ClipboardOperation::Copy, [&] {
        EXPECT_TRUE(transfer.RequestCancel());
        return false;
    }));
    EXPECT_TRUE(Last().cancelled);
    EXPECT_TRUE(transfer.Run(ClipboardOperation::Copy, [] { return true; }));
    EXPECT_FALSE(Last().cancelled);
    EXPECT_FALSE(transfer.CancelRequested());
}

TEST_F(ClipboardTransferRules, CancelStopsTheCopyUntilItIsCommitted) {
    test::MemoryDocument document(Bytes(5u << 20, 0x5A)); // several chunks
    enum class By { Callback, Request };
    struct Case {
        const char* name;
        // Phase and count together pick one report. 5 MiB done is reported twice, after the last
        // chunk and again at the commit, so the count alone would not tell these two apart.
        ClipboardPhase phase;
        std::uint64_t done;
        By by;
    };
    const Case cases[] = {
        {"before the first chunk", ClipboardPhase::Transferring, 0, By::Callback},
        {"between chunks", ClipboardPhase::Transferring, 2u << 20, By::Request},
        {"after the last chunk", ClipboardPhase::Transferring, 5u << 20, By::Callback},
        {"at the commit", ClipboardPhase::Committing, 5u << 20, By::Request},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        onReport = [&](const ClipboardProgress& p) {
            if (p.phase != c.phase || p.done != c.done) return true;
            // Answering false and calling RequestCancel while answering true are two routes to the
            // same cancel; the cases alternate between them.
            if (c.by == By::Callback) return false;
            EXPECT_TRUE(transfer.RequestCancel());
            return true;
        };
        bool built = true;
        EXPECT_FALSE(transfer.Run(ClipboardOperation::Copy, [&] {
            UniqueGlobal block = transfer.BuildHexText(document, 0, document.bytes.size());
            built = static_cast<bool>(block);
            // No window: a publish that got past the commit would fail too, but would lock the cancel.
            return transfer.Publish(nullptr, block, document.bytes.size(), true);
        }));
        // In the first three cases the cancel falls inside BuildHexText, which returns an empty
        // block. At the commit the text is complete and it is Publish that gives up.
        EXPECT_EQ(built, c.phase == ClipboardPhase::Committing);
        EXPECT_TRUE(Last().cancelled);
        // The last entry is the Finished report, so the one before it must be the report that
        // cancelled.
        EXPECT_EQ(reports[reports.size() - 2].done, c.done); // nothing was read or reported after it
    }
}

TEST_F(ClipboardTransferRules, ACopyOfBytesThatCannotAllBeReadBuildsNothing) {
    test::MemoryDocument document(Bytes{0x00, 0xAB, 0xFF, 0x11});
    transfer.Run(ClipboardOperation::Copy, [&] {
        // The arguments are an offset and a length: 1 and 3 cover the bytes at 1, 2 and 3.
        EXPECT_EQ(BlockText(transfer.BuildHexText(document, 1, 3)), L"AB FF 11");
        EXPECT_EQ(BlockText(transfer.BuildCopyAsText(document, 0, 2, CopyAsFormat::HexString)), L"00AB");
        document.readableEnd = 3; // the disk fails under the last byte
        // The bytes at 1 and 2 can still be read, yet the result is an empty block and not the
        // shortened text "AB FF".
        EXPECT_FALSE(transfer.BuildHexText(document, 1, 3));
        EXPECT_FALSE(transfer.BuildCopyAsText(document, 0, 4, CopyAsFormat::Base64));
        return true;
    });
}

TEST_F(ClipboardTransferRules, PastedTextBecomesBytesOrSaysWhyNot) {
    const std::wstring hex = L"0a 1B\r\nff";
    const std::wstring halfByte = L"0a 1";
    // Two UTF-16 units, so a length of 3 takes in the terminator and 2 leaves it out. In UTF-8 the
    // second character becomes the two bytes C3 A9.
    const std::wstring letters = L"h\u00E9";
    struct Case {
        const char* name;
        // Held as a function so that the conversion runs inside Run, not while the table is being
        // built.
        std::function<PasteBytes()> read;
        Bytes bytes;
        WPARAM blocked;
    };
    const Case cases[] = {
        {"hexadecimal pairs",
         [&] { return transfer.BytesFromHexText(hex.c_str(), hex.size() + 1); },
         {0x0A, 0x1B, 0xFF},
         0},
        {"a dangling digit",
         [&] { return transfer.BytesFromHexText(halfByte.c_str(), halfByte.size() + 1); },
         {},
         kPasteNotHex},
        {"no terminator in the block",
         [&] { return transfer.BytesFromHexText(hex.c_str(), hex.size()); },
         {},
         kPasteNotHex},
        {"characters of the encoding",
         [&] { return ClipboardTransfer::BytesFromCharacters(letters.c_str(), 3, EncodingId::Utf8); },
         {'h', 0xC3, 0xA9},
         0},
        {"a character the encoding cannot hold",
         [&] { return ClipboardTransfer::BytesFromCharacters(letters.c_str(), 3, EncodingId::Ascii); },
         {},
         kPasteUnencodable},
        {"characters without a terminator",
         [&] { return ClipboardTransfer::BytesFromCharacters(letters.c_str(), 2, EncodingId::Utf8); },
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PasteBytes pasted;
        transfer.Run(ClipboardOperation::Paste, [&] {
            pasted = c.read();
            return pasted.ok;
        });
        // No complaint is not yet success: characters without a terminator yield neither bytes nor
        // a reason.
        EXPECT_EQ(pasted.ok, c.blocked == 0 && !c.bytes.empty());
        if (pasted.ok) {
            EXPECT_EQ(pasted.bytes, c.bytes);
        }
        EXPECT_EQ(pasted.blocked, c.blocked);
    }

    // Cancelled while the text is scanned: no complaint about the text follows.
    onReport = [](const ClipboardProgress&) { return false; };
    PasteBytes pasted;
    transfer.Run(ClipboardOperation::Paste, [&] {
        // Without a cancel this same text is refused with kPasteNotHex, so a zero reason shows
        // that the cancel took precedence.
        pasted = transfer.BytesFromHexText(halfByte.c_str(), halfByte.size() + 1);
        return pasted.ok;
    });
    EXPECT_FALSE(pasted.ok);
    EXPECT_EQ(pasted.blocked, 0u);
    EXPECT_TRUE(Last().cancelled);
}

// Another thread of this process keeps the clipboard open until it is told to let go.
class ClipboardHolder {
public:
    // Returns only after the thread has tried to open the clipboard, so Opened gives the final
    // answer.
    ClipboardHolder() : thread([this] { Hold(); }) { WaitForSingleObject(held.Get(), INFINITE); }
    ~ClipboardHolder() {
        // The thread waits for letGo; joining before it is set would never return.
        Release();
        thread.join();
    }
    bool Opened() const { return opened; }
    // Returns once the clipboard is really closed, so the caller's next attempt does not race with
    // the thread. Repeated calls do nothing, which lets a test release early and the destructor
    // release again.
    void Release() {
        if (released) return;
        released = true;
        SetEvent(letGo.Get());
        WaitForSingleObject(closed.Get(), INFINITE);
    }

private:
    void Hold() {
        opened = OpenClipboard(nullptr) != FALSE;
        // Signalled even if opening failed, otherwise the constructor would wait forever.
        SetEvent(held.Get());
        WaitForSingleObject(letGo.Get(), INFINITE);
        if (opened) CloseClipboard();
        SetEvent(closed.Get());
    }

    bool opened = false;
    bool released = false;
    UniqueHandle held{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    UniqueHandle letGo{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    UniqueHandle closed{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    // Must stay the last member: members are initialised in the order of declaration, and Hold
    // uses the flags and events as soon as the thread starts.
    std::thread thread;
};

TEST_F(ClipboardTransferRules, PublishWaitsForAClipboardAnotherThreadHoldsForAMoment) {
    test::OwnerWindow owner;
    const UINT copiedBytes = RegisterClipboardFormatW(L"Zantor.CopiedBytes");
    for (const bool letGoBeforeTheLastTry : {true, false}) {
        SCOPED_TRACE(letGoBeforeTheLastTry ? "held for a moment" : "held throughout");
        // Put again in each round, because the first round replaces it with the copied text.
        ASSERT_TRUE(test::PutClipboardText(owner.Window(), L"old"));
        ClipboardHolder holder;
        ASSERT_TRUE(holder.Opened());
        if (OpenClipboard(owner.Window())) {
            CloseClipboard();
            GTEST_SKIP() << "this system lets a second thread open the clipboard another thread holds";
        }
        // Keeps the real number of attempts and replaces only the pause, so the test decides what
        // happens between two tries.
        ClipboardRetry retry = PublishRetry();
        int pauses = 0;
        bool cancelRefused = true;
        retry.pause = [&] {
            cancelRefused = cancelRefused && !transfer.RequestCancel(); // the commit is behind us
            // There is one pause fewer than there are attempts: five tries would have four pauses.
            // Releasing in the last pause leaves exactly one try that can succeed.
            if (++pauses == PublishRetry().attempts - 1 && letGoBeforeTheLastTry) holder.Release();
        };
        // Declared outside the work so that its ownership can be checked after the transfer has
        // ended.
        UniqueGlobal block;
        const bool published = transfer.Run(ClipboardOperation::Copy, [&] {
            test::MemoryDocument document(Bytes{0xC0, 0xDE});
            block = transfer.BuildHexText(document, 0, 2);
            return transfer.Publish(owner.Window(), block, 2, true, retry);
        });
        // In the second round the thread still has the clipboard open, and it must let go before
        // the text can be read back.
        holder.Release();
        EXPECT_EQ(published, letGoBeforeTheLastTry);
        // The same in both rounds: one succeeds on the last try, the other fails on it.
        EXPECT_EQ(pauses, PublishRetry().attempts - 1);
        EXPECT_TRUE(cancelRefused);
        EXPECT_FALSE(Last().cancelled);
        EXPECT_EQ(test::ClipboardText(), letGoBeforeTheLastTry ? L"C0 DE" : L"old");
        EXPECT_EQ(IsClipboardFormatAvailable(copiedBytes) != FALSE, letGoBeforeTheLastTry);
        // A failed publish leaves the block with its builder, which frees it.
        EXPECT_EQ(static_cast<bool>(block), !letGoBeforeTheLastTry);
    }
}

} // namespace
} // namespace ztr
