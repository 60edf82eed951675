// Save throughput: a 1 GiB file with three small edits against a plain CopyFileW of the same file,
// and the time to save the same file with 1,000,000 scattered overwrites.
#include "document/EditableDocument.h"

#include "BenchSupport.h"

#include <windows.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using ztr::EditableDocument;
using ztr::UniqueHandle;
using ztr::bench::Now;
using ztr::bench::TempPath;

constexpr std::uint64_t kSize = 1ull << 30;

// The floor for a save: the same 1 MiB read and write loop, with and without the final flush.
double CopyLoopSeconds(const std::wstring& from, const std::wstring& to, bool flush) {
    UniqueHandle in(CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    UniqueHandle out(CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!in || !out) return -1;
    std::vector<std::uint8_t> block(1 << 20);
    const double start = Now();
    for (;;) {
        DWORD got = 0, written = 0;
        if (!ReadFile(in.Get(), block.data(), static_cast<DWORD>(block.size()), &got, nullptr) || got == 0) break;
        if (!WriteFile(out.Get(), block.data(), got, &written, nullptr)) return -1;
    }
    if (flush) FlushFileBuffers(out.Get());
    return Now() - start;
}

double MBps(double seconds) { return static_cast<double>(kSize) / (1 << 20) / seconds; }

} // namespace

int main() {
    const std::wstring source = TempPath(L"ztr-save-bench-source.bin");
    const std::wstring copy = TempPath(L"ztr-save-bench-copy.bin");
    const std::wstring saved = TempPath(L"ztr-save-bench-saved.bin");
    if (!ztr::bench::CreateRandomFile(source, kSize)) {
        std::printf("cannot create the test file\n");
        return 1;
    }

    for (int round = 0; round < 2; ++round) {
        DeleteFileW(copy.c_str());
        DeleteFileW(saved.c_str());
        double start = Now();
        if (!CopyFileW(source.c_str(), copy.c_str(), FALSE)) return 1;
        const double copySeconds = Now() - start;

        EditableDocument doc;
        if (!doc.Open(source)) return 1;
        doc.OverwriteByte(12345, 0x5A);
        doc.InsertBytes(kSize / 2, {1, 2, 3, 4});
        doc.DeleteRange(kSize - 1000, 10);
        start = Now();
        const bool ok = doc.SaveAs(saved);
        const double saveSeconds = Now() - start;
        const double loopSeconds = CopyLoopSeconds(source, copy, false);
        const double flushedSeconds = CopyLoopSeconds(source, copy, true);
        std::printf("1 GiB, 1 MiB read/write loop: %.0f MB/s, with the final flush %.0f MB/s\n", MBps(loopSeconds),
                    MBps(flushedSeconds));
        std::printf("1 GiB, 3 small edits: Save As %.0f MB/s (%.2f s%s), CopyFileW %.0f MB/s (%.2f s), ratio %.2f\n",
                    MBps(saveSeconds), saveSeconds, ok ? "" : ", FAILED", MBps(copySeconds), copySeconds,
                    copySeconds / saveSeconds);
    }

    {
        DeleteFileW(saved.c_str());
        EditableDocument doc;
        if (!doc.Open(source)) return 1;
        std::mt19937_64 rng(7);
        double start = Now();
        for (int i = 0; i < 1000000; ++i) doc.OverwriteByte(rng() % kSize, static_cast<std::uint8_t>(rng()));
        const double editSeconds = Now() - start;
        start = Now();
        const bool ok = doc.SaveAs(saved);
        const double saveSeconds = Now() - start;
        std::printf(
            "1 GiB, 1,000,000 scattered overwrites: Save As %.2f s (%.0f MB/s%s); making the edits took %.2f s\n",
            saveSeconds, MBps(saveSeconds), ok ? "" : ", FAILED", editSeconds);
    }
    DeleteFileW(copy.c_str());
    DeleteFileW(saved.c_str());
    DeleteFileW(source.c_str());
    return 0;
}
