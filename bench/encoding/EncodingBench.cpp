// Cost of the text column: 10,000 consecutive rows per encoding (a paint needs about 60), and one
// row deep inside a long run of bytes that are both lead and trail bytes, where a boundary
// cannot be found nearby.
#include "document/FileViewModel.h"
#include "base/UniqueHandle.h"
#include "encoding/TextCells.h"
#include "encoding/TextEncoding.h"

#include "BenchSupport.h"

#include <windows.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ztr;

using ztr::bench::Now;

using ztr::bench::TempPath;

// Writes in chunks of at most 16 MiB, which keeps each length within a DWORD; the 64 MiB run takes
// at least four. A write that succeeds with 0 bytes counts as failure, since the loop would
// otherwise never advance. An empty vector leaves an empty file.
bool WriteWholeFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
    UniqueHandle h(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!h) return false;
    for (std::size_t done = 0; done < bytes.size();) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 24));
        DWORD written = 0;
        if (!WriteFile(h.Get(), bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

// Text of the encoding's script with a newline now and then, as files hold it.
std::vector<std::uint8_t> SampleText(EncodingId encoding, std::size_t size) {
    static const wchar_t* const kSamples[] = {
        L"The quick brown fox 0123456789 ",
        L"h\u00E9llo w\u00F6rld e\u0301 \u65E5\u672C\u8A9E \U0001F600 ",
        L"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\u3001\uFF71\uFF72 ABC ",
        L"\uD55C\uAD6D\uC5B4 \uD14D\uC2A4\uD2B8 ",
        L"\u4E2D\u6587\u7E41\u9AD4\u5B57 ",
        L"\u4E2D\u6587\u7B80\u4F53\u5B57 ",
        L"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22 \u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35 ",
        L"Ti\u00EA\u0301ng Vi\u00EA\u0323t \u0111\u01A1\u01B0 ",
        L"\u0939\u093F\u0928\u094D\u0926\u0940 \u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F ",
    };
    std::vector<std::uint8_t> pieces;
    for (const wchar_t* sample : kSamples) {
        const auto bytes = EncodeText(sample, encoding);
        // A sample for which EncodeText yields nothing is left out, so the mix of scripts differs
        // between encodings.
        if (bytes) pieces.insert(pieces.end(), bytes->begin(), bytes->end());
    }
    std::vector<std::uint8_t> text;
    // The last pass starts below `size` and adds at most the pieces and one newline, so this
    // capacity is enough and the vector never reallocates.
    text.reserve(size + pieces.size());
    for (int line = 0; text.size() < size; ++line) {
        text.insert(text.end(), pieces.begin(), pieces.end());
        if (line % 3 == 2) text.push_back('\n');
    }
    // Cuts at an exact byte count, which may split the last character.
    text.resize(size);
    return text;
}

// Times reading the rows as well as building their cells. Each call starts with its own SyncCache,
// so nothing found in one call helps the next.
double RowsSeconds(const IReadOnlyDocument& document, EncodingId encoding, std::uint64_t firstRow, int rows,
                   bool oneCachePerPaint) {
    SyncCache cache;
    std::size_t cells = 0;
    const double start = Now();
    for (int i = 0; i < rows; ++i) {
        // Rows 0, 60, 120 and so on start afresh, which makes 167 resets over 10,000 rows; the
        // rows between them reuse what the cache holds.
        if (oneCachePerPaint && i % 60 == 0) cache.valid = false; // the view resets it at each paint
        // Widened to 64 bits before the multiplication, so offsets deep in a large file don't
        // overflow.
        const std::uint64_t rowStart = (firstRow + static_cast<std::uint64_t>(i)) * 16;
        const ByteBlock row = document.Read(rowStart, 16);
        cells += BuildTextCells(&document, rowStart, row.bytes, encoding, cache).size();
    }
    const double seconds = Now() - start;
    // Using the sum here keeps the cell building from being dropped as unused work, and it shows
    // when no row produced a cell.
    if (cells == 0) std::printf("  (no cells)\n");
    return seconds;
}

} // namespace

int main() {
    constexpr int kRows = 10000;
    std::printf("Text column: %d consecutive rows of 16 bytes, cache reset every 60 rows (one paint)\n", kRows);
    std::printf("%-20s %12s %12s\n", "encoding", "ms total", "us per row");
    const std::wstring path = TempPath(L"ztr-encoding-bench.bin");
    // Relies on the encoding ids running from 0 to kEncodingCount - 1 without gaps.
    for (std::uint32_t n = 0; n < kEncodingCount; ++n) {
        const auto encoding = static_cast<EncodingId>(n);
        // The rows cover 160,000 bytes; the other 4096 keep text after the last row, so that it
        // isn't measured at the end of the file.
        if (!WriteWholeFile(path, SampleText(encoding, kRows * 16 + 4096))) {
            std::printf("cannot write %ls\n", path.c_str());
            return 1;
        }
        // Lives for one pass only, so it is destroyed before the next pass rewrites the same path.
        FileViewModel document;
        if (!document.Open(path)) {
            std::printf("cannot open %ls\n", path.c_str());
            return 1;
        }
        const double seconds = RowsSeconds(document, encoding, 0, kRows, true);
        std::printf("%-20ls %12.2f %12.2f\n", EncodingDisplayName(encoding).c_str(), seconds * 1e3,
                    seconds * 1e6 / kRows);
    }

    // Worst case of the backward scan: nothing but 0xCC, each byte both a GBK lead and trail byte.
    constexpr std::size_t kRun = 64u << 20;
    if (!WriteWholeFile(path, std::vector<std::uint8_t>(kRun, 0xCC))) return 1;
    FileViewModel run;
    if (!run.Open(path)) return 1;
    std::printf("\nGBK, 64 MiB of 0xCC (scan limit %llu KiB):\n",
                static_cast<unsigned long long>(kMaxSyncScanBytes / 1024));
    // The rows are 256, 2,097,152 and 4,194,303: offset 4096, the middle at 33,554,432, and the
    // last 16 bytes at 67,108,848. They differ in how much of the run lies before them.
    for (std::uint64_t row : {std::uint64_t{4096} / 16, std::uint64_t{kRun / 2 / 16}, std::uint64_t{kRun / 16 - 1}}) {
        // Only the file's pages stay warm: the timed call below has a new SyncCache and must find
        // the character boundary again.
        RowsSeconds(run, EncodingId::Gbk, row, 1, true); // warm the file cache
        const double seconds = RowsSeconds(run, EncodingId::Gbk, row, 1, true);
        std::printf("  one row at offset %10llu: %8.3f ms\n", static_cast<unsigned long long>(row * 16), seconds * 1e3);
    }
    // With 60 rows the cache is reset at the first one only, so this shows how far the other 59
    // profit from that row's search.
    const double paint = RowsSeconds(run, EncodingId::Gbk, kRun / 2 / 16, 60, true);
    std::printf("  one paint of 60 rows in the middle: %8.3f ms\n", paint * 1e3);
    DeleteFileW(path.c_str());
    return 0;
}
