#pragma once
// Runs compares of byte vectors for the tests: through the worker with documents in memory, or through
// the aligned scanner alone fed in pieces of a chosen size.

#include "compare/AlignedScanner.h"
#include "compare/CompareWorker.h"
#include "compare/DiffRangeList.h"

#include "MemoryDocument.h"
#include "MessagePump.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <cstdint>
#include <vector>

namespace ztr {

inline void PrintTo(const DiffRange& r, std::ostream* os) {
    *os << "{A " << r.offsetA << "+" << r.lengthA << ", B " << r.offsetB << "+" << r.lengthB << "}";
}

} // namespace ztr

namespace ztr::test {

inline constexpr UINT kCompareMessage = WM_APP + 40;

// A message-only window the worker posts to; its messages are taken by PumpCompare.
class CompareWindow {
public:
    CompareWindow()
        : window(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                                 nullptr)) {}
    ~CompareWindow() {
        if (window != nullptr) DestroyWindow(window);
    }
    CompareWindow(const CompareWindow&) = delete;
    CompareWindow& operator=(const CompareWindow&) = delete;
    HWND Window() const { return window; }

private:
    HWND window;
};

// Answers the worker's messages until `done` holds or the time is up; also services every few
// milliseconds, as a window's timer would.
inline bool PumpCompare(CompareWorker& worker, const std::function<bool()>& done, DWORD timeoutMs = 60000) {
    PumpOptions options;
    options.dispatch = [&worker](const MSG& message) {
        if (message.message == worker.Message())
            worker.Service();
        else
            DispatchMessageW(&message);
    };
    return PumpUntil(
        [&] {
            worker.Service();
            return done();
        },
        timeoutMs, options);
}

inline bool PumpToEnd(CompareWorker& worker, DWORD timeoutMs = 60000) {
    return PumpCompare(worker, [&worker] { return !worker.Running(); }, timeoutMs);
}

struct CompareRun {
    CompareStatus status;
    std::vector<DiffRange> ranges;
};

inline CompareRun CompareThroughWorker(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                                       CompareMode mode, std::size_t blockSize = 4096, AlignedOptions options = {}) {
    CompareWindow window;
    MemoryDocument docA(a), docB(b);
    CompareWorker worker(kCompareMessage, blockSize, options);
    CompareSource sa{&docA, std::nullopt, false}, sb{&docB, std::nullopt, false};
    CompareRun run;
    if (!worker.Start(window.Window(), sa, sb, mode) || !PumpToEnd(worker)) {
        run.status = worker.Status();
        return run;
    }
    run.status = worker.Status();
    run.ranges = worker.Ranges();
    return run;
}

// The aligned scanner alone, given each file in pieces of `piece` bytes whenever it has room.
inline std::vector<DiffRange> ScanAligned(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                                          std::size_t piece, AlignedOptions options = {}) {
    AlignedScanner scanner(a.size(), b.size(), piece, options);
    DiffRangeList list;
    std::vector<DiffRange> found;
    const std::vector<std::uint8_t>* files[2] = {&a, &b};
    std::size_t given[2] = {0, 0};
    while (!scanner.Done()) {
        bool fed = false;
        for (int k = 0; k < 2; ++k) {
            const auto side = static_cast<AlignedScanner::Side>(k);
            // After a long insertion or deletion it asks for bytes it had before.
            EXPECT_LE(scanner.NextOffset(side), given[k]);
            given[k] = static_cast<std::size_t>(scanner.NextOffset(side));
            const std::size_t n = std::min({piece, files[k]->size() - given[k], scanner.Room(side)});
            if (n == 0) continue;
            scanner.Append(side, std::span<const std::uint8_t>(files[k]->data() + given[k], n));
            given[k] += n;
            fed = true;
        }
        const std::uint64_t before = scanner.Position(AlignedScanner::A) + scanner.Position(AlignedScanner::B);
        scanner.Run(found);
        const std::uint64_t after = scanner.Position(AlignedScanner::A) + scanner.Position(AlignedScanner::B);
        if (!fed && before == after && !scanner.Done()) {
            ADD_FAILURE() << "the scanner waits for bytes it was given";
            break;
        }
    }
    for (const DiffRange& r : found) list.Add(r);
    return list.Ranges();
}

} // namespace ztr::test
