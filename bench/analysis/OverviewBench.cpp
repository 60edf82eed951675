// The file overview of a 1 GiB file against reading it with ReadFile alone, in the same run.
#include "analysis/OverviewPlan.h"
#include "analysis/OverviewWorker.h"
#include "base/UniqueHandle.h"
#include "document/FileViewModel.h"

#include "BenchSupport.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using ztr::bench::Now;

constexpr std::uint64_t kFileSize = 1ull << 30;
// The worker is constructed with this number and ServiceProc tests for it; the two must agree or
// Service is never called.
constexpr UINT kServiceMessage = WM_APP + 6;

// Set only while TimeOverview runs. With null here, a leftover message falls through to
// DefWindowProcW.
ztr::OverviewWorker* serviced = nullptr;

// Runs inside DispatchMessageW, so Service executes on the thread that pumps the messages, not on
// a worker thread.
LRESULT CALLBACK ServiceProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == kServiceMessage && serviced != nullptr) {
        serviced->Service();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, w, l);
}

// The cheapest whole read on this platform: ReadFile of 1 MiB blocks into one buffer.
double TimeReadFile(const std::wstring& path) {
    ztr::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return -1;
    std::vector<std::uint8_t> buffer(1 << 20);
    std::uint64_t sum = 0;
    const double start = Now();
    for (;;) {
        DWORD got = 0;
        // A successful read of 0 bytes marks the end of the file.
        if (!ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) || got == 0) break;
        // The index is valid because got == 0 has already left the loop.
        sum += buffer[got - 1];
    }
    const double seconds = Now() - start;
    // Reading sum here makes it count as used; a space is printed only if it is exactly 1.
    if (sum == 1) std::printf(" ");
    return seconds;
}

// One overview run as the window drives it: the worker's messages answered with Service. Also the time
// until every point of the plot had a value.
double TimeOverview(const ztr::FileViewModel& file, HWND window, double& firstPass, bool& finished) {
    ztr::OverviewWorker worker(kServiceMessage);
    serviced = &worker;
    const double start = Now();
    // -1 stands for "not reached yet" and is replaced once, by the first snapshot without a gap.
    firstPass = -1;
    worker.Start(window, file, ztr::OverviewPlan(0, file.Size()));
    MSG msg;
    // Running is tested before GetMessageW, so the loop does not wait for another message once the
    // work is over.
    while (worker.Running() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageW(&msg);
        if (firstPass < 0) {
            const ztr::OverviewSnapshot s = worker.Snapshot();
            // A negative entropy marks a point without a sample. Snapshots are taken after each
            // message only until all points have one; that cost is part of the measured time.
            if (std::all_of(s.entropy.begin(), s.entropy.end(), [](float e) { return e >= 0; })) firstPass = Now() - start;
        }
    }
    const double seconds = Now() - start;
    if (firstPass < 0) firstPass = seconds; // done before a message found a point without a sample
    // Leaving the loop is not proof of success, so the final state decides.
    finished = worker.Snapshot().state == ztr::OverviewState::Finished;
    // Cleared before the local worker is destroyed on return, so ServiceProc cannot reach a dead
    // object.
    serviced = nullptr;
    return seconds;
}

// The digest alone, one thread, on a buffer in cache.
double TimeCountBytes(std::size_t& reps) {
    std::vector<std::uint8_t> block(1 << 20);
    std::uint32_t x = 12345;
    // A linear congruential generator in wrapping 32-bit arithmetic. The top byte is taken because
    // the low bits of such a generator repeat after short periods. From 12345 the first state is
    // 3554416254, which gives the byte 211.
    for (auto& b : block) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    ztr::ByteHistogram h{};
    // 256 passes over a 1 MiB block make 256 MiB; the caller turns reps back into bytes with reps
    // << 20.
    reps = 256;
    const double start = Now();
    for (std::size_t i = 0; i < reps; ++i) ztr::CountBytes(block.data(), block.size(), h);
    const double seconds = Now() - start;
    if (h[0] == 1) std::printf(" ");
    return seconds;
}

double MiBPerSecond(std::uint64_t bytes, double seconds) {
    return seconds > 0 ? static_cast<double>(bytes) / (1024.0 * 1024.0) / seconds : 0;
}

} // namespace

int main() {
    const std::wstring path = ztr::bench::TempPath(L"zantor-overview-bench.bin");
    if (!ztr::bench::CreateRandomFile(path, kFileSize)) {
        std::printf("could not create the test file\n");
        return 1;
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ServiceProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Zantor.Bench.Overview";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    {
        ztr::FileViewModel file;
        if (!file.Open(path) || window == nullptr) return 1;
        TimeReadFile(path); // warm the file cache
        std::printf("file: %llu MiB of random bytes (cached)\n", static_cast<unsigned long long>(kFileSize >> 20));
        // The huge start values let the first round replace them through the minimum.
        double raw = 1e30, overview = 1e30, firstPass = 0;
        bool finished = true;
        for (int round = 0; round < 3; ++round) {
            // Both measurements alternate within a round, so a slow spell of the machine is less
            // likely to hit just one of them.
            raw = std::min(raw, TimeReadFile(path));
            double pass = 0;
            bool done = false;
            const double t = TimeOverview(file, window, pass, done);
            // One unfinished round is enough to mark the printed result as failed.
            finished = finished && done;
            if (t < overview) {
                overview = t;
                // Belongs to the fastest overview round, which need not be the round with the
                // shortest first pass.
                firstPass = pass;
            }
        }
        std::printf("  ReadFile, 1 MiB blocks:          %8.1f MiB/s\n", MiBPerSecond(kFileSize, raw));
        std::printf("  overview (entropy + histogram):  %8.1f MiB/s%s, every point sampled after %.3f s\n",
                    MiBPerSecond(kFileSize, overview), finished ? "" : " (FAILED)", firstPass);
        std::size_t reps = 0;
        const double count = TimeCountBytes(reps);
        std::printf("  CountBytes alone, one thread:     %8.1f MiB/s\n", MiBPerSecond(reps << 20, count));
        // Time over time gives the speed ratio: 0.5 s raw against 1 s overview prints 0.50, half
        // the speed of plain reading.
        std::printf("  ratio overview / ReadFile speed: %.2f (best of 3 each)\n", raw / overview);
    }
    DestroyWindow(window);
    DeleteFileW(path.c_str());
    return 0;
}
