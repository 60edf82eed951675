/*
 * Compares forward and backward byte search with plain standard-library references, on random
 * content, on hits laid across a block edge and on a heavily edited document. PickPattern draws a
 * pattern, InterestingStarts derives start offsets from it, and ExpectSame runs both directions at
 * an offset. Other tests fix the rules for cancelling, progress, query parsing, the start of a
 * repeated search and searching plain buffers. The random generators have fixed seeds, so adding,
 * removing or moving a draw changes the later data of that test.
 */
#include "search/ByteFinder.h"
#include "search/SearchEngine.h"

#include "document/EditableDocument.h"

#include "MemoryDocument.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace ztr {
namespace {

using Bytes = std::vector<std::uint8_t>;

using test::MemoryDocument;

// Gives the lowest hit at or after start. The start check has to precede the iterator arithmetic,
// because an iterator beyond end() is undefined.
std::optional<std::uint64_t> ReferenceForward(const Bytes& content, const Bytes& pattern, std::uint64_t start) {
    if (pattern.empty() || start >= content.size() || pattern.size() > content.size()) return std::nullopt;
    const auto it = std::search(content.begin() + start, content.end(), pattern.begin(), pattern.end());
    if (it == content.end()) return std::nullopt;
    return static_cast<std::uint64_t>(it - content.begin());
}

// Gives the highest hit position that is not above start; the hit itself may extend past start.
std::optional<std::uint64_t> ReferenceBackward(const Bytes& content, const Bytes& pattern, std::uint64_t start) {
    if (pattern.empty() || pattern.size() > content.size()) return std::nullopt;
    // Clamps to the last position where the pattern fits: 5 bytes of content, a 2-byte pattern and
    // start 100 give 3. The size check above keeps the subtraction from wrapping.
    std::uint64_t top = std::min<std::uint64_t>(start, content.size() - pattern.size());
    // Tests i before decrementing it, so the unsigned loop visits top down to 0 and stops without
    // wrapping.
    for (std::uint64_t i = top + 1; i-- > 0;)
        if (std::equal(pattern.begin(), pattern.end(), content.begin() + i)) return i;
    return std::nullopt;
}

// The same start is a lower limit for the forward hit and an upper limit for the backward one. A
// failed ASSERT only leaves this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
// as well.
void ExpectSame(const IReadOnlyDocument& doc, const Bytes& content, const Bytes& pattern, std::uint64_t start) {
    const SearchOutcome f = SearchForward(&doc, pattern, start, nullptr, nullptr);
    const auto rf = ReferenceForward(content, pattern, start);
    ASSERT_EQ(f.found, rf.has_value()) << "forward from " << start << " m=" << pattern.size();
    // Positions are compared only on a hit; nothing is demanded of position after a miss.
    if (rf) {
        ASSERT_EQ(f.position, *rf) << "forward from " << start << " m=" << pattern.size();
    }
    const SearchOutcome b = SearchBackward(&doc, pattern, start, nullptr, nullptr);
    const auto rb = ReferenceBackward(content, pattern, start);
    ASSERT_EQ(b.found, rb.has_value()) << "backward from " << start << " m=" << pattern.size();
    if (rb) {
        ASSERT_EQ(b.position, *rb) << "backward from " << start << " m=" << pattern.size();
    }
}

// Content from a small alphabet, so short patterns hit often and long ones rarely.
Bytes RandomContent(std::mt19937_64& rng, std::size_t size, int alphabet) {
    Bytes b(size);
    // Yields values 0 to alphabet - 1, so alphabet must be at least 1; with 1, the bytes are all
    // zero.
    for (auto& x : b) x = static_cast<std::uint8_t>(rng() % alphabet);
    return b;
}

// Cuts about two thirds of the patterns out of the content, so they surely occur, and makes up the
// rest, which may miss. Content shorter than m always gets a made-up pattern.
Bytes PickPattern(std::mt19937_64& rng, const Bytes& content, std::size_t m) {
    if (content.size() >= m && rng() % 3 != 0) {
        // The + 1 makes the last fitting position reachable and keeps the modulus above zero when
        // the pattern is as long as the content.
        const std::size_t at = rng() % (content.size() - m + 1);
        return Bytes(content.begin() + at, content.begin() + at + m);
    }
    return RandomContent(rng, m, 1 + static_cast<int>(rng() % 4));
}

std::vector<std::uint64_t> InterestingStarts(std::mt19937_64& rng, const IReadOnlyDocument& doc, const Bytes& content,
                                             const Bytes& pattern) {
    const std::uint64_t n = content.size();
    // Includes offsets at and past the end on purpose, and duplicates are harmless. The test on n
    // keeps n - 1 from wrapping for an empty document.
    std::vector<std::uint64_t> starts = {0, n, n + 5, n ? n - 1 : 0, kSearchBlock - 1, kSearchBlock, kSearchBlock + 1};
    for (int i = 0; i < 3; ++i) starts.push_back(n ? rng() % n : 0);
    // The search under test only helps to choose offsets here. A wrong answer would give less
    // useful starts, not a false pass, since ExpectSame checks against the references.
    const SearchOutcome hit = SearchForward(&doc, pattern, n ? rng() % n : 0, nullptr, nullptr);
    if (hit.found) {
        for (std::uint64_t d : {0ull, 1ull}) {
            starts.push_back(hit.position + d);
            // A hit at 10 adds 10, 11, 10 and 9; a hit at 0 skips the step below zero.
            if (hit.position >= d) starts.push_back(hit.position - d);
        }
    }
    return starts;
}

TEST(SearchEngine, MatchesAReferenceOnRandomDocuments) {
    std::mt19937_64 rng(2024);
    const std::size_t sizes[] = {
        0, 1, 5, 4095, 4097, kSearchBlock - 3, kSearchBlock + 2, 2 * kSearchBlock + 777, 3 * kSearchBlock + 5};
    for (std::size_t size : sizes) {
        // Four symbols make chance hits rarer in big documents: a random 7-byte pattern matches at
        // one position in 16384, against one in 128 with two symbols.
        const int alphabet = size > 100000 ? 4 : 2;
        MemoryDocument doc(RandomContent(rng, size, alphabet));
        for (int round = 0; round < 10; ++round) {
            const std::size_t lengths[] = {1, 2, 3, 4, 7, 16, 17, 63, 64, 65, 300, 4095, 4096};
            // The first eight rounds draw from the six lengths 1 to 16, the last two from the
            // seven lengths 17 to 4096. The constants 6 and 7 must follow changes to the table.
            const std::size_t m = round < 8 ? lengths[rng() % 6] : lengths[6 + rng() % 7];
            const Bytes pattern = PickPattern(rng, doc.bytes, m);
            for (std::uint64_t start : InterestingStarts(rng, doc, doc.bytes, pattern))
                ASSERT_NO_FATAL_FAILURE(ExpectSame(doc, doc.bytes, pattern, start)) << "size " << size;
        }
    }
}

TEST(SearchEngine, HitsStraddlingTheBlockBoundaryAreFoundBothWays) {
    Bytes content(3 * kSearchBlock, 0x11);
    const Bytes pattern = {0xDE, 0xAD, 0xBE, 0xEF};
    // Puts the first pattern byte last in block 0 and the other three in block 1. The 0x11 filler
    // occurs in neither pattern, so each has exactly one hit.
    std::copy(pattern.begin(), pattern.end(), content.begin() + (kSearchBlock - 1));
    const Bytes longPattern(4096, 0x77);
    // Writes 2000 bytes before the boundary and 2096 after it, together the 4096 of longPattern. A
    // longer run would match at several positions and the two directions would disagree.
    std::fill(content.begin() + 2 * kSearchBlock - 2000, content.begin() + 2 * kSearchBlock + 2096, 0x77);
    MemoryDocument doc(content);

    EXPECT_EQ(SearchForward(&doc, pattern, 0, nullptr, nullptr).position, kSearchBlock - 1);
    EXPECT_TRUE(SearchForward(&doc, pattern, 0, nullptr, nullptr).found);
    const SearchOutcome back = SearchBackward(&doc, pattern, content.size(), nullptr, nullptr);
    EXPECT_TRUE(back.found);
    EXPECT_EQ(back.position, kSearchBlock - 1);
    EXPECT_EQ(SearchForward(&doc, longPattern, 0, nullptr, nullptr).position, 2 * kSearchBlock - 2000);
    EXPECT_EQ(SearchBackward(&doc, longPattern, content.size(), nullptr, nullptr).position, 2 * kSearchBlock - 2000);
}

TEST(SearchEngine, SearchesThroughTheEditedDocument) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"search.bin");
    std::mt19937_64 rng(77);
    ASSERT_TRUE(test::WriteFileBytes(path, RandomContent(rng, 2 * kSearchBlock + 100, 3)));
    EditableDocument doc;
    ASSERT_TRUE(doc.Open(path));
    for (int i = 0; i < 300; ++i) {
        // Needs a non-empty document. The 100 deletions take at most 200 bytes each, 20000 in
        // total.
        const std::uint64_t at = rng() % doc.Size();
        switch (i % 3) {
        case 0:
            ASSERT_TRUE(doc.InsertBytes(at, RandomContent(rng, 1 + rng() % 300, 3)));
            break;
        case 1:
            // Limits the deletion to the bytes left after at; since at is below Size(), at least
            // one byte goes.
            ASSERT_TRUE(doc.DeleteRange(at, std::min<std::uint64_t>(1 + rng() % 200, doc.Size() - at)));
            break;
        default:
            ASSERT_TRUE(doc.OverwriteByte(at, static_cast<std::uint8_t>(rng() % 3)));
            break;
        }
    }
    // Flattens the edited document once as input for the references, while the searches still run
    // on doc itself. The size check catches a short read, which would make the references describe
    // other content.
    const Bytes content = doc.Read(0, doc.Size()).bytes;
    ASSERT_EQ(content.size(), doc.Size());
    for (int round = 0; round < 12; ++round) {
        const Bytes pattern = PickPattern(rng, content, 1 + rng() % 40);
        for (std::uint64_t start : InterestingStarts(rng, doc, content, pattern))
            ASSERT_NO_FATAL_FAILURE(ExpectSame(doc, content, pattern, start));
    }
}

TEST(SearchEngine, CancellationAndProgress) {
    // All zeros with the pattern {1} can't match, so a search has to go through three full blocks
    // and a 10-byte tail.
    MemoryDocument doc(Bytes(3 * kSearchBlock + 10, 0));
    const Bytes pattern = {1};
    int calls = 0;
    // The callback returns true to continue, so its third call cancels. Three calls with two reads
    // show that it is asked before a block is read, and not again after refusing.
    const SearchOutcome cancelled = SearchForward(
        &doc, pattern, 0, [&] { return ++calls < 3; }, nullptr);
    EXPECT_EQ(cancelled.status, SearchStatus::Cancelled);
    EXPECT_FALSE(cancelled.found);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(doc.reads, 2u);

    calls = 0;
    EXPECT_EQ(SearchBackward(
                  &doc, pattern, doc.Size(), [&] { return ++calls < 2; }, nullptr)
                  .status,
              SearchStatus::Cancelled);

    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    auto record = [&](std::uint64_t done, std::uint64_t total) { reports.emplace_back(done, total); };
    const SearchOutcome none = SearchForward(&doc, pattern, 0, nullptr, record);
    EXPECT_EQ(none.status, SearchStatus::NotFound);
    // Four blocks, counting the 10-byte tail, plus the final report. Entry 1 holds kSearchBlock
    // because a block is reported with the amount finished before it.
    ASSERT_EQ(reports.size(), 5u); // one per block, then done
    EXPECT_EQ(reports[1], std::make_pair(kSearchBlock, doc.Size()));
    EXPECT_EQ(reports.back(), std::make_pair(doc.Size(), doc.Size()));

    reports.clear();
    SearchBackward(&doc, pattern, doc.Size(), nullptr, record);
    ASSERT_FALSE(reports.empty());
    // Progress counts work done, not the offset, so it rises from 0 to the total although this
    // search moves down from the end.
    EXPECT_EQ(reports.front().first, 0u);
    EXPECT_EQ(reports.back(), std::make_pair(doc.Size(), doc.Size()));
}

TEST(SearchEngine, NothingToFind) {
    MemoryDocument empty(Bytes{});
    MemoryDocument small(Bytes{1, 2, 3});
    EXPECT_FALSE(SearchForward(&empty, {1}, 0, nullptr, nullptr).found);
    EXPECT_FALSE(SearchBackward(&empty, {1}, 0, nullptr, nullptr).found);
    EXPECT_FALSE(SearchForward(nullptr, {1}, 0, nullptr, nullptr).found);
    EXPECT_FALSE(SearchForward(&small, {}, 0, nullptr, nullptr).found);
    EXPECT_FALSE(SearchForward(&small, {1, 2, 3, 4}, 0, nullptr, nullptr).found);
    // Start 3 equals the size, so no byte is left to search forward.
    EXPECT_FALSE(SearchForward(&small, {1}, 3, nullptr, nullptr).found);
    // Going backward, a start past the end is no miss: 100 is clamped and the hit is at 2.
    EXPECT_TRUE(SearchBackward(&small, {3}, 100, nullptr, nullptr).found);
}

TEST(SearchQuery, ParseHex) {
    struct Case {
        const wchar_t* text;
        std::optional<Bytes> bytes;
    };
    // White space is dropped even inside a byte, so "4 8 6 5" gives 48 65. An odd digit count, a
    // sign, a prefix or a query without digits gives nullopt, not an empty pattern.
    const Case cases[] = {
        {L"48 65 6C", Bytes{0x48, 0x65, 0x6C}},
        {L"48656c", Bytes{0x48, 0x65, 0x6C}},
        {L"4 8 6 5", Bytes{0x48, 0x65}},
        {L"\t00\r\nff ", Bytes{0x00, 0xFF}},
        {L"486", std::nullopt},
        {L"4G", std::nullopt},
        {L"0x41", std::nullopt},
        {L"-1", std::nullopt},
        {L"+A", std::nullopt},
        {L"-F", std::nullopt},
        {L"", std::nullopt},
        {L"   ", std::nullopt},
        {L"\xFF11\xFF11", std::nullopt}, // full-width digits are not hexadecimal digits here
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseHexQuery(c.text), c.bytes) << std::string(c.text, c.text + wcslen(c.text));
}

TEST(SearchQuery, TrimOnlySpaceTabCrLf) {
    EXPECT_EQ(TrimSearchQuery(L"  abc  "), L"abc");
    EXPECT_EQ(TrimSearchQuery(L"\r\n\t a b \t"), L"a b");
    EXPECT_EQ(TrimSearchQuery(L"    "), L"");
    // The x also ends the hex escape; a letter from a to f there would be read as part of it.
    EXPECT_EQ(TrimSearchQuery(L"\x3000x\x3000"), L"\x3000x\x3000"); // ideographic space stays
    EXPECT_EQ(TrimSearchQuery(L"\vx"), L"\vx");
}

TEST(SearchStart, RepeatedNextAndPreviousMoveOn) {
    MemoryDocument doc(Bytes{0x41, 0x42, 0x41, 0x43, 0x41});
    const Bytes a = {0x41};
    // Both ends are inclusive, so sel(0, 0) covers one byte. A default SearchSelection stands for
    // no selection.
    auto sel = [](std::uint64_t anchor, std::uint64_t active) { return SearchSelection{true, anchor, active}; };
    struct Case {
        SearchDirection direction;
        std::uint64_t caret;
        SearchSelection selection;
        std::optional<std::uint64_t> start;
    };
    // A selected hit moves the start one byte on in the search direction: from 2, Previous starts
    // at 1. When that step would leave the document, the result is nullopt. Without a selection
    // the caret is passed on unclamped, as with 100.
    const Case cases[] = {
        {SearchDirection::Next, 3, {}, 3},                   // no selection: the caret
        {SearchDirection::Next, 0, sel(0, 0), 1},            // selected hit: move on
        {SearchDirection::Next, 4, sel(4, 4), std::nullopt}, // selected hit at the last byte
        {SearchDirection::Next, 1, sel(1, 1), 1},            // selection is not the pattern
        {SearchDirection::Next, 3, sel(3, 1), 1},            // longer selection: its low end
        {SearchDirection::Previous, 2, sel(2, 2), 1},
        {SearchDirection::Previous, 0, sel(0, 0), std::nullopt},
        {SearchDirection::Previous, 100, {}, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeSearchStart(doc, a, c.direction, c.caret, c.selection), c.start)
            << static_cast<int>(c.direction) << " caret " << c.caret;

    // The whole sequence: Next from 0 finds 0, then 2, then 4, then nothing.
    std::vector<std::uint64_t> hits;
    SearchSelection selection;
    std::uint64_t caret = 0;
    // Three passes find hits and the fourth gets no start after the hit at 4; the limit of five
    // ends the loop if the search ever stops advancing.
    for (int i = 0; i < 5; ++i) {
        const auto start = ComputeSearchStart(doc, a, SearchDirection::Next, caret, selection);
        if (!start) break;
        const SearchOutcome o = SearchForward(&doc, a, *start, nullptr, nullptr);
        if (!o.found) break;
        hits.push_back(o.position);
        // Selects the hit as the user interface would need it for the next step; without this, the
        // search would find the same byte again.
        selection = SearchSelection{true, o.position, o.position};
        caret = o.position;
    }
    EXPECT_EQ(hits, (std::vector<std::uint64_t>{0, 2, 4}));
}

TEST(ByteFinder, FindsFirstAndLastInBuffers) {
    std::mt19937_64 rng(5);
    for (int round = 0; round < 2000; ++round) {
        // Mostly short buffers, and some long enough for many steps of the widest loops.
        const std::size_t size = rng() % (round % 4 == 0 ? 1200 : 200);
        const Bytes data = RandomContent(rng, size, 2 + static_cast<int>(rng() % 3));
        // Lengths run from 1 to 80, so a pattern may be longer than the data and must then be
        // reported as a miss.
        const Bytes pattern = PickPattern(rng, data, 1 + rng() % 80);
        const ByteFinder finder(pattern.data(), pattern.size());
        const std::size_t from = data.empty() ? 0 : rng() % data.size();
        auto it = data.size() >= from ? std::search(data.begin() + from, data.end(), pattern.begin(), pattern.end())
                                      : data.end();
        // A miss is data.size() for FindFirst but SIZE_MAX for FindLast, because 0 is a valid hit.
        // In 10 bytes without a match they return 10 and SIZE_MAX.
        const std::size_t expected = it == data.end() ? data.size() : static_cast<std::size_t>(it - data.begin());
        ASSERT_EQ(finder.FindFirst(data.data(), data.size(), from), expected) << round;
        const auto rb = ReferenceBackward(data, pattern, from);
        const std::size_t last = finder.FindLast(data.data(), data.size(), from);
        ASSERT_EQ(last, rb ? static_cast<std::size_t>(*rb) : SIZE_MAX) << round;
    }
}

} // namespace
} // namespace ztr
