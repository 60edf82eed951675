/*
 * Checks searching without regard to case, where the query is turned into a folded pattern for one
 * encoding and then run forward or backward over a document. Tables of pairs cover the folding
 * rules of the encodings, and random text is compared with a plain search written in the test. A
 * pattern cannot be created from an empty query or from one the encoding cannot express, so
 * callers have to test it before searching.
 */
#include "search/FoldedSearch.h"

#include "encoding/CaseFolding.h"
#include "encoding/TextEncoding.h"

#include "MemoryDocument.h"

#include <gtest/gtest.h>

#include <random>

namespace ztr {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Whether `query` finds the bytes of `text` (in the same encoding) when case is ignored, both ways.
std::optional<bool> Matches(const std::wstring& text, const std::wstring& query, EncodingId encoding) {
    // Gives no value when the text or the query cannot be encoded, so the caller can tell a
    // missing conversion from a failed match.
    const auto bytes = EncodeText(text, encoding);
    const auto pattern = FoldedPattern::Create(query, encoding);
    if (!bytes || !pattern) return std::nullopt;
    // The padding puts the text at offset 2, so a hit reported at 0 or at the query's own start
    // would show. Two bytes in front also keep UTF-16 text on an even offset.
    Bytes content{'#', '#'};
    content.insert(content.end(), bytes->begin(), bytes->end());
    content.push_back('#');
    test::MemoryDocument document(content);
    const FoldedHit forward = SearchForwardFolded(&document, *pattern, 0, {}, {});
    // Starts at the last byte, the closing #, and has to come back to the same hit.
    const FoldedHit backward = SearchBackwardFolded(&document, *pattern, content.size() - 1, {}, {});
    EXPECT_EQ(forward.outcome.found, backward.outcome.found) << "directions disagree";
    if (forward.outcome.found) {
        EXPECT_EQ(forward.outcome.position, 2u);
        // The length is that of the bytes found, not of the query: the Kelvin sign takes three
        // bytes where the query's k takes one.
        EXPECT_EQ(forward.length, bytes->size());
        EXPECT_EQ(backward.outcome.position, 2u);
    }
    return forward.outcome.found;
}

// One text and one query in the same encoding, and whether they are equal once case is ignored.
struct FoldRow {
    EncodingId encoding;
    const wchar_t* text;
    const wchar_t* query;
    bool match;
};

TEST(FoldedSearch, CaseFoldingPerEncoding) {
    const FoldRow cases[] = {
        {EncodingId::Ascii, L"Hello World", L"hELLO wORLD", true},
        {EncodingId::Ascii, L"Hello", L"Hallo", false},
        // Only simple folds: the sharp s is not "ss".
        {EncodingId::Utf8, L"Stra\u00DFe", L"STRASSE", false},
        {EncodingId::Utf8, L"Stra\u00DFe", L"STRA\u00DFE", true},
        {EncodingId::Utf8, L"\u0391\u03B2\u03B3 \u0436\u0443\u043A", L"\u03B1\u0392\u0393 \u0416\u0423\u041A", true},
        // Kelvin sign (three bytes) folds to k (one byte): hits may differ in length from the query.
        {EncodingId::Utf8, L"\u212Aelvin", L"kELVIN", true},
        {EncodingId::Utf8, L"\U00010400", L"\U00010428", true}, // Deseret, outside the BMP
        {EncodingId::Utf16Le, L"\u03A9mega", L"\u03C9MEGA", true},
        {EncodingId::Utf16Be, L"\u03A9mega", L"\u03C9MEGA", true},
        {EncodingId::Utf16Le, L"\u03A9mega", L"\u03C9MEGO", false},
        {EncodingId::Utf16Le, L"\u03C3\u03C2", L"\u03A3\u03A3", true}, // final sigma folds to sigma
        {EncodingId::Utf8, L"\u017Fun", L"SUN", true},                 // long s (two bytes) is s
        // Double-byte code pages: ASCII letters fold, full-width letters do not.
        {EncodingId::ShiftJis, L"ABC\u65E5\u672C", L"abc\u65E5\u672C", true},
        {EncodingId::ShiftJis, L"\uFF21", L"\uFF41", false},
        {EncodingId::Gbk, L"Zantor", L"zANTOR", true},
    };
    for (const FoldRow& c : cases) {
        SCOPED_TRACE(testing::Message() << "encoding " << static_cast<int>(c.encoding) << " query #" << (&c - cases));
        const std::optional<bool> found = Matches(c.text, c.query, c.encoding);
        // These encodings must have conversions, so a missing value is a failure here, unlike in
        // the code page test below.
        ASSERT_TRUE(found.has_value()) << "not encodable";
        EXPECT_EQ(*found, c.match);
    }
}

// The single-byte code pages fold by their own table, when the program has their conversions.
TEST(FoldedSearch, SingleByteCodePagesFoldTheirLetters) {
    const FoldRow cases[] = {
        {EncodingId::Windows1251, L"\u041F\u0440\u0438\u0432\u0435\u0442", L"\u043F\u0420\u0418\u0412\u0415\u0422",
         true},
        {EncodingId::Windows1253, L"\u0391\u03B8\u03AE\u03BD\u03B1", L"\u03B1\u0398\u0389\u039D\u0391", true},
        {EncodingId::Windows1250, L"\u0141\u00F3d\u017A", L"\u0142\u00D3D\u0179", true},
        {EncodingId::Windows1258, L"\u0110\u00E0", L"\u0111\u00C0", true},
    };
    // Counts the rows that could be tried, so that a run without conversions is reported as
    // skipped and not as passed.
    int checked = 0;
    for (const FoldRow& c : cases) {
        const std::optional<bool> found = Matches(c.text, c.query, c.encoding);
        if (!found) continue; // no conversion for this code page
        ++checked;
        EXPECT_EQ(*found, c.match) << static_cast<int>(c.encoding);
    }
    if (checked == 0) GTEST_SKIP() << "no single-byte code page with letters has conversions here";
}

// Against a reference that folds every candidate itself, on random ASCII text across block boundaries.
TEST(FoldedSearch, MatchesAReferenceAcrossBlocks) {
    // A fixed seed gives the same text and queries on each run, so a failing round can be
    // repeated.
    std::mt19937_64 rng(5);
    // Two full blocks and a part of a third give two boundaries to cross. An alphabet of two
    // letters in both cases makes hits, near misses and overlaps frequent.
    Bytes content(2 * kSearchBlock + 300);
    for (auto& b : content) b = static_cast<std::uint8_t>("aAbB"[rng() % 4]);
    test::MemoryDocument document(content);
    // The reference folds ASCII by itself, so it does not share a mistake with the code under
    // test.
    auto lower = [](std::uint8_t b) { return static_cast<std::uint8_t>(b >= 'A' && b <= 'Z' ? b + 32 : b); };
    for (int round = 0; round < 40; ++round) {
        const std::size_t m = 1 + rng() % 12;
        std::wstring query;
        for (std::size_t i = 0; i < m; ++i) query.push_back(L"abAB"[rng() % 4]);
        const auto pattern = FoldedPattern::Create(query, EncodingId::Utf8);
        ASSERT_TRUE(pattern);
        std::uint64_t start = rng() % content.size();
        // With m = 5 the start lies one to five bytes before the boundary, so a hit beginning
        // there can reach into the next block.
        if (round % 4 == 0) start = kSearchBlock - 1 - rng() % m; // hits straddling the first boundary
        auto at = [&](std::uint64_t p) {
            // A hit has to fit whole, so the last m - 1 positions cannot begin one, and the loop
            // below stays within the content.
            if (p + m > content.size()) return false;
            for (std::size_t i = 0; i < m; ++i)
                if (lower(content[p + i]) != lower(static_cast<std::uint8_t>(query[i]))) return false;
            return true;
        };
        std::optional<std::uint64_t> forward, backward;
        for (std::uint64_t p = start; p < content.size() && !forward; ++p)
            if (at(p)) forward = p;
        // Visits start first and then goes down to 0. Testing p before lowering it ends the loop
        // at 0 although the type is unsigned.
        for (std::uint64_t p = start + 1; p-- > 0 && !backward;)
            if (at(p)) backward = p;
        const FoldedHit f = SearchForwardFolded(&document, *pattern, start, {}, {});
        // A backward search goes by where a hit begins: one that begins at start counts, even
        // though its bytes run on past start.
        const FoldedHit b = SearchBackwardFolded(&document, *pattern, start, {}, {});
        ASSERT_EQ(f.outcome.found, forward.has_value()) << round;
        if (forward) {
            EXPECT_EQ(f.outcome.position, *forward) << round;
        }
        ASSERT_EQ(b.outcome.found, backward.has_value()) << round;
        if (backward) {
            EXPECT_EQ(b.outcome.position, *backward) << round;
        }
    }
}

TEST(FoldedSearch, CancelAndUnencodableQueries) {
    test::MemoryDocument document(Bytes(3 * kSearchBlock, 'x'));
    const auto pattern = FoldedPattern::Create(L"Y", EncodingId::Ascii);
    ASSERT_TRUE(pattern);
    int polls = 0;
    // The callback returns true to go on. It allows the first poll and refuses the second, and
    // since the document holds no Y, the search can end early only by being cancelled.
    const FoldedHit cancelled = SearchForwardFolded(&document, *pattern, 0, [&] { return ++polls < 2; }, {});
    EXPECT_EQ(cancelled.outcome.status, SearchStatus::Cancelled);
    // A character the encoding lacks gives no pattern at all, rather than one with a substitute
    // that could match other text.
    EXPECT_FALSE(FoldedPattern::Create(L"\u00E9", EncodingId::Ascii));
    EXPECT_FALSE(FoldedPattern::Create(L"", EncodingId::Utf8));
    EXPECT_EQ(FoldCase(U'A'), U'a');
    // The sharp s has no single-character fold to "ss", so it stays itself.
    EXPECT_EQ(FoldCase(U'\u00DF'), U'\u00DF');
}

} // namespace
} // namespace ztr
