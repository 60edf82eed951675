/*
 * Runs pattern text through the lexer and the parser and inspects the ParseState that results. The
 * state is both input and output: it goes in with source and tokens and comes back with structs,
 * name tables, directive values or an error. Tests of valid text go through ParseOk, while the
 * rejection table calls Parse and compares the complete message. The checks stop at what parsing
 * alone decides, so several accepted texts use type names that are declared nowhere.
 */
#include "structpattern/PatternLexer.h"
#include "structpattern/PatternMessages.h"
#include "structpattern/PatternParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ztr {
namespace {

// Fills source as well as tokens, since positioned errors quote a line of the text. The result of
// parsing goes to ok; a lexer error is recorded as a test failure of its own, because texts given
// here are meant to tokenise.
ParseState Parse(const std::wstring& text, bool& ok) {
    ParseState state;
    state.source = text;
    std::wstring error;
    state.tokens = TokenizePattern(text, error);
    EXPECT_TRUE(error.empty()) << testing::PrintToString(error);
    // Failed tokenisation leaves no tokens at all, whereas empty text still gives an End token.
    // The check keeps the parser from starting on an empty list.
    ok = !state.tokens.empty() && ParsePattern(state);
    return state;
}

// The failure is non-fatal, so the state is returned either way and callers guard their own
// indexing with ASSERT_EQ on the sizes.
ParseState ParseOk(const std::wstring& text) {
    bool ok = false;
    ParseState state = Parse(text, ok);
    EXPECT_TRUE(ok) << testing::PrintToString(text) << "\n" << testing::PrintToString(state.error);
    return state;
}

struct ErrorCase {
    std::wstring text;
    std::uint32_t line, column; // 0: the message carries no position
    std::wstring message;
};

TEST(PatternParser, RejectsWithTheExactMessageAndPosition) {
    // Positions depend on the kind of error. A missing or malformed directive value is reported
    // where the value should be, so "@sizeof_int x" fails at column 13, but a well-formed value
    // that is not allowed is reported at the '@'. Errors inside a member point at the first token
    // of its declaration, not at the offending one. When the text runs out before a ';', the End
    // token supplies the position: "struct A { int x" fails at column 17. Unclosed bodies and
    // duplicate names carry no position.
    const ErrorCase cases[] = {
        {L"@sizeof_int 4;", 1, 14, L"Unsupported top-level declaration."},
        {L"int x;", 1, 1, L"Unsupported top-level declaration."},
        {L"struct A { int x; };;", 1, 21, L"Unsupported top-level declaration."},
        {L"@ 4", 1, 1, L"Expected directive name."},
        {L"@sizeof_int x", 1, 13, L"Expected numeric directive value."},
        {L"@sizeof_int", 1, 12, L"Expected numeric directive value."},
        {L"@sizeof_int 99999999999999999999", 1, 13, L"Invalid directive number."},
        {L"@sizeof_int 18446744073709551616", 1, 13, L"Invalid directive number."},
        {L"@foo 4", 1, 1, L"Unknown directive."},
        {L"\n  @sizeof_int 3", 2, 3, L"Directive value is not allowed."},
        {L"@member_align 2", 1, 1, L"Directive value is not allowed."},
        {L"@sizeof_double 2", 1, 1, L"Directive value is not allowed."},
        {L"@sizeof_long_long 32", 1, 1, L"Directive value is not allowed."},
        {L"@entry 5", 1, 8, L"Expected type name after @entry."},
        {L"@entry struct 5", 1, 15, L"Expected struct name after @entry struct."},
        {L"@entry struct", 1, 14, L"Expected struct name after @entry struct."},
        {L"struct A;", 1, 1, L"Unsupported struct declaration."},
        {L"struct { int x; } B C;", 1, 21, L"Expected ';' after struct declaration."},
        {L"struct A { int x; }", 1, 20, L"Expected ';' after struct declaration."},
        {L"typedef struct A 5;", 1, 18, L"Expected typedef alias name."},
        {L"typedef struct { int x; } 5;", 1, 27, L"Expected ';' after struct declaration."},
        {L"typedef struct A B C;", 1, 20, L"Expected ';' after typedef."},
        {L"typedef struct;", 1, 9, L"Unsupported struct declaration."},
        {L"struct A {", 0, 0, L"Expected '}' to close struct body."},
        {L"struct A { int x; ", 0, 0, L"Expected '}' to close struct body."},
        {L"struct A { struct { int x; } inner; };", 1, 19, L"Inline nested struct declarations are not supported."},
        {L"struct A { int x", 1, 17, L"Expected ';' after member declaration."},
        {L"typedef int", 1, 12, L"Expected ';' after typedef declaration."},
        {L"typedef ;", 1, 1, L"Empty declaration."},
        {L"typedef int Quad[4];", 1, 1, L"Typedef arrays are not supported."},
        {L"typedef char Bytes[];", 1, 1, L"Typedef arrays are not supported."},
        {L"struct A {\n  ; };", 2, 5, L"Empty declaration."},
        {L"struct A { int a, b; };", 1, 12, L"Multiple declarators are not supported in v1."},
        {L"struct A { * ; };", 1, 12, L"Declaration name was not found."},
        {L"struct A { int x };", 1, 12, L"Unexpected tokens after declaration name."},
        {L"struct A { int x[0x10]; };", 1, 12, L"Unexpected tokens after declaration name."},
        {L"struct A { int x[] 5; };", 1, 12, L"Unexpected tokens after flexible array declaration."},
        {L"struct A { int x[99999999999999999999]; };", 1, 12, L"Invalid array count."},
        {L"struct A { int x[4] *; };", 1, 12, L"Unexpected tokens after array declaration."},
        {L"struct A { int x[4; };", 1, 12, L"Invalid array declaration."},
        {L"struct A { int x[*]; };", 1, 12, L"Invalid array declaration."},
        {L"struct A { int x[; };", 1, 12, L"Invalid array declaration."},
        {L"struct A { char data[] x; };", 1, 12, L"Unsupported declaration syntax."},
        {L"struct A { int 5 x; };", 1, 12, L"Unsupported declaration syntax."},
        {L"struct A { x; };", 1, 12, L"Type specifier was not found."},
        {L"struct A { * * p; };", 1, 12, L"Type specifier was not found."},
        {L"typedef int x, y;", 1, 9, L"Multiple declarators are not supported in v1."},
        {L"struct A { int x; }; struct a { int y; };", 0, 0, L"Duplicate struct type name: a"},
        {L"struct A { int x; } B; struct B { int y; };", 0, 0, L"Duplicate struct type name: B"},
        {L"struct { int x; } A; struct A { int y; };", 0, 0, L"Duplicate struct type name: A"},
        {L"typedef struct Foo { int x; } Foo; struct foo { int y; };", 0, 0, L"Duplicate struct type name: foo"},
        {L"typedef int I; typedef unsigned int i;", 0, 0, L"Duplicate typedef name: i"},
        {L"typedef struct A B; typedef int B;", 0, 0, L"Duplicate typedef name: B"},
    };
    for (const ErrorCase& c : cases) {
        bool ok = true;
        const ParseState state = Parse(c.text, ok);
        EXPECT_FALSE(ok) << testing::PrintToString(c.text);
        // FormatPatternError builds the expected text here, so these rows test the position and
        // wording, not the layout of the quoted line.
        const std::wstring expected = c.line == 0 ? c.message : FormatPatternError(c.text, c.line, c.column, c.message);
        EXPECT_EQ(state.error, expected) << testing::PrintToString(c.text);
    }
}

TEST(PatternParser, DirectivesAreCaseInsensitiveAndTheLastOneWins) {
    // Of the two @sizeof_int values, 2 and 8, the later one stays. The second @entry likewise
    // replaces the first; its keyword is stored as lower-case "struct" although written in
    // capitals, while Packet keeps its case. No struct of that name exists, so parsing does not
    // look the entry up.
    const ParseState s = ParseOk(L"@SIZEOF_INT 2 @Member_Align 0 @sizeof_int 8 @pointer_size 4 @sizeof_short 1\n"
                                 L"@sizeof_long 4 @sizeof_long_long 16 @sizeof_float 2 @sizeof_double 16\n"
                                 L"@entry First @ENTRY STRUCT Packet");
    EXPECT_EQ(s.sizeof_int, 8u);
    EXPECT_EQ(s.member_align, 0u);
    EXPECT_EQ(s.pointer_size, 4u);
    EXPECT_EQ(s.sizeof_short, 1u);
    EXPECT_EQ(s.sizeof_long, 4u);
    EXPECT_EQ(s.sizeof_long_long, 16u);
    EXPECT_EQ(s.sizeof_float, 2u);
    EXPECT_EQ(s.sizeof_double, 16u);
    EXPECT_TRUE(s.entryExplicit);
    EXPECT_EQ(s.entryName, L"struct Packet");
    EXPECT_TRUE(s.structs.empty());

    // Empty text is a valid pattern and shows the defaults.
    const ParseState d = ParseOk(L"");
    EXPECT_EQ(d.sizeof_long, 8u);
    EXPECT_EQ(d.member_align, 8u);
    EXPECT_FALSE(d.entryExplicit);
}

TEST(PatternParser, MembersKeepTheirWrittenTypesCountsAndPositions) {
    // The parser accepts two members called a, a struct that contains itself by value and a struct
    // without members. Code that works on the parsed result has to allow for all three.
    const ParseState s = ParseOk(L"STRUCT Foo {\n  INT x;\n  unsigned * int *p;\n  int a[3]; Foo a[1];\n"
                                 L"  char data[];\n};\nstruct E { };");
    ASSERT_EQ(s.structs.size(), 2u);
    EXPECT_EQ(s.structs[0].tag, L"Foo");
    const auto& m = s.structs[0].members;
    // The loop below indexes the expected table by the number of parsed members, so a mismatch
    // must end the test here.
    ASSERT_EQ(m.size(), 5u);
    struct Expect {
        std::wstring name, typeText, normalized;
        std::uint32_t depth;
        bool isSigned;
        std::uint64_t count;
        bool flexible;
        std::uint32_t line, column;
    };
    // Stars are counted wherever they stand before the name and are left out of the type text, so
    // "unsigned * int *p" has depth 2 and type "unsigned int". A plain member and one declared
    // with [1] both have count 1; an array without a count has count 0 and the flexible flag. The
    // position is that of the type's first token: the second a starts at column 13, where Foo
    // stands.
    const Expect expected[] = {
        {L"x", L"INT", L"int", 0, true, 1, false, 2, 3},
        {L"p", L"unsigned int", L"unsigned int", 2, false, 1, false, 3, 3},
        {L"a", L"int", L"int", 0, true, 3, false, 4, 3},
        {L"a", L"Foo", L"foo", 0, true, 1, false, 4, 13},
        {L"data", L"char", L"char", 0, true, 0, true, 5, 3},
    };
    for (std::size_t i = 0; i < m.size(); ++i) {
        const Expect& e = expected[i];
        EXPECT_EQ(m[i].name, e.name) << i;
        EXPECT_EQ(m[i].type.typeText, e.typeText) << i;
        EXPECT_EQ(m[i].type.normalizedType, e.normalized) << i;
        EXPECT_EQ(m[i].type.pointerDepth, e.depth) << i;
        EXPECT_EQ(m[i].type.isSigned, e.isSigned) << i;
        EXPECT_EQ(m[i].arrayCount, e.count) << i;
        EXPECT_EQ(m[i].flexible, e.flexible) << i;
        EXPECT_EQ(m[i].line, e.line) << i;
        EXPECT_EQ(m[i].column, e.column) << i;
    }
    EXPECT_TRUE(s.structs[1].members.empty());
}

TEST(PatternParser, NameTablesRegisterTagsAliasesAndTypedefs) {
    // Six of these declarations have a struct body and take indexes 0 to 5 in order of appearance.
    // The other three only name an existing type and go to the typedef table. An array typedef
    // with count 1 is accepted as the plain element type, whereas larger or open counts are
    // rejected.
    const ParseState s = ParseOk(L"struct Hdr { int x; } H;\n"
                                 L"typedef struct Node Node;\n"
                                 L"typedef struct { char c; } Anon;\n"
                                 L"typedef unsigned int * PUINT;\n"
                                 L"typedef int One[1];\n"
                                 L"struct { int y; };\n"
                                 L"typedef struct Foo { int z; } Foo;\n"
                                 L"struct Bar { int w; } bar;\n"
                                 L"struct Foo2 { Foo f; } FOO2;\n");
    ASSERT_EQ(s.structs.size(), 6u);
    // Tags and aliases are entered in lower case, both bare and with a "struct " prefix, and map
    // to an index into structs. Foo and FOO2 repeat their own tag as alias, ignoring case, which
    // is no duplicate because both lead to the same struct.
    const std::pair<std::wstring, std::size_t> names[] = {
        {L"hdr", 0}, {L"struct hdr", 0}, {L"h", 0},   {L"struct h", 0},   {L"anon", 1}, {L"struct anon", 1},
        {L"foo", 3}, {L"struct foo", 3}, {L"bar", 4}, {L"struct bar", 4}, {L"foo2", 5}, {L"struct foo2", 5}};
    // The loop only proves that the listed names are present; the count rules out extra ones.
    EXPECT_EQ(s.structNames.size(), std::size(names));
    for (const auto& [name, index] : names) {
        const auto it = s.structNames.find(name);
        ASSERT_NE(it, s.structNames.end()) << testing::PrintToString(name);
        EXPECT_EQ(it->second, index) << testing::PrintToString(name);
    }
    // The struct with neither tag nor alias still occupies index 2, though no name leads to it.
    EXPECT_EQ(s.structs[2].tag, L"");
    EXPECT_EQ(s.structs[2].alias, L"");

    ASSERT_EQ(s.typedefs.size(), 3u);
    const TypeRef& node = s.typedefs.at(L"node");
    EXPECT_EQ(node.typeText, L"struct Node");
    EXPECT_EQ(node.normalizedType, L"struct node");
    EXPECT_EQ(node.pointerDepth, 0u);
    // A typedef of a struct is not marked signed, although IsSignedTypeName answers true for a
    // name such as "struct header".
    EXPECT_FALSE(node.isSigned);
    EXPECT_EQ(s.typedefs.at(L"puint").typeText, L"unsigned int");
    // The star is kept as depth on the typedef and not in its type text.
    EXPECT_EQ(s.typedefs.at(L"puint").pointerDepth, 1u);
    EXPECT_EQ(s.typedefs.at(L"one").typeText, L"int");
}

TEST(PatternParser, SignednessFollowsTheTypeName) {
    struct Case {
        const wchar_t* name;
        bool isSigned;
    };
    // The names are given in normalised, lower-case form. Matching goes by the start of the name
    // for the unsigned types, as uintptr and unsignedness show. Names the function does not know,
    // such as dword, count as signed, and so does long double, although float and double do not.
    for (const Case c :
         {Case{L"char", true}, Case{L"int", true}, Case{L"int8_t", true}, Case{L"dword", true},
          Case{L"struct header", true}, Case{L"unsigned char", false}, Case{L"uint8_t", false}, Case{L"uintptr", false},
          Case{L"unsignedness", false}, Case{L"float", false}, Case{L"double", false}, Case{L"void", false},
          Case{L"signed int", true}, Case{L"long double", true}}) {
        EXPECT_EQ(IsSignedTypeName(c.name), c.isSigned) << testing::PrintToString(std::wstring(c.name));
    }
}

} // namespace
} // namespace ztr
