#include "analysis/StringList.h"
#include "analysis/StringsText.h"
#include "MemoryDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ztr {
namespace {

// Offsets past 4 GiB, lengths past what a record holds and both encodings come back as they went in,
// across the boundaries of the list's chunks.
TEST(StringList, KeepsEveryFieldAcrossChunks) {
    const FoundString edges[] = {
        {0, 4, StringEncoding::Ascii},
        {0xFFFFFFFFull, 5, StringEncoding::Utf16Le},
        {0x123456789ABCull, 0x7FFFFFFEull, StringEncoding::Ascii},
        {(1ull << 40) + 3, 0x7FFFFFFFull, StringEncoding::Utf16Le},
        {(1ull << 62) + 1, (1ull << 34) + 9, StringEncoding::Ascii},
        {7, 0xFFFFFFFFull, StringEncoding::Utf16Le},
    };
    StringList list;
    std::vector<FoundString> expected;
    for (std::size_t i = 0; i < StringList::kChunk * 2 + 10; ++i) {
        const FoundString found = i % 1000 < std::size(edges)
                                      ? edges[i % 1000]
                                      : FoundString{i * 3, 4 + i % 50, i % 3 ? StringEncoding::Ascii : StringEncoding::Utf16Le};
        list.Append(found);
        expected.push_back(found);
    }
    ASSERT_EQ(list.Size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(list.At(i), expected[i]) << i;
    EXPECT_LT(list.MemoryBytes(), (expected.size() + StringList::kChunk) * 13); // no texts, whole chunks
    list.Clear();
    EXPECT_TRUE(list.Empty());
    list.Append(edges[4]);
    EXPECT_EQ(list.At(0), edges[4]);
}

// The texts come from the document, whatever the order they are asked in, cut at the limit and short
// where the document ends.
TEST(StringTextReader, ReadsTextsInAnyOrderFromTheDocument) {
    std::vector<std::uint8_t> bytes(3 << 20, 0);
    const std::string far = "far away";
    std::copy(far.begin(), far.end(), bytes.begin() + (2 << 20) + 5);
    const char wide[] = "W\0i\0d\0e\0";
    std::copy(wide, wide + 8, bytes.begin() + 100);
    std::fill(bytes.begin() + 1000, bytes.begin() + 1000 + kFoundStringTextLimit + 10, 'x');
    std::copy_n(far.begin(), 3, bytes.end() - 3); // "far" and the end of the document
    test::MemoryDocument document(bytes);
    StringTextReader reader(&document, StringTextReader::kMinimumBlock);
    StringTextReader single(&document, 0);
    struct Case {
        FoundString found;
        std::string text;
    };
    const Case cases[] = {
        {{(2 << 20) + 5, 8, StringEncoding::Ascii}, "far away"},
        {{100, 4, StringEncoding::Utf16Le}, "Wide"},
        {{1000, kFoundStringTextLimit + 10, StringEncoding::Ascii}, std::string(kFoundStringTextLimit, 'x')},
        {{101, 3, StringEncoding::Ascii}, std::string("\0i\0", 3)},
        {{bytes.size() - 3, 8, StringEncoding::Ascii}, "far"},
        {{(2 << 20) + 9, 4, StringEncoding::Ascii}, "away"},
    };
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            EXPECT_EQ(reader.Text(c.found), c.text) << c.found.offset;
            EXPECT_EQ(single.Text(c.found), c.text) << c.found.offset;
        }
    }
    // A changed document shows its new bytes once the reader forgets what it read.
    document.bytes[(2 << 20) + 5] = 'F';
    reader.Forget();
    EXPECT_EQ(reader.Text(cases[0].found), "Far away");
    EXPECT_EQ(single.Text(cases[0].found), "Far away"); // it keeps nothing
    const std::uint64_t asked = document.bytesAsked;
    single.Text(cases[1].found);
    EXPECT_EQ(document.bytesAsked - asked, 8u); // the string's bytes alone
}

} // namespace
} // namespace ztr
