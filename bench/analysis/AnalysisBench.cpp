// Cost of the inspector values per caret position, and the inspector worker's round trip from
// enqueue to the result arriving at a window.
#include "analysis/InspectorValues.h"
#include "analysis/InspectorWorker.h"

#include "BenchSupport.h"

#include <windows.h>

#include <cstdio>
#include <random>
#include <vector>

namespace {

using ztr::bench::Now;

// The fixed seed gives the same bytes on every run, so timings of different builds compare the
// same work. Of each 32-bit draw the cast keeps the low 8 bits.
std::vector<std::uint8_t> RandomBytes(std::size_t count, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(count);
    std::mt19937 rng(seed);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    return bytes;
}

std::vector<std::uint8_t> Utf16Text(std::size_t count) {
    std::vector<std::uint8_t> bytes;
    const char* text = "The quick brown fox jumps over the lazy dog. ";
    // The sentence has 45 characters, its last a space, so i % 45 repeats it without a seam and
    // never reaches the terminating zero. Each turn adds two bytes: an odd count ends one byte
    // over, while 65536 is met exactly.
    for (std::size_t i = 0; bytes.size() < count; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(text[i % 45]));
        bytes.push_back(0);
    }
    return bytes;
}

// The data must be longer than kInspectorRequestMaxBytes, because the modulus below is the
// difference of the two sizes.
void MeasureValues(const char* name, const std::vector<std::uint8_t>& data, ztr::EncodingId encoding) {
    constexpr int kPositions = 20000;
    std::size_t sink = 0;
    const double start = Now();
    for (int i = 0; i < kPositions; ++i) {
        // Keeps at + kInspectorRequestMaxBytes below data.size(), so each request gets its full
        // number of bytes.
        const std::size_t at = static_cast<std::size_t>(i) % (data.size() - ztr::kInspectorRequestMaxBytes);
        ztr::InspectorRequest request{
            at, encoding, {data.begin() + at, data.begin() + at + ztr::kInspectorRequestMaxBytes}};
        // Adding up one value's length and printing it makes the result count as used, so the
        // optimiser cannot drop the work. Building the request is timed too.
        sink += ztr::ComputeInspectorValues(request, L"-")[8].size();
    }
    const double seconds = Now() - start;
    std::printf("values %-22s %8.2f us per caret position (%zu)\n", name, seconds * 1e6 / kPositions, sink % 10);
}

void MeasureRoundTrip() {
    // A message-only window is never shown but still gives the worker a target whose messages land
    // in this thread's queue.
    HWND window =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    ztr::InspectorWorker worker;
    if (window == nullptr || !worker.Start(window)) {
        std::printf("round trip: no window or thread\n");
        return;
    }
    const std::vector<std::uint8_t> data = RandomBytes(4096, 7);
    constexpr int kRounds = 2000;
    const double start = Now();
    for (int i = 0; i < kRounds; ++i) {
        // The start stays at or below 3999, so the 96 bytes end by 4095, inside the 4096
        // available.
        const std::size_t at = static_cast<std::size_t>(i) % 4000;
        worker.Enqueue(
            ztr::InspectorRequest{at, ztr::EncodingId::ShiftJis, {data.begin() + at, data.begin() + at + 96}}, L"-");
        MSG msg;
        // Blocks until the result arrives, so only one request is under way at a time and the
        // figure is latency, not throughput. Zero means WM_QUIT and a negative value an error.
        if (GetMessageW(&msg, window, worker.ResultMessage(), worker.ResultMessage()) <= 0) break;
        worker.AcceptResult(msg.lParam);
    }
    const double seconds = Now() - start;
    std::printf("worker round trip            %8.2f us per request\n", seconds * 1e6 / kRounds);
    // The worker is stopped while the window it reports to still exists.
    worker.Stop();
    DestroyWindow(window);
}

} // namespace

int main() {
    MeasureValues("random bytes, ASCII", RandomBytes(1 << 16, 1), ztr::EncodingId::Ascii);
    MeasureValues("random bytes, Shift_JIS", RandomBytes(1 << 16, 2), ztr::EncodingId::ShiftJis);
    MeasureValues("UTF-16 text, ISCII", Utf16Text(1 << 16), ztr::EncodingId::IsciiDevanagari);
    MeasureRoundTrip();
    return 0;
}
