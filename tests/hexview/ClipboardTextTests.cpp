// The clipboard text form of bytes and the choice of the paste target, without windows.

#include "hexview/HexText.h"
#include "hexview/PasteTarget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ztr {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The copy's text: three units per byte with the last space turned into the terminator.
std::wstring Copied(const Bytes& bytes) {
    std::wstring text(bytes.size() * kHexTextUnitsPerByte, L'?');
    FormatHexBytes(bytes.data(), bytes.size(), text.data());
    text.back() = L'\0';
    return text;
}

// Both passes of a paste over `text` (which must carry its own terminator, if any), in stretches of
// `stretch` units so that state carried between stretches is exercised too.
std::optional<Bytes> Pasted(const std::wstring& text, std::size_t stretch = 3) {
    HexScanState counting;
    HexScanResult result = HexScanResult::NeedMore;
    for (std::size_t i = 0; i < text.size() && result == HexScanResult::NeedMore; i += stretch)
        result = ScanHexText(text.data() + i, std::min(stretch, text.size() - i), counting);
    if (result != HexScanResult::Complete) return std::nullopt;
    Bytes bytes(static_cast<std::size_t>(counting.count));
    HexScanState converting;
    result = HexScanResult::NeedMore;
    for (std::size_t i = 0; i < text.size() && result == HexScanResult::NeedMore; i += stretch)
        result =
            ScanHexText(text.data() + i, std::min(stretch, text.size() - i), converting, bytes.data(), bytes.size());
    EXPECT_EQ(result, HexScanResult::Complete);
    EXPECT_EQ(converting.count, counting.count);
    return bytes;
}

std::wstring WithNul(const wchar_t* text) { return std::wstring(text) + L'\0'; }

TEST(HexText, CopyWritesUpperCasePairsSeparatedBySingleSpaces) {
    const std::wstring text = Copied({0x00, 0xAB, 0xFF});
    ASSERT_EQ(text.size(), 9u); // 3n units including the terminator
    EXPECT_EQ(text, WithNul(L"00 AB FF"));
    EXPECT_EQ(Copied({0x5C}), WithNul(L"5C"));
}

TEST(HexText, EveryByteValueRoundTrips) {
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(255 - i);
    const std::wstring text = Copied(all);
    for (wchar_t c : text)
        EXPECT_TRUE(c == L' ' || c == L'\0' || (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F')) << int(c);
    for (std::size_t stretch : {1u, 2u, 7u, 1000u}) EXPECT_EQ(Pasted(text, stretch), all) << stretch;
}

TEST(HexText, PasteAcceptsEitherCaseAndSeparatorsBetweenBytes) {
    struct Case {
        const wchar_t* text;
        Bytes bytes;
    };
    const Case cases[] = {
        {L"0a1B", {0x0A, 0x1B}},
        {L"DE AD\r\nBE EF", {0xDE, 0xAD, 0xBE, 0xEF}},
        {L"de\tad  be\n\nef", {0xDE, 0xAD, 0xBE, 0xEF}},
        {L"ABCD", {0xAB, 0xCD}},
        {L" \r\n00 ff\r\n", {0x00, 0xFF}}, // separators before the first and after the last byte
        {L"7f", {0x7F}},
    };
    for (const Case& c : cases) EXPECT_EQ(Pasted(WithNul(c.text)), c.bytes) << c.text;
}

TEST(HexText, PasteStopsAtTheFirstTerminator) {
    std::wstring text = WithNul(L"01 02");
    text += L"zz";
    text += L'\0';
    EXPECT_EQ(Pasted(text), (Bytes{0x01, 0x02}));
}

TEST(HexText, PasteRefusesInvalidTexts) {
    const std::wstring cases[] = {
        WithNul(L"0 A"),     // a separator inside a byte
        WithNul(L"ABC"),     // odd number of digits
        WithNul(L"AB C"),    // a dangling digit after a separator
        WithNul(L""),        // no digit at all
        WithNul(L" \t\r\n"), // separators only
        WithNul(L"0x41"),    // any other character
        WithNul(L"AB,CD"),
        WithNul(L"G0"),
        WithNul(L"\xFF10\xFF11"), // full-width digits
        WithNul(L"A\x00A0"
                L"B"), // no-break space is not a separator
        L"AB CD",      // no terminator inside the block
    };
    for (const std::wstring& text : cases) EXPECT_EQ(Pasted(text), std::nullopt) << "case " << (&text - cases);
}

TEST(HexText, ConversionRefusesMoreBytesThanCounted) {
    for (const wchar_t* raw : {L"01 02 03", L"01 02 03 "}) {
        const std::wstring text = WithNul(raw);
        HexScanState state;
        std::uint8_t out[2]{};
        EXPECT_EQ(ScanHexText(text.data(), text.size(), state, out, 2), HexScanResult::Invalid) << raw;
        EXPECT_EQ(out[0], 0x01);
        EXPECT_EQ(out[1], 0x02);
    }
}

TEST(PasteTarget, ChoosesTheRangeOrRefusesTheOverwrite) {
    struct Case {
        const char* name;
        bool hasSelection;
        std::uint64_t selMin, selMax, caret, size;
        bool insert;
        std::uint64_t count;
        PasteTarget expected;
    };
    const Case cases[] = {
        {"insert over a selection", true, 4, 4, 4, 10, true, 3, {4, 1, 0}},
        {"insert at the caret", false, 0, 0, 7, 10, true, 5, {7, 0, 0}},
        {"insert behind the last byte", false, 0, 0, 10, 10, true, 2, {10, 0, 0}},
        {"insert into an empty document", false, 0, 0, 0, 0, true, 2, {0, 0, 0}},
        {"overwrite an equal selection", true, 2, 5, 5, 10, false, 4, {2, 4, 0}},
        {"overwrite a shorter selection", true, 2, 4, 4, 10, false, 4, {2, 3, 1}},
        {"overwrite a longer selection", true, 2, 6, 6, 10, false, 4, {2, 5, 1}},
        {"overwrite from the caret", false, 0, 0, 3, 10, false, 4, {3, 4, 0}},
        {"overwrite up to the end exactly", false, 0, 0, 5, 10, false, 5, {5, 5, 0}},
        {"overwrite past the end", false, 0, 0, 5, 10, false, 10, {5, 5, 2}},
        {"overwrite in an empty document", false, 0, 0, 0, 0, false, 1, {0, 0, 2}},
    };
    for (const Case& c : cases) {
        const PasteTarget t = ChoosePasteTarget(c.hasSelection, c.selMin, c.selMax, c.caret, c.size, c.insert, c.count);
        EXPECT_EQ(t.offset, c.expected.offset) << c.name;
        EXPECT_EQ(t.replaceCount, c.expected.replaceCount) << c.name;
        EXPECT_EQ(t.blocked, c.expected.blocked) << c.name;
    }
}

} // namespace
} // namespace ztr
