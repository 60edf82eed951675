/*
 * Checks how BuildTextCells turns a row of bytes into one string per byte: a character's text sits
 * at its first byte, its other bytes get empty strings, and a byte that cannot be shown gets a
 * dot. Hand-worked rows come first, then failed reads, reused caches and long runs without a clear
 * boundary. A randomised test decodes a whole document from offset 0, derives each row from that
 * walk and compares it with rows built through a shared and a fresh SyncCache. The last tests
 * encode text, build its cells and expect the joined cells to give the text back.
 */
#include "encoding/CharacterDecoding.h"
#include "encoding/TextCells.h"
#include "encoding/TextEncoding.h"

#include "MemoryDocument.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace ztr {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::MemoryDocument;

Bytes Repeat(std::uint8_t b, std::size_t n) { return Bytes(n, b); }

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Builds one row with a new cache, so no boundary found by an earlier call can influence the
// result. The row bytes come from `content` even when `document` is null; `rowStart + length` must
// stay within `content`, since the span is not checked.
TextCells Row(const MemoryDocument* document, const Bytes& content, std::uint64_t rowStart, std::size_t length,
              EncodingId encoding) {
    SyncCache cache;
    const std::span<const std::uint8_t> row(content.data() + rowStart, length);
    return BuildTextCells(document, rowStart, row, encoding, cache);
}

// One row and the cells it must produce. `expected` needs exactly `length` entries, because the
// vectors are compared whole and each byte has its own cell, empty or not.
struct CellCase {
    const char* name;
    EncodingId encoding;
    Bytes content;
    std::uint64_t rowStart;
    std::size_t length;
    // When false, the builder gets a null document and has only the row's own bytes to go by. The
    // pair 82 A0 then shows as two dots in Shift_JIS instead of U+3042 and an empty cell.
    bool withDocument;
    TextCells expected;
};

// Fifteen single-byte characters put whatever follows at offset 15, the last byte of a 16-byte
// row. A longer character placed there has its remaining bytes at offset 16 and on, so the same
// content tests both sides of a row border.
const Bytes k15a = Repeat('a', 15);

TEST(TextCells, CellsTable) {
    // Rows that start inside a run of lead bytes depend on the parity of the run. In 41 82 82 82
    // A0 41 the pairs are 82 82 at offset 1 and 82 A0 at offset 3, so a row at 3 opens with
    // U+3042, while a row at 4 opens with the empty cell of a trail byte. The GBK run works alike:
    // B0 fills offsets 1 to 17, offset 16 ends a pair, and offset 17 starts B0 A1, which is
    // U+554A.
    const CellCase cases[] = {
        {"ascii controls",
         EncodingId::Ascii,
         {0x1F, 0x7F, 0x20, 0x41, 0x80},
         0,
         5,
         true,
         {L".", L".", L" ", L"A", L"."}},
        {"cyrillic single bytes", EncodingId::Windows1251, {0xC0, 0x41, 0x98}, 0, 3, true, {L"\u0410", L"A", L"."}},
        {"greek single bytes", EncodingId::Windows1253, {0xE1, 0xA2}, 0, 2, true, {L"\u03B1", L"\u0386"}},
        {"central european single bytes", EncodingId::Windows1250, {0x8A, 0xF8}, 0, 2, true, {L"\u0160", L"\u0159"}},
        {"western single bytes", EncodingId::Windows1252, {0x80, 0xE9, 0x81}, 0, 3, true, {L"\u20AC", L"\u00E9", L"."}},
        {"utf16le surrogates",
         EncodingId::Utf16Le,
         {0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE, 0x42, 0x00},
         0,
         8,
         true,
         {L"A", L"", L".", L"", L".", L"", L"B", L""}},
        {"utf16le marks and odd end",
         EncodingId::Utf16Le,
         {0x01, 0x03, 0x0D, 0x20, 0xFF, 0xFF, 0x41},
         0,
         7,
         true,
         {L".", L"", L".", L"", L".", L"", L"."}},
        {"utf16be", EncodingId::Utf16Be, {0x30, 0x42, 0x00, 0x7F}, 0, 4, true, {L"\u3042", L"", L".", L""}},
        {"utf8 character from previous row",
         EncodingId::Utf8,
         Concat({k15a, {0xE3, 0x81, 0x82, 0x62}}),
         16,
         3,
         true,
         {L"", L"", L"b"}},
        {"utf8 character into next row",
         EncodingId::Utf8,
         Concat({k15a, {0xE3, 0x81, 0x82, 0x62}}),
         0,
         16,
         true,
         {L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"\u3042"}},
        {"utf8 combining mark", EncodingId::Utf8, {0x65, 0xCC, 0x81, 0x78}, 0, 4, true, {L"e\u0301", L"", L"", L"x"}},
        {"utf8 mark in next row joins",
         EncodingId::Utf8,
         Concat({k15a, {0x65, 0xCC, 0x81}}),
         0,
         16,
         true,
         {L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"e\u0301"}},
        {"utf8 mark after base of previous row",
         EncodingId::Utf8,
         Concat({k15a, {0x65, 0xCC, 0x81}}),
         16,
         2,
         true,
         {L"\u0301", L""}},
        {"utf8 overlong and control", EncodingId::Utf8, {0xC0, 0x80, 0x0D, 0x41}, 0, 4, true, {L".", L".", L".", L"A"}},
        {"utf8 surrogate and truncated",
         EncodingId::Utf8,
         {0xED, 0xA0, 0x80, 0xE3, 0x81},
         0,
         5,
         true,
         {L".", L".", L".", L".", L"."}},
        {"utf8 four bytes", EncodingId::Utf8, {0xF0, 0x9F, 0x98, 0x80}, 0, 4, true, {L"\U0001F600", L"", L"", L""}},
        {"utf8 accented letters stay apart",
         EncodingId::Utf8,
         {0x66, 0xC3, 0xA9, 0xC3, 0xB1},
         0,
         5,
         true,
         {L"f", L"\u00E9", L"", L"\u00F1", L""}},
        {"utf8 spacing accents stay apart",
         EncodingId::Utf8,
         {0x61, 0x5E, 0x60, 0xC2, 0xB4},
         0,
         5,
         true,
         {L"a", L"^", L"`", L"\u00B4", L""}},
        {"utf8 without document", EncodingId::Utf8, {0xE3, 0x81, 0x82, 0x41}, 0, 4, false, {L".", L".", L".", L"A"}},
        {"shiftjis pair and non-trail",
         EncodingId::ShiftJis,
         {0x82, 0xA0, 0x83, 0x20, 0xB1},
         0,
         5,
         true,
         {L"\u3042", L"", L".", L" ", L"\uFF71"}},
        {"shiftjis trail from previous row",
         EncodingId::ShiftJis,
         Concat({k15a, {0x82, 0xA0, 0x41}}),
         16,
         2,
         true,
         {L"", L"A"}},
        {"shiftjis pair into next row",
         EncodingId::ShiftJis,
         Concat({k15a, {0x82, 0xA0, 0x41}}),
         0,
         16,
         true,
         {L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"\u3042"}},
        {"shiftjis even lead run",
         EncodingId::ShiftJis,
         {0x41, 0x82, 0x82, 0x82, 0xA0, 0x41},
         3,
         3,
         true,
         {L"\u3042", L"", L"A"}},
        {"shiftjis odd lead run", EncodingId::ShiftJis, {0x41, 0x82, 0x82, 0x82, 0xA0, 0x41}, 4, 2, true, {L"", L"A"}},
        {"shiftjis without document", EncodingId::ShiftJis, {0x82, 0xA0}, 0, 2, false, {L".", L"."}},
        {"gbk pair from previous row", EncodingId::Gbk, Concat({k15a, {0xB0, 0xA1, 0x41}}), 16, 2, true, {L"", L"A"}},
        {"gbk pair into next row",
         EncodingId::Gbk,
         Concat({k15a, {0xB0, 0xA1}}),
         0,
         16,
         true,
         {L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"\u554A"}},
        {"gbk ambiguous run",
         EncodingId::Gbk,
         Concat({{0x61}, Repeat(0xB0, 17), {0xA1, 0x41}}),
         16,
         4,
         true,
         {L"", L"\u554A", L"", L"A"}},
        {"euckr non-lead high byte",
         EncodingId::EucKr,
         {0x81, 0x41, 0xB0, 0xA1},
         0,
         4,
         true,
         {L".", L"A", L"\uAC00", L""}},
        {"windows949 extension pair", EncodingId::Windows949, {0x81, 0x41, 0x0A}, 0, 3, true, {L"\uAC02", L"", L"."}},
        {"big5 without document", EncodingId::Big5, {0xA4, 0x40}, 0, 2, false, {L".", L"@"}},
        {"tis620 tone mark joins consonant",
         EncodingId::Tis620,
         {0xA1, 0xE9, 0x41},
         0,
         3,
         true,
         {L"\u0E01\u0E49", L"", L"A"}},
        {"tis620 mark at document start", EncodingId::Tis620, {0xE9, 0x80, 0xA0}, 0, 3, true, {L".", L".", L"."}},
        {"tis620 mark of previous row's base",
         EncodingId::Tis620,
         Concat({k15a, {0xA1, 0xE9, 0x41}}),
         16,
         2,
         true,
         {L"", L"A"}},
        {"tis620 previous row takes the mark",
         EncodingId::Tis620,
         Concat({k15a, {0xA1, 0xE9, 0x41}}),
         0,
         16,
         true,
         {L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"\u0E01\u0E49"}},
        {"tis620 without document", EncodingId::Tis620, Concat({k15a, {0xA1, 0xE9, 0x41}}), 16, 2, false, {L".", L"A"}},
        {"tis620 invalid clears base", EncodingId::Tis620, {0xA1, 0xFC, 0xE9}, 0, 3, false, {L"\u0E01", L".", L"."}},
        {"windows1258 grave and tilde",
         EncodingId::Windows1258,
         {0x61, 0xCC, 0x6F, 0xDE},
         0,
         4,
         true,
         {L"a\u0300", L"", L"o\u0303", L""}},
        {"iscii conjunct cluster",
         EncodingId::IsciiDevanagari,
         {0xB3, 0xE8, 0xB3, 0xDA, 0x20, 0xE8},
         0,
         6,
         true,
         {L"\u0915\u094D\u0915\u093E", L"", L"", L"", L" \u094D", L""}},
        {"iscii signs alone", EncodingId::IsciiDevanagari, {0xE8, 0xDA, 0xEB}, 0, 3, true, {L".", L".", L"."}},
        {"iscii om after space",
         EncodingId::IsciiDevanagari,
         {0x20, 0xA1, 0xE9, 0x20},
         0,
         4,
         true,
         {L" ", L"\u0950", L"", L" "}},
        {"iscii cluster into next row",
         EncodingId::IsciiDevanagari,
         Concat({k15a, {0xB3, 0xDA}}),
         0,
         16,
         true,
         {L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"a", L"\u0915\u093E"}},
        {"iscii without document", EncodingId::IsciiDevanagari, Concat({k15a, {0xB3, 0xDA}}), 16, 1, false, {L"."}},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MemoryDocument document(c.content);
        const TextCells cells = Row(c.withDocument ? &document : nullptr, c.content, c.rowStart, c.length, c.encoding);
        // Compares the whole vector, so a missing, extra or shifted cell fails as surely as a
        // wrong text. The trace above names the table entry.
        EXPECT_EQ(cells, c.expected);
    }
}

TEST(TextCells, OneCellPerByte) {
    // Forty B0 bytes and a cut-off E3 81 make 42 bytes. Offset 32 therefore leaves a last row of
    // 10 bytes that begins in the middle of a run and ends in a sequence that UTF-8 cannot
    // complete.
    const Bytes content = Concat({Repeat(0xB0, 40), {0xE3, 0x81}});
    const MemoryDocument document(content);
    // Casting the counter reaches each encoding only while the enumerators run from 0 to
    // kEncodingCount - 1 without gaps. An encoding added within that range is covered here without
    // further changes.
    for (std::uint32_t n = 0; n < kEncodingCount; ++n) {
        SCOPED_TRACE(n);
        SyncCache cache;
        // A row of no bytes must give no cells, even though offset 32 lies inside the document.
        EXPECT_TRUE(BuildTextCells(&document, 32, {}, static_cast<EncodingId>(n), cache).empty());
        // The last, short row of the document.
        EXPECT_EQ(Row(&document, content, 32, 10, static_cast<EncodingId>(n)).size(), 10u);
    }
}

TEST(TextCells, Big5PairThatThePlatformRejects) {
    // Which pairs code page 950 rejects depends on the platform, so the test searches for one at
    // run time. Both loop conditions check `pair`, which ends the search at the first hit.
    std::optional<Bytes> pair;
    for (int lead = 0x81; lead <= 0xFE && !pair; ++lead) {
        for (int trail = 0x40; trail <= 0x7E && !pair; ++trail) {
            const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            // MB_ERR_INVALID_CHARS makes the call return 0 for an undefined pair instead of
            // substituting a default character. With no output buffer it only reports the length
            // needed, so nothing is written.
            if (MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, bytes, 2, nullptr, 0) <= 0)
                pair = Bytes{static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)};
        }
    }
    if (!pair) GTEST_SKIP() << "code page 950 of this platform accepts every pair with a trail byte in 0x40-0x7E";
    const MemoryDocument document(*pair);
    // Trail bytes 0x40 to 0x7E are printable ASCII, so widening the byte gives the character it
    // shows as: 0x40 becomes "@". The expected row thus says that a rejected lead uses up one byte
    // and that the trail is then read on its own.
    const std::wstring trail(1, static_cast<wchar_t>((*pair)[1]));
    EXPECT_EQ(Row(&document, *pair, 0, 2, EncodingId::Big5), (TextCells{L".", trail}));
}

TEST(TextCells, ShortReadsGiveUpSynchronisation) {
    // The pair 82 A0 occupies offsets 15 and 16, so the row at 16 begins with a trail byte that
    // can only be recognised by reading the byte before the row.
    const Bytes content = Concat({k15a, {0x82, 0xA0, 0x41, 0x42}});
    MemoryDocument document(content);
    document.failReadsBefore = 16;
    // Shift_JIS cannot place anything without a boundary; the double-byte sets start at the row.
    EXPECT_EQ(Row(&document, content, 16, 3, EncodingId::ShiftJis), (TextCells{L"", L"", L""}));
    // Taking the row start as a boundary makes A0 41 a pair of its own, U+71D7, and leaves only 42
    // as a single "B".
    EXPECT_EQ(Row(&document, content, 16, 3, EncodingId::Gbk), (TextCells{L"\u71D7", L"", L"B"}));
    document.failReadsBefore = 0;
    // With earlier bytes readable again, 82 at offset 15 claims A0. The first cell becomes empty
    // and 41 shows as "A", which proves that the previous result came from the failed read and not
    // from the bytes.
    EXPECT_EQ(Row(&document, content, 16, 3, EncodingId::Gbk), (TextCells{L"", L"A", L"B"}));
}

TEST(TextCells, CacheForAnotherDocumentOrEncodingIsIgnored) {
    // Offset 16 has a different role in each document: in `first` it is the trail of the pair
    // begun at 15, in `second` it is the lead B0 after sixteen letters.
    const Bytes first = Concat({k15a, {0xB0, 0xA1, 0x41}});
    const Bytes second = Concat({Repeat('a', 16), {0xB0, 0xA1}});
    const MemoryDocument a(first), b(second);
    // One cache serves all three calls on purpose. The second call changes the document, the third
    // changes both document and encoding, and each must still give the cells that a new cache
    // would give.
    SyncCache cache;
    const std::span<const std::uint8_t> rowA(first.data() + 16, 2), rowB(second.data() + 16, 2);
    EXPECT_EQ(BuildTextCells(&a, 16, rowA, EncodingId::Gbk, cache), (TextCells{L"", L"A"}));
    ASSERT_TRUE(cache.valid);
    // The remembered position is the start of the character that covers offset 16, not the row
    // start: B0 sits at 15.
    EXPECT_EQ(cache.position, 15u);
    EXPECT_EQ(BuildTextCells(&b, 16, rowB, EncodingId::Gbk, cache), (TextCells{L"\u554A", L""}));
    EXPECT_EQ(BuildTextCells(&a, 16, rowA, EncodingId::Big5, cache), (TextCells{L"", L"A"}));
    // The cache now carries the Big5 pair test, so the boundary found under GBK was replaced and
    // not merely passed over.
    EXPECT_EQ(cache.isValidPair, DoubleBytePairTest(EncodingId::Big5));
}

TEST(TextCells, LongAmbiguousRunReadsBoundedAmount) {
    // 2 MiB of a byte that may be either half of a pair: no boundary can be proven nearby, so the
    // row start is taken after a bounded scan.
    const std::pair<EncodingId, std::uint8_t> runs[] = {{EncodingId::Gbk, 0xCC}, {EncodingId::ShiftJis, 0x81}};
    for (const auto& [encoding, byte] : runs) {
        SCOPED_TRACE(static_cast<int>(encoding));
        const Bytes content = Repeat(byte, 2 * 1024 * 1024);
        const MemoryDocument document(content);
        // The row start is even, and so is the true pairing counted from offset 0. Starting at the
        // row after giving up therefore gives the same cells as a full scan would, and the test
        // can check them exactly.
        const std::uint64_t rowStart = content.size() - 4096;
        const TextCells cells = Row(&document, content, rowStart, 16, encoding);
        // The limit comes from the scan constant plus 64 bytes and is independent of the
        // document's 2,097,152 bytes. A search that went back to the start of the run would grow
        // with the file.
        EXPECT_LE(document.bytesAsked, kMaxSyncScanBytes + 64);
        ASSERT_EQ(cells.size(), 16u);
        // Pairs start at the even cells, so those must hold something and the odd ones must be
        // empty. The character itself is not checked.
        for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(cells[i].empty(), i % 2 == 1) << i;
    }
}

TEST(TextCells, NoBoundaryWithoutDocumentOrPastItsEnd) {
    const Bytes content = {0x41, 0xB0, 0xA1};
    const MemoryDocument document(content);
    SyncCache cache;
    const auto pair = DoubleBytePairTest(EncodingId::Gbk);
    EXPECT_EQ(FindCharacterStart(nullptr, 0, IsGbkLead, IsGbkTrail, pair, cache), std::nullopt);
    // The document has 3 bytes, so offset 3 is one past the last and no character can cover it.
    EXPECT_EQ(FindCharacterStart(&document, 3, IsGbkLead, IsGbkTrail, pair, cache), std::nullopt);
    EXPECT_EQ(FindShiftJisCharacterStart(&document, 3, cache), std::nullopt);
    // None of the failed searches may leave a usable entry behind, or a later row would start from
    // a boundary that was never found.
    EXPECT_FALSE(cache.valid);
    // Offset 2 holds A1, the trail of B0 A1, so the answer is 1, the start of the character that
    // covers the asked position.
    EXPECT_EQ(FindCharacterStart(&document, 2, IsGbkLead, IsGbkTrail, pair, cache), 1u);
    EXPECT_TRUE(cache.valid);
}

// ---- Resynchronisation against a reference walk of the whole document ----

struct Unit {
    std::uint64_t offset;
    std::uint64_t length;
    std::wstring text; // "." for an invalid byte
    // Set only in the UTF-8 branch of ReferenceWalk, as is `control`; units of the other encodings
    // keep both false, and ReferenceRow does not look at them there.
    bool mark = false;
    bool control = false;
};

// Decodes the document from offset 0 in one pass, without windows or caches.
std::vector<Unit> ReferenceWalk(EncodingId encoding, const Bytes& content) {
    std::vector<Unit> units;
    std::size_t p = 0;
    while (p < content.size()) {
        const std::span<const std::uint8_t> rest(content.data() + p, content.size() - p);
        if (encoding == EncodingId::Utf8) {
            const std::uint8_t b = content[p];
            // The length comes from the lead byte alone: E3 masked with F0 is E0, hence 3.
            // Continuation bytes and values from F8 up give 0 and count as invalid. Overlong forms
            // and surrogates pass this step and are left for the strict conversion to refuse.
            const std::size_t length = b < 0x80             ? 1
                                       : (b & 0xE0) == 0xC0 ? 2
                                       : (b & 0xF0) == 0xE0 ? 3
                                       : (b & 0xF8) == 0xF0 ? 4
                                                            : 0;
            wchar_t buffer[4] = {};
            int count = 0;
            // Testing the length against the remaining bytes keeps a sequence cut off by the end
            // of the document from being read beyond the buffer.
            if (length != 0 && length <= rest.size())
                count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(rest.data()),
                                            static_cast<int>(length), buffer, 4);
            // Only one byte is skipped, so each byte of a bad sequence is tried again as a start.
            // ED A0 80 fails as a surrogate, then A0 and 80 fail alone, which gives three dots.
            if (count <= 0) {
                units.push_back({p, 1, L"."});
                ++p;
                continue;
            }
            Unit unit{p, length, std::wstring(buffer, count)};
            unit.control = count == 1 && (buffer[0] < 0x20 || buffer[0] == 0x7F);
            WORD type3 = 0;
            GetStringTypeW(CT_CTYPE3, buffer, 1, &type3);
            // Letters and spacing accents can carry the diacritic flag too, so the alphabetic and
            // symbol flags rule them out. Without that, characters such as U+00E9 or "^" could be
            // merged into the cell of the letter before them.
            unit.mark = (buffer[0] >= 0x0300 && buffer[0] <= 0x036F) ||
                        ((type3 & (C3_NONSPACING | C3_DIACRITIC)) && !(type3 & (C3_ALPHA | C3_SYMBOL)));
            units.push_back(unit);
            p += length;
            continue;
        }
        DecodedChar decoded;
        std::uint64_t step = 1;
        if (encoding == EncodingId::ShiftJis) {
            decoded = DecodeShiftJis(rest);
            // In Shift_JIS an undefined pair still counts as a pair when both bytes have the right
            // form: one dot, then an empty cell. Stepping by one would turn the trail into a
            // possible lead and shift everything after it.
            step = IsShiftJisLead(rest[0]) && rest.size() > 1 && IsShiftJisTrail(rest[1]) ? 2 : 1;
        } else {
            // The optional is dereferenced without a test, so ReferenceWalk may be called only for
            // UTF-8, Shift_JIS and encodings that have a double-byte scheme.
            const DoubleByteScheme scheme = *DoubleByteSchemeFor(encoding);
            decoded = DecodeDoubleByte(rest, scheme.codePage, scheme.isLead, scheme.isTrail);
        }
        if (decoded.valid) {
            units.push_back({p, decoded.byteLength, decoded.text});
            p += decoded.byteLength;
        } else {
            // `step` stays 1 for the double-byte sets, so after a bad pair the second byte is
            // decoded again by itself.
            units.push_back({p, step, L"."});
            p += step;
        }
    }
    return units;
}

// The cells a row shows given the reference units: characters at their first byte; in UTF-8 a
// mark joins the last base placed in the row, also from the three bytes past the row.
TextCells ReferenceRow(EncodingId encoding, const std::vector<Unit>& units, std::uint64_t rowStart, std::size_t length,
                       std::uint64_t size) {
    // Cells start empty and only first bytes are filled in, so continuation and trail bytes need
    // no handling, including those whose character began in the previous row.
    TextCells cells(length);
    const std::uint64_t rowEnd = rowStart + length;
    // Three bytes past the row are enough to finish a four-byte character that starts on its last
    // byte. For a row at 0 of length 16 the window ends at 19, or at the document's end if that
    // comes first.
    const std::uint64_t windowEnd = std::min<std::uint64_t>(rowEnd + 3, size);
    bool hasBase = false;
    std::uint64_t base = 0;
    for (const Unit& unit : units) {
        const bool inRow = unit.offset >= rowStart && unit.offset < rowEnd;
        if (encoding != EncodingId::Utf8) {
            if (inRow) cells[unit.offset - rowStart] = unit.text;
            continue;
        }
        if (unit.offset + unit.length <= rowStart || unit.offset >= windowEnd) continue;
        if (unit.offset + unit.length > windowEnd) continue; // cut by the window: not seen whole
        // Neither an invalid byte nor a control character clears the base, so a mark that follows
        // one still joins the earlier character.
        if (unit.text == L"." || unit.control) {
            if (inRow) cells[unit.offset - rowStart] = L".";
            continue;
        }
        if (unit.offset < rowStart) {
            if (!unit.mark) hasBase = false;
        } else if (unit.mark && hasBase) {
            // The mark goes to the cell of its base, and its own bytes stay empty. With "e" at 15
            // and CC 81 at 16, cell 15 becomes "e" plus U+0301 although the mark lies beyond the
            // row.
            cells[base - rowStart] += unit.text;
        } else if (inRow) {
            // A mark without a base in the row also ends up here. It is shown in its own cell and
            // then acts as the base for any marks after it.
            cells[unit.offset - rowStart] = unit.text;
            base = unit.offset;
            hasBase = true;
        } else if (!unit.mark) {
            // A new base beyond the row takes over the marks behind it, so they must not be added
            // to the row's last character.
            hasBase = false;
        }
    }
    return cells;
}

Bytes RandomText(EncodingId encoding, const std::vector<std::wstring>& pool, const Bytes& invalid, std::size_t size,
                 std::uint32_t seed) {
    // The standard fixes the output sequence of mt19937, and plain remainders avoid
    // library-specific distributions. A seed reported by a failure therefore reproduces the same
    // choices.
    std::mt19937 random(seed);
    Bytes content;
    while (content.size() < size) {
        if (random() % 8 == 0) {
            // About one draw in eight adds a raw byte. Many of these are lead bytes that may
            // swallow the start of the next character, which makes boundaries hard to find. Both
            // lists must be non-empty because of the remainders.
            content.push_back(invalid[random() % invalid.size()]);
            continue;
        }
        const auto bytes = EncodeText(pool[random() % pool.size()], encoding);
        // Text that the encoding cannot write is passed over; the raw bytes alone would still
        // bring the loop to an end. The last character may carry the content a little past `size`.
        if (bytes) content.insert(content.end(), bytes->begin(), bytes->end());
    }
    return content;
}

TEST(TextCells, RowsBuiltInOrderMatchFreshCacheAndReferenceWalk) {
    struct Script {
        EncodingId encoding;
        std::vector<std::wstring> pool;
        Bytes invalid;
    };
    const std::vector<std::wstring> cjk = {L"a",      L"Z",      L" ",      L"\r",     L"1",      L"\u3042", L"\u65E5",
                                           L"\u672C", L"\u8A9E", L"\u4E2D", L"\u6587", L"\uFF71", L"\u30AB"};
    const Script scripts[] = {
        {EncodingId::Utf8,
         {L"a", L" ", L"\n", L"\u00E9", L"\u0301", L"\u3042", L"\U0001F600", L"\u0416", L"^"},
         {0x80, 0xBF, 0xC0, 0xE3, 0xF0, 0xF8, 0xFF}},
        {EncodingId::ShiftJis, cjk, {0x81, 0x82, 0x9F, 0xE0, 0xFC, 0x80, 0xFD, 0xA0}},
        {EncodingId::Windows949,
         {L"a", L" ", L"\uAC00", L"\uD55C", L"\uAD6D", L"\uB620", L"\uC5B4"},
         {0x81, 0xC8, 0xFE, 0x80, 0xFF}},
        {EncodingId::EucKr, {L"a", L" ", L"\uAC00", L"\uD55C", L"\uAD6D", L"\uC5B4"}, {0x81, 0xA1, 0xFE, 0x80, 0xFF}},
        {EncodingId::Big5,
         {L"a", L"@", L" ", L"\u4E2D", L"\u6587", L"\u7E41", L"\u9AD4"},
         {0x81, 0xA1, 0xA3, 0xC8, 0xFE, 0x80, 0xFF}},
        {EncodingId::Gbk,
         {L"a", L"@", L" ", L"\u4E2D", L"\u6587", L"\u7B80", L"\u4F53"},
         {0x81, 0xB0, 0xFE, 0x80, 0xFF}},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(static_cast<int>(script.encoding));
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            const Bytes content = RandomText(script.encoding, script.pool, script.invalid, 4000 + seed, seed);
            const MemoryDocument document(content);
            const std::vector<Unit> units = ReferenceWalk(script.encoding, content);
            // This cache lives through all rows of one document, as in reading from top to bottom,
            // while `fresh` below starts anew for every row. Equal results show that a remembered
            // boundary changes nothing in the cells.
            SyncCache shared;
            for (std::uint64_t rowStart = 0; rowStart < content.size(); rowStart += 16) {
                const std::size_t length =
                    static_cast<std::size_t>(std::min<std::uint64_t>(16, content.size() - rowStart));
                const std::span<const std::uint8_t> row(content.data() + rowStart, length);
                const TextCells inOrder = BuildTextCells(&document, rowStart, row, script.encoding, shared);
                SyncCache fresh;
                const TextCells alone = BuildTextCells(&document, rowStart, row, script.encoding, fresh);
                const TextCells reference = ReferenceRow(script.encoding, units, rowStart, length, content.size());
                ASSERT_EQ(inOrder, alone) << "seed " << seed << " row " << rowStart;
                // The first comparison could pass with both builds wrong in the same way; this one
                // ties them to the walk that had no row borders. Each assertion ends the test at
                // the first differing row.
                ASSERT_EQ(inOrder, reference) << "seed " << seed << " row " << rowStart;
            }
        }
    }
}

// ---- Round trips: text encoded for a search reads back the same ----

std::wstring Joined(const TextCells& cells) {
    // Empty cells add nothing, so the result is the row's characters in order without any trace of
    // their byte lengths.
    std::wstring text;
    for (const std::wstring& cell : cells) text += cell;
    return text;
}

TEST(TextCells, EncodedSamplesReadBack) {
    const std::pair<EncodingId, const wchar_t*> samples[] = {
        {EncodingId::Ascii, L"Hello, World! ~^`{}"},
        {EncodingId::Utf8, L"h\u00E9llo \u65E5\u672C\u8A9E e\u0301 \U0001F600 \u041F\u0440\u0438"},
        {EncodingId::Utf16Le, L"h\u00E9llo \u65E5\u672C\u8A9E \u041F\u0440\u0438"},
        {EncodingId::Utf16Be, L"h\u00E9llo \u65E5\u672C\u8A9E \u041F\u0440\u0438"},
        {EncodingId::ShiftJis, L"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\u3001\uFF71\uFF72 ABC"},
        {EncodingId::Windows949, L"\uD55C\uAD6D\uC5B4 \uD14D\uC2A4\uD2B8 \uB620 ABC"},
        {EncodingId::EucKr, L"\uD55C\uAD6D\uC5B4 \uD14D\uC2A4\uD2B8 ABC"},
        {EncodingId::Big5, L"\u4E2D\u6587\u7E41\u9AD4\u5B57 ABC"},
        {EncodingId::Gbk, L"\u4E2D\u6587\u7B80\u4F53\u5B57 ABC"},
        {EncodingId::Tis620,
         L"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22 \u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35 \u0E01\u0E49"},
        {EncodingId::Windows1258, L"Ti\u00EA\u0301ng Vi\u00EA\u0323t \u0111\u01A1\u01B0 a\u0300"},
        {EncodingId::IsciiDevanagari,
         L"\u0939\u093F\u0928\u094D\u0926\u0940 \u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F \u0950"},
    };
    for (const auto& [encoding, text] : samples) {
        SCOPED_TRACE(static_cast<int>(encoding));
        const auto bytes = EncodeText(text, encoding);
        // Must be an assertion that stops the test, since the lines below dereference `bytes`.
        ASSERT_TRUE(bytes.has_value());
        const MemoryDocument document(*bytes);
        SyncCache cache;
        // The whole encoded sample is passed as a single row, so no character is cut and the
        // joined cells must equal the input exactly.
        EXPECT_EQ(Joined(BuildTextCells(&document, 0, *bytes, encoding, cache)), text);
        if (encoding == EncodingId::Utf8 || encoding == EncodingId::Utf16Le || encoding == EncodingId::Utf16Be ||
            encoding == EncodingId::Ascii)
            continue;
        // The inspector's decoder walks the same characters.
        std::wstring walked;
        // The position moves only by the length of a character that decoded; the assertion leaves
        // the loop otherwise. One-character steps must give the same text as the cells, where
        // marks are gathered into clusters.
        for (std::size_t p = 0; p < bytes->size();) {
            const DecodedChar decoded = DecodeCharacterAt(encoding, std::span(*bytes).subspan(p));
            ASSERT_TRUE(decoded.valid) << p;
            walked += decoded.text;
            p += static_cast<std::size_t>(decoded.byteLength);
        }
        EXPECT_EQ(walked, text);
    }
}

TEST(TextCells, PrecomposedVietnameseReadsBack) {
    // Windows writes letters such as U+1EBF as a base letter and a tone mark; some platforms cannot.
    const auto bytes = EncodeText(L"\u1EBF", EncodingId::Windows1258);
    if (!bytes) GTEST_SKIP() << "code page 1258 of this platform cannot write U+1EBF";
    const MemoryDocument document(*bytes);
    SyncCache cache;
    const std::wstring shown = Joined(BuildTextCells(&document, 0, *bytes, EncodingId::Windows1258, cache));
    // Both the composed letter and U+00EA followed by U+0301 are accepted, because the bytes hold
    // a base and a tone mark that may be read back either way.
    EXPECT_TRUE(shown == L"\u1EBF" || shown == L"\u00EA\u0301") << "shown as " << shown.size() << " units";
}

} // namespace
} // namespace ztr
