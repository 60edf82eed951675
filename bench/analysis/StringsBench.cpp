// Strings of a 1 GiB file of random bytes through the worker (both encodings in one pass, blocks read by the
// window's thread), beside the host's binutils strings on the same file: ASCII alone, and ASCII plus UTF-16 LE,
// which is the same job.
#include "analysis/StringsWorker.h"
#include "base/UniqueHandle.h"
#include "document/FileViewModel.h"

#include "BenchSupport.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

using ztr::bench::Now;

constexpr std::uint64_t kFileSize = 1ull << 30;
constexpr UINT kMessage = WM_APP + 1;

double MiBPerSecond(std::uint64_t bytes, double seconds) {
    return seconds > 0 ? static_cast<double>(bytes) / (1024.0 * 1024.0) / seconds : 0;
}

double TimeReadFile(const ztr::FileViewModel& file) {
    std::vector<std::uint8_t> buffer(ztr::StringsWorker::kBlockSize);
    const double start = Now();
    for (std::uint64_t at = 0; at < file.Size(); at += buffer.size()) file.ReadInto(at, std::span<std::uint8_t>(buffer));
    return Now() - start;
}

// The worker as the strings window runs it: its messages answered by Service on this thread.
double TimeWorker(const ztr::FileViewModel& file, std::size_t& count) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ztr::StringsWorker worker(kMessage);
    const double start = Now();
    if (!worker.Start(window, file, 0, file.Size())) return -1;
    MSG msg;
    while (worker.Running() && GetMessageW(&msg, window, 0, 0) > 0)
        if (msg.message == kMessage) worker.Service();
    const double seconds = Now() - start;
    count = worker.Status().count;
    DestroyWindow(window);
    return worker.Status().state == ztr::StringsState::Finished ? seconds : -1;
}

// A host command on the file, timed by a shell that Wine starts as a Unix program. Wine gives no waitable
// handle for it, so the shell writes its time (ns) into a file that appears when it is done. Negative when
// that fails. `command` gets the file's Unix path appended.
double TimeHost(const std::wstring& windowsPath, const std::wstring& command) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    const auto toUnix = ztr::bench::WineFunction<UnixName>("wine_get_unix_file_name");
    if (toUnix == nullptr) return -1;
    char* unixPath = toUnix(windowsPath.c_str());
    if (unixPath == nullptr) return -1;
    std::wstring file;
    for (const char* p = unixPath; *p != 0; ++p) file.push_back(static_cast<wchar_t>(*p));
    HeapFree(GetProcessHeap(), 0, unixPath);
    const std::wstring timing = windowsPath + L".ns";
    DeleteFileW(timing.c_str());
    std::wstring shell = L"/bin/sh -c \"s=$(date +%s%N); " + command + L" '" + file +
                         L"' >/dev/null; e=$(date +%s%N); echo $((e-s)) > '" + file + L".tmp'; mv '" + file +
                         L".tmp' '" + file + L".ns'\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"/bin/sh", shell.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    if (process.hThread != nullptr) CloseHandle(process.hThread);
    if (process.hProcess != nullptr) CloseHandle(process.hProcess);
    for (int waited = 0; waited < 600000; waited += 20) {
        Sleep(20);
        ztr::UniqueHandle h(
            CreateFileW(timing.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!h) continue;
        char text[64] = {};
        DWORD got = 0;
        ReadFile(h.Get(), text, sizeof(text) - 1, &got, nullptr);
        h.Reset();
        DeleteFileW(timing.c_str());
        return std::strtod(text, nullptr) / 1e9;
    }
    return -1;
}

} // namespace

int main() {
    const std::wstring path = ztr::bench::TempPath(L"zantor-strings-bench.bin");
    if (!ztr::bench::CreateRandomFile(path, kFileSize)) {
        std::printf("could not create the test file\n");
        return 1;
    }
    {
        ztr::FileViewModel file;
        if (!file.Open(path)) return 1;
        TimeReadFile(file); // warm the file cache
        std::printf("file: %llu MiB of random bytes\n", static_cast<unsigned long long>(kFileSize >> 20));
        const double read = TimeReadFile(file);
        std::printf("  ReadFile alone (1 MiB blocks):        %8.1f MiB/s\n", MiBPerSecond(kFileSize, read));
        std::size_t count = 0;
        const double worker = TimeWorker(file, count);
        if (worker < 0) {
            std::printf("  strings worker: FAILED\n");
        } else {
            std::printf("  strings worker (ASCII + UTF-16 LE):   %8.1f MiB/s, %.2f s, %zu strings\n",
                        MiBPerSecond(kFileSize, worker), worker, count);
        }
        const double ascii = TimeHost(path, L"strings -a -t d -n 4");
        const double wide = TimeHost(path, L"strings -a -t d -e l -n 4");
        if (ascii < 0 || wide < 0) {
            std::printf("  strings (host): could not be started\n");
        } else {
            std::printf("  strings -a -t d -n 4 (host):          %8.1f MiB/s, %.2f s (timed by the shell)\n",
                        MiBPerSecond(kFileSize, ascii), ascii);
            std::printf("  strings -a -t d -e l -n 4 (host):     %8.1f MiB/s, %.2f s\n", MiBPerSecond(kFileSize, wide),
                        wide);
            if (worker > 0)
                std::printf("  time ratio worker / host ASCII: %.2f; worker / host ASCII + UTF-16 LE: %.2f\n",
                            worker / ascii, worker / (ascii + wide));
        }
    }
    DeleteFileW(path.c_str());
    return 0;
}
