/*
 * Checks the scanner that finds runs of printable ASCII and UTF-16 LE characters in a stream of
 * bytes, and the worker that does the same over a range of a document. The scanner tests mostly
 * feed a buffer through ScanInBlocks, turn the result into sorted tuples with Rows and compare
 * them with a written table or with a scan in one block. The worker tests pump the messages of a
 * message-only window into Service until the worker stops, and a direct scan of the same bytes
 * serves as the expected result. The reference test is skipped unless an environment variable
 * names files; it then writes its findings out for a script to compare.
 */
#include "analysis/StringsScan.h"
#include "analysis/StringsWorker.h"
#include "../support/MemoryDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace ztr {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The bytes are taken as they stand, embedded zeros included, since the view carries its own
// length.
Bytes B(std::string_view text) { return Bytes(text.begin(), text.end()); }

// offset, encoding letter ('a' or 'l'), characters, text
using Row = std::tuple<std::uint64_t, char, std::uint64_t, std::string>;

// The text of a string, from the bytes it was found in.
std::string TextOf(const Bytes& data, const FoundString& s, std::uint64_t base = 0) {
    // base is the document offset that data[0] stands for. It must not exceed s.offset, because
    // the subtraction is unsigned. The callers here leave it at zero, as their data begins at
    // offset zero.
    const std::size_t from = static_cast<std::size_t>(s.offset - base);
    // The span is measured in bytes, not characters: four UTF-16 characters take eight bytes.
    return DecodeStringText(std::span<const std::uint8_t>(data.data() + from, static_cast<std::size_t>(s.ByteLength())),
                            s.encoding);
}

// Brings results into one comparable form, with the decoded text beside each offset, so that a
// wrong offset or encoding also shows up as wrong text.
std::vector<Row> Rows(const std::vector<FoundString>& found, const Bytes& data, std::uint64_t base = 0) {
    std::vector<Row> rows;
    for (const FoundString& s : found)
        rows.emplace_back(s.offset, s.encoding == StringEncoding::Ascii ? 'a' : 'l', s.length, TextOf(data, s, base));
    // Runs of the two encodings can overlap, so the order in which they are reported is not part
    // of what is compared. Tuples sort by offset first and then by the encoding letter.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Feeds the data in pieces of blockSize, the last one shorter if need be: 3000 bytes in blocks of
// 999 go in as 999, 999, 999 and 3. A blockSize of zero would never advance, and empty data
// reaches Finish without any Feed.
std::vector<FoundString> ScanInBlocks(const Bytes& data, std::size_t blockSize, std::size_t minimum = 4) {
    StringsScanner scanner(0, minimum);
    std::vector<FoundString> found;
    for (std::size_t at = 0; at < data.size(); at += blockSize) {
        const std::size_t n = std::min(blockSize, data.size() - at);
        scanner.Feed(std::span<const std::uint8_t>(data.data() + at, n), found);
    }
    // A run that touches the end of the data has no byte after it to end it, so only this call can
    // report it.
    scanner.Finish(found);
    return found;
}

// The expected rows must be written in the order Rows sorts them, by offset and then by encoding
// letter.
struct ScanCase {
    const char* name;
    std::string bytes;
    std::vector<Row> expected;
};

TEST(StringsScan, FindsTheRunsOfATableOfByteStrings) {
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes inside the literals, where a plain C string would stop at
    // the first one. Literals such as "\x01" "abcd" are split because a hex escape would otherwise
    // take in the hex digits that follow it.
    const ScanCase cases[] = {
        {"three characters are too few", "abc\x01"s, {}},
        {"four are enough, at the end too", "\x01" "abcd"s, {{1, 'a', 4, "abcd"}}},
        {"tab and space count, 0x7F and 0x80 end a run", "a\tb c\x7f" "defg\x80hijk"s,
         {{0, 'a', 5, "a\tb c"}, {6, 'a', 4, "defg"}, {11, 'a', 4, "hijk"}}},
        {"newline is not printable", "abcd\nefgh"s, {{0, 'a', 4, "abcd"}, {5, 'a', 4, "efgh"}}},
        {"UTF-16 at an even offset", "T\0e\0s\0t\0\0\0"s, {{0, 'l', 4, "Test"}}},
        {"UTF-16 at an odd offset", "\x05T\0e\0s\0t\0"s, {{1, 'l', 4, "Test"}}},
        // The run after a non-character goes on at that character's second byte.
        {"a character with a high byte restarts one byte on", "a\0b\0\x01T\0e\0s\0t\0"s,
         {{5, 'l', 4, "Test"}}},
        {"an odd last byte ends the run", "a\0b\0c\0d\0e"s, {{0, 'l', 4, "abcd"}}},
        {"ASCII and UTF-16 of the same bytes", "wxyz\0a\0b\0c\0d\0"s,
         {{0, 'a', 4, "wxyz"}, {3, 'l', 5, "zabcd"}}},
        {"empty", ""s, {}},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The block size is larger than any case, so each table entry is scanned in a single Feed.
        EXPECT_EQ(Rows(ScanInBlocks(B(c.bytes), 1 << 20), B(c.bytes)), c.expected);
    }
}

TEST(StringsScan, TheMinimumLengthIsHonoured) {
    // The length 17 is 3 + 4 + 9 bytes and the literal's closing zero. The runs are 2, 3 and 8
    // characters long, at offsets 0, 3 and 7, so the minimums 2, 3 and 8 let through three, two
    // and one of them.
    const Bytes data = B(std::string("ab\x01" "abc\x01" "abcdefgh\x01", 17));
    EXPECT_EQ(ScanInBlocks(data, 64, 2).size(), 3u);
    EXPECT_EQ(ScanInBlocks(data, 64, 3).size(), 2u);
    EXPECT_EQ(Rows(ScanInBlocks(data, 64, 8), data), (std::vector<Row>{{7, 'a', 8, "abcdefgh"}}));
}

// Bytes from a small alphabet, so that runs of both encodings at both alignments are frequent.
Bytes StringRichBytes(std::size_t size, unsigned seed) {
    // Zero is listed three times so that a printable byte is often followed by one, which is what
    // makes a UTF-16 LE character.
    static const std::uint8_t alphabet[] = {0, 0, 0, 'A', 'z', ' ', '\t', '~', 0x7F, 0x80, 0xFF, 0x01, '\n', 'q'};
    std::mt19937 random(seed);
    Bytes data(size);
    // The sequence of mt19937 for a seed is fixed by the C++ standard, while the library's
    // distributions may differ between implementations. Taking the remainder keeps the bytes the
    // same everywhere.
    for (std::uint8_t& b : data) b = alphabet[random() % std::size(alphabet)];
    return data;
}

TEST(StringsScan, RunsAcrossBlockBoundariesAreFoundWhole) {
    const Bytes data = StringRichBytes(3000, 7);
    const std::vector<Row> whole = Rows(ScanInBlocks(data, data.size()), data);
    // Without enough runs the comparisons below could pass on nearly empty lists.
    ASSERT_GT(whole.size(), 20u);
    // With one-byte blocks every UTF-16 character is split between two calls, so the scanner has
    // to carry half characters as well as unfinished runs.
    for (std::size_t block : {1u, 2u, 3u, 5u, 16u, 999u}) {
        SCOPED_TRACE(block);
        EXPECT_EQ(Rows(ScanInBlocks(data, block), data), whole);
    }
    // Two blocks cut at every point.
    for (std::size_t cut = 0; cut <= 200; ++cut) {
        // The default scanner has to behave like one with base 0 and minimum 4, which is what
        // ScanInBlocks passes for the other side of the comparison.
        StringsScanner scanner;
        std::vector<FoundString> found;
        const Bytes head(data.begin(), data.begin() + 200);
        // At cut 0 this span is empty, and at cut 200 the next one is. Neither may disturb a run.
        scanner.Feed(std::span<const std::uint8_t>(head.data(), cut), found);
        scanner.Feed(std::span<const std::uint8_t>(head.data() + cut, head.size() - cut), found);
        scanner.Finish(found);
        EXPECT_EQ(Rows(found, head), Rows(ScanInBlocks(head, head.size()), head)) << "cut at " << cut;
    }
}

TEST(StringsScan, AVeryLongRunKeepsItsLengthAndAPrefixOfItsText) {
    const Bytes data(kFoundStringTextLimit * 3 + 5, 'x');
    const std::vector<FoundString> found = ScanInBlocks(data, 4096);
    // One result means the run was neither split at the 4096-byte blocks nor at the text limit.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].length, data.size());
    EXPECT_EQ(TextOf(data, found[0]).size(), kFoundStringTextLimit);
}

// A message-only window the worker posts to; the test answers its messages as a window would.
struct WorkerHarness {
    // Messages from WM_APP upwards are left to applications, so this one does not collide with the
    // system's.
    static constexpr UINT kMessage = WM_APP + 40;
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // The tests declare the harness before the worker, so the worker is destroyed first, while its
    // window still exists.
    ~WorkerHarness() { DestroyWindow(window); }

    // Services the worker on each of its messages until it stops running.
    void RunToEnd(StringsWorker& worker, int maxMessages = 1000000) {
        // GetMessageW blocks on an empty queue, so this relies on a running worker having a
        // message on its way. The limit counts every message taken, and a quit message or an error
        // ends the loop early.
        MSG msg;
        for (int i = 0; i < maxMessages && worker.Running(); ++i) {
            if (GetMessageW(&msg, window, 0, 0) <= 0) break;
            if (msg.message == kMessage) worker.Service();
        }
    }
};

TEST(StringsWorker, FindsWhatTheScannerFindsInARangeReadBlockByBlock) {
    WorkerHarness harness;
    ASSERT_NE(harness.window, nullptr);
    const Bytes data = StringRichBytes(50000, 11);
    test::MemoryDocument document(data);
    StringsWorker worker(WorkerHarness::kMessage, 777);
    // Bytes lie on both sides of the range, so a string that starts before offset 100 or runs past
    // 40100 has to be cut at the range's edge.
    ASSERT_TRUE(worker.Start(harness.window, document, 100, 40000));
    harness.RunToEnd(worker);
    const StringsStatus status = worker.Status();
    EXPECT_EQ(status.state, StringsState::Finished);
    EXPECT_EQ(status.done, 40000u);
    std::vector<FoundString> found;
    worker.CopyFound(0, found);
    EXPECT_EQ(status.count, found.size());

    // The constructor argument is the document offset of the first byte fed, so these offsets can
    // be compared directly with the worker's.
    StringsScanner scanner(100);
    std::vector<FoundString> expected;
    scanner.Feed(std::span<const std::uint8_t>(data.data() + 100, 40000), expected);
    scanner.Finish(expected);
    EXPECT_EQ(Rows(found, data), Rows(expected, data));
    EXPECT_GT(found.size(), 100u);

    // Taking moves them out once; a copy afterwards has nothing left to give.
    std::vector<FoundString> taken;
    worker.TakeFound(taken);
    EXPECT_EQ(Rows(taken, data), Rows(expected, data));
    // A second take adds nothing and leaves the vector's contents alone, so a caller can keep
    // collecting into the same one.
    worker.TakeFound(taken);
    EXPECT_EQ(taken.size(), expected.size());
    std::vector<FoundString> copied;
    // The start index is the number of strings already held, as a caller that fetches in steps
    // would pass it.
    worker.CopyFound(taken.size(), copied);
    EXPECT_TRUE(copied.empty());
    // The status goes on counting everything found, whether or not it has been taken.
    EXPECT_EQ(worker.Status().count, expected.size());
}

TEST(StringsWorker, CancelStopsItAndKeepsWhatWasFound) {
    WorkerHarness harness;
    const Bytes data = StringRichBytes(1 << 20, 3);
    test::MemoryDocument document(data);
    StringsWorker worker(WorkerHarness::kMessage, 1024);
    ASSERT_TRUE(worker.Start(harness.window, document, 0, data.size()));
    // Twenty messages must leave the 1 MiB range unfinished so that Cancel meets a running worker.
    // That holds as long as one Service call covers less than about 52,000 bytes.
    harness.RunToEnd(worker, 20);
    worker.Cancel();
    const StringsStatus status = worker.Status();
    EXPECT_EQ(status.state, StringsState::Cancelled);
    EXPECT_LT(status.done, data.size());
    std::vector<FoundString> found;
    worker.CopyFound(0, found);
    EXPECT_EQ(found.size(), status.count);
}

TEST(StringsWorker, RefusesARangeOutsideTheDocument) {
    WorkerHarness harness;
    test::MemoryDocument document(Bytes(10, 'a'));
    StringsWorker worker(WorkerHarness::kMessage);
    // 4 + 7 is 11, one byte past the ten-byte document.
    EXPECT_FALSE(worker.Start(harness.window, document, 4, 7));
    EXPECT_EQ(worker.Status().state, StringsState::ReadFailed);
    // A refused start does not spoil the worker for the next one, and an empty range counts as a
    // finished scan rather than a failed read.
    ASSERT_TRUE(worker.Start(harness.window, document, 0, 0));
    harness.RunToEnd(worker);
    EXPECT_EQ(worker.Status().state, StringsState::Finished);
    EXPECT_EQ(worker.Status().count, 0u);
}

// Driven by strings_reference.py: each file named in ZTR_STRINGS_FILES (separated by '|') is scanned in
// blocks of an odd size and its strings are written beside it, in the reference tool's format, to
// <file>.ztr-a (ASCII) and <file>.ztr-l (UTF-16 LE) for the script to compare.
TEST(StringsReference, WritesTheStringsOfEachFile) {
    const char* list = std::getenv("ZTR_STRINGS_FILES");
    if (list == nullptr) GTEST_SKIP() << "run by strings_reference.py, which names the files";
    std::string names = list;
    std::size_t written = 0;
    // Each pass moves past the separator, so after the last name at is one more than the size and
    // the loop ends. For "a|b" it takes the values 0, 2 and 4. Empty names from a leading, doubled
    // or trailing bar are skipped.
    for (std::size_t at = 0; at <= names.size();) {
        std::size_t bar = names.find('|', at);
        if (bar == std::string::npos) bar = names.size();
        const std::string path = names.substr(at, bar - at);
        at = bar + 1;
        if (path.empty()) continue;
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        // The extra parentheses keep this from being read as the declaration of a function.
        const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        StringsScanner scanner;
        std::vector<FoundString> found;
        // This at hides the outer one, which already points at the next name and must not change
        // here.
        for (std::size_t at = 0; at < data.size(); at += 65521)
            scanner.Feed(std::span<const std::uint8_t>(data.data() + at, std::min<std::size_t>(65521, data.size() - at)),
                         found);
        scanner.Finish(found);
        std::ofstream ascii(path + ".ztr-a", std::ios::binary);
        std::ofstream wide(path + ".ztr-l", std::ios::binary);
        char number[32];
        for (const FoundString& s : found) {
            // Offsets are padded with spaces to seven columns and simply grow wider beyond that.
            // The longest 64-bit number has 20 digits and fits the buffer with its space and
            // terminator.
            std::snprintf(number, sizeof(number), "%7llu ", static_cast<unsigned long long>(s.offset));
            (s.encoding == StringEncoding::Ascii ? ascii : wide) << number << TextOf(data, s) << '\n';
        }
        ASSERT_TRUE(ascii && wide) << path;
        ++written;
    }
    // A variable that is set but names no file fails here instead of passing without a comparison.
    EXPECT_GT(written, 0u);
}

} // namespace
} // namespace ztr
