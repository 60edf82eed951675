/*
 * Takes the shipped example patterns from file to displayed values: each is loaded from the
 * patterns folder, then evaluated over header bytes assembled by hand. Put lays little-endian
 * fields into a byte vector, and Values wraps the vector in a MemoryDocument, runs the evaluator
 * and returns the rows keyed by name. The folder is reached by a relative path, so the tests need
 * a working directory that contains it.
 */
#include "ExamplePatterns.h"

#include "structpattern/StructEvaluator.h"
#include "structpattern/StructPatternLoader.h"

#include "MemoryDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

namespace ztr {
namespace {

using test::MemoryDocument;

using test::ExamplePatternFiles;
using test::ExamplePatternPath;

// Stores value least significant byte first and grows the vector with zero bytes where needed, so
// gaps between written fields read as zero. Put(bmp, 2, 70, 4) stores 46 00 00 00 at offsets 2 to
// 5. A vector that is already long enough keeps its length.
void Put(std::vector<std::uint8_t>& b, std::size_t at, std::uint64_t value, int size) {
    if (b.size() < at + size) b.resize(at + size);
    for (int i = 0; i < size; ++i) b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// name -> value of the evaluated rows (nested member names keep their two-space indent).
std::map<std::wstring, std::wstring> Values(const std::shared_ptr<const StructPatternFile>& pattern,
                                            const std::vector<std::uint8_t>& bytes, std::uint64_t base,
                                            NumericBase numericBase) {
    const MemoryDocument doc(bytes);
    std::map<std::wstring, std::wstring> values;
    const StructValueOptions options{ByteArrayFormat::Ascii, ByteOrder::Little, numericBase};
    // Rows that share a name overwrite one another, so only the last value survives.
    for (const StructDisplayRow& r : EvaluateStruct(BuildStructEvalRequest(doc, base, pattern, L"-", options)))
        values[r.name] = r.value;
    return values;
}

TEST(ExamplePatterns, EveryShippedFileLoadsWithTheExpectedEntry) {
    struct Case {
        const wchar_t* file;
        const wchar_t* entry;
        std::uint64_t size;
    };
    // The sizes are sums of the format's parts: 54 is a 14-byte file header plus a 40-byte info
    // header, and 264 is a 4-byte signature, a 20-byte file header and a 240-byte optional header.
    for (const Case c :
         {Case{L"bmp.zsp", L"BitmapFile", 54}, Case{L"pe64.zsp", L"IMAGE_NT_HEADERS64", 264},
          Case{L"zip_local_header.zsp", L"ZipLocalFileHeader", 30}, Case{L"wav.zsp", L"WavHeader", 44}}) {
        StructPatternFile file;
        std::wstring error;
        ASSERT_TRUE(LoadStructPatternFile(ExamplePatternPath(c.file), file, error))
            << testing::PrintToString(std::wstring(c.file)) << " " << testing::PrintToString(error);
        EXPECT_EQ(file.entryName, c.entry);
        const StructLayout* entry = nullptr;
        for (const StructLayout& layout : file.layouts)
            if (layout.name == file.entryName) entry = &layout;
        // The pointer stays null when no layout bears the entry name, so this must stop the test
        // before the size is read.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->size, c.size) << testing::PrintToString(std::wstring(c.file));
    }

    // Every file shipped in the folder loads, not only the ones named here.
    std::size_t shipped = 0;
    for (const auto& entry : std::filesystem::directory_iterator(L"patterns")) {
        StructPatternFile file;
        std::wstring error;
        EXPECT_TRUE(LoadStructPatternFile(entry.path().wstring(), file, error))
            << entry.path().string() << " " << testing::PrintToString(error);
        ++shipped;
    }
    // A pattern added to the folder must also be listed in ExamplePatternFiles, or the two counts
    // differ.
    EXPECT_EQ(shipped, ExamplePatternFiles().size());
}

TEST(ExamplePatterns, HeadersOfRealFormatsReadAsExpected) {
    StructPatternFile loaded;
    std::wstring error;

    ASSERT_TRUE(LoadStructPatternFile(ExamplePatternPath(L"bmp.zsp"), loaded, error));
    std::vector<std::uint8_t> bmp = {'B', 'M'};
    Put(bmp, 2, 70, 4);
    Put(bmp, 10, 54, 4);
    Put(bmp, 14, 40, 4);
    Put(bmp, 18, 2, 4);
    // The conversion to unsigned keeps the two's complement bits, so FE FF FF FF is stored and the
    // signed field reads back as -2.
    Put(bmp, 22, -2, 4);
    Put(bmp, 26, 1, 2);
    Put(bmp, 28, 24, 2);
    Put(bmp, 54, 0, 16);
    // make_shared copies the loaded pattern, so refilling the same variable for the next format
    // leaves this one untouched.
    auto v = Values(std::make_shared<StructPatternFile>(loaded), bmp, 0, NumericBase::Decimal);
    // Indexing the map with an absent name yields an empty string, so a missing row shows up as a
    // mismatch.
    EXPECT_EQ(v[L"  bfType"], L"\"BM\"");
    EXPECT_EQ(v[L"  bfOffBits"], L"54");
    EXPECT_EQ(v[L"  biHeight"], L"-2");
    EXPECT_EQ(v[L"  biBitCount"], L"24");

    ASSERT_TRUE(LoadStructPatternFile(ExamplePatternPath(L"pe64.zsp"), loaded, error));
    // The headers start at 0x80, which is also the base given to Values. The file header follows
    // at 0x84 and the optional header at 0x98.
    std::vector<std::uint8_t> pe(0x80 + 264, 0);
    Put(pe, 0x80, 0x4550, 4);
    Put(pe, 0x84, 0x8664, 2);
    Put(pe, 0x86, 6, 2);
    Put(pe, 0x94, 240, 2);
    Put(pe, 0x98, 0x20B, 2);
    Put(pe, 0x98 + 24, 0x140000000ull, 8);
    v = Values(std::make_shared<StructPatternFile>(loaded), pe, 0x80, NumericBase::Hex);
    EXPECT_EQ(v[L"Signature"], L"0x00004550");
    EXPECT_EQ(v[L"  Machine"], L"0x8664");
    // 240 is 0xF0, padded to the four digits of a two-byte field.
    EXPECT_EQ(v[L"  SizeOfOptionalHeader"], L"0x00F0");
    EXPECT_EQ(v[L"  Magic"], L"0x020B");
    EXPECT_EQ(v[L"  ImageBase"], L"0x0000000140000000");

    ASSERT_TRUE(LoadStructPatternFile(ExamplePatternPath(L"zip_local_header.zsp"), loaded, error));
    std::vector<std::uint8_t> zip;
    Put(zip, 0, 0x04034B50, 4);
    Put(zip, 8, 8, 2);
    Put(zip, 26, 9, 2);
    Put(zip, 28, 0, 2);
    // The last Put ended at offset 30, so appending places the name right behind the fixed header.
    for (const char c : std::string("hello.txt")) zip.push_back(static_cast<std::uint8_t>(c));
    // 0x78 is a printable x and 0x9C is not, so the expected text shows one plain and one escaped
    // byte.
    zip.push_back(0x78);
    zip.push_back(0x9C);
    v = Values(std::make_shared<StructPatternFile>(loaded), zip, 0, NumericBase::Decimal);
    EXPECT_EQ(v[L"signature"], L"67324752");
    EXPECT_EQ(v[L"compression"], L"8");
    // The name runs on into the compressed data: the flexible array shows it escaped.
    EXPECT_EQ(v[L"fileName"], LR"("hello.txtx\x9C")");

    ASSERT_TRUE(LoadStructPatternFile(ExamplePatternPath(L"wav.zsp"), loaded, error));
    std::vector<std::uint8_t> wav;
    // The explicit length of 20 is needed because the literal contains zero bytes, at the first of
    // which the string would otherwise end.
    for (const char c : std::string("RIFF\x24\x08\0\0WAVEfmt \x10\0\0\0", 20))
        wav.push_back(static_cast<std::uint8_t>(c));
    Put(wav, 20, 1, 2);
    Put(wav, 22, 2, 2);
    Put(wav, 24, 44100, 4);
    Put(wav, 28, 176400, 4);
    Put(wav, 32, 4, 2);
    Put(wav, 34, 16, 2);
    // The vector is 36 bytes long here, so the tag lands at offset 36 and its size field at 40.
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    Put(wav, 40, 0x800, 4);
    v = Values(std::make_shared<StructPatternFile>(loaded), wav, 0, NumericBase::Decimal);
    EXPECT_EQ(v[L"riffId"], L"\"RIFF\"");
    EXPECT_EQ(v[L"fmtId"], L"\"fmt \"");
    EXPECT_EQ(v[L"sampleRate"], L"44100");
    EXPECT_EQ(v[L"dataSize"], L"2048");
}

} // namespace
} // namespace ztr
