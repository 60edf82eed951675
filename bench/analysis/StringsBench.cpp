// Strings of a 1 GiB file of random bytes through the worker (both encodings in one pass, blocks read by the
// window's thread, what it found taken into the window's list as the window does), beside the host's binutils
// strings on the same file: ASCII alone, and ASCII plus UTF-16 LE, which is the same job. Then the memory of
// that list, beside the same strings kept with their texts.
#include "analysis/StringList.h"
#include "analysis/StringsText.h"
#include "analysis/StringsWorker.h"
#include "base/UniqueHandle.h"
#include "document/FileViewModel.h"

#include "BenchSupport.h"

#include <windows.h>
#include <psapi.h>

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

// Committed memory (under Wine the working set and private usage are not kept up to date).
std::size_t CommittedBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PagefileUsage;
}

// The worker as the strings window runs it: its messages answered by Service on this thread, and what it
// found taken into the list after each.
double TimeWorker(const ztr::FileViewModel& file, ztr::StringList& list) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ztr::StringsWorker worker(kMessage);
    std::vector<ztr::FoundString> taken;
    const auto take = [&] {
        worker.TakeFound(taken);
        for (const ztr::FoundString& found : taken) list.Append(found);
        taken.clear();
    };
    const double start = Now();
    if (!worker.Start(window, file, 0, file.Size())) return -1;
    MSG msg;
    while (worker.Running() && GetMessageW(&msg, window, 0, 0) > 0) {
        if (msg.message != kMessage) continue;
        worker.Service();
        take();
    }
    take();
    const double seconds = Now() - start;
    DestroyWindow(window);
    return worker.Status().state == ztr::StringsState::Finished ? seconds : -1;
}

// The same strings as a list that keeps each one's text beside its place, as the window once did.
struct TextRow {
    ztr::FoundString found;
    std::string text;
};
std::size_t MemoryWithTexts(const ztr::FileViewModel& file, const ztr::StringList& list) {
    const std::size_t before = CommittedBytes();
    std::vector<TextRow> rows;
    ztr::StringTextReader reader(&file);
    for (std::size_t i = 0; i < list.Size(); ++i) {
        const ztr::FoundString found = list.At(i);
        rows.push_back(TextRow{found, reader.Text(found)});
    }
    return CommittedBytes() - before;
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
        ztr::StringList list;
        const std::size_t before = CommittedBytes();
        const double worker = TimeWorker(file, list);
        const std::size_t listMemory = CommittedBytes() - before;
        const std::size_t count = list.Size();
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
        if (worker > 0) {
            const std::size_t withTexts = MemoryWithTexts(file, list);
            std::printf("  memory of the list: %.1f MiB (%.1f MiB of records, %.1f bytes a string)\n",
                        listMemory / 1048576.0, list.MemoryBytes() / 1048576.0,
                        count ? static_cast<double>(listMemory) / count : 0.0);
            std::printf("  the same strings kept with their texts: %.1f MiB; ratio list / with texts: %.2f\n",
                        withTexts / 1048576.0, withTexts ? static_cast<double>(listMemory) / withTexts : 0.0);
        }
    }
    DeleteFileW(path.c_str());
    return 0;
}
