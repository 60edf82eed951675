// The program's memory is read from outside, as another process sees it: the working set from the process's
// counters, the committed private bytes summed region by region (Wine leaves PrivateUsage at 0). Both are
// sampled while the program runs and their highest values kept. The compare's end is read from its status
// line, in the English the staged settings ask for.
#include "ProgramMemory.h"

#include "base/UniqueHandle.h"
#include "compare/CompareWorker.h"
#include "compare/DiffRange.h"

#include "BenchSupport.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace ztr::bench {
namespace {

namespace fs = std::filesystem;

constexpr UINT kFirstFrameTimeMessage = WM_APP + 23;
constexpr DWORD kSampleMs = 50;
constexpr ULONGLONG kCompareTimeoutMs = 20 * 60 * 1000;

struct Peak {
    std::size_t workingSet = 0;
    std::size_t privateBytes = 0;
    std::size_t counterPeakWorkingSet = 0; // the process's own peak, between samples as well
};

std::size_t PrivateBytesOf(HANDLE process) {
    std::size_t total = 0;
    MEMORY_BASIC_INFORMATION region{};
    for (const char* at = nullptr; VirtualQueryEx(process, at, &region, sizeof(region)) == sizeof(region);
         at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        if (region.RegionSize == 0) break;
    }
    return total;
}

void Sample(HANDLE process, Peak& peak) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (GetProcessMemoryInfo(process, &counters, sizeof(counters))) {
        peak.workingSet = std::max(peak.workingSet, counters.WorkingSetSize);
        peak.counterPeakWorkingSet = std::max(peak.counterPeakWorkingSet, counters.PeakWorkingSetSize);
    }
    peak.privateBytes = std::max(peak.privateBytes, PrivateBytesOf(process));
}

// A copy of the program in a folder of its own, marked portable, with settings that ask for English only.
std::wstring Stage(const std::wstring& program) {
    const fs::path from = fs::path(program).parent_path();
    const fs::path to = fs::path(TempPath(L"ztr-compare-bench-app"));
    std::error_code error;
    fs::remove_all(to, error);
    fs::create_directories(to, error);
    fs::copy_file(program, to / L"Zantor.exe", error);
    if (error) return {};
    for (const wchar_t* folder : {L"resources", L"patterns"}) {
        if (fs::is_directory(from / folder, error))
            fs::copy(from / folder, to / folder, fs::copy_options::recursive, error);
    }
    UniqueHandle marker(CreateFileW((to / L"zantor.portable").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    UniqueHandle settings(
        CreateFileW((to / L"zantor.settings.json").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    const char text[] = "{ \"language\": \"en-US\" }\n";
    DWORD written = 0;
    if (!marker || !settings || !WriteFile(settings.Get(), text, sizeof(text) - 1, &written, nullptr)) return {};
    return (to / L"Zantor.exe").wstring();
}

std::wstring TextOf(HWND window) {
    wchar_t text[512] = {};
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &got))
        return {};
    return text;
}

// The compare window's status line is the one of its labels that speaks of the compare.
std::wstring StatusOf(HWND compare) {
    for (HWND label = FindWindowExW(compare, nullptr, L"Static", nullptr); label != nullptr;
         label = FindWindowExW(compare, label, L"Static", nullptr)) {
        std::wstring text = TextOf(label);
        for (const wchar_t* start : {L"Differences:", L"Comparing", L"No difference", L"Waiting", L"There is",
                                     L"A file", L"Canceled", L"The same file"})
            if (text.rfind(start, 0) == 0) return text;
    }
    return {};
}

// What the status line says once the compare has ended, whatever its outcome.
bool Over(const std::wstring& status) {
    for (const wchar_t* start : {L"Differences:", L"No difference", L"There is", L"A file", L"The same file"})
        if (status.rfind(start, 0) == 0) return true;
    return false;
}

// The count that "Differences: 4,000   Differing bytes: ..." gives, or -1 when it says no count.
long long CountIn(const std::wstring& status) {
    const std::wstring key = L"Differences:";
    if (status.rfind(key, 0) != 0) return -1;
    long long count = 0;
    std::size_t i = key.size();
    while (i < status.size() && status[i] == L' ') ++i;
    for (; i < status.size() && (iswdigit(status[i]) || status[i] == L','); ++i)
        if (status[i] != L',') count = count * 10 + (status[i] - L'0');
    return count;
}

class Run {
public:
    ~Run() { Stop(); }
    bool Start(const std::wstring& program, const std::wstring& arguments);
    HWND WaitFor(const wchar_t* className, ULONGLONG timeoutMs);
    // Samples until the first frame is out and then for `settleMs`; false when it never came.
    bool WaitForFirstFrame(HWND main, DWORD settleMs);
    HANDLE Process() const { return info.hProcess; }
    DWORD Id() const { return info.dwProcessId; }
    bool Ended() const { return WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0; }
    void Stop();
    Peak peak;

private:
    PROCESS_INFORMATION info{};
};

bool Run::Start(const std::wstring& program, const std::wstring& arguments) {
    std::wstring line = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    return CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
}

HWND Run::WaitFor(const wchar_t* className, ULONGLONG timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (GetTickCount64() < deadline && !Ended()) {
        Sample(info.hProcess, peak);
        if (HWND found = FindProcessWindow(info.dwProcessId, className, true)) return found;
        Sleep(kSampleMs);
    }
    return nullptr;
}

bool Run::WaitForFirstFrame(HWND main, DWORD settleMs) {
    const ULONGLONG deadline = GetTickCount64() + 60000;
    DWORD_PTR answer = 0;
    while (answer == 0 && GetTickCount64() < deadline && !Ended()) {
        if (!SendMessageTimeoutW(main, kFirstFrameTimeMessage, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer)) answer = 0;
        Sample(info.hProcess, peak);
        if (answer == 0) Sleep(kSampleMs);
    }
    for (DWORD waited = 0; waited < settleMs; waited += kSampleMs) {
        Sleep(kSampleMs);
        Sample(info.hProcess, peak);
    }
    return answer != 0;
}

void Run::Stop() {
    if (info.hProcess == nullptr) return;
    // The program is ours and its state of no use: it ends at once, without a question about its settings.
    TerminateProcess(info.hProcess, 0);
    WaitForSingleObject(info.hProcess, 10000);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    info = {};
}

double MiB(double bytes) { return bytes / 1048576.0; }

// The program with A open and nothing else: the yardstick.
bool Baseline(const std::wstring& program, const std::wstring& pathA, Peak& peak) {
    Run run;
    if (!run.Start(program, L"\"" + pathA + L"\"")) return false;
    const HWND main = run.WaitFor(L"Zantor.MainWindow", 60000);
    if (main == nullptr || !run.WaitForFirstFrame(main, 2000)) return false;
    peak = run.peak;
    return true;
}

struct CompareRun {
    bool ok = false;
    double seconds = 0;
    long long ranges = -1;
    std::wstring status;
    Peak peak;
};

// Picks the mode in the window's mode box as the user does, which starts the compare anew in that mode.
void ChooseAligned(HWND compare) {
    const HWND box = FindWindowExW(compare, nullptr, L"ComboBox", nullptr);
    if (box == nullptr) return;
    SendMessageW(box, CB_SETCURSEL, 1, 0);
    SendMessageW(compare, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
}

CompareRun CompareOnce(const std::wstring& program, const std::wstring& pathA, const std::wstring& pathB, bool aligned) {
    CompareRun result;
    Run run;
    if (!run.Start(program, L"--compare \"" + pathA + L"\" \"" + pathB + L"\"")) return result;
    const double start = Now();
    const HWND compare = run.WaitFor(L"Zantor.Compare", 60000);
    if (compare == nullptr) return result;
    if (aligned) ChooseAligned(compare);
    const ULONGLONG deadline = GetTickCount64() + kCompareTimeoutMs;
    while (GetTickCount64() < deadline && !run.Ended()) {
        Sample(run.Process(), run.peak);
        result.status = StatusOf(compare);
        if (Over(result.status)) break;
        Sleep(kSampleMs);
    }
    result.seconds = Now() - start;
    // What the window does on the end (its views and list repainted) counts as well.
    for (DWORD waited = 0; waited < 1500; waited += kSampleMs) {
        Sleep(kSampleMs);
        Sample(run.Process(), run.peak);
    }
    result.ranges = result.status.rfind(L"The same file", 0) == 0 ? 0 : CountIn(result.status);
    result.ok = result.ranges >= 0;
    result.peak = run.peak;
    return result;
}

void PrintRatio(const char* what, std::size_t without, std::size_t with, double rangeBytes) {
    const double ratio = static_cast<double>(with) / (static_cast<double>(without) + rangeBytes);
    std::printf("  %-24s %6.1f MiB without a compare, %6.1f MiB at most while comparing: %5.2fx (goal 1.2x: %s)\n",
                what, MiB(static_cast<double>(without)), MiB(static_cast<double>(with)), ratio,
                ratio <= 1.2 ? "met" : "MISSED");
}

double Beyond(std::size_t with, std::size_t without) { return MiB(static_cast<double>(with) - static_cast<double>(without)); }

// Where the compare's memory goes: the window, its views and the second document (what comparing a file
// with itself takes, which ends before the worker has a buffer), and the rest: the worker and its scanner.
void PrintParts(const Peak& without, const Peak& window, const CompareRun& r, double rangeBytes) {
    const double buffers = 2.0 * CompareWorker::kSlots * CompareWorker::kBlockSize;
    std::printf("  beyond the program with one file: %+.1f MiB working set, %+.1f MiB private, of which\n",
                Beyond(r.peak.workingSet, without.workingSet), Beyond(r.peak.privateBytes, without.privateBytes));
    std::printf("    window, views, second document: %+.1f MiB working set, %+.1f MiB private\n",
                Beyond(window.workingSet, without.workingSet), Beyond(window.privateBytes, without.privateBytes));
    std::printf("    worker, scanner and ranges:     %+.1f MiB working set, %+.1f MiB private "
                "(read buffers %.1f MiB, ranges %.2f MiB once)\n",
                Beyond(r.peak.workingSet, window.workingSet), Beyond(r.peak.privateBytes, window.privateBytes),
                MiB(buffers), MiB(rangeBytes));
}

void PrintCompare(const char* mode, const CompareRun& r, const Peak& without, const Peak& window) {
    if (!r.ok) {
        std::printf("Zantor.exe --compare, %s: no result (status \"%ls\")\n", mode, r.status.c_str());
        return;
    }
    const double rangeBytes = static_cast<double>(r.ranges) * sizeof(DiffRange);
    std::printf("Zantor.exe --compare, %s: %.1f s from the start, %lld ranges (%.0f KiB of ranges at %zu bytes)\n", mode,
                r.seconds, r.ranges, rangeBytes / 1024.0, sizeof(DiffRange));
    std::printf("  beside the program with one file open:\n");
    PrintRatio("working set (sampled)", without.workingSet, r.peak.workingSet, rangeBytes);
    PrintRatio("working set (own peak)", without.counterPeakWorkingSet, r.peak.counterPeakWorkingSet, rangeBytes);
    PrintRatio("private bytes (sampled)", without.privateBytes, r.peak.privateBytes, rangeBytes);
    // The same window showing both files with no compare running: what the compare itself adds.
    std::printf("  beside the program showing both files side by side, not comparing:\n");
    PrintRatio("working set (sampled)", window.workingSet, r.peak.workingSet, rangeBytes);
    PrintRatio("private bytes (sampled)", window.privateBytes, r.peak.privateBytes, rangeBytes);
    PrintParts(without, window, r, rangeBytes);
}

// What one more thread that does nothing commits here: the worker's stack is part of the compare's private
// bytes, and where the whole reserve is committed at once (Wine), it is counted whole though barely touched.
double ThreadStackMiB() {
    const std::size_t before = PrivateBytesOf(GetCurrentProcess());
    UniqueHandle go(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::size_t during = before;
    std::thread idle([&go] { WaitForSingleObject(go.Get(), INFINITE); });
    during = PrivateBytesOf(GetCurrentProcess());
    SetEvent(go.Get());
    idle.join();
    return Beyond(during, before);
}

} // namespace

void ProgramCompareMemory(const std::wstring& program, const std::wstring& pathA, const std::wstring& pathB) {
    const std::wstring staged = Stage(program);
    if (staged.empty()) {
        std::printf("Zantor.exe: cannot stage a copy of %ls\n", program.c_str());
        return;
    }
    Peak without;
    if (!Baseline(staged, pathA, without)) {
        std::printf("Zantor.exe: no first frame with the first file open\n");
        return;
    }
    std::printf("Zantor.exe, first file open, no compare: working set %.1f MiB (its own peak %.1f MiB), "
                "private %.1f MiB\n",
                MiB(static_cast<double>(without.workingSet)), MiB(static_cast<double>(without.counterPeakWorkingSet)),
                MiB(static_cast<double>(without.privateBytes)));
    const CompareRun itself = CompareOnce(staged, pathA, pathA, false);
    if (!itself.ok) std::printf("Zantor.exe --compare A A: no result (status \"%ls\")\n", itself.status.c_str());
    std::printf("Zantor.exe --compare A A (the compare window, no work): working set %.1f MiB, private %.1f MiB\n",
                MiB(static_cast<double>(itself.peak.workingSet)), MiB(static_cast<double>(itself.peak.privateBytes)));
    std::printf("(a thread that waits commits %+.1f MiB private on this system: the worker's stack)\n", ThreadStackMiB());
    PrintCompare("equal-offset", CompareOnce(staged, pathA, pathB, false), without, itself.peak);
    PrintCompare("aligned", CompareOnce(staged, pathA, pathB, true), without, itself.peak);
    std::error_code error;
    fs::remove_all(fs::path(staged).parent_path(), error);
}

} // namespace ztr::bench
