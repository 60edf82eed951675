// Search throughput over a page-cached 1 GiB file with no hit, beside scans of the same bytes in memory.
#include "document/EditableDocument.h"
#include "search/ByteFinder.h"
#include "encoding/TextEncoding.h"
#include "search/FoldedSearch.h"
#include "search/SearchEngine.h"

#include "BenchSupport.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

using ztr::bench::Now;

// Bytes 0..254 only, so patterns holding 0xFF never hit.
std::vector<std::uint8_t> MakeBlock(std::uint32_t seed) {
    std::vector<std::uint8_t> block(1 << 20);
    std::mt19937 rng(seed);
    for (auto& b : block) b = static_cast<std::uint8_t>(rng() % 255);
    return block;
}

std::vector<std::uint8_t> MakePattern(std::size_t m) {
    std::vector<std::uint8_t> p(m);
    std::mt19937 rng(static_cast<std::uint32_t>(m));
    for (auto& b : p) b = static_cast<std::uint8_t>(rng() % 255);
    p[m / 2] = 0xFF; // common first and last bytes, a miss in the middle
    return p;
}

} // namespace

int main() {
    const std::uint64_t size = 1ull << 30;
    wchar_t dir[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, dir);
    const std::wstring path = std::wstring(dir) + L"ztr-search-bench.bin";
    const std::vector<std::uint8_t> block = MakeBlock(1);
    {
        ztr::UniqueHandle h(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        for (std::uint64_t done = 0; done < size; done += block.size()) {
            DWORD written = 0;
            WriteFile(h.Get(), block.data(), static_cast<DWORD>(block.size()), &written, nullptr);
        }
    }
    ztr::EditableDocument doc;
    if (!doc.Open(path)) return 1;
    const double mib = static_cast<double>(size) / (1 << 20);
    // Warm the page cache.
    ztr::SearchForward(&doc, MakePattern(16), 0, nullptr, nullptr);

    // The same 1 GiB of bytes, scanned in memory: the 1 MiB block 1024 times.
    std::printf("In-memory scan of 1 GiB (the 1 MiB block 1024 times), MB/s:\n");
    std::printf("  %-8s %10s %10s %10s\n", "pattern", "ours", "memchr", "std::search");
    for (std::size_t m : {1, 4, 16, 256}) {
        const auto pattern = m == 1 ? std::vector<std::uint8_t>{0xFF} : MakePattern(m);
        const ztr::ByteFinder finder(pattern.data(), m);
        volatile std::size_t sink = 0;
        double t0 = Now();
        for (int i = 0; i < 1024; ++i) sink = sink + finder.FindFirst(block.data(), block.size());
        const double ours = Now() - t0;
        t0 = Now();
        for (int i = 0; i < 1024; ++i)
            sink = sink + reinterpret_cast<std::uintptr_t>(
                              std::memchr(block.data(), pattern[0] == 0xFF ? 0xFF : pattern[0], block.size()));
        const double mc = Now() - t0; // only meaningful for one byte
        const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
        t0 = Now();
        for (int i = 0; i < 1024; ++i)
            sink = sink + static_cast<std::size_t>(std::search(block.begin(), block.end(), searcher) - block.begin());
        const double bmh = Now() - t0;
        if (m == 1)
            std::printf("  %-8zu %10.0f %10.0f %10.0f\n", m, mib / ours, mib / mc, mib / bmh);
        else
            std::printf("  %-8zu %10.0f %10s %10.0f\n", m, mib / ours, "-", mib / bmh);
    }

    std::printf("\nDocument search of the 1 GiB file with no hit, MB/s:\n");
    std::printf("  %-8s %10s %10s\n", "pattern", "forward", "backward");
    for (std::size_t m : {1, 4, 16, 256}) {
        const auto pattern = m == 1 ? std::vector<std::uint8_t>{0xFF} : MakePattern(m);
        double t0 = Now();
        const auto f = ztr::SearchForward(&doc, pattern, 0, nullptr, nullptr);
        const double forward = Now() - t0;
        t0 = Now();
        const auto b = ztr::SearchBackward(&doc, pattern, size, nullptr, nullptr);
        const double backward = Now() - t0;
        std::printf("  %-8zu %10.0f %10.0f%s\n", m, mib / forward, mib / backward,
                    f.found || b.found ? "  (hit!)" : "");
    }

    // Text that never occurs in the file (it holds no 0xFF): case-sensitive beside case-insensitive.
    std::printf("\nText search of the 1 GiB file with no hit, MB/s (case-sensitive vs. Match case off):\n");
    std::printf("  %-10s %-10s %12s %12s %7s\n", "encoding", "query", "exact", "folded", "ratio");
    const std::pair<ztr::EncodingId, const char*> encodings[] = {
        {ztr::EncodingId::Ascii, "ASCII"}, {ztr::EncodingId::Utf8, "UTF-8"}, {ztr::EncodingId::Utf16Le, "UTF-16LE"}};
    for (const auto& [encoding, name] : encodings) {
        for (const wchar_t* query : {L"Zantor", L"Hexadecimal editor"}) {
            // The exact search looks for the same query with a byte the file lacks, like the folded one.
            std::vector<std::uint8_t> exact = *ztr::EncodeText(query, encoding);
            exact.back() = 0xFF;
            double t0 = Now();
            const auto e = ztr::SearchForward(&doc, exact, 0, nullptr, nullptr);
            const double exactTime = Now() - t0;
            const auto folded = ztr::FoldedPattern::Create(std::wstring(query) + L"\u00FF", encoding);
            if (!folded) continue;
            t0 = Now();
            const auto f = ztr::SearchForwardFolded(&doc, *folded, 0, nullptr, nullptr);
            const double foldedTime = Now() - t0;
            std::printf("  %-10s %-10.10ls %12.0f %12.0f %7.2f%s\n", name, query, mib / exactTime, mib / foldedTime,
                        exactTime / foldedTime, e.found || f.outcome.found ? "  (hit!)" : "");
        }
    }

    // The block reads alone: each returns a freshly allocated 1 MiB vector.
    double t0 = Now();
    for (std::uint64_t at = 0; at < size; at += 1 << 20) doc.Read(at, 1 << 20);
    std::printf("\nDocument reads alone, 1 MiB blocks: %.0f MB/s\n", mib / (Now() - t0));

    // Progress and message pumping per block, as the application does between blocks.
    const auto pattern = MakePattern(16);
    std::uint64_t calls = 0;
    auto pump = [&] {
        ++calls;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        return true;
    };
    ULONGLONG lastTick = 0;
    auto progress = [&](std::uint64_t done, std::uint64_t total) {
        const ULONGLONG now = GetTickCount64();
        if (now - lastTick >= 50) {
            lastTick = now;
            wchar_t text[32];
            swprintf(text, 32, L"%llu%%", static_cast<unsigned long long>(done * 100 / (total ? total : 1)));
        }
    };
    t0 = Now();
    ztr::SearchForward(&doc, pattern, 0, nullptr, nullptr);
    const double plain = Now() - t0;
    t0 = Now();
    ztr::SearchForward(&doc, pattern, 0, pump, progress);
    const double pumped = Now() - t0;
    std::printf("Progress and message pumping: %.1f us per block over %llu blocks (%.1f%% of the search)\n",
                (pumped - plain) * 1e6 / static_cast<double>(calls), static_cast<unsigned long long>(calls),
                100.0 * (pumped - plain) / plain);
    doc.Close();
    DeleteFileW(path.c_str());
    return 0;
}
