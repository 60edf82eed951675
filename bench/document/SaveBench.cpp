// Save throughput of a page-cached 1 GiB file with three small edits and with 1,000,000 scattered
// overwrites, beside CopyFileW of the same file in the same run; every timed write starts after the
// host's disk has caught up.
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

// Under Wine: waits until the host wrote every dirty page back (native `sync`), so that each timed
// write starts from the same state of the disk instead of paying for the one before it. Wine cannot
// wait for a native process, so the shell leaves a marker file that is polled for.
void SettleDisk() {
    using DosName = wchar_t*(CDECL*)(const char*);
    const auto dos = ztr::bench::WineFunction<DosName>("wine_get_dos_file_name");
    if (!dos) return;
    wchar_t* shell = dos("/bin/sh");
    wchar_t* marker = dos("/tmp/ztr-save-bench-synced");
    if (shell && marker) {
        DeleteFileW(marker);
        std::wstring command = L"sh -c \"sync && touch /tmp/ztr-save-bench-synced\"";
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        if (CreateProcessW(shell, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
            for (int waited = 0; waited < 120000 && GetFileAttributesW(marker) == INVALID_FILE_ATTRIBUTES; waited += 10)
                Sleep(10);
            DeleteFileW(marker);
        }
    }
    if (shell) HeapFree(GetProcessHeap(), 0, shell);
    if (marker) HeapFree(GetProcessHeap(), 0, marker);
}

// The floor for a save: the same 1 MiB read and write loop, with and without the final flush.
double CopyLoopSeconds(const std::wstring& from, const std::wstring& to, bool flush) {
    UniqueHandle in(CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    UniqueHandle out(CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!in || !out) return -1;
    std::vector<std::uint8_t> block(1 << 20);
    SettleDisk();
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

void Print(const char* what, const ztr::bench::Timing& t, const ztr::bench::Timing& copy) {
    std::printf("  %-44s %6.0f/%6.0f ms  %6.0f MB/s  %.2fx the speed of CopyFileW\n", what, t.min * 1e3, t.median * 1e3,
                MBps(t.min), copy.min / t.min);
}

} // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0); // figures appear as they are measured
    const std::wstring source = TempPath(L"ztr-save-bench-source.bin");
    const std::wstring copy = TempPath(L"ztr-save-bench-copy.bin");
    const std::wstring saved = TempPath(L"ztr-save-bench-saved.bin");
    if (!ztr::bench::CreateRandomFile(source, kSize)) {
        std::printf("cannot create the test file\n");
        return 1;
    }
    const int rounds = 3;
    bool failed = false;
    auto copyFile = [&] {
        DeleteFileW(copy.c_str());
        SettleDisk();
        const double start = Now();
        if (!CopyFileW(source.c_str(), copy.c_str(), FALSE)) failed = true;
        return Now() - start;
    };
    // Each round opens the source afresh, makes the edits untimed, then times the Save As alone.
    auto saveAs = [&](auto edit) {
        return [&, edit] {
            DeleteFileW(saved.c_str());
            EditableDocument doc;
            if (!doc.Open(source)) failed = true;
            edit(doc);
            SettleDisk();
            const double start = Now();
            // With a progress callback, as the application saves.
            std::uint64_t reported = 0;
            if (!doc.SaveAs(saved, [&reported](std::uint64_t done, std::uint64_t) { reported = done; })) failed = true;
            return Now() - start;
        };
    };
    auto threeEdits = [](EditableDocument& doc) {
        doc.OverwriteByte(12345, 0x5A);
        doc.InsertBytes(kSize / 2, {1, 2, 3, 4});
        doc.DeleteRange(kSize - 1000, 10);
    };
    auto scattered = [](EditableDocument& doc) {
        std::mt19937_64 rng(7);
        for (int i = 0; i < 1000000; ++i) doc.OverwriteByte(rng() % kSize, static_cast<std::uint8_t>(rng()));
    };
    copyFile(); // warm the cache
    const ztr::bench::Timing copyTime = ztr::bench::Rounds(rounds, copyFile);
    const ztr::bench::Timing loop = ztr::bench::Rounds(rounds, [&] { return CopyLoopSeconds(source, copy, false); });
    const ztr::bench::Timing flushed = ztr::bench::Rounds(rounds, [&] { return CopyLoopSeconds(source, copy, true); });
    const ztr::bench::Timing three = ztr::bench::Rounds(rounds, saveAs(threeEdits));
    const ztr::bench::Timing many = ztr::bench::Rounds(rounds, saveAs(scattered));

    std::printf("Saving a page-cached 1 GiB file, %d rounds, min/median:\n", rounds);
    Print("CopyFileW (the anchor)", copyTime, copyTime);
    Print("1 MiB ReadFile/WriteFile loop", loop, copyTime);
    Print("the same loop with the final flush", flushed, copyTime);
    Print("Save As, 3 small edits", three, copyTime);
    Print("Save As, 1,000,000 scattered overwrites", many, copyTime);
    if (failed) std::printf("  (a copy or a save FAILED)\n");
    DeleteFileW(copy.c_str());
    DeleteFileW(saved.c_str());
    DeleteFileW(source.c_str());
    return failed ? 1 : 0;
}
