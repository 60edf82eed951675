// Throughput and peak memory of copying and pasting 64 MiB and 256 MiB as hexadecimal text through
// the real clipboard. Each operation runs in a child process of its own, so that its peak memory is
// its own; the pasting child reads the text the copying child left on the clipboard.
//   clipboard_bench [MiB ...]          (default 64 256)

#include "BenchSupport.h"
#include "document/EditableDocument.h"
#include "hexview/HexView.h"

#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND CreateParent() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &ParentProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZantorBench.ClipboardParent";
    RegisterClassExW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"clipboard bench", WS_OVERLAPPEDWINDOW, 0, 0, 700, 500, nullptr,
                           nullptr, wc.hInstance, nullptr);
}

PROCESS_MEMORY_COUNTERS MemoryNow() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters;
}

void PrintPeak(const char* operation, std::uint64_t bytes, double seconds, double readySeconds, double scanSeconds,
               const PROCESS_MEMORY_COUNTERS& before) {
    const PROCESS_MEMORY_COUNTERS counters = MemoryNow();
    std::printf("%-5s %5.0f MiB: %7.2f s  %8.1f MiB/s  peak working set %7.0f MiB  peak private %7.0f MiB"
                "  (clipboard text 6 bytes/byte = %.0f MiB)\n",
                operation, static_cast<double>(bytes) / kMiB, seconds, static_cast<double>(bytes) / kMiB / seconds,
                static_cast<double>(counters.PeakWorkingSetSize) / kMiB,
                static_cast<double>(counters.PeakPagefileUsage) / kMiB, 6.0 * static_cast<double>(bytes) / kMiB);
    // Per selected byte: the whole process's peak, and what the operation added to what it held before.
    const double n = static_cast<double>(bytes);
    std::printf("      peak memory per selected byte: working set %.2f (%.2f above the %.0f MiB before), private "
                "%.2f (%.2f above the %.0f MiB before); the clipboard text is 6\n",
                static_cast<double>(counters.PeakWorkingSetSize) / n,
                (static_cast<double>(counters.PeakWorkingSetSize) - static_cast<double>(before.WorkingSetSize)) / n,
                static_cast<double>(before.WorkingSetSize) / kMiB, static_cast<double>(counters.PeakPagefileUsage) / n,
                (static_cast<double>(counters.PeakPagefileUsage) - static_cast<double>(before.PagefileUsage)) / n,
                static_cast<double>(before.PagefileUsage) / kMiB);
    // Where the time goes: a copy converts, then publishes; a paste fetches the text, scans it twice, applies.
    std::printf("      of which %.2f s fetching the clipboard text, %.2f s converting, %.2f s %s\n", readySeconds,
                scanSeconds, seconds - readySeconds - scanSeconds, operation[0] == 'c' ? "publishing" : "applying");
    std::fflush(stdout);
}

// Child: open `path`, select everything (copy) or its single byte (paste in insert mode), transfer.
int RunChild(bool paste, const std::wstring& path, std::uint64_t expected) {
    ztr::EditableDocument document;
    if (!document.Open(path)) {
        std::printf("cannot open the scratch file\n");
        return 1;
    }
    HWND parent = CreateParent();
    ztr::HexView view;
    if (!parent || !view.Create(parent, GetModuleHandleW(nullptr), 0, 0, 680, 460, 100)) {
        std::printf("cannot create the view\n");
        return 1;
    }
    view.SetDocument(&document);
    view.SelectRange(0, document.Size() - 1);
    if (paste) {
        view.SetEditable(true);
        view.ToggleEditMode();
        view.SelectRange(0, 0);
    }
    double start = 0, firstStep = 0, applying = 0;
    view.SetClipboardProgressCallback([&](const ztr::ClipboardProgress& p) {
        // Paste: the first report is before the clipboard is opened, the second after its text was fetched.
        if (p.phase == ztr::ClipboardPhase::Transferring && p.total != 1 && firstStep == 0)
            firstStep = ztr::bench::Now();
        if (p.phase == ztr::ClipboardPhase::Committing) applying = ztr::bench::Now();
        return true;
    });
    const PROCESS_MEMORY_COUNTERS before = MemoryNow();
    start = ztr::bench::Now();
    const bool ok = view.RunClipboardOperation(paste ? ztr::ClipboardOperation::Paste : ztr::ClipboardOperation::Copy);
    const double seconds = ztr::bench::Now() - start;
    if (!ok || (paste && document.Size() != expected)) {
        std::printf("%s of %.0f MiB failed\n", paste ? "paste" : "copy", static_cast<double>(expected) / kMiB);
        return 1;
    }
    PrintPeak(paste ? "paste" : "copy", expected, seconds, firstStep - start, applying - firstStep, before);
    view.SetDocument(nullptr);
    DestroyWindow(parent);
    return 0;
}

bool RunSelf(const std::wstring& arguments) {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(exe) + L"\" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return false;
    ztr::UniqueHandle process(pi.hProcess);
    ztr::UniqueHandle thread(pi.hThread);
    WaitForSingleObject(process.Get(), INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.Get(), &code);
    return code == 0;
}

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return 1;
    if (argc == 5 && (std::wstring(argv[1]) == L"copy" || std::wstring(argv[1]) == L"paste"))
        return RunChild(std::wstring(argv[1]) == L"paste", argv[2], std::wcstoull(argv[3], nullptr, 10));

    std::vector<std::uint64_t> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::wcstoull(argv[i], nullptr, 10) << 20);
    if (sizes.empty()) sizes = {64ull << 20, 256ull << 20};

    std::printf("clipboard transfer, one child process per operation\n");
    const std::wstring source = ztr::bench::TempPath(L"zantor-clipboard-bench.bin");
    const std::wstring target = ztr::bench::TempPath(L"zantor-clipboard-bench-target.bin");
    int failures = 0;
    for (const std::uint64_t n : sizes) {
        // The copy holds the 6n text, and the system keeps its own copy; the paste holds the text,
        // the bytes and the document's inserted run. Leave the machine room to breathe.
        MEMORYSTATUSEX memory{};
        memory.dwLength = sizeof(memory);
        GlobalMemoryStatusEx(&memory);
        const std::uint64_t needed = 16 * n;
        if (memory.ullAvailPhys < needed) {
            std::printf("%5.0f MiB: skipped, needs about %.0f MiB of free memory, %.0f MiB available\n",
                        static_cast<double>(n) / kMiB, static_cast<double>(needed) / kMiB,
                        static_cast<double>(memory.ullAvailPhys) / kMiB);
            continue;
        }
        if (!ztr::bench::CreateRandomFile(source, n) || !ztr::bench::CreateRandomFile(target, 1)) {
            std::printf("cannot write the scratch files\n");
            return 1;
        }
        const std::wstring count = std::to_wstring(n);
        if (!RunSelf(L"copy \"" + source + L"\" " + count + L" -") ||
            !RunSelf(L"paste \"" + target + L"\" " + count + L" -"))
            ++failures;
    }
    DeleteFileW(source.c_str());
    DeleteFileW(target.c_str());
    return failures == 0 ? 0 : 1;
}
