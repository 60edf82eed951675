/*
 * Pins down the texts and numbers of the status line: offsets, byte counts, plural forms,
 * selection size, save progress and field positions. Most tests walk a table of inputs and
 * expected results, with the language passed in, so they do not depend on the user's own locale.
 * SaveProgressThrottle is the one object that carries state from call to call; it takes the time
 * as an argument, so its test needs no waiting.
 */
#include "app/StatusFormat.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace ztr {
namespace {

// The width is a minimum number of digits: 0x100000000 needs nine, so width 8 still gives all
// nine. Width 0 adds no padding, yet zero keeps one digit.
TEST(StatusFormat, HexOffsetPadsButNeverCuts) {
    struct Case {
        std::uint64_t value;
        unsigned width;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {0, 8, L"00000000"},
        {0, 0, L"0"},
        {0xABCDEF, 8, L"00ABCDEF"},
        {0xFFFFFFFF, 8, L"FFFFFFFF"},
        {0x100000000ull, 8, L"100000000"},
        {0x100000000ull, 16, L"0000000100000000"},
        {~0ull, 16, L"FFFFFFFFFFFFFFFF"},
        {0x1F, 0, L"1F"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatHexOffset(c.value, c.width), c.expected) << c.value;
}

TEST(StatusFormat, ByteCountsInEnglish) {
    struct Case {
        std::uint64_t count;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {0, L"0 bytes"},
        {1, L"1 byte"},
        {2, L"2 bytes"},
        {512, L"512 bytes"},
        {1023, L"1,023 bytes"},
        {1024, L"1,024 bytes (1.0 KB)"},
        {1536, L"1,536 bytes (1.5 KB)"},
        {1048575, L"1,048,575 bytes (1,024.0 KB)"}, // the rounded tenth carries into the whole part
        {1048576, L"1,048,576 bytes (1.0 MB)"},
        {5ull << 30, L"5,368,709,120 bytes (5.0 GB)"},
        {3ull << 40, L"3,298,534,883,328 bytes (3,072.0 GB)"}, // GB is the largest unit
    };
    for (const Case& c : cases) {
        const std::wstring word = c.count == 1 ? L"byte" : L"bytes";
        EXPECT_EQ(FormatByteCount(c.count, L"en-US", word), c.expected) << c.count;
        EXPECT_EQ(ByteWordKey(PluralFormFor(L"en-US", c.count)),
                  std::string(c.count == 1 ? "status.bytes.one" : "status.bytes.other"));
    }
    // FormatBytes gives only the grouped count and the word, without the bracketed size.
    EXPECT_EQ(FormatBytes(4226949, L"de-DE", L"Byte"), L"4.226.949 Byte");
}

// Which word each language takes for a count: the Slavic three-way split, French and Portuguese zero.
TEST(StatusFormat, PluralFormsOfEachLanguage) {
    using enum PluralForm;
    struct Case {
        const wchar_t* language;
        std::uint64_t count;
        PluralForm form;
    };
    // In Russian the last digits decide: 21 and 101 end in 1 and take One, 22 takes Few, but 11 to
    // 14 and 111 take Many. Polish keeps One for exactly 1, so 21 is Many there while 22 is still
    // Few.
    const Case cases[] = {
        {L"en-US", 0, Other},      {L"en-US", 1, One},   {L"en-US", 21, Other}, {L"de-DE", 1, One},
        {L"de-DE", 2, Other},      {L"hu-HU", 1, One},   {L"fr-FR", 0, One},    {L"fr-FR", 1, One},
        {L"fr-FR", 2, Other},      {L"pt-BR", 0, One},   {L"es-ES", 0, Other},  {L"ja-JP", 1, Other},
        {L"ko-KR", 1, Other},      {L"zh-TW", 1, Other}, {L"ru-RU", 1, One},    {L"ru-RU", 2, Few},
        {L"ru-RU", 4, Few},        {L"ru-RU", 5, Many},  {L"ru-RU", 11, Many},  {L"ru-RU", 12, Many},
        {L"ru-RU", 14, Many},      {L"ru-RU", 21, One},  {L"ru-RU", 22, Few},   {L"ru-RU", 111, Many},
        {L"ru-RU", 0, Many},       {L"uk-UA", 3, Few},   {L"be-BY", 101, One},  {L"pl-PL", 1, One},
        {L"pl-PL", 21, Many},      {L"pl-PL", 22, Few},  {L"pl-PL", 12, Many},  {L"pl-PL", 0, Many},
        {L"ru-RU", 4226949, Many},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PluralFormFor(c.language, c.count), c.form)
            << std::string(c.language, c.language + wcslen(c.language)) << " " << c.count;
}

TEST(StatusFormat, NumbersFollowTheLocale) {
    EXPECT_EQ(FormatNumber(L"en-US", L"1234567", 0), L"1,234,567");
    EXPECT_EQ(FormatNumber(L"de-DE", L"1234567", 0), L"1.234.567");
    EXPECT_EQ(FormatNumber(L"de-DE", L"1024.5", 1), L"1.024,5");
    EXPECT_EQ(FormatNumber(L"ja-JP", L"1234567", 0), L"1,234,567");
    // The result depends on the machine's own locale, so only its presence can be checked.
    EXPECT_FALSE(FormatNumber(L"system", L"1234", 0).empty());
    // A locale without data leaves the digits as they are.
    EXPECT_EQ(FormatNumber(L"xx-NOPE-1", L"1234", 0), L"1234");

    // The two notations treat a final zero in opposite ways. In the locale string ";0" means the
    // last group repeats; in the number a trailing 0 means it does not. So 3 gives 1,234,567, 32
    // gives 12,34,567 and 30 gives 1234,567.
    EXPECT_EQ(GroupingFromLocaleString(L"3;0"), 3u);
    EXPECT_EQ(GroupingFromLocaleString(L"3;2;0"), 32u);
    EXPECT_EQ(GroupingFromLocaleString(L"3"), 30u);
    EXPECT_EQ(GroupingFromLocaleString(L""), 0u);
}

// Both ends are included and may come in either order: 9 to 5 is five bytes. The range is cut at
// the document's size, so 90 to 150 of 100 bytes leaves 90 to 99, ten bytes.
TEST(StatusFormat, SelectionCountsOnlyBytesInsideTheDocument) {
    EXPECT_EQ(SelectedByteCount(100, false, 5, 9), 0u);
    EXPECT_EQ(SelectedByteCount(100, true, 9, 5), 5u);
    EXPECT_EQ(SelectedByteCount(100, true, 90, 150), 10u);
    EXPECT_EQ(SelectedByteCount(100, true, 100, 120), 0u);
    EXPECT_EQ(SelectedByteCount(0, true, 0, 0), 0u);
}

TEST(StatusFormat, SaveProgressRepaintsAreThrottled) {
    SaveProgressThrottle throttle;
    const std::uint64_t t = 100000;
    EXPECT_EQ(throttle.Accept(0, 1000, t), std::optional<std::uint64_t>(0));
    EXPECT_EQ(throttle.Accept(1000, 1000, t + 5), std::optional<std::uint64_t>(100)); // 0 % then 100 % both shown
    EXPECT_EQ(throttle.Accept(1000, 1000, t + 50), std::nullopt);                     // repeat within 100 ms
    // The 100 ms run from the last accepted call at t + 5, not from the one refused at t + 50.
    EXPECT_EQ(throttle.Accept(1000, 1000, t + 105), std::optional<std::uint64_t>(100));

    // Reset forgets the last repaint, so a value is accepted at t even though t + 105 was already
    // used.
    throttle.Reset();
    EXPECT_EQ(throttle.Accept(100, 1000, t), std::optional<std::uint64_t>(10));
    EXPECT_EQ(throttle.Accept(200, 1000, t + 30), std::nullopt); // intermediate within 50 ms
    EXPECT_EQ(throttle.Accept(200, 1000, t + 60), std::optional<std::uint64_t>(20));
    // Reaching 100 % skips the 50 ms wait: this comes 1 ms after the last accepted value.
    EXPECT_EQ(throttle.Accept(0, 0, t + 61), std::optional<std::uint64_t>(100)); // nothing to write counts as done
}

TEST(StatusFormat, LowerLineFieldsShareTheRoomWithTheMessage) {
    // Enough room: both fields at full width, right-aligned, the message to their left.
    StatusFieldLayout wide = LayoutStatusFields(0, 1000, 200, 150, 96);
    // The size field takes the last 200 px, 800 to 1000, and the selection field the 150 px before
    // it, from 650.
    EXPECT_EQ(wide.sizeLeft, 800);
    EXPECT_EQ(wide.sizeRight, 1000);
    EXPECT_EQ(wide.selectionLeft, 650);
    EXPECT_EQ(wide.messageRight, 650);

    // Narrow: 80 px stay for the message, the fields are cut.
    StatusFieldLayout narrow = LayoutStatusFields(0, 300, 200, 200, 96);
    EXPECT_EQ(narrow.messageRight, 80);
    // Of 300 px, 80 go to the message; the 220 left are shared by two fields that each want 200,
    // giving 110 each.
    EXPECT_EQ(narrow.sizeRight - narrow.sizeLeft, 110);
    EXPECT_EQ(narrow.selectionRight - narrow.selectionLeft, 110);

    // The message keeps a third when that is less than 80 px; nothing goes negative.
    StatusFieldLayout tiny = LayoutStatusFields(0, 90, 200, 0, 144);
    // A third of 90 is 30, which is below 80, so the message gets 30.
    EXPECT_EQ(tiny.messageRight, 30);
    StatusFieldLayout none = LayoutStatusFields(10, 5, 50, 50, 96);
    // The right edge, 5, lies before the left edge, 10, so there is no room at all; widths must
    // still not drop below zero.
    EXPECT_GE(none.sizeRight - none.sizeLeft, 0);
    EXPECT_GE(none.selectionRight - none.selectionLeft, 0);
}

} // namespace
} // namespace ztr
