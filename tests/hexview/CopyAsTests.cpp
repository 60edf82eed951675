// Copy as source text: the formats themselves, and the view's transfer through the real clipboard.

#include "Clipboard.h"
#include "TempDir.h"
#include "ViewHarness.h"

#include "document/EditableDocument.h"
#include "hexview/CopyAsText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace ztr {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The whole text for bytes fed in pieces of `piece` bytes.
std::wstring Format(CopyAsFormat format, const Bytes& bytes, std::size_t piece) {
    // The length is predicted before there is text and compared at the end, so each use of this
    // helper also tests the prediction; a missing length fails too.
    const std::optional<std::uint64_t> length = CopyAsTextLength(format, bytes.size());
    std::wstring text;
    // One scratch buffer, sized for one piece, serves Begin, Write and Finish in turn. Each
    // returns how many units it wrote, and arguments are evaluated before append runs, so the
    // units are in place when append copies them.
    std::vector<wchar_t> scratch(CopyAsWriter::MaxWriteUnits(piece));
    CopyAsWriter writer(format, bytes.size());
    text.append(scratch.data(), writer.Begin(scratch.data()));
    // The last piece may be shorter: 17 bytes in pieces of 5 go in as 5, 5, 5 and 2. Empty input
    // skips the loop and leaves what Begin and Finish write. A piece of 0 would never advance.
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        const std::size_t n = std::min(piece, bytes.size() - at);
        text.append(scratch.data(), writer.Write(bytes.data() + at, n, scratch.data()));
    }
    text.append(scratch.data(), writer.Finish(scratch.data()));
    EXPECT_TRUE(length && *length == text.size()) << "predicted length differs for " << bytes.size() << " bytes";
    return text;
}

TEST(CopyAsText, EachFormatWritesItsExactText) {
    const Bytes three{0x00, 0xAB, 0x7F};
    EXPECT_EQ(Format(CopyAsFormat::HexString, three, 64), L"00AB7F");
    EXPECT_EQ(Format(CopyAsFormat::PythonBytes, three, 64), L"b'\\x00\\xab\\x7f'");
    EXPECT_EQ(Format(CopyAsFormat::CArray, three, 64), L"unsigned char data[3] = {\r\n    0x00, 0xAB, 0x7F\r\n};");
    // Sixteen values fill a line, so the 17th starts a second one. In pieces of 5 the last Write
    // gets bytes 16 and 17, which puts the line break in the middle of a piece.
    Bytes seventeen(17, 0x11);
    EXPECT_EQ(Format(CopyAsFormat::CArray, seventeen, 5), L"unsigned char data[17] = {\r\n    " +
                                                              std::wstring(L"0x11, ") +
                                                              L"0x11, 0x11, 0x11, 0x11, 0x11, 0x11, "
                                                              L"0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, "
                                                              L"0x11, 0x11,\r\n    0x11\r\n};");
    // RFC 4648's test vectors.
    const std::pair<const char*, const wchar_t*> base64[] = {{"", L""},
                                                             {"f", L"Zg=="},
                                                             {"fo", L"Zm8="},
                                                             {"foo", L"Zm9v"},
                                                             {"foob", L"Zm9vYg=="},
                                                             {"fooba", L"Zm9vYmE="},
                                                             {"foobar", L"Zm9vYmFy"}};
    for (const auto& [plain, encoded] : base64) {
        const Bytes bytes(plain, plain + std::char_traits<char>::length(plain));
        // Base64 turns three bytes into four characters. Pieces of 1, 2 and 4 bytes cut across
        // those groups, so the writer has to carry left-over bytes from one Write to the next.
        for (std::size_t piece : {1u, 2u, 4u, 64u}) EXPECT_EQ(Format(CopyAsFormat::Base64, bytes, piece), encoded);
    }
}

// Any chunking gives the same text, and the predicted length holds for sizes around the line and group edges.
TEST(CopyAsText, PiecesDoNotChangeTheTextAndLengthsArePredicted) {
    const Bytes bytes = test::RandomBytes(1000, 3);
    for (CopyAsFormat format :
         {CopyAsFormat::CArray, CopyAsFormat::PythonBytes, CopyAsFormat::Base64, CopyAsFormat::HexString}) {
        // 15 to 17 and 31 to 33 lie around the 16 values of a C array line, 1 to 4 around the
        // three-byte Base64 group.
        for (std::size_t size : {1u, 2u, 3u, 4u, 15u, 16u, 17u, 31u, 32u, 33u, 1000u}) {
            const Bytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
            const std::wstring whole = Format(format, part, 4096);
            for (std::size_t piece : {1u, 5u, 16u, 999u}) EXPECT_EQ(Format(format, part, piece), whole) << size;
        }
    }
    // Four characters per byte for Python and about six per C array value take these sizes past 64
    // bits; the answer must then be no length, not a wrapped one.
    EXPECT_FALSE(CopyAsTextLength(CopyAsFormat::PythonBytes, UINT64_MAX / 2));
    EXPECT_FALSE(CopyAsTextLength(CopyAsFormat::CArray, UINT64_MAX / 3));
}

// Opens a real file in a view and records the progress reports, so that tests can check both the
// clipboard text and the course of the transfer.
class CopyAsTransfer : public testing::Test {
protected:
    void Open(const Bytes& bytes) {
        const std::wstring path = dir.File(L"data.bin");
        ASSERT_TRUE(test::WriteFileBytes(path, bytes));
        ASSERT_TRUE(document.Open(path));
        harness = std::make_unique<test::ViewHarness>();
        ASSERT_TRUE(harness->Ok());
        harness->view.SetDocument(&document);
        // The report is stored before onReport is asked, so the one that cancels is in the list
        // too. False asks the view to stop; with no onReport set the copy runs on.
        harness->view.SetClipboardProgressCallback([this](const ClipboardProgress& p) {
            reports.push_back(p);
            return onReport ? onReport(p) : true;
        });
        harness->Pump();
    }
    std::wstring ClipboardText() {
        const auto content = test::ReadClipboardText(harness->Parent());
        return content ? content->text : L"<none>";
    }

    // Members are destroyed in reverse order: the harness, whose view points at the document, goes
    // before the document, and that before the folder holding its file.
    test::TempDir dir;
    EditableDocument document;
    std::unique_ptr<test::ViewHarness> harness;
    std::vector<ClipboardProgress> reports;
    std::function<bool(const ClipboardProgress&)> onReport;
};

TEST_F(CopyAsTransfer, SelectionGoesToTheClipboardWithCopyReports) {
    Open({'x', 'f', 'o', 'o', 'b', 'y'});
    harness->view.SelectRange(4, 1); // backwards: the smaller end counts
    ASSERT_TRUE(harness->view.RunCopyAs(CopyAsFormat::Base64));
    EXPECT_EQ(ClipboardText(), L"Zm9vYg==");
    ASSERT_GE(reports.size(), 3u);
    // Both ends of the selection count, so offsets 1 to 4 are copied. The total is in source
    // bytes, 4, not in the eight characters of the text.
    EXPECT_EQ(reports.front().total, 4u);
    EXPECT_EQ(reports.back().phase, ClipboardPhase::Finished);
    EXPECT_TRUE(reports.back().succeeded);
    EXPECT_EQ(reports.back().operation, ClipboardOperation::Copy);
    EXPECT_TRUE(harness->view.HasSelection());
    EXPECT_FALSE(harness->view.ClipboardBusy());

    harness->view.SelectRange(0, 5);
    ASSERT_TRUE(harness->view.RunCopyAs(CopyAsFormat::HexString));
    EXPECT_EQ(ClipboardText(), L"78666F6F6279");
}

// A large selection is converted in chunks; cancelling in the middle leaves the clipboard as it was.
TEST_F(CopyAsTransfer, CancelDuringALargeCopyLeavesTheClipboardUntouched) {
    Open(test::RandomBytes(5 << 20, 9));
    harness->view.SelectRange(0, document.Size() - 1);
    ASSERT_TRUE(test::PutClipboardText(harness->Parent(), L"before"));
    // Agrees while less than 2 MiB of the 5 MiB are done and refuses from then on, so the cancel
    // comes after part of the selection was converted.
    onReport = [](const ClipboardProgress& p) { return p.done < (2u << 20); };
    EXPECT_FALSE(harness->view.RunCopyAs(CopyAsFormat::CArray));
    EXPECT_TRUE(reports.back().cancelled);
    EXPECT_EQ(ClipboardText(), L"before");
    std::size_t chunkReports = 0;
    for (const ClipboardProgress& p : reports) chunkReports += p.phase == ClipboardPhase::Transferring && p.done > 0;
    EXPECT_GE(chunkReports, 2u);

    onReport = {};
    reports.clear();
    ASSERT_TRUE(harness->view.RunCopyAs(CopyAsFormat::PythonBytes));
    const std::wstring text = ClipboardText();
    // Each byte becomes a four-character escape, and the b with its two quotes adds 3: 5,242,880
    // bytes give 20,971,523 characters.
    EXPECT_EQ(text.size(), 4u * document.Size() + 3);
}

// Run by copy_as_reference_test: writes each format of random bytes, through the view and the clipboard,
// into the folder named in the environment; the driver checks them with Python and a C compiler.
TEST_F(CopyAsTransfer, ExportForTheReferenceCheck) {
    const char* folder = std::getenv("ZTR_COPY_AS_DIR");
    if (folder == nullptr) GTEST_SKIP() << "needs the Python driver copy_as_reference.py";
    // The 50 extra bytes also leave a last C array line of two values and a last Base64 group of
    // two bytes.
    const Bytes bytes = test::RandomBytes(3 * 1048576 + 50, 11); // more than one conversion chunk
    Open(bytes);
    harness->view.SelectRange(0, bytes.size() - 1);
    const std::string base(folder);
    {
        std::ofstream raw(base + "\\bytes.bin", std::ios::binary);
        raw.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const std::pair<CopyAsFormat, const char*> formats[] = {{CopyAsFormat::CArray, "array.c"},
                                                            {CopyAsFormat::PythonBytes, "literal.py"},
                                                            {CopyAsFormat::Base64, "base64.txt"},
                                                            {CopyAsFormat::HexString, "hex.txt"}};
    for (const auto& [format, name] : formats) {
        ASSERT_TRUE(harness->view.RunCopyAs(format)) << name;
        const std::wstring text = ClipboardText();
        std::string ascii(text.begin(), text.end()); // every format is plain ASCII
        // Binary mode, because the C array text already has \r\n line ends, which text mode on
        // Windows would turn into \r\r\n.
        std::ofstream out(base + "\\" + name, std::ios::binary);
        out << ascii;
    }
}

} // namespace
} // namespace ztr
