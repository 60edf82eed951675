// Start-up to first content and resident memory of Zantor.exe on a 1 KiB file and on a 16 GiB sparse file,
// beside the cheapest program that shows a line of text: one window, one GDI monospace font (MinimalWindow.cpp).
// Both programs lie beside this one and answer WM_APP + 23 with the system time of their first frame; the bench
// subtracts the process's creation time from it, because neither an idle wait nor an empty update region tells
// under Wine when a frame is on the screen. Memory is taken right after the first frame: the working set, and
// the committed private bytes summed over the process's address space (Wine reports PrivateUsage as 0).
// Zantor runs as two portable copies, each with its own settings file, so that the figures do not depend on what
// the prefix's settings happen to say: one with every side window closed, one with the defaults (the data
// inspector open).
// With ZANTOR_STARTUP_TRACE=<Windows path of a file> in the environment, Zantor appends there the time of each of
// its start-up steps in every round (src/base/StartupTrace.h).
#include "BenchSupport.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr UINT kFirstFrameTimeMessage = WM_APP + 23;
constexpr int kRounds = 7;

std::wstring BesideThisProgram(const wchar_t* name) {
    std::vector<wchar_t> buffer(32768);
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    return (std::filesystem::path(std::wstring(buffer.data(), length)).parent_path() / name).wstring();
}

bool MakeFile(const std::wstring& path, std::uint64_t size, bool fill) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    if (fill) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
        DWORD written = 0;
        ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
             written == bytes.size();
    } else {
        // Only the length is set: the file system keeps it sparse.
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(size);
        ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    }
    CloseHandle(file);
    return ok;
}

std::uint64_t Ticks(const FILETIME& t) {
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

struct Round {
    bool ok = false;
    double firstFrameMs = 0.0;
    double workingSetMiB = 0.0;
    double peakWorkingSetMiB = 0.0;
    double privateMiB = 0.0;
    const char* failure = "";
};

// Committed private memory of the process, region by region.
double PrivateMiB(HANDLE process) {
    std::uint64_t total = 0;
    MEMORY_BASIC_INFORMATION region{};
    for (const char* at = nullptr;
         VirtualQueryEx(process, at, &region, sizeof(region)) == sizeof(region);
         at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        if (region.RegionSize == 0) break;
    }
    return static_cast<double>(total) / (1024.0 * 1024.0);
}

void Close(const PROCESS_INFORMATION& info, HWND window) {
    if (window) PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(info.hProcess, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, 5000);
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

Round StartOnce(const std::wstring& program, const wchar_t* className, const std::wstring& file) {
    Round round;
    std::wstring line = L"\"" + program + L"\"";
    if (!file.empty()) line += L" \"" + file + L"\"";
    std::vector<wchar_t> writable(line.begin(), line.end());
    writable.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
        round.failure = "cannot start the program";
        return round;
    }
    HWND window = nullptr;
    std::uint64_t firstFrame = 0;
    const ULONGLONG deadline = GetTickCount64() + 60000;
    while (firstFrame == 0 && GetTickCount64() < deadline) {
        if (WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0) {
            round.failure = "the program ended before its first frame";
            break;
        }
        if (!window) window = ztr::bench::FindProcessWindow(info.dwProcessId, className);
        DWORD_PTR answer = 0;
        if (window && SendMessageTimeoutW(window, kFirstFrameTimeMessage, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer))
            firstFrame = static_cast<std::uint64_t>(answer);
        if (firstFrame == 0) Sleep(1);
    }
    if (firstFrame != 0) {
        PROCESS_MEMORY_COUNTERS memory{};
        memory.cb = sizeof(memory);
        FILETIME created{}, exited{}, kernel{}, user{};
        if (GetProcessTimes(info.hProcess, &created, &exited, &kernel, &user) &&
            GetProcessMemoryInfo(info.hProcess, &memory, sizeof(memory))) {
            round.ok = true;
            round.firstFrameMs = static_cast<double>(static_cast<std::int64_t>(firstFrame - Ticks(created))) / 10000.0;
            round.workingSetMiB = static_cast<double>(memory.WorkingSetSize) / (1024.0 * 1024.0);
            round.peakWorkingSetMiB = static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0);
            round.privateMiB = PrivateMiB(info.hProcess);
        } else {
            round.failure = "no process times or memory counters";
        }
    } else if (!*round.failure) {
        round.failure = window ? "no first frame within 60 s" : "no window within 60 s";
    }
    Close(info, window);
    return round;
}

struct Subject {
    const char* label = "";
    std::wstring program;
    const wchar_t* className = L"";
    std::wstring file;
    std::vector<double> times, memory, peaks, privates;
    const char* failure = nullptr;
    double medianMs = 0.0, medianMiB = 0.0, medianPrivateMiB = 0.0;
};

// A copy of Zantor.exe and the folders it reads, marked portable, beside a settings file of its own.
std::wstring StagePortableCopy(const std::filesystem::path& dir, const std::wstring& program, bool inspector) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path from = std::filesystem::path(program).parent_path();
    std::filesystem::copy_file(program, dir / L"Zantor.exe", ec);
    if (ec) return {};
    for (const wchar_t* sub : {L"resources", L"patterns"})
        if (std::filesystem::is_directory(from / sub))
            std::filesystem::copy(from / sub, dir / sub, std::filesystem::copy_options::recursive, ec);
    FILE* marker = _wfopen((dir / L"zantor.portable").c_str(), L"wb");
    FILE* settings = _wfopen((dir / L"zantor.settings.json").c_str(), L"wb");
    if (marker) std::fclose(marker);
    if (!settings) return {};
    std::fprintf(settings,
                 "{ \"analysis\": { \"dataInspector\": { \"visible\": %s }, \"structView\": { \"visible\": false },"
                 " \"overview\": { \"visible\": false }, \"strings\": { \"visible\": false } } }\n",
                 inspector ? "true" : "false");
    std::fclose(settings);
    return (dir / L"Zantor.exe").wstring();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void Print(Subject& s) {
    if (s.failure) {
        std::printf("%-28s failed: %s\n", s.label, s.failure);
        return;
    }
    s.medianMs = Median(s.times);
    s.medianMiB = Median(s.memory);
    s.medianPrivateMiB = Median(s.privates);
    std::printf("%-28s %7.1f %7.1f %7.1f   %7.1f %7.1f %7.1f   %7.1f %7.1f\n", s.label, Min(s.times), s.medianMs,
                *std::max_element(s.times.begin(), s.times.end()), Min(s.memory), s.medianMiB, Median(s.peaks),
                Min(s.privates), s.medianPrivateMiB);
}

void PrintRatios(const Subject& zantor, const Subject& minimal) {
    if (zantor.failure || minimal.failure || minimal.medianMs <= 0.0 || minimal.medianMiB <= 0.0) return;
    const double time = zantor.medianMs / minimal.medianMs;
    const double memory = zantor.medianMiB / minimal.medianMiB;
    const double privateBytes = minimal.medianPrivateMiB > 0.0 ? zantor.medianPrivateMiB / minimal.medianPrivateMiB : 0.0;
    std::printf("%-28s start-up %.2f x minimal (goal <= 1.5: %s)   working set %.2f x (goal <= 1.5: %s)"
                "   private bytes %.2f x\n",
                zantor.label, time, time <= 1.5 ? "met" : "MISSED", memory, memory <= 1.5 ? "met" : "MISSED",
                privateBytes);
}

} // namespace

int main() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    const std::filesystem::path dir = std::filesystem::path(temp) / L"zantor-startup-bench";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::wstring small = (dir / L"small-1KiB.bin").wstring();
    const std::wstring huge = (dir / L"sparse-16GiB.bin").wstring();
    if (!MakeFile(small, 1024, true) || !MakeFile(huge, std::uint64_t{16} << 30, false)) {
        std::printf("cannot create the sample files in %ls\n", dir.c_str());
        return 1;
    }
    const std::wstring built = BesideThisProgram(L"Zantor.exe");
    const std::wstring closed = StagePortableCopy(dir / L"closed", built, false);
    const std::wstring inspector = StagePortableCopy(dir / L"inspector", built, true);
    if (closed.empty() || inspector.empty()) {
        std::printf("cannot stage the portable copies of Zantor in %ls\n", dir.c_str());
        return 1;
    }
    const std::wstring minimal = BesideThisProgram(L"minimal_window_bench_app.exe");
    std::vector<Subject> subjects(5);
    auto describe = [](Subject& s, const char* label, const std::wstring& program, const wchar_t* className,
                       const std::wstring& file) {
        s.label = label;
        s.program = program;
        s.className = className;
        s.file = file;
    };
    describe(subjects[0], "minimal GDI window", minimal, L"ZantorBench.MinimalWindow", small);
    describe(subjects[1], "Zantor, 1 KiB, sides closed", closed, L"Zantor.MainWindow", small);
    describe(subjects[2], "Zantor, 16 GiB, sides closed", closed, L"Zantor.MainWindow", huge);
    describe(subjects[3], "Zantor, 1 KiB, inspector", inspector, L"Zantor.MainWindow", small);
    describe(subjects[4], "Zantor, 16 GiB, inspector", inspector, L"Zantor.MainWindow", huge);

    std::printf("Process creation to first frame (as each program reports it) and memory then; %d rounds, "
                "the programs taking turns\n",
                kRounds);
    // Turns, so that a busy moment of the machine falls on all programs alike; round 0 loads the libraries
    // from disk and is not counted.
    for (int round = 0; round <= kRounds; ++round) {
        for (Subject& s : subjects) {
            if (s.failure) continue;
            const Round r = StartOnce(s.program, s.className, s.file);
            if (!r.ok) {
                s.failure = r.failure;
            } else if (round > 0) {
                s.times.push_back(r.firstFrameMs);
                s.memory.push_back(r.workingSetMiB);
                s.peaks.push_back(r.peakWorkingSetMiB);
                s.privates.push_back(r.privateMiB);
            }
        }
    }
    std::printf("%-28s %23s   %23s   %15s\n", "", "first frame ms", "working set MiB", "private MiB");
    std::printf("%-28s %7s %7s %7s   %7s %7s %7s   %7s %7s\n", "", "min", "median", "max", "min", "median", "peak",
                "min", "median");
    for (Subject& s : subjects) Print(s);
    for (std::size_t i = 1; i < subjects.size(); ++i) PrintRatios(subjects[i], subjects[0]);
    std::filesystem::remove_all(dir, ec);
    return 0;
}
