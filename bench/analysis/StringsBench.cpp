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
        const double ascii = ztr::bench::TimeHostCommand(path, L"strings -a -t d -n 4");
        const double wide = ztr::bench::TimeHostCommand(path, L"strings -a -t d -e l -n 4");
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
