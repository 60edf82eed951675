// Compare of two page-cached 1 GiB files through the worker, as the window drives it (a message loop on
// this thread reads the blocks, the worker compares them). Beside it, in the same run: raw ReadFile of
// both files, a block of each in turn, into two reused buffers; native `cmp -l` (every differing byte) on
// the same pair; and the aligned compare of a pair with 1,000 random insertions and deletions. Last, the
// memory of the process while it compares two sparse 16 GiB files, beside its memory with both open and
// no compare; and the memory of Zantor.exe itself comparing them, beside its memory with one open.
#include "compare/CompareWorker.h"
#include "compare/EqualOffsetScan.h"
#include "document/FileViewModel.h"

#include "BenchSupport.h"
#include "ProgramMemory.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using ztr::bench::Now;
using ztr::bench::Rounds;
using ztr::bench::Timing;

constexpr std::uint64_t kSize = 1ull << 30;
constexpr int kRounds = 3;
constexpr int kEdits = 1000;
constexpr UINT kMessage = WM_APP + 5;

struct Xorshift {
    std::uint64_t s;
    std::uint64_t Next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
};

// A's bytes, from one generator, so that each copy of A can be made again block by block.
void FillRandom(std::vector<std::uint8_t>& block, Xorshift& rng) {
    for (std::size_t i = 0; i + 8 <= block.size(); i += 8) {
        const std::uint64_t v = rng.Next();
        std::memcpy(block.data() + i, &v, 8);
    }
}

struct Edit {
    std::uint64_t at;     // offset in A
    std::uint32_t length; // 1 to 4096
    bool insert;
};

// Writes A, or A with single bytes changed at `changes`, or A with the insertions and deletions of `edits`.
bool WriteVariant(const std::wstring& path, const std::vector<std::uint64_t>& changes, const std::vector<Edit>& edits) {
    ztr::UniqueHandle h(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!h) return false;
    Xorshift rng{0x9E3779B97F4A7C15ull};
    std::mt19937 extra(5);
    std::vector<std::uint8_t> block(1 << 20), out;
    out.reserve(2 << 20);
    std::size_t change = 0, edit = 0;
    for (std::uint64_t done = 0; done < kSize; done += block.size()) {
        FillRandom(block, rng);
        while (change < changes.size() && changes[change] < done + block.size()) {
            block[changes[change] - done] ^= 0x5A;
            ++change;
        }
        out.clear();
        std::uint64_t from = 0;
        while (edit < edits.size() && edits[edit].at < done + block.size()) {
            const Edit& e = edits[edit];
            const std::uint64_t at = e.at - done;
            if (at >= from) out.insert(out.end(), block.begin() + static_cast<std::ptrdiff_t>(from), block.begin() + static_cast<std::ptrdiff_t>(at));
            if (e.insert) {
                for (std::uint32_t i = 0; i < e.length; ++i) out.push_back(static_cast<std::uint8_t>(extra()));
                from = std::max(from, at);
            } else {
                from = std::max(from, std::min<std::uint64_t>(at + e.length, block.size()));
            }
            ++edit;
        }
        out.insert(out.end(), block.begin() + static_cast<std::ptrdiff_t>(from), block.end());
        DWORD written = 0;
        if (!WriteFile(h.Get(), out.data(), static_cast<DWORD>(out.size()), &written, nullptr) || written != out.size())
            return false;
    }
    return true;
}

double RawReadBoth(const std::wstring& pathA, const std::wstring& pathB) {
    ztr::UniqueHandle a(CreateFileW(pathA.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ztr::UniqueHandle b(CreateFileW(pathB.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    std::vector<std::uint8_t> bufA(1 << 20), bufB(1 << 20);
    const double start = Now();
    for (;;) {
        DWORD gotA = 0, gotB = 0;
        const BOOL okA = ReadFile(a.Get(), bufA.data(), static_cast<DWORD>(bufA.size()), &gotA, nullptr);
        const BOOL okB = ReadFile(b.Get(), bufB.data(), static_cast<DWORD>(bufB.size()), &gotB, nullptr);
        if (!okA || !okB || (gotA == 0 && gotB == 0)) break;
    }
    return Now() - start;
}

// The working set and the committed private memory of this process now (Wine fills PagefileUsage where
// Windows fills PrivateUsage as well).
struct Memory {
    std::size_t workingSet = 0;
    std::size_t privateBytes = 0;
};
Memory MemoryNow() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters));
    return {counters.WorkingSetSize, counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage};
}
std::size_t PrivateBytes() { return MemoryNow().privateBytes; }

struct CompareResult {
    double seconds = -1;
    std::size_t ranges = 0;
    std::uint64_t differing = 0;
    std::size_t peakPrivate = 0;
    Memory before; // both documents open, no compare
    Memory peak;   // the most seen while comparing
};

// The window's side of a compare: answer the worker's messages until it ends.
CompareResult RunCompare(HWND window, const std::wstring& pathA, const std::wstring& pathB, ztr::CompareMode mode,
                         std::size_t blockSize = ztr::CompareWorker::kBlockSize) {
    ztr::FileViewModel a, b;
    CompareResult result;
    if (!a.Open(pathA) || !b.Open(pathB)) return result;
    result.before = MemoryNow();
    const auto sample = [&result] {
        const Memory now = MemoryNow();
        result.peak.workingSet = std::max(result.peak.workingSet, now.workingSet);
        result.peak.privateBytes = std::max(result.peak.privateBytes, now.privateBytes);
        result.peakPrivate = result.peak.privateBytes;
    };
    ztr::CompareWorker worker(kMessage, blockSize);
    const double start = Now();
    if (!worker.Start(window, ztr::SourceOf(a), ztr::SourceOf(b), mode)) return result;
    sample();
    double lastSample = Now();
    while (worker.Running()) {
        MSG message{};
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == kMessage)
                worker.Service();
            else
                DispatchMessageW(&message);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            worker.Service();
        }
        if (Now() - lastSample > 0.01) {
            sample();
            lastSample = Now();
        }
    }
    result.seconds = Now() - start;
    sample();
    const ztr::CompareStatus status = worker.Status();
    if (status.state != ztr::CompareState::Finished) {
        std::printf("  compare ended in state %d\n", static_cast<int>(status.state));
        result.seconds = -1;
    }
    result.ranges = status.rangeCount;
    result.differing = status.differingBytes;
    return result;
}

// The aligned scanner alone on this thread, reading straight into its buffers: the work without the
// hand-over between threads.
double ScannerAlone(const std::wstring& pathA, const std::wstring& pathB) {
    ztr::UniqueHandle files[2] = {
        ztr::UniqueHandle(CreateFileW(pathA.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)),
        ztr::UniqueHandle(CreateFileW(pathB.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr))};
    LARGE_INTEGER sizes[2];
    GetFileSizeEx(files[0].Get(), &sizes[0]);
    GetFileSizeEx(files[1].Get(), &sizes[1]);
    const double start = Now();
    ztr::AlignedScanner scanner(static_cast<std::uint64_t>(sizes[0].QuadPart), static_cast<std::uint64_t>(sizes[1].QuadPart),
                                1 << 20);
    std::vector<ztr::DiffRange> found;
    while (!scanner.Done()) {
        for (int k = 0; k < 2; ++k) {
            const auto side = static_cast<ztr::AlignedScanner::Side>(k);
            const std::span<std::uint8_t> region = scanner.Reserve(side, 1 << 20);
            if (region.empty()) continue;
            // After a long insertion or deletion the scanner goes back in the file that it matched.
            LARGE_INTEGER at{};
            at.QuadPart = static_cast<LONGLONG>(scanner.NextOffset(side) - region.size());
            SetFilePointerEx(files[k].Get(), at, nullptr, FILE_BEGIN);
            DWORD got = 0;
            ReadFile(files[k].Get(), region.data(), static_cast<DWORD>(region.size()), &got, nullptr);
            scanner.Commit(side, got);
        }
        scanner.Run(found);
    }
    return Now() - start;
}

// The equal-offset scan on this thread: ReadFile of a block of each into two reused buffers, then the scan.
double EqualScanAlone(const std::wstring& pathA, const std::wstring& pathB) {
    ztr::UniqueHandle a(CreateFileW(pathA.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ztr::UniqueHandle b(CreateFileW(pathB.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    std::vector<std::uint8_t> bufA(256 << 10), bufB(256 << 10);
    std::vector<ztr::DiffRange> found;
    const double start = Now();
    for (std::uint64_t offset = 0;; offset += bufA.size()) {
        DWORD gotA = 0, gotB = 0;
        if (!ReadFile(a.Get(), bufA.data(), static_cast<DWORD>(bufA.size()), &gotA, nullptr) ||
            !ReadFile(b.Get(), bufB.data(), static_cast<DWORD>(bufB.size()), &gotB, nullptr) || gotA == 0)
            break;
        ztr::ScanEqualOffsets(offset, bufA.data(), bufB.data(), std::min(gotA, gotB), 16, found);
    }
    return Now() - start;
}

// Wine's own path conversions; absent on Windows, where cmp is not run.
using UnixName = char*(CDECL*)(const wchar_t*);
using DosName = wchar_t*(CDECL*)(const char*);

std::string UnixPath(const std::wstring& path) {
    const auto convert = ztr::bench::WineFunction<UnixName>("wine_get_unix_file_name");
    if (!convert) return {};
    char* unix = convert(path.c_str());
    if (!unix) return {};
    std::string result(unix);
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

std::wstring DosPath(const char* path) {
    const auto convert = ztr::bench::WineFunction<DosName>("wine_get_dos_file_name");
    if (!convert) return {};
    wchar_t* dos = convert(path);
    if (!dos) return {};
    std::wstring result(dos);
    HeapFree(GetProcessHeap(), 0, dos);
    return result;
}

// One native `cmp -l` over the pair, timed by the shell that runs it: Wine cannot wait for a native
// process, so the script leaves its time in a file that is polled for. Negative when it cannot run. Its
// list goes to a file: told to write to /dev/null, cmp stops at the first difference.
double CmpSeconds(const std::wstring& shell, const std::string& a, const std::string& b, const std::string& timeFile,
                  const std::wstring& timeFileDos) {
    DeleteFileW(timeFileDos.c_str());
    const std::string script = "s=$(date +%s%N); cmp -l '" + a + "' '" + b + "' > '" + timeFile + ".out' 2>&1; e=$(date +%s%N); echo $((e - s)) > '" +
                               timeFile + ".part' && mv '" + timeFile + ".part' '" + timeFile + "'";
    std::wstring command = L"sh -c \"" + std::wstring(script.begin(), script.end()) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(shell.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    for (int waited = 0; waited < 300000; waited += 5) {
        if (ztr::UniqueHandle h(CreateFileW(timeFileDos.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)); h) {
            char text[64] = {};
            DWORD got = 0;
            ReadFile(h.Get(), text, sizeof(text) - 1, &got, nullptr);
            return std::strtod(text, nullptr) / 1e9;
        }
        Sleep(5);
    }
    return -1;
}

constexpr std::uint64_t kBigSize = 16ull << 30;
constexpr int kBigDifferences = 4000;
constexpr std::uint64_t kDataEvery = 64ull << 20; // a stretch of random bytes, the same in both files
constexpr DWORD kDataLength = 64 << 10;

bool WriteAt(HANDLE h, std::uint64_t offset, const void* bytes, DWORD length) {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    DWORD written = 0;
    return SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && WriteFile(h, bytes, length, &written, nullptr) &&
           written == length;
}

// A sparse file of kBigSize bytes: zeros but for kDataLength random bytes every kDataEvery, with single
// bytes changed at `changes`.
bool WriteSparse(const std::wstring& path, const std::vector<std::uint64_t>& changes) {
    ztr::UniqueHandle h(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!h) return false;
    DWORD returned = 0;
    // Where the file system has no such flag, the holes that extending the file leaves stay unwritten.
    DeviceIoControl(h.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(kBigSize);
    if (!SetFilePointerEx(h.Get(), end, nullptr, FILE_BEGIN) || !SetEndOfFile(h.Get())) return false;
    std::vector<std::uint8_t> data(kDataLength);
    std::size_t next = 0;
    for (std::uint64_t at = 0; at < kBigSize; at += kDataEvery) {
        Xorshift rng{at + 1};
        FillRandom(data, rng);
        for (; next < changes.size() && changes[next] < at + kDataLength; ++next) data[changes[next] - at] ^= 0x5A;
        if (!WriteAt(h.Get(), at, data.data(), kDataLength)) return false;
        const std::uint8_t nonZero = 0x5A;
        for (; next < changes.size() && changes[next] < at + kDataEvery; ++next) {
            if (!WriteAt(h.Get(), changes[next], &nonZero, 1)) return false;
        }
    }
    return true;
}

double MiB(std::size_t bytes) { return static_cast<double>(bytes) / 1048576.0; }

// Two sparse 16 GiB files with some thousands of differences: the process's memory while it compares them
// beside its memory with both documents open and no compare, plus what the ranges found take; then the
// same of Zantor.exe (`program`, when not empty), and only that when `programOnly`.
void BigCompareMemory(HWND window, const std::wstring& program, bool programOnly) {
    const std::wstring pathA = ztr::bench::TempPath(L"ztr-compare-bench-big-a.bin");
    const std::wstring pathB = ztr::bench::TempPath(L"ztr-compare-bench-big-b.bin");
    std::mt19937_64 rng(7);
    std::vector<std::uint64_t> changes(kBigDifferences);
    // Half in the random stretches, half among the zeros.
    for (std::size_t k = 0; k < changes.size(); ++k)
        changes[k] = k % 2 == 0 ? rng() % (kBigSize / kDataEvery) * kDataEvery + rng() % kDataLength : rng() % kBigSize;
    std::sort(changes.begin(), changes.end());
    const double made = Now();
    if (!WriteSparse(pathA, {}) || !WriteSparse(pathB, changes)) {
        std::printf("16 GiB: cannot write the sparse files\n");
        DeleteFileW(pathA.c_str());
        DeleteFileW(pathB.c_str());
        return;
    }
    std::printf("two sparse files of 16 GiB written in %.1f s (%d single bytes differ)\n", Now() - made,
                kBigDifferences);
    // The first pass over the holes is slower, whoever makes it.
    RawReadBoth(pathA, pathB);
    const double raw = RawReadBoth(pathA, pathB);
    std::printf("16 GiB raw ReadFile of both:  %7.0f ms  %6.0f MB/s\n", raw * 1e3,
                2.0 * static_cast<double>(kBigSize) / 1048576.0 / raw);
    for (ztr::CompareMode mode : {ztr::CompareMode::EqualOffsets, ztr::CompareMode::Aligned}) {
        if (programOnly) break;
        const CompareResult r = RunCompare(window, pathA, pathB, mode);
        const double rangeBytes = static_cast<double>(r.ranges * sizeof(ztr::DiffRange));
        const auto ratio = [&](std::size_t peak, std::size_t before) {
            return static_cast<double>(peak) / (static_cast<double>(before) + rangeBytes);
        };
        std::printf("16 GiB %s compare: %7.0f ms  %6.0f MB/s  %5.2fx raw ReadFile, %zu ranges (%.0f KiB of ranges)\n",
                    mode == ztr::CompareMode::Aligned ? "aligned     " : "equal-offset", r.seconds * 1e3,
                    2.0 * static_cast<double>(kBigSize) / 1048576.0 / r.seconds, raw / r.seconds, r.ranges,
                    rangeBytes / 1024.0);
        std::printf("  working set   %6.1f MiB without a compare, %6.1f MiB at most while comparing: %5.2fx (goal 1.2x)\n",
                    MiB(r.before.workingSet), MiB(r.peak.workingSet), ratio(r.peak.workingSet, r.before.workingSet));
        std::printf("  private bytes %6.1f MiB without a compare, %6.1f MiB at most while comparing: %5.2fx (goal 1.2x)\n",
                    MiB(r.before.privateBytes), MiB(r.peak.privateBytes), ratio(r.peak.privateBytes, r.before.privateBytes));
        std::printf("  the compare's own, beyond the ranges: %.1f MiB of working set, %.1f MiB private\n",
                    (static_cast<double>(r.peak.workingSet) - static_cast<double>(r.before.workingSet) - rangeBytes) / 1048576.0,
                    (static_cast<double>(r.peak.privateBytes) - static_cast<double>(r.before.privateBytes) - rangeBytes) / 1048576.0);
    }
    if (!program.empty()) ztr::bench::ProgramCompareMemory(program, pathA, pathB);
    DeleteFileW(pathA.c_str());
    DeleteFileW(pathB.c_str());
}

double MiBps(double seconds) { return 2.0 * static_cast<double>(kSize) / (1 << 20) / seconds; }

struct Paths {
    std::wstring a = ztr::bench::TempPath(L"ztr-compare-bench-a.bin");
    std::wstring same = ztr::bench::TempPath(L"ztr-compare-bench-b.bin");
    std::wstring moved = ztr::bench::TempPath(L"ztr-compare-bench-c.bin");
    std::wstring time = ztr::bench::TempPath(L"ztr-compare-bench-cmp.time");
};

// A, A with kEdits changed bytes and A with kEdits insertions and deletions; the bytes edited, 0 on failure.
std::uint64_t WriteThreeFiles(const Paths& paths) {
    std::mt19937_64 rng(1);
    std::vector<std::uint64_t> changes(kEdits);
    for (auto& c : changes) c = rng() % kSize;
    std::sort(changes.begin(), changes.end());
    std::vector<Edit> edits(kEdits);
    for (int i = 0; i < kEdits; ++i) {
        // One edit in each thousandth of the file, so that no two overlap.
        const std::uint64_t slot = kSize / kEdits;
        Edit e{i * slot + 8192 + rng() % (slot - 16384), static_cast<std::uint32_t>(1 + rng() % 4096), (rng() & 1) != 0};
        if ((e.at & 0xFFFFF) + e.length > 0x100000) e.at -= e.length; // within one written block
        edits[i] = e;
    }
    std::uint64_t editedBytes = 0;
    for (const Edit& e : edits) editedBytes += e.length;
    const double made = Now();
    if (!WriteVariant(paths.a, {}, {}) || !WriteVariant(paths.same, changes, {}) || !WriteVariant(paths.moved, {}, edits)) {
        std::printf("cannot write the files\n");
        return 0;
    }
    std::printf("three files of 1 GiB written in %.1f s: A, A with %d changed bytes, A with %d insertions and deletions "
                "(1 to 4096 bytes, %llu bytes in all)\n",
                Now() - made, kEdits, kEdits, static_cast<unsigned long long>(editedBytes));
    return editedBytes;
}

HWND MakeWindow() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZantorBench.Compare";
    RegisterClassExW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

// The 1 GiB compares beside raw ReadFile and native cmp.
void GiBCompares(HWND window, const Paths& paths, std::uint64_t editedBytes) {
    const std::wstring& pathA = paths.a;
    const std::wstring& pathSame = paths.same;
    const std::wstring& pathMoved = paths.moved;
    const std::wstring& timePath = paths.time;
    RawReadBoth(pathA, pathSame); // into the page cache
    RawReadBoth(pathA, pathMoved);
    const Timing raw = Rounds(kRounds, [&] { return RawReadBoth(pathA, pathSame); });
    std::printf("raw ReadFile of both, 1 MiB of each in turn: %6.0f/%6.0f ms  %6.0f MB/s\n", raw.min * 1e3,
                raw.median * 1e3, MiBps(raw.min));

    const std::string unixA = UnixPath(pathA), unixSame = UnixPath(pathSame), unixTime = UnixPath(timePath);
    const std::wstring shell = DosPath("/bin/sh");
    Timing cmp{-1, -1};
    if (!unixA.empty() && !unixSame.empty() && !unixTime.empty() && !shell.empty()) {
        cmp = Rounds(kRounds, [&] { return CmpSeconds(shell, unixA, unixSame, unixTime, timePath); });
        std::printf("native cmp -l of the pair:                    %6.0f/%6.0f ms  %6.0f MB/s\n", cmp.min * 1e3,
                    cmp.median * 1e3, MiBps(cmp.min));
    } else {
        std::printf("native cmp: not under Wine, not run\n");
    }

    const std::size_t idle = PrivateBytes();
    CompareResult equal;
    const Timing equalTime = Rounds(kRounds, [&] {
        equal = RunCompare(window, pathA, pathSame, ztr::CompareMode::EqualOffsets);
        return equal.seconds;
    });
    std::printf("equal-offset compare:                         %6.0f/%6.0f ms  %6.0f MB/s  %5.2fx raw ReadFile",
                equalTime.min * 1e3, equalTime.median * 1e3, MiBps(equalTime.min), raw.min / equalTime.min);
    if (cmp.min > 0) std::printf("  %5.2fx as fast as cmp", cmp.min / equalTime.min);
    std::printf("\n  %zu ranges, %llu bytes differ; committed memory %.1f MiB idle, %.1f MiB at most while comparing\n",
                equal.ranges, static_cast<unsigned long long>(equal.differing), idle / 1048576.0,
                equal.peakPrivate / 1048576.0);

    const Timing scanAlone = Rounds(kRounds, [&] { return EqualScanAlone(pathA, pathSame); });
    std::printf("the equal-offset scan alone, on one thread:   %6.0f/%6.0f ms  %5.2fx raw ReadFile\n", scanAlone.min * 1e3,
                scanAlone.median * 1e3, raw.min / scanAlone.min);

    CompareResult aligned;
    const Timing alignedTime = Rounds(kRounds, [&] {
        aligned = RunCompare(window, pathA, pathMoved, ztr::CompareMode::Aligned);
        return aligned.seconds;
    });
    std::printf("aligned compare, %d insertions and deletions: %6.0f/%6.0f ms  %6.0f MB/s  %5.2fx the equal-offset time\n",
                kEdits, alignedTime.min * 1e3, alignedTime.median * 1e3, MiBps(alignedTime.min),
                alignedTime.min / equalTime.min);
    std::printf("  %zu ranges, %llu bytes differ (%llu edited); committed memory %.1f MiB at most while comparing\n",
                aligned.ranges, static_cast<unsigned long long>(aligned.differing),
                static_cast<unsigned long long>(editedBytes), aligned.peakPrivate / 1048576.0);

    const Timing alone = Rounds(kRounds, [&] { return ScannerAlone(pathA, pathMoved); });
    std::printf("the aligned scanner alone, on one thread:     %6.0f/%6.0f ms\n", alone.min * 1e3, alone.median * 1e3);

    const CompareResult shifted = RunCompare(window, pathA, pathMoved, ztr::CompareMode::EqualOffsets);
    std::printf("equal-offset compare of the same pair:        %6.0f ms, %zu ranges, %llu bytes differ\n",
                shifted.seconds * 1e3, shifted.ranges, static_cast<unsigned long long>(shifted.differing));
}

std::wstring BesideThisProgram(const wchar_t* name) {
    std::vector<wchar_t> buffer(32768);
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    return (std::filesystem::path(std::wstring(buffer.data(), length)).parent_path() / name).wstring();
}

} // namespace

// With the argument "memory", only the 16 GiB compares run, in this process and in Zantor.exe; with
// "program", only Zantor.exe's; with "speed", only the 1 GiB compares. A second argument names Zantor.exe, else the one beside this program.
int wmain(int argc, wchar_t** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const bool programOnly = argc > 1 && std::wstring(argv[1]) == L"program";
    const bool memoryOnly = programOnly || (argc > 1 && std::wstring(argv[1]) == L"memory");
    std::wstring program = argc > 2 ? argv[2] : BesideThisProgram(L"Zantor.exe");
    if (GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::printf("no Zantor.exe at %ls: its compare is not measured\n", program.c_str());
        program.clear();
    }
    const bool speedOnly = argc > 1 && std::wstring(argv[1]) == L"speed";
    const HWND window = MakeWindow();
    if (!memoryOnly) {
        const Paths paths;
        const std::uint64_t editedBytes = WriteThreeFiles(paths);
        if (editedBytes == 0) return 1;
        GiBCompares(window, paths, editedBytes);
        DeleteFileW(paths.a.c_str());
        DeleteFileW(paths.same.c_str());
        DeleteFileW(paths.moved.c_str());
        DeleteFileW(paths.time.c_str());
        DeleteFileW((paths.time + L".out").c_str());
    }
    if (!speedOnly) BigCompareMemory(window, program, programOnly);
    DestroyWindow(window);
    return 0;
}
