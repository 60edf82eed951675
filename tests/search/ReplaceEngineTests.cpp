/*
 * Checks ReplaceAll by running it and a plain byte-by-byte Reference over the same bytes and
 * comparing hit counts and results. Tests about undo open an EditableDocument on a temporary file,
 * so that step count, Undo and Redo can be checked against the bytes before and after. The others
 * use a MemoryDocument, whose bytes are compared directly. Many inputs are sized around
 * kSearchBlock, because a hit that begins in one block and ends in the next is the hard case. A
 * callback that turns false after some polls ends a run early.
 */
#include "search/ReplaceEngine.h"

#include "document/EditableDocument.h"

#include "MemoryDocument.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace ztr {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Leftmost, non-overlapping replacement from `start`, as a string replace does it.
Bytes Reference(const Bytes& content, const Bytes& pattern, const Bytes& with, std::size_t start, std::size_t& count,
                bool foldAscii = false) {
    // Folding touches only A to Z, so bytes from 0x80 up must still match exactly.
    auto same = [foldAscii](std::uint8_t a, std::uint8_t b) {
        if (!foldAscii) return a == b;
        auto lower = [](std::uint8_t c) { return static_cast<std::uint8_t>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
        return lower(a) == lower(b);
    };
    // Bytes before start are copied unexamined, so a hit that begins before start is never
    // counted, even if it reaches past it.
    Bytes out(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(start));
    count = 0;
    // The loop has no step of its own: a hit moves i by the pattern's length, a miss by one.
    // Replacing "aa" in "aaa" therefore hits at 0, goes on at 2 and copies the last 'a', which
    // gives a count of 1. The pattern must not be empty, or i would stand still on a hit.
    for (std::size_t i = start; i < content.size();) {
        // The length check comes first and also guards the inner loop, so content[i + j] stays
        // inside the buffer near the end.
        bool hit = i + pattern.size() <= content.size();
        for (std::size_t j = 0; hit && j < pattern.size(); ++j) hit = same(content[i + j], pattern[j]);
        if (hit) {
            out.insert(out.end(), with.begin(), with.end());
            i += pattern.size();
            ++count;
        } else {
            out.push_back(content[i++]);
        }
    }
    return out;
}

Bytes Content(const IReadOnlyDocument& document) {
    Bytes all;
    // The offset moves a full piece each time, so the comparison relies on each Read but the last
    // returning all the bytes asked for.
    for (std::uint64_t at = 0; at < document.Size(); at += 1 << 20) {
        const ByteBlock block = document.Read(at, 1 << 20);
        all.insert(all.end(), block.bytes.begin(), block.bytes.end());
    }
    return all;
}

// Random documents from a tiny alphabet (many and overlapping hits, "aa" in "aaa"), a few MiB long so that
// hits straddle the 1 MiB blocks; replacements shorter, equal and longer, each undone in one step.
TEST(ReplaceAll, MatchesAReferenceOnRandomDocuments) {
    test::TempDir dir;
    // A fixed seed, and remainders in place of library distributions, make a failing round come
    // back the same in the next run.
    std::mt19937_64 rng(17);
    for (int round = 0; round < 12; ++round) {
        // Rounds 0 to 3 use at most 200 bytes, where hits at the very start and end are common;
        // the later rounds span one to three blocks and up to 4999 bytes more.
        const bool large = round >= 4;
        const std::size_t size = large ? kSearchBlock * (1 + rng() % 3) + rng() % 5000 : 1 + rng() % 200;
        // Large documents: longer patterns from four letters, some thousand hits per block.
        const int letters = large ? 4 : 3;
        Bytes content(size);
        for (auto& b : content) b = static_cast<std::uint8_t>('a' + rng() % letters);
        Bytes pattern(large ? 4 + rng() % 3 : 1 + rng() % 4);
        for (auto& b : pattern) b = static_cast<std::uint8_t>('a' + rng() % letters);
        if (round % 3 == 0) pattern.assign(pattern.size(), 'a'); // overlapping candidates
        // Zero to five bytes, so deletion occurs too. The letters x, y and z are not in the
        // content, so a replacement can't form a new hit.
        Bytes with(rng() % 6);
        for (auto& b : with) b = static_cast<std::uint8_t>('x' + rng() % 3);
        // Here the expected bytes equal the content, so only the count shows that the hits were
        // handled, and the undo part below is passed over.
        if (round == 5) with = pattern; // replacing by itself still counts every hit
        // Rounds 1, 5 and 9 start inside the document, and hits before that point must stay as
        // they are.
        const std::size_t start = round % 4 == 1 ? rng() % size : 0;

        const std::wstring path = dir.File(L"r" + std::to_wstring(round) + L".bin");
        ASSERT_TRUE(test::WriteFileBytes(path, content));
        EditableDocument document;
        ASSERT_TRUE(document.Open(path));
        std::size_t expectedCount = 0;
        const Bytes expected = Reference(content, pattern, with, start, expectedCount);
        const ReplaceMatcher matcher(pattern);
        ReplaceAllResult result;
        {
            // The inner braces end the step before anything is checked, so the Undo below meets a
            // closed step.
            EditStepScope step(&document, EditKind::Replace, EditCursor{});
            result = ReplaceAll(document, matcher, with, false, start, {}, {});
        }
        ASSERT_EQ(result.status, ReplaceStatus::Done) << round;
        EXPECT_EQ(result.count, expectedCount) << round;
        ASSERT_EQ(document.Size(), expected.size()) << round;
        EXPECT_TRUE(Content(document) == expected) << round;
        if (expected != content) { // a step that changed nothing is not kept
            EditCursor shown;
            EXPECT_TRUE(document.Undo(shown));
            EXPECT_TRUE(Content(document) == content) << "one undo step restores everything, round " << round;
            // Opening the file leaves nothing to undo, so an empty undo list after one Undo proves
            // that all the replacements were a single step.
            EXPECT_FALSE(document.CanUndo());
        }
    }
}

// Texts without zero bytes, as Of measures them up to the terminator; an empty replacement deletes
// the hit.
struct LengthCase {
    const char* pattern;
    const char* with;
};

Bytes Of(const char* text) { return Bytes(text, text + std::char_traits<char>::length(text)); }

// Every length of replacement against the reference, over edits made before (runs, deleted ranges and
// overwrites on both sides of the hits) and across a block boundary: one step, in the caller's step or its
// own, that undo takes back and redo makes again byte for byte.
TEST(ReplaceAll, EveryLengthIsOneStepThatUndoAndRedoRestore) {
    // The pairs shrink, keep and lengthen a hit. "BA" to "A" also turns "BBA" into "BA", a fresh
    // match that a single pass must leave alone.
    const LengthCase cases[] = {{"A", ""},   {"A", "C"},  {"A", "CD"},  {"AB", "C"},
                                {"AB", "CD"}, {"AB", "CDE"}, {"BA", "A"}, {"AAB", ""}};
    test::TempDir dir;
    std::mt19937_64 rng(29);
    // Some thirty thousand hits, one of each pattern across the block boundary.
    Bytes file(kSearchBlock + 5000);
    for (auto& b : file) b = rng() % 32 == 0 ? 'A' : 'B';
    // The two A's lie on either side of the boundary: "AAB" begins on the last byte of the first
    // block and ends in the second, "BA" ends exactly at the boundary and "AB" begins exactly on
    // it.
    std::copy_n("BAAB", 4, file.begin() + static_cast<std::ptrdiff_t>(kSearchBlock - 2));
    const std::wstring path = dir.File(L"letters.bin");
    ASSERT_TRUE(test::WriteFileBytes(path, file));
    for (const LengthCase& c : cases) {
        for (const bool enclosingStep : {false, true}) {
            for (const bool editedBefore : {false, true}) {
                const std::string name = std::string(c.pattern) + " -> '" + c.with + "'" +
                                         (enclosingStep ? " in a step" : "") + (editedBefore ? " after edits" : "");
                EditableDocument document;
                ASSERT_TRUE(document.Open(path));
                Bytes before = file;
                if (editedBefore) {
                    // Spread over the document, so that the index holds entries past every hit's edit.
                    for (std::uint64_t at : {7ull, kSearchBlock / 2, kSearchBlock - 2, kSearchBlock + 4000}) {
                        // Each round inserts three bytes and deletes three, so the size is the
                        // same afterwards and the next offset in the list still fits. The same
                        // edits are made to `before`, which must stay equal to the document.
                        ASSERT_TRUE(document.InsertBytes(at, {'A', 'B', 'A'}));
                        before.insert(before.begin() + static_cast<std::ptrdiff_t>(at), {'A', 'B', 'A'});
                        ASSERT_TRUE(document.DeleteRange(at + 10, 3));
                        before.erase(before.begin() + static_cast<std::ptrdiff_t>(at + 10),
                                     before.begin() + static_cast<std::ptrdiff_t>(at + 13));
                        ASSERT_TRUE(document.OverwriteByte(at + 20, 'A'));
                        before[at + 20] = 'A';
                    }
                }
                // The earlier edits have steps of their own, so the replacement is measured as a
                // difference from this count.
                const std::size_t stepsBefore = document.StepCount();
                std::size_t expectedCount = 0;
                const Bytes expected = Reference(before, Of(c.pattern), Of(c.with), 0, expectedCount);
                const ReplaceMatcher matcher(Of(c.pattern));
                ReplaceAllResult result;
                // Inside a caller's step ReplaceAll must join it, and without one it must make its
                // own; both ways have to end at stepsBefore + 1.
                if (enclosingStep) {
                    EditStepScope step(&document, EditKind::Replace, EditCursor{});
                    result = ReplaceAll(document, matcher, Of(c.with), false, 0, {}, {});
                } else {
                    result = ReplaceAll(document, matcher, Of(c.with), false, 0, {}, {});
                }
                ASSERT_EQ(result.status, ReplaceStatus::Done) << name;
                EXPECT_EQ(result.count, expectedCount) << name;
                ASSERT_TRUE(Content(document) == expected) << name;
                ASSERT_EQ(document.StepCount(), stepsBefore + 1) << name;

                EditCursor shown;
                ASSERT_TRUE(document.Undo(shown)) << name;
                ASSERT_TRUE(Content(document) == before) << "undo, " << name;
                EXPECT_EQ(document.CanUndo(), editedBefore) << name;
                ASSERT_TRUE(document.Redo(shown)) << name;
                ASSERT_TRUE(Content(document) == expected) << "redo, " << name;
                // Undoing once more after the redo shows that the redo left the step fit to be
                // undone again.
                ASSERT_TRUE(document.Undo(shown)) << name;
                ASSERT_TRUE(Content(document) == before) << "undo again, " << name;
                // Takes back the earlier edits as well, until Undo returns false; the document
                // must then equal the file and count as unmodified.
                while (document.Undo(shown)) {}
                ASSERT_TRUE(Content(document) == file) << name;
                EXPECT_FALSE(document.IsModified()) << name;
            }
        }
    }
}

// A cancelled run keeps what it replaced as one step all the same.
TEST(ReplaceAll, ACancelledRunIsOneStep) {
    test::TempDir dir;
    Bytes file(3 * kSearchBlock);
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = i % 3 == 0 ? 'A' : 'B';
    const std::wstring path = dir.File(L"cancel.bin");
    ASSERT_TRUE(test::WriteFileBytes(path, file));
    EditableDocument document;
    ASSERT_TRUE(document.Open(path));
    int polls = 0;
    // The callback answers true on the first poll and false on the second, so exactly one block is
    // replaced. The empty replacement deletes each hit.
    const ReplaceAllResult result =
        ReplaceAll(document, ReplaceMatcher(Bytes{'A'}), {}, false, 0, [&] { return ++polls < 2; }, {});
    EXPECT_EQ(result.status, ReplaceStatus::Cancelled);
    // Hits lie at 0, 3, 6 and so on, so a block holds a third of its size rounded up: 1048576
    // bytes give 349526.
    EXPECT_EQ(result.count, (kSearchBlock + 2) / 3);
    EXPECT_EQ(document.Size(), file.size() - result.count);
    EXPECT_EQ(document.StepCount(), 1u);
    EditCursor shown;
    ASSERT_TRUE(document.Undo(shown));
    EXPECT_EQ(shown.caret, 0u);
    EXPECT_TRUE(Content(document) == file);
}

// Overwrite mode keeps the size: hits are replaced only by bytes of their own length.
TEST(ReplaceAll, OverwriteModeReplacesOnlySameLengthHits) {
    Bytes content;
    // Each group "abcab" holds two hits, at 0 and 3, so there are 6000 in 15000 bytes.
    for (int i = 0; i < 3000; ++i) content.insert(content.end(), {'a', 'b', 'c', 'a', 'b'});
    test::MemoryDocument document(content);
    std::size_t expectedCount = 0;
    const Bytes expected = Reference(content, {'a', 'b'}, {'X', 'Y'}, 0, expectedCount);
    const ReplaceMatcher matcher(Bytes{'a', 'b'});
    const ReplaceAllResult same = ReplaceAll(document, matcher, {'X', 'Y'}, true, 0, {}, {});
    EXPECT_EQ(same.count, expectedCount);
    EXPECT_EQ(same.skipped, 0u);
    EXPECT_TRUE(document.bytes == expected);
    // The last hit covers the last two bytes, so its end is the end of the document.
    EXPECT_EQ(same.lastEnd, content.size());

    // The content is now "XYcXY" repeated, which has one three-byte hit per group. A one-byte
    // replacement doesn't fit, so all 3000 are skipped and the bytes stay.
    const ReplaceMatcher again(Bytes{'X', 'Y', 'c'});
    const ReplaceAllResult longer = ReplaceAll(document, again, {'1'}, true, 0, {}, {});
    EXPECT_EQ(longer.count, 0u);
    EXPECT_EQ(longer.skipped, 3000u);
    EXPECT_TRUE(document.bytes == expected);
}

// Ignoring case: the hits are found with the folded pattern, and a hit across a block boundary too.
TEST(ReplaceAll, CaseInsensitiveAndAcrossBlocks) {
    Bytes content(2 * kSearchBlock + 10, '.');
    const char* words[] = {"Zantor", "ZANTOR", "zantor", "zAnToR"};
    // The second word has three bytes on each side of the first boundary; the fourth ends two
    // bytes before the end of the content.
    const std::uint64_t at[] = {0, kSearchBlock - 3, kSearchBlock + 100, 2 * kSearchBlock + 2};
    for (int i = 0; i < 4; ++i) std::copy(words[i], words[i] + 6, content.begin() + static_cast<std::ptrdiff_t>(at[i]));
    test::MemoryDocument document(content);
    std::size_t expectedCount = 0;
    const Bytes expected = Reference(content, {'z', 'a', 'n', 't', 'o', 'r'}, {'H', 'e', 'x'}, 0, expectedCount, true);
    // Checks the reference itself, so that a mistake in the folding there can't pass as agreement.
    ASSERT_EQ(expectedCount, 4u);
    const ReplaceMatcher matcher(*FoldedPattern::Create(L"zantor", EncodingId::Ascii));
    const ReplaceAllResult result = ReplaceAll(document, matcher, {'H', 'e', 'x'}, false, 0, {}, {});
    EXPECT_EQ(result.count, 4u);
    EXPECT_TRUE(document.bytes == expected);
    // The end is given in the changed document: the three hits before it each shrank from six
    // bytes to three, which moves the last one back by 9, and its own replacement is 3 long.
    EXPECT_EQ(result.lastEnd, at[3] - 9 + 3);
}

TEST(ReplaceAll, CancelKeepsWhatWasDoneAndFailuresStop) {
    Bytes content(4 * kSearchBlock, 'a');
    test::MemoryDocument document(content);
    int polls = 0;
    // Hits of 1024 bytes fill each block without a gap, 1024 to a block, and none crosses a
    // boundary. Two polls that answer true thus give 2048 hits.
    const ReplaceMatcher matcher(Bytes(1024, 'a'));
    const Bytes with(1024, 'b');
    const ReplaceAllResult cancelled = ReplaceAll(document, matcher, with, false, 0, [&] { return ++polls < 3; }, {});
    EXPECT_EQ(cancelled.status, ReplaceStatus::Cancelled);
    EXPECT_EQ(cancelled.count, 2048u); // two blocks
    EXPECT_EQ(std::count(document.bytes.begin(), document.bytes.end(), 'b'),
              static_cast<std::ptrdiff_t>(2 * kSearchBlock));

    test::MemoryDocument failing(content);
    // With edits refused by the document the run must report Failed, not Done with a count of
    // zero.
    failing.failEdits = true;
    EXPECT_EQ(ReplaceAll(failing, matcher, with, false, 0, {}, {}).status, ReplaceStatus::Failed);
}

} // namespace
} // namespace ztr
