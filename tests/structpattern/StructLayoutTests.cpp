/*
 * Checks the layouts the pattern loader computes: sizes, offsets, padding rows, the chosen entry
 * struct and the exact error messages. Each test passes definition text to LoadStructPatternText,
 * through LoadOk where it must load and through ExpectLoadErrors where it must fail. Loaded
 * layouts are compared either with tables of compiler sizes and offsets or, once Describe has
 * turned their rows into short strings, with rows spelled out in the test. The tests share no
 * mutable state, so their order does not matter.
 */
#include "structpattern/PatternMessages.h"
#include "structpattern/StructPatternLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ztr {
namespace {

// memberAlign is matched against the @member_align value under test, with 0 for packed, and
// entries of another mode are skipped.
struct GccMemberOffset {
    int memberAlign;
    const wchar_t* structName;
    const wchar_t* member;
    std::uint64_t offset;
};
struct GccStructSize {
    int memberAlign;
    const wchar_t* structName;
    std::uint64_t size, alignment;
};
#include "GccLayouts.inc"

// A failed load is recorded but does not stop the test, and the file comes back as the loader left
// it. Callers that index into layouts therefore assert their count first.
StructPatternFile LoadOk(const std::wstring& text) {
    StructPatternFile file;
    std::wstring error;
    EXPECT_TRUE(LoadStructPatternText(text, file, error)) << testing::PrintToString(text) << "\n"
                                                          << testing::PrintToString(error);
    return file;
}

// The name must match exactly, including case; null means no layout has it. The pointer leads into
// file.layouts, so the file must outlive it.
const StructLayout* FindLayout(const StructPatternFile& file, const std::wstring& name) {
    for (const StructLayout& layout : file.layouts)
        if (layout.name == name) return &layout;
    return nullptr;
}

// One row as "name:offset:elementSize*elementCount=totalSize:kind:flags" (flags from "fgps").
std::wstring Describe(const LayoutRow& r) {
    // Indexed by the numeric value of the row's kind, so the letters must keep the order of that
    // enum.
    static const wchar_t kinds[] = L"IFDS";
    std::wstring s = r.name + L":" + std::to_wstring(r.offset) + L":" + std::to_wstring(r.elementSize) + L"*" +
                     std::to_wstring(r.elementCount) + L"=" + std::to_wstring(r.totalSize) + L":" +
                     kinds[static_cast<int>(r.kind)] + L":";
    // The flags are appended in this fixed order because the expected strings are compared whole:
    // a signed flexible char array reads "fs".
    if (r.flexible) s += L'f';
    if (r.gap) s += L'g';
    if (r.pointer) s += L'p';
    if (r.isSigned) s += L's';
    return s;
}

// Size and alignment come first so that one vector comparison covers the whole layout. Entry i + 1
// here is therefore layout.rows[i].
std::vector<std::wstring> Describe(const StructLayout& layout) {
    std::vector<std::wstring> rows{L"size " + std::to_wstring(layout.size) + L" align " +
                                   std::to_wstring(layout.alignment)};
    for (const LayoutRow& r : layout.rows) rows.push_back(Describe(r));
    return rows;
}

TEST(StructLayout, MatchesTheCCompilerInEveryAlignmentMode) {
    // With 8 a double starts at a multiple of 8, with 4 it may start at a multiple of 4, and 0
    // packs the members without gaps.
    for (const int memberAlign : {8, 4, 0}) {
        SCOPED_TRACE(memberAlign);
        // The text defines several structs, so loading fails unless an entry is named. Deep is
        // only the entry; the other structs are laid out and checked as well.
        const StructPatternFile file =
            LoadOk(L"@member_align " + std::to_wstring(memberAlign) + L"\n@entry Deep\n" + kLayoutCasesText);
        EXPECT_EQ(file.member_align, static_cast<std::uint64_t>(memberAlign));
        std::size_t checked = 0;
        for (const GccStructSize& s : kGccStructSizes) {
            if (s.memberAlign != memberAlign) continue;
            const StructLayout* layout = FindLayout(file, s.structName);
            ASSERT_NE(layout, nullptr) << testing::PrintToString(std::wstring(s.structName));
            EXPECT_EQ(layout->size, s.size) << testing::PrintToString(layout->name);
            // Packed layouts record alignment 1; the compiler reports the same for pack(1).
            EXPECT_EQ(layout->alignment, s.alignment) << testing::PrintToString(layout->name);
            // Where the previous row stopped. Padding has rows of its own, so each offset must
            // continue here without a hole or an overlap, and the last row must end at the struct
            // size. A flexible array adds 0 bytes and leaves this unchanged.
            std::uint64_t end = 0;
            for (const LayoutRow& r : layout->rows) {
                EXPECT_EQ(r.offset, end) << "rows must tile the struct: " << testing::PrintToString(Describe(r));
                end = r.offset + r.totalSize;
                if (memberAlign == 0) {
                    EXPECT_FALSE(r.gap) << testing::PrintToString(Describe(r));
                }
            }
            EXPECT_EQ(end, layout->size) << testing::PrintToString(layout->name);
            ++checked;
        }
        // Keeps a table without this mode from passing by comparing nothing. The number has to
        // change when a struct is added to or removed from the layout cases.
        EXPECT_EQ(checked, 10u);
        for (const GccMemberOffset& m : kGccMemberOffsets) {
            if (m.memberAlign != memberAlign) continue;
            const StructLayout* layout = FindLayout(file, m.structName);
            ASSERT_NE(layout, nullptr);
            const LayoutRow* row = nullptr;
            // Padding rows are passed over because they stand for no member.
            for (const LayoutRow& r : layout->rows)
                if (!r.gap && r.name == m.member) row = &r;
            ASSERT_NE(row, nullptr) << testing::PrintToString(std::wstring(m.member));
            EXPECT_EQ(row->offset, m.offset) << testing::PrintToString(layout->name + L"." + row->name);
        }
    }
}

TEST(StructLayout, RowsOfTypicalStructs) {
    struct Case {
        std::wstring text;
        std::vector<std::wstring> rows;
    };
    // In the second case c takes byte 0, d needs a multiple of 8 and so follows a 7-byte gap, and
    // e at 16 is followed by 7 more bytes to reach 24, a multiple of the alignment. Under
    // @member_align 4 the double's alignment drops to 4, so d moves to offset 4 and the size is
    // 12. A pointer hidden in a typedef, such as PINT, has the pointer size but no p flag.
    const Case cases[] = {
        {L"struct S { char c; int i; };",
         {L"size 8 align 4", L"c:0:1*1=1:I:s", L"<padding>:1:1*3=3:S:g", L"i:4:4*1=4:I:s"}},
        {L"struct S { char c; double d; char e; };",
         {L"size 24 align 8", L"c:0:1*1=1:I:s", L"<padding>:1:1*7=7:S:g", L"d:8:8*1=8:D:", L"e:16:1*1=1:I:s",
          L"<padding>:17:1*7=7:S:g"}},
        {L"@member_align 0 struct S { char c; double d; char e; };",
         {L"size 10 align 1", L"c:0:1*1=1:I:s", L"d:1:8*1=8:D:", L"e:9:1*1=1:I:s"}},
        {L"@member_align 4 struct S { char c; double d; };",
         {L"size 12 align 4", L"c:0:1*1=1:I:s", L"<padding>:1:1*3=3:S:g", L"d:4:8*1=8:D:"}},
        {L"@sizeof_long 4 struct S { long a; long long b; unsigned long c; };",
         {L"size 24 align 8", L"a:0:4*1=4:I:s", L"<padding>:4:1*4=4:S:g", L"b:8:8*1=8:I:s", L"c:16:4*1=4:I:",
          L"<padding>:20:1*4=4:S:g"}},
        {L"@sizeof_long 4 struct S { long a; long b; };", {L"size 8 align 4", L"a:0:4*1=4:I:s", L"b:4:4*1=4:I:s"}},
        // A 16-byte long long is capped at 8-byte alignment.
        {L"@sizeof_long_long 16 struct S { char c; long long v; };",
         {L"size 24 align 8", L"c:0:1*1=1:I:s", L"<padding>:1:1*7=7:S:g", L"v:8:16*1=16:I:s"}},
        {L"struct S { unsigned short n; char data[]; };", {L"size 2 align 2", L"n:0:2*1=2:I:", L"data:2:1*0=0:I:fs"}},
        {L"struct S { int* p[0]; char c; };",
         {L"size 8 align 8", L"p:0:8*0=0:I:p", L"c:0:1*1=1:I:s", L"<padding>:1:1*7=7:S:g"}},
        {L"struct N { struct N* next; unsigned char * * name; };",
         {L"size 16 align 8", L"next:0:8*1=8:I:p", L"name:8:8*1=8:I:p"}},
        {L"@pointer_size 4 struct N { char c; void* p; };",
         {L"size 8 align 4", L"c:0:1*1=1:I:s", L"<padding>:1:1*3=3:S:g", L"p:4:4*1=4:I:p"}},
        {L"@sizeof_float 8 @sizeof_double 16 struct F { float f; double d; };",
         {L"size 24 align 8", L"f:0:8*1=8:F:", L"d:8:16*1=16:D:"}},
        {L"struct E { };", {L"size 0 align 1"}},
        {L"typedef unsigned int DWORD; typedef DWORD D2; typedef int* PINT;\n"
         L"struct S { D2 a; PINT p; DWORD arr[2]; };",
         {L"size 24 align 8", L"a:0:4*1=4:I:", L"<padding>:4:1*4=4:S:g", L"p:8:8*1=8:I:", L"arr:16:4*2=8:I:"}},
        // Typedefs are consulted before struct names.
        {L"typedef int I; struct I { I v; };", {L"size 4 align 4", L"v:0:4*1=4:I:s"}},
        {L"Struct Foo { INT x; Unsigned  Char y; };",
         {L"size 8 align 4", L"x:0:4*1=4:I:s", L"y:4:1*1=1:I:", L"<padding>:5:1*3=3:S:g"}},
    };
    for (const Case& c : cases) {
        const StructPatternFile file = LoadOk(c.text);
        ASSERT_FALSE(file.layouts.empty()) << testing::PrintToString(c.text);
        // The struct defined last is the one compared, so a text may put typedefs before it.
        EXPECT_EQ(Describe(file.layouts.back()), c.rows) << testing::PrintToString(c.text);
    }
}

TEST(StructLayout, NestedStructsCarryTheirNameSizeAndAlignment) {
    // The name after the closing brace wins over the tag, so struct Hdr is recorded as H, and
    // struct H and HDR both lead to it. H has 3 bytes of members and alignment 2, hence size 4. In
    // Outer, h starts at 2, hs covers 6 to 14, and ph waits until 16.
    const StructPatternFile file = LoadOk(L"@entry Outer\n"
                                          L"struct Hdr { short a; char b; } H;\n"
                                          L"typedef struct Hdr HDR;\n"
                                          L"struct Outer { char c; H h; HDR hs[2]; struct H* ph; };");
    ASSERT_EQ(file.layouts.size(), 2u);
    EXPECT_EQ(file.layouts[0].name, L"H");
    const std::vector<std::wstring> rows = {L"size 24 align 8", L"c:0:1*1=1:I:s", L"<padding>:1:1*1=1:S:g",
                                            L"h:2:4*1=4:S:",    L"hs:6:4*2=8:S:", L"<padding>:14:1*2=2:S:g",
                                            L"ph:16:8*1=8:I:p"};
    EXPECT_EQ(Describe(file.layouts[1]), rows);
    // These indexes count layout rows without the size line, but with padding: 2 is h, 3 is hs and
    // 5 is ph.
    EXPECT_EQ(file.layouts[1].rows[2].structName, L"H");
    EXPECT_EQ(file.layouts[1].rows[3].structName, L"H");
    // typeText keeps the spelling used in the member, while structName holds the resolved struct.
    EXPECT_EQ(file.layouts[1].rows[3].typeText, L"HDR");
    // A pointer embeds no struct, so its row names none.
    EXPECT_EQ(file.layouts[1].rows[5].structName, L"");
}

TEST(StructLayout, TheEntryIsChosenByDirectiveOrByBeingAlone) {
    struct Case {
        std::wstring text;
        std::wstring entry;
        bool implicit;
    };
    // A single struct needs no directive and is marked implicit. @entry accepts the tag or the
    // trailing name, with or without the struct keyword and in any letter case. It may precede or
    // follow the definitions, and the last one given wins, which is why the fifth-from-top pattern
    // of b followed by hdr yields Hdr.
    const Case cases[] = {
        {L"struct { int x; };", L"<anonymous>", true},
        {L"struct Hdr { int x; } H;", L"H", true},
        {L"struct A { int x; } A;", L"A", true},
        {L"@entry Hdr struct Hdr { int x; } H; struct B { int y; };", L"H", false},
        {L"@entry struct H struct Hdr { int x; } H; struct B { int y; };", L"H", false},
        {L"@entry b @entry STRUCT hdr struct Hdr { int x; }; struct B { int y; };", L"Hdr", false},
        {L"typedef struct Foo { int x; } Foo; struct Bar { Foo f; }; @entry Foo", L"Foo", false},
    };
    for (const Case& c : cases) {
        const StructPatternFile file = LoadOk(c.text);
        EXPECT_EQ(file.entryName, c.entry) << testing::PrintToString(c.text);
        EXPECT_EQ(file.entryImplicit, c.implicit) << testing::PrintToString(c.text);
    }
}

struct ErrorCase {
    std::wstring text;
    std::uint32_t line, column; // 0: no position
    std::wstring message;
};

void ExpectLoadErrors(const std::vector<ErrorCase>& cases) {
    for (const ErrorCase& c : cases) {
        StructPatternFile file;
        std::wstring error;
        EXPECT_FALSE(LoadStructPatternText(c.text, file, error)) << testing::PrintToString(c.text);
        const std::wstring expected = c.line == 0 ? c.message : FormatPatternError(c.text, c.line, c.column, c.message);
        EXPECT_EQ(error, expected) << testing::PrintToString(c.text);
    }
}

// Type, entry and recursion errors carry no position, while errors about one member's size point
// at the start of its declaration. @entry does not look through a typedef, so T is undefined even
// though it names struct A.
TEST(StructLayout, LoadErrorsHaveTheExactMessage) {
    // The size limits sit at the edge of 64 bits. An array of 2^63 - 1 ints overflows when
    // multiplied by 4. After 2^64 - 1 chars one more byte does not fit. An int plus 2^64 - 5 chars
    // ends at 2^64 - 1, which fits, but rounding that up to a multiple of 4 does not.
    ExpectLoadErrors({
        {L"", 0, 0, L"No struct definition was found."},
        {L"\xFEFF", 1, 1, L"Unexpected character in definition file."},
        {L"typedef int I; @sizeof_int 2", 0, 0, L"No struct definition was found."},
        {L"struct A { int x; }; struct B { int y; };", 0, 0, L"@entry is required when multiple structs are defined."},
        {L"@entry C struct A { int x; };", 0, 0, L"@entry refers to an undefined struct."},
        {L"typedef struct A T; @entry T struct A { int x; };", 0, 0, L"@entry refers to an undefined struct."},
        {L"typedef A B; typedef B A; struct S { A x; };", 0, 0, L"Cyclic typedef alias detected: A"},
        {L"typedef Loop Loop; struct S { int ok; Loop x; };", 0, 0, L"Cyclic typedef alias detected: Loop"},
        {L"struct S { DWORD x; };", 0, 0, L"Unknown type: DWORD"},
        {L"typedef Missing M; struct S { M x; };", 0, 0, L"Unknown type: Missing"},
        {L"struct S { unsigned x; };", 0, 0, L"Unknown type: unsigned"},
        {L"struct S { long int x; };", 0, 0, L"Unknown type: long int"},
        {L"struct S { struct Missing m; };", 0, 0, L"Unknown type: struct Missing"},
        {L"struct A { struct B b; }; struct B { struct A a; };", 0, 0,
         L"Direct recursive struct embedding is not allowed."},
        {L"struct A { struct A self; };", 0, 0, L"Direct recursive struct embedding is not allowed."},
        {L"typedef struct C CC; struct A { struct B b; }; struct B { CC c; }; struct C { struct A a[2]; };", 0, 0,
         L"Direct recursive struct embedding is not allowed."},
        {L"struct S {\n  char data[];\n  int n;\n};", 2, 3, L"Flexible array member must be the last member."},
        {L"struct S { int x[0]; };", 1, 12, L"Unsupported zero-sized member type: x"},
        {L"struct S { void v; };", 1, 12, L"Unsupported zero-sized member type: v"},
        {L"struct E { }; struct S { int a; struct E e; }; @entry S", 1, 33, L"Unsupported zero-sized member type: e"},
        {L"struct S { int a[9223372036854775807]; };", 1, 12, L"Array size exceeds the supported size: a"},
        {L"struct S { char a[18446744073709551615]; char b; };", 1, 42,
         L"Struct size exceeds the supported size at member: b"},
        {L"struct S { int i; char a[18446744073709551611]; };", 0, 0,
         L"Struct alignment exceeds the supported size: S"},
    });
}

std::wstring NestedChain(std::size_t count) {
    // S0 contains S1 contains ... S(count-1); the innermost holds an int.
    std::wstring text = L"@entry S0\n";
    for (std::size_t i = 0; i < count; ++i) {
        text += L"struct S" + std::to_wstring(i) + L" { ";
        text += i + 1 < count ? L"struct S" + std::to_wstring(i + 1) + L" m;" : std::wstring(L"int m;");
        text += L" };\n";
    }
    return text;
}

TEST(StructLayout, NestingIsLimitedTo128Levels) {
    const StructPatternFile file = LoadOk(NestedChain(128));
    ASSERT_EQ(file.layouts.size(), 128u);
    // Each level holds a single member at offset 0, so the size of the innermost int passes
    // unchanged to the outside.
    EXPECT_EQ(file.layouts.front().size, 4u);

    const std::wstring deep = NestedChain(129);
    ExpectLoadErrors({{deep, 2, 13, L"Struct nesting depth exceeds the supported limit (128)."}});
}

// Unlike the char b case above, which needs no rounding and fails on size, b fails here while its
// offset is being aligned.
TEST(StructLayout, MemberAlignmentOverflowIsReported) {
    // 2^64 - 3 bytes of chars leave no room to align an int.
    ExpectLoadErrors({{L"struct S { char a[18446744073709551613]; int b; };", 1, 42,
                       L"Struct member alignment exceeds the supported size: b"}});
}

} // namespace
} // namespace ztr
