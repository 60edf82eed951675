/*
 * Feeds the pattern loader and the struct evaluator broken, huge and deeply nested input and
 * checks that they answer with a result or a message. Random input follows the program's path in
 * order: bytes are decoded to text, loaded into layouts, then turned into an evaluation request
 * and rows, and a failure at either of the first two steps must leave an error text. The other
 * tests build pattern text in code and push struct depth, alias chains, line length, a stop
 * request or file size to a limit, checking the message or the layout.
 */
#include "ExamplePatterns.h"
#include "TempDir.h"

#include "structpattern/PatternMessages.h"
#include "structpattern/PatternText.h"
#include "structpattern/StructEvaluator.h"
#include "structpattern/StructLayoutLookup.h"
#include "structpattern/StructPatternLoader.h"

#include "MemoryDocument.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace ztr {
namespace {

using test::MemoryDocument;

// Loads and, when that succeeds, checks the result is coherent and evaluates it over random bytes.
bool LoadAndEvaluate(const std::vector<std::uint8_t>& bytes, std::mt19937& rng, const MemoryDocument& doc) {
    std::wstring text, error;
    if (!DecodePatternBytes(bytes.data(), bytes.size(), text, error)) {
        EXPECT_FALSE(error.empty());
        return false;
    }
    auto file = std::make_shared<StructPatternFile>();
    if (!LoadStructPatternText(text, *file, error)) {
        EXPECT_FALSE(error.empty());
        return false;
    }
    EXPECT_TRUE(error.empty());
    EXPECT_NE(FindStructLayout(*file, file->entryName), nullptr);
    for (const StructLayout& layout : file->layouts) {
        // Rows must tile the struct without gaps or overlap, padding being a row of its own. For {
        // uint16_t a; uint32_t b; } they run 0+2, 2+2 (padding) and 4+4, which ends at the size,
        // 8.
        std::uint64_t end = 0;
        for (const LayoutRow& r : layout.rows) {
            EXPECT_EQ(r.offset, end);
            end = r.offset + r.totalSize;
        }
        EXPECT_EQ(end, layout.size);
    }
    // Each draw gives 0 or 1, cast to the enum. Values in braces are evaluated left to right, so
    // the three draws keep their order and a run stays repeatable.
    const StructValueOptions options{static_cast<ByteArrayFormat>(rng() % 2), static_cast<ByteOrder>(rng() % 2),
                                     static_cast<NumericBase>(rng() % 2)};
    // The base ranges from 0 to Size() + 7. Over 4096 bytes, draws of 4096 to 4103 start at or
    // past the end of the document.
    const StructEvalRequest request = BuildStructEvalRequest(doc, rng() % (doc.Size() + 8), file, L"-", options);
    for (const ValueChunk& c : request.chunks) EXPECT_LE(c.bytes.size(), kMaxChunkBytes);
    EXPECT_LE(EvaluateStruct(request).size(), kMaxStructDisplayRows + 1);
    return true;
}

// Takes its input by value, so the seed stays intact for later rounds. Each of the one to six
// edits works on the result of the one before.
std::vector<std::uint8_t> Mutate(std::vector<std::uint8_t> b, std::mt19937& rng) {
    // Pieces that upset the structure when dropped in at random, such as unmatched brackets and
    // comment openers. The long number is 2^64 - 1, which as an array count overflows 64 bits once
    // multiplied by an element size above 1; \xFF cannot occur in valid UTF-8.
    static const std::string pieces[] = {"struct ",
                                         "typedef ",
                                         "{",
                                         "}",
                                         ";",
                                         "[",
                                         "]",
                                         "[]",
                                         "*",
                                         ",",
                                         "@",
                                         "@entry ",
                                         "@member_align 0 ",
                                         "@sizeof_int 2 ",
                                         "/*",
                                         "*/",
                                         "//",
                                         "\n",
                                         "\r\n",
                                         "int ",
                                         "char ",
                                         "x",
                                         "0",
                                         "18446744073709551615",
                                         "\xC3\xA9",
                                         "\xFF",
                                         "\0"};
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
        // at may equal b.size(), one past the last byte. An insert then appends, while the delete
        // and duplicate cases get n = 0 because b.size() - at is 0.
        const std::size_t at = b.empty() ? 0 : rng() % (b.size() + 1);
        switch (rng() % 5) {
        case 0: // flip a byte
            if (!b.empty()) b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
            break;
        case 1: { // insert a piece of the language
            const std::string& p = pieces[rng() % std::size(pieces)];
            b.insert(b.begin() + at, p.begin(), p.end());
            break;
        }
        case 2: { // delete a range
            const std::size_t n = std::min<std::size_t>(b.size() - at, rng() % 40);
            b.erase(b.begin() + at, b.begin() + at + n);
            break;
        }
        case 3: { // duplicate a range, which repeats declarations
            const std::size_t n = std::min<std::size_t>(b.size() - at, rng() % 200);
            // The range is copied out first, since vector::insert must not be given iterators into
            // the vector it changes.
            const std::vector<std::uint8_t> copy(b.begin() + at, b.begin() + at + n);
            b.insert(b.begin() + rng() % (b.size() + 1), copy.begin(), copy.end());
            break;
        }
        default: // swap two bytes
            // The two draws may run in either order, but a swap is symmetric, so the result is the
            // same.
            if (b.size() > 1) std::swap(b[rng() % b.size()], b[rng() % b.size()]);
            break;
        }
    }
    return b;
}

TEST(PatternRobustness, SeededMutationsOfRealFilesNeverCrash) {
    std::vector<std::vector<std::uint8_t>> seeds;
    for (const std::wstring& name : test::ExamplePatternFiles()) {
        seeds.push_back(test::ReadFileBytes(test::ExamplePatternPath(name)));
        ASSERT_FALSE(seeds.back().empty());
    }
    const std::string extra = "@entry Outer\ntypedef struct Node Node;\nstruct Node { Node* next; int v[2]; };\n"
                              "typedef struct In { char c; double d; } In;\nstruct Outer { In a; struct In b[3]; "
                              "Node n; unsigned long long q; char tail[]; };\n";
    seeds.emplace_back(extra.begin(), extra.end());

    const MemoryDocument doc(test::RandomBytes(4096, 7));
    // The seed is fixed and mt19937 has a standard sequence, so mutation i is the same input in a
    // repeated run while the seed patterns are unchanged.
    std::mt19937 rng(20240601);
    int loaded = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::vector<std::uint8_t> input = Mutate(seeds[rng() % seeds.size()], rng);
        if (LoadAndEvaluate(input, rng, doc)) ++loaded;
        // The helper's checks do not print their input, so it is reported here. Stopping at the
        // first failure keeps the log readable.
        if (HasFailure()) {
            ADD_FAILURE() << "mutation " << i << ": " << std::string(input.begin(), input.end());
            return;
        }
    }
    // Enough mutants must survive loading for layout and evaluation to be exercised too.
    EXPECT_GT(loaded, 200);
    for (int i = 0; i < 500; ++i)
        LoadAndEvaluate(test::RandomBytes(rng() % 300, static_cast<std::uint32_t>(i)), rng, doc);
}

std::wstring LoadError(const std::wstring& text) {
    StructPatternFile file;
    std::wstring error;
    EXPECT_FALSE(LoadStructPatternText(text, file, error));
    return error;
}

TEST(PatternRobustness, DeepAndLongInputsEndWithAMessage) {
    constexpr int kCount = 100000;
    std::wstring chain = L"@entry S0\n";
    // S0 holds S1, and so on up to S99999 holding S100000. That last name is not declared yet, so
    // each variant below can append its own ending. Struct Si stands on line i + 2, after the
    // @entry line.
    for (int i = 0; i < kCount; ++i)
        chain += L"struct S" + std::to_wstring(i) + L" { struct S" + std::to_wstring(i + 1) + L" m; };\n";

    // Closed into a cycle, every struct is walked before the cycle shows.
    const std::wstring cycle = chain + L"struct S" + std::to_wstring(kCount) + L" { struct S0 m; };\n";
    EXPECT_EQ(LoadError(cycle), L"Direct recursive struct embedding is not allowed.");

    // Open, the innermost 128 levels lay out and the next one is refused.
    const std::wstring open = chain + L"struct S" + std::to_wstring(kCount) + L" { int m; };\n";
    const std::wstring deep = LoadError(open);
    const std::wstring line = std::to_wstring(kCount + 2 - 128);
    EXPECT_EQ(deep.rfind(L"Line " + line + L", Col 17: Struct nesting depth exceeds the supported limit (128).", 0), 0u)
        << testing::PrintToString(deep.substr(0, 200));

    // A 100,000-deep typedef chain resolves; closed into a cycle it is reported.
    std::wstring typedefs = L"typedef int T0;\n";
    for (int i = 1; i < kCount; ++i)
        typedefs += L"typedef T" + std::to_wstring(i - 1) + L" T" + std::to_wstring(i) + L";\n";
    StructPatternFile file;
    std::wstring error;
    ASSERT_TRUE(LoadStructPatternText(typedefs + L"struct S { T99999 x; char c; };", file, error))
        << testing::PrintToString(error);
    EXPECT_EQ(file.layouts[0].size, 8u);
    std::wstring loop = typedefs;
    loop.replace(loop.find(L"int T0"), 6, L"T99999 T0");
    // T5 leads down to T0, on to T99999 and down again to T5. The walk returns to the alias the
    // member uses, and the message names that one.
    EXPECT_EQ(LoadError(loop + L"struct S { T5 x; };"), L"Cyclic typedef alias detected: T5");

    // Very long lines: a huge name, a huge count and a position far to the right.
    const std::wstring longName(1000000, L'n');
    // The same file object is loaded again, so layouts[0] must be the new S and not the 8-byte one
    // from before.
    ASSERT_TRUE(LoadStructPatternText(L"struct S { int " + longName + L"; };", file, error));
    EXPECT_EQ(file.layouts[0].rows[0].name, longName);
    // The digits must be refused as a count and not wrap round to some smaller number. Column 12
    // is the start of the member's type, after the 11 characters of "struct S { ", and the caret
    // is indented by as many spaces.
    EXPECT_EQ(LoadError(L"struct S { int x[" + std::wstring(100000, L'9') + L"]; };"),
              L"Line 1, Col 12: Invalid array count.\r\nstruct S { int x[" + std::wstring(100000, L'9') +
                  L"]; };\r\n           ^");
    const std::wstring far = std::wstring(200000, L' ') + L"=";
    EXPECT_EQ(LoadError(far), L"Line 1, Col 200001: Unexpected character in definition file.\r\n" + far + L"\r\n" +
                                  std::wstring(200000, L' ') + L"^");
    std::wstring wide = L"struct S {";
    for (int i = 0; i < kCount; ++i) wide += L" char c" + std::to_wstring(i) + L";";
    ASSERT_TRUE(LoadStructPatternText(wide + L" };", file, error));
    EXPECT_EQ(file.layouts[0].size, static_cast<std::uint64_t>(kCount));
    EXPECT_EQ(LoadError(std::wstring(kCount, L'{')),
              L"Line 1, Col 1: Unsupported top-level declaration.\r\n" + std::wstring(kCount, L'{') + L"\r\n^");
}

// A long typedef chain named by many members: each member resolves through the chain's end, found once.
TEST(PatternRobustness, ManyMembersOfALongTypedefChain) {
    constexpr int kCount = 16000;
    std::wstring text = L"typedef unsigned short A0;\n";
    for (int i = 1; i < kCount; ++i)
        text += L"typedef A" + std::to_wstring(i - 1) + L" A" + std::to_wstring(i) + L";\n";
    text += L"typedef A" + std::to_wstring(kCount - 1) + L"* P;\nstruct S {\n";
    // i % 3 spreads the members over the last three aliases, A15999 to A15997. Walking the chain
    // anew for each member would take about 16,000 times 16,000 steps, or 256 million.
    for (int i = 0; i < kCount; ++i)
        text += L"  A" + std::to_wstring(kCount - 1 - i % 3) + L" m" + std::to_wstring(i) + L";\n";
    StructPatternFile file;
    std::wstring error;
    ASSERT_TRUE(LoadStructPatternText(text + L"  P p;\n};\n", file, error)) << testing::PrintToString(error);
    ASSERT_EQ(file.layouts.size(), 1u);
    // 16,000 two-byte members fill 32,000 bytes, a multiple of 8, so the 8-byte pointer follows
    // without padding and the size is 32,008.
    EXPECT_EQ(file.layouts[0].size, 2u * kCount + 8u);
}

// Builds a text that takes long enough to load to be interrupted: 2,000 chained aliases, then
// structs that use the last of them, until there are at least 4 * 2^20 characters.
std::wstring LargePattern() {
    std::wstring text = L"@entry B0\ntypedef unsigned int U0;\n";
    for (int i = 1; i < 2000; ++i) text += L"typedef U" + std::to_wstring(i - 1) + L" U" + std::to_wstring(i) + L";\n";
    for (int i = 0; text.size() < (4u << 20); ++i)
        text += L"struct B" + std::to_wstring(i) + L" { U1999 a; char name[16]; double d; };\n";
    return text;
}

TEST(PatternRobustness, ALoadStopsWhenAsked) {
    const std::wstring text = LargePattern();
    StructPatternFile file;
    std::wstring error;
    std::stop_source before;
    before.request_stop();
    EXPECT_FALSE(LoadStructPatternText(text, file, error, before.get_token()));
    EXPECT_EQ(error, kPatternLoadCanceled);

    // Asked while it runs (a whole load takes seconds here), it stops too.
    std::stop_source during;
    bool loaded = true;
    // The thread writes loaded, file and error by reference, so nothing here may touch them until
    // join() returns.
    std::thread loader([&] { loaded = LoadStructPatternText(text, file, error, during.get_token()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    during.request_stop();
    loader.join();
    EXPECT_FALSE(loaded);
    EXPECT_EQ(error, kPatternLoadCanceled);

    // The same file and error go through a complete load after two canceled ones, so a stop must
    // leave nothing behind that blocks the next load.
    ASSERT_TRUE(LoadStructPatternText(text, file, error, std::stop_source().get_token()))
        << testing::PrintToString(error);
}

TEST(PatternRobustness, OversizedFilesAreRefusedBeforeParsing) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"huge.zsp");
    // A valid struct followed by spaces, one byte over the limit, so that size is the sole ground
    // for refusal.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kMaxPatternFileSize) + 1, ' ');
    const std::string body = "struct S { int x; };";
    std::copy(body.begin(), body.end(), bytes.begin());
    ASSERT_TRUE(test::WriteFileBytes(path, bytes));
    StructPatternFile file;
    std::wstring error;
    EXPECT_FALSE(LoadStructPatternFile(path, file, error));
    EXPECT_EQ(error, L"Definition file is too large (the limit is 16 MiB).");
    // One byte less is exactly the limit, which is still accepted.
    bytes.pop_back();
    ASSERT_TRUE(test::WriteFileBytes(path, bytes));
    EXPECT_TRUE(LoadStructPatternFile(path, file, error)) << testing::PrintToString(error);
    EXPECT_EQ(file.entryName, L"S");
}

} // namespace
} // namespace ztr
