// Save throughput of a page-cached 1 GiB file: Save As rounds with three small edits (five, or
// ZTR_SAVE_BENCH_ROUNDS), each beside a flushed copy of the same file that replaces its destination the
// way a save does, with the phases of both timed, and beside a plain copy loop that writes 1 MiB or
// 64 KiB at a time; then 1,000,000 scattered overwrites. Every timed write starts after the host's disk
// has caught up.
#include "document/EditableDocument.h"
#include "document/FileSwap.h"
#include "base/WriteAll.h"

#include "BenchSupport.h"

#include <windows.h>

#include <algorithm>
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

// Moments of one timed operation, seconds from its start; a phase is the time between two of them.
struct Marks {
    std::vector<double> at;
    double start = 0;
    void Begin() {
        at.clear();
        start = Now();
    }
    void Mark() { at.push_back(Now() - start); }
    double Total() const { return at.empty() ? 0 : at.back(); }
    double Phase(std::size_t i) const { return i < at.size() ? at[i] - (i == 0 ? 0 : at[i - 1]) : 0; }
};

// A new file beside `to`, flushed and renamed over `to`, which frees the previous round's file as a
// save's swap does. Marks: written, flushed, renamed.
template <class Write>
bool ReplaceByCopy(const std::wstring& to, Marks& marks, Write write) {
    const std::wstring fresh = to + L".new";
    DeleteFileW(fresh.c_str());
    SettleDisk();
    marks.Begin();
    if (!write(fresh)) return false;
    marks.Mark();
    {
        UniqueHandle out(CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!out || !FlushFileBuffers(out.Get())) return false;
    }
    marks.Mark();
    if (!MoveFileExW(fresh.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return false;
    marks.Mark();
    return true;
}

// The yardstick: CopyFileW, then the flush and the rename.
bool FlushedCopy(const std::wstring& from, const std::wstring& to, Marks& marks) {
    return ReplaceByCopy(to, marks,
                         [&](const std::wstring& fresh) { return CopyFileW(from.c_str(), fresh.c_str(), FALSE); });
}

// The same with a plain loop of 1 MiB reads, each written in writes of `piece` bytes: what the size of
// a write alone costs.
bool LoopCopy(const std::wstring& from, const std::wstring& to, std::uint32_t piece, Marks& marks) {
    return ReplaceByCopy(to, marks, [&](const std::wstring& fresh) {
        UniqueHandle in(CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        UniqueHandle out(CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        if (!in || !out) return false;
        std::vector<std::uint8_t> block(1 << 20);
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(in.Get(), block.data(), static_cast<DWORD>(block.size()), &got, nullptr)) return false;
            if (got == 0) return true;
            if (!ztr::WriteAllInPieces(out.Get(), block.data(), got, piece)) return false;
        }
    });
}

// The engine itself, so that its swap step can be timed.
class TimedDocument : public EditableDocument {
public:
    using EditableDocument::WriteDocument;
};

// The moments the swap step is first reached and last left (it is tried again after letting go of
// handles where the system refuses to rename over an open file).
struct SwapMarks {
    double reached = -1;
    double left = -1;
};

ztr::FileSwap TimedSwap(const Marks& marks, SwapMarks& at) {
    ztr::FileSwap swap = ztr::FileSwap::System();
    swap.rename = [&marks, &at, rename = swap.rename](HANDLE file, const std::wstring& to, bool replace) {
        if (at.reached < 0) at.reached = Now() - marks.start;
        const bool done = rename(file, to, replace);
        const DWORD error = GetLastError();
        at.left = Now() - marks.start;
        SetLastError(error);
        return done;
    };
    return swap;
}

// One Save As over the previous round's file, with the progress callback the application passes.
// Marks: first chunk written, last chunk written, swap reached, swap done, returned.
template <class Edit>
bool TimedSave(const std::wstring& source, const std::wstring& to, Edit edit, Marks& marks) {
    TimedDocument doc;
    if (!doc.Open(source)) return false;
    edit(doc);
    SwapMarks swapAt;
    const ztr::FileSwap swap = TimedSwap(marks, swapAt);
    double first = -1, last = -1;
    SettleDisk();
    marks.Begin();
    const bool saved = doc.WriteDocument(
        to,
        [&](std::uint64_t, std::uint64_t) {
            last = Now() - marks.start;
            if (first < 0) first = last;
        },
        swap, true);
    marks.Mark();
    if (!saved) std::printf("  save failed: %ls\n", doc.LastError().c_str());
    if (first < 0 || swapAt.reached < 0) return false;
    marks.at.insert(marks.at.begin(), {first, last, swapAt.reached, swapAt.left});
    return saved;
}

void ThreeEdits(EditableDocument& doc) {
    doc.OverwriteByte(12345, 0x5A);
    doc.InsertBytes(kSize / 2, {1, 2, 3, 4});
    doc.DeleteRange(kSize - 1000, 10);
}

void ScatteredEdits(EditableDocument& doc) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 1000000; ++i) doc.OverwriteByte(rng() % kSize, static_cast<std::uint8_t>(rng()));
}

double Ms(double seconds) { return seconds * 1e3; }

// Ratios of one column to the copy over the rounds: the worst and the median.
void PrintSpread(const char* what, std::vector<double> ratios) {
    std::sort(ratios.begin(), ratios.end());
    std::printf("  %-47s worst %.2fx, median %.2fx\n", what, ratios.back(), ratios[ratios.size() / 2]);
}

// Rounds of the table: 5, or ZTR_SAVE_BENCH_ROUNDS.
int RoundCount() {
    wchar_t text[16] = {};
    const DWORD n = GetEnvironmentVariableW(L"ZTR_SAVE_BENCH_ROUNDS", text, 16);
    const int rounds = n > 0 && n < 16 ? _wtoi(text) : 0;
    return rounds > 0 ? rounds : 5;
}

// The per-round table: each save beside the copy of the same round, with the phases of both, and the
// plain loop with large and with small writes.
bool RoundTable(const std::wstring& source, const std::wstring& copy, const std::wstring& saved) {
    std::printf("Save As of a page-cached 1 GiB file with 3 edits, each round beside a flushed copy that replaces\n"
                "its destination as the save does, and a 1 MiB read loop writing 1 MiB or 64 KiB at a time (ms):\n");
    std::printf("  round    copy = copy+flush+rename     save = first+write+flush,check+rename+reopen  ratio"
                "   loop 1 MiB  64 KiB\n");
    bool ok = true;
    std::vector<double> saves, large, small;
    for (int round = 1, rounds = RoundCount(); round <= rounds; ++round) {
        Marks c, s, l, m;
        ok = FlushedCopy(source, copy, c) && ok;
        ok = TimedSave(source, saved, ThreeEdits, s) && ok;
        ok = LoopCopy(source, copy, 1 << 20, l) && ok;
        ok = LoopCopy(source, copy, 1 << 16, m) && ok;
        if (c.Total() <= 0) continue;
        saves.push_back(s.Total() / c.Total());
        large.push_back(l.Total() / c.Total());
        small.push_back(m.Total() / c.Total());
        std::printf(
            "  %5d  %6.0f = %4.0f +%5.0f +%5.0f    %6.0f = %5.0f +%5.0f +%5.0f +%5.0f +%5.0f  %5.2fx  %6.0f  %6.0f\n",
            round, Ms(c.Total()), Ms(c.Phase(0)), Ms(c.Phase(1)), Ms(c.Phase(2)), Ms(s.Total()), Ms(s.Phase(0)),
            Ms(s.Phase(1)), Ms(s.Phase(2)), Ms(s.Phase(3)), Ms(s.Phase(4)), saves.back(), Ms(l.Total()), Ms(m.Total()));
    }
    if (saves.empty()) return false;
    std::printf("Each round beside the flushed copy of the same round:\n");
    PrintSpread("Save As", saves);
    PrintSpread("loop writing 1 MiB at a time", large);
    // The same job as the copy's: how far the machine alone moves two equal copies apart in this run.
    PrintSpread("loop writing 64 KiB at a time (the copy's job)", small);
    return ok;
}

// Many overwrites: three rounds, the fastest and the median, beside the fastest copy of the same run.
bool ScatteredFigures(const std::wstring& source, const std::wstring& copy, const std::wstring& saved) {
    std::vector<double> copies, saves;
    bool ok = true;
    for (int round = 0; round < 3; ++round) {
        Marks c, s;
        ok = FlushedCopy(source, copy, c) && TimedSave(source, saved, ScatteredEdits, s) && ok;
        copies.push_back(c.Total());
        saves.push_back(s.Total());
    }
    std::sort(copies.begin(), copies.end());
    std::sort(saves.begin(), saves.end());
    std::printf("Save As, 1,000,000 scattered overwrites: %.0f/%.0f ms (min/median), %.2fx the fastest copy "
                "(%.0f ms)\n",
                Ms(saves[0]), Ms(saves[1]), saves[0] / copies[0], Ms(copies[0]));
    return ok;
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
    // Both destinations exist before the first round, so that every round replaces a file.
    bool ok = CopyFileW(source.c_str(), copy.c_str(), FALSE) && CopyFileW(source.c_str(), saved.c_str(), FALSE);
    ok = RoundTable(source, copy, saved) && ok;
    ok = ScatteredFigures(source, copy, saved) && ok;
    if (!ok) std::printf("  (a copy or a save FAILED)\n");
    DeleteFileW(copy.c_str());
    DeleteFileW((copy + L".new").c_str());
    DeleteFileW(saved.c_str());
    DeleteFileW(source.c_str());
    return ok ? 0 : 1;
}
