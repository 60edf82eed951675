/*
 * Covers the steps that come before parsing: decoding file bytes as UTF-8, splitting the text into
 * positioned tokens, normalising names, and building error messages that quote the source line.
 * Tables of inputs run through small helpers that turn unexpected errors into test failures.
 * Messages are compared in full, so a change of wording, line ending or caret position breaks
 * these tests.
 */
#include "structpattern/PatternLexer.h"
#include "structpattern/PatternMessages.h"
#include "structpattern/PatternNames.h"
#include "structpattern/PatternText.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ztr {
namespace {

using test::TempDir;

// Copies the chars byte for byte without converting or checking them, so it can also produce
// invalid input such as a lone E9.
std::vector<std::uint8_t> Utf8(const std::string& s) { return {s.begin(), s.end()}; }

// Reports success through ok. On failure it also checks that the error has the fixed wording and
// that no partly decoded text is left behind.
std::wstring Decode(const std::vector<std::uint8_t>& bytes, bool& ok) {
    std::wstring text, error;
    ok = DecodePatternBytes(bytes.data(), bytes.size(), text, error);
    if (!ok) {
        EXPECT_EQ(error, L"Definition file must be UTF-8.");
        EXPECT_TRUE(text.empty());
    }
    return text;
}

TEST(PatternText, DecodesStrictUtf8AndDropsTheByteOrderMark) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool ok;
        std::wstring text;
    };
    // The three overlong rows all spell '/', 0x2F, in more bytes than it needs. ED A0 80 would
    // give U+D800, a surrogate, and F4 90 80 80 would give U+110000, one past the last code point.
    // The mark is dropped only when all three of its bytes are there; EF BB alone is simply
    // malformed.
    const Case cases[] = {
        {{}, true, L""},
        {{0xEF, 0xBB, 0xBF}, true, L""},
        {{0xEF, 0xBB, 0xBF, 'i', 'n', 't'}, true, L"int"},
        {{0xEF, 0xBB}, false, L""}, // a truncated mark is not a mark
        {{'a', 0xC3, 0xA9}, true, L"a\u00E9"},
        {{0xE2, 0x82, 0xAC}, true, L"\u20AC"},
        {{0xF0, 0x9F, 0x98, 0x80}, true, L"\U0001F600"},
        {{'a', 0xE9, 'b'}, false, L""},         // Latin-1
        {{0xC0, 0xAF}, false, L""},             // overlong
        {{0xE0, 0x80, 0xAF}, false, L""},       // overlong
        {{0xF0, 0x80, 0x80, 0xAF}, false, L""}, // overlong
        {{0xED, 0xA0, 0x80}, false, L""},       // encoded surrogate
        {{0xF4, 0x90, 0x80, 0x80}, false, L""}, // above U+10FFFF
        {{0xF5, 0x80, 0x80, 0x80}, false, L""},
        {{'x', 0xE2, 0x82}, false, L""},  // truncated at the end
        {{0xE2, 0x28, 0xA1}, false, L""}, // bad continuation
        {{0x80}, false, L""},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const std::wstring text = Decode(c.bytes, ok);
        EXPECT_EQ(ok, c.ok) << testing::PrintToString(c.bytes);
        EXPECT_EQ(text, c.text) << testing::PrintToString(c.bytes);
    }
}

TEST(PatternText, ReadsFilesAndRefusesMissingAndOversizedOnes) {
    TempDir dir;
    std::wstring text, error;

    EXPECT_FALSE(ReadPatternText(dir.File(L"missing.zsp"), text, error));
    EXPECT_EQ(error, L"Failed to open definition file.");
    // A directory is refused with the same message as a missing file.
    EXPECT_FALSE(ReadPatternText(dir.Path().wstring(), text, error));
    EXPECT_EQ(error, L"Failed to open definition file.");

    const std::wstring bom = dir.File(L"bom.zsp");
    ASSERT_TRUE(test::WriteFileBytes(bom, Utf8("\xEF\xBB\xBFstruct A { int x; };\r\n")));
    // The variable still holds the previous failure's message; clearing it makes the emptiness
    // check below speak for this call alone.
    error.clear();
    ASSERT_TRUE(ReadPatternText(bom, text, error));
    // Only the mark is removed. The CR LF stays in the text, so the lexer has to cope with both
    // kinds of line ending.
    EXPECT_EQ(text, L"struct A { int x; };\r\n");
    EXPECT_TRUE(error.empty());

    const std::wstring latin = dir.File(L"latin.zsp");
    // The bad byte sits inside a comment and still fails the file, because decoding covers all
    // bytes before comments are recognised.
    ASSERT_TRUE(test::WriteFileBytes(latin, Utf8("// caf\xE9\nstruct A { int x; };")));
    EXPECT_FALSE(ReadPatternText(latin, text, error));
    EXPECT_EQ(error, L"Definition file must be UTF-8.");
    // The text held the content of the previous file, so this shows that a failed read clears it.
    EXPECT_TRUE(text.empty());

    // The limit is inclusive: exactly 16 MiB loads, one byte more is refused without being decoded.
    std::vector<std::uint8_t> big(static_cast<std::size_t>(kMaxPatternFileSize), ' ');
    const std::wstring atLimit = dir.File(L"limit.zsp");
    ASSERT_TRUE(test::WriteFileBytes(atLimit, big));
    error.clear();
    ASSERT_TRUE(ReadPatternText(atLimit, text, error)) << error;
    // Spaces are single-byte characters, so the decoded length equals the file size.
    EXPECT_EQ(text.size(), big.size());
    big.push_back(' ');
    const std::wstring over = dir.File(L"over.zsp");
    ASSERT_TRUE(test::WriteFileBytes(over, big));
    EXPECT_FALSE(ReadPatternText(over, text, error));
    EXPECT_EQ(error, L"Definition file is too large (the limit is 16 MiB).");
    EXPECT_TRUE(text.empty());
}

// Holds the token fields that the tests compare. The defaulted equality lets EXPECT_EQ compare
// whole vectors of them.
struct Tok {
    TokenKind kind;
    std::wstring text;
    std::uint32_t line, column;
    bool operator==(const Tok&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Tok.
// Without it a failed comparison would print raw bytes instead of kind, text, line and column.
void PrintTo(const Tok& t, std::ostream* os) {
    *os << static_cast<int>(t.kind) << ":" << testing::PrintToString(t.text) << "@" << t.line << ":" << t.column;
}

// For text that must tokenise. An error is recorded as a non-fatal failure, and whatever tokens
// came back are still returned for comparison.
std::vector<Tok> Lex(const std::wstring& text) {
    std::wstring error;
    std::vector<Tok> out;
    for (const PatternToken& t : TokenizePattern(text, error)) out.push_back({t.kind, t.text, t.line, t.column});
    EXPECT_TRUE(error.empty()) << testing::PrintToString(error);
    return out;
}

constexpr TokenKind I = TokenKind::Identifier, N = TokenKind::Number, P = TokenKind::Punctuation, E = TokenKind::End;

TEST(PatternLexer, TokensCarryTheirTextAndPosition) {
    struct Case {
        std::wstring text;
        std::vector<Tok> tokens;
    };
    // Every list closes with an End token placed just past the last character, so even empty text
    // gives one token, at 1:1. Lines and columns count from 1, and CR LF advances the line once.
    // There is no hexadecimal form: 0x1F splits into the number 0 and the identifier x1F, just as
    // 4u splits into 4 and u.
    const Case cases[] = {
        {L"", {{E, L"", 1, 1}}},
        {L" \t// only a comment\n/* and\r\n another */", {{E, L"", 3, 12}}},
        {L"int\r\n  x;", {{I, L"int", 1, 1}, {I, L"x", 2, 3}, {P, L";", 2, 4}, {E, L"", 2, 5}}},
        {L"/* a\nb */ int", {{I, L"int", 2, 6}, {E, L"", 2, 9}}},
        {L"0x1F", {{N, L"0", 1, 1}, {I, L"x1F", 1, 2}, {E, L"", 1, 5}}},
        {L"4u _a9 b_", {{N, L"4", 1, 1}, {I, L"u", 1, 2}, {I, L"_a9", 1, 4}, {I, L"b_", 1, 8}, {E, L"", 1, 10}}},
        {L"@{}[];,*",
         {{P, L"@", 1, 1},
          {P, L"{", 1, 2},
          {P, L"}", 1, 3},
          {P, L"[", 1, 4},
          {P, L"]", 1, 5},
          {P, L";", 1, 6},
          {P, L",", 1, 7},
          {P, L"*", 1, 8},
          {E, L"", 1, 9}}},
        // A carriage return inside a comment counts as a column; a line comment ends at the line feed.
        {L"/*\r*/a //x\r\nb", {{I, L"a", 1, 6}, {I, L"b", 2, 1}, {E, L"", 2, 2}}},
        {L"Caf\u00E9 x", {{I, L"Caf\u00E9", 1, 1}, {I, L"x", 1, 6}, {E, L"", 1, 7}}},
        {L"a\n", {{I, L"a", 1, 1}, {E, L"", 2, 1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lex(c.text), c.tokens) << testing::PrintToString(c.text);
}

TEST(PatternLexer, FailuresReturnNoTokensAndTheExactMessage) {
    struct Case {
        std::wstring text;
        std::wstring message;
    };
    // An unterminated block comment is reported without a position. An unexpected character is
    // reported with its line quoted and a caret under it: the '=' in the struct row is column 18,
    // so 17 spaces precede the caret. A slash that opens no comment and a minus sign both count as
    // unexpected.
    const Case cases[] = {
        {L"abc/*", L"Unterminated block comment."},
        {L"/*", L"Unterminated block comment."},
        {L"/* x *", L"Unterminated block comment."},
        {L"struct A { int x = 3; };",
         L"Line 1, Col 18: Unexpected character in definition file.\r\nstruct A { int x = 3; };\r\n"
         L"                 ^"},
        {L"a\r\n b / c", L"Line 2, Col 4: Unexpected character in definition file.\r\n b / c\r\n   ^"},
        {L"x(", L"Line 1, Col 2: Unexpected character in definition file.\r\nx(\r\n ^"},
        {L"\"s\"", L"Line 1, Col 1: Unexpected character in definition file.\r\n\"s\"\r\n^"},
        {L"-1", L"Line 1, Col 1: Unexpected character in definition file.\r\n-1\r\n^"},
    };
    for (const Case& c : cases) {
        std::wstring error;
        // Success gives at least the End token, so an empty result is a clear sign of failure.
        EXPECT_TRUE(TokenizePattern(c.text, error).empty()) << testing::PrintToString(c.text);
        EXPECT_EQ(error, c.message) << testing::PrintToString(c.text);
    }
}

TEST(PatternNames, NormalisationTrimsCollapsesAndLowers) {
    struct Case {
        std::wstring in, out;
    };
    // Form feed and vertical tab count as white space too, and a mixed run of them becomes one
    // space.
    const Case cases[] = {
        {L"  Unsigned \t Long  ", L"unsigned long"},
        {L"STRUCT Header", L"struct header"},
        {L"\r\n\t ", L""},
        {L"", L""},
        {L"a\f\vb", L"a b"},
    };
    for (const Case& c : cases) EXPECT_EQ(NormalizePatternName(c.in), c.out) << testing::PrintToString(c.in);
}

TEST(PatternMessages, SourceLinesAndPositionedMessages) {
    const std::wstring text = L"first\r\nsecond\n\nlast";
    struct LineCase {
        std::int64_t line;
        std::wstring expected;
    };
    for (const LineCase& c : {LineCase{0, L""}, LineCase{-1, L""}, LineCase{1, L"first"}, LineCase{2, L"second"},
                              LineCase{3, L""}, LineCase{4, L"last"}, LineCase{5, L""}}) {
        EXPECT_EQ(GetPatternSourceLine(text, c.line), c.expected) << c.line;
    }
    // A final line feed opens one more, empty line.
    EXPECT_EQ(GetPatternSourceLine(L"a\n", 2), L"");

    // The caret is indented by the column less one, here two spaces.
    EXPECT_EQ(FormatPatternError(text, 2, 3, L"Bad."), L"Line 2, Col 3: Bad.\r\nsecond\r\n  ^");
    EXPECT_EQ(FormatPatternError(text, 3, 1, L"Bad."), L"Line 3, Col 1: Bad."); // empty line: no quote
    EXPECT_EQ(FormatPatternError(text, 9, 1, L"Bad."), L"Line 9, Col 1: Bad.");
    // Column 0 puts the caret at the start of the line, as column 1 does.
    EXPECT_EQ(FormatPatternError(text, 1, 0, L"Bad."), L"Line 1, Col 0: Bad.\r\nfirst\r\n^");
}

} // namespace
} // namespace ztr
