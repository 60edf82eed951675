// Replace all of every 'A' in a random A/B file by a byte of its own length, by nothing and by two bytes:
// time per hit as the hits grow, with undo and redo of the one step it makes. The yardstick is the same
// rewrite of the bytes in a plain vector in memory; the ratios compare each length with the same-length
// replacement. Min and median of three rounds. An optional argument caps the hits (for slow builds).
#include "document/EditableDocument.h"
#include "search/ReplaceEngine.h"

#include "BenchSupport.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Variant {
    const char* name;
    Bytes with;
};

// Timings of one variant at one size. A failed check in any round clears ok, which marks the
// printed row but does not stop the run.
struct Figures {
    ztr::bench::Timing replace, undo, redo, vector;
    bool ok = true;
};

// Succeeds only if the whole buffer reached the file: a short write counts as failure too. The
// size must fit a DWORD, which the largest file here, 2 MiB, does.
bool WriteBytes(const std::wstring& path, const Bytes& bytes) {
    ztr::UniqueHandle h(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return h && WriteFile(h.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// Serves twice: as the in-memory yardstick and as the source of the expected content that the
// edited document is compared with.
Bytes Rewrite(const Bytes& content, const Bytes& with) {
    Bytes out;
    // Exact for input in which half the bytes are 'A', so no reallocation enters the yardstick.
    // With 16384 bytes and a two-byte replacement it reserves 8192 * 3 = 24576: 8192 kept bytes
    // and 16384 inserted ones.
    out.reserve(content.size() / 2 * (1 + with.size()));
    for (const std::uint8_t b : content) {
        if (b == 'A')
            out.insert(out.end(), with.begin(), with.end());
        else
            out.push_back(b);
    }
    return out;
}

// Compares sizes first, so a document of the wrong length is rejected without being read. The full
// read happens outside the timed stretches.
bool Equals(const ztr::EditableDocument& document, const Bytes& expected) {
    if (document.Size() != expected.size()) return false;
    Bytes all(expected.size());
    return document.ReadInto(0, all) == all.size() && all == expected;
}

// Runs one variant against the file at path, which must already hold content with exactly hits
// matches. Each round opens the document anew, so no round inherits the edits or the undo history
// of the one before.
Figures Measure(const std::wstring& path, const Bytes& content, const Variant& variant, std::uint64_t hits) {
    Figures f;
    const Bytes expected = Rewrite(content, variant.with);
    // Summing the sizes and testing the sum below keeps the timed rewrites in use, so they are not
    // plainly dead code to the optimizer.
    std::size_t sink = 0;
    f.vector = ztr::bench::Rounds(3, [&] {
        const double t0 = ztr::bench::Now();
        const Bytes out = Rewrite(content, variant.with);
        const double t = ztr::bench::Now() - t0;
        sink += out.size();
        return t;
    });
    if (sink == 0 && !expected.empty()) f.ok = false;
    std::vector<double> replace, undo, redo;
    for (int round = 0; round < 3; ++round) {
        ztr::EditableDocument document;
        if (!document.Open(path)) return f.ok = false, f;
        const ztr::ReplaceMatcher matcher(Bytes{'A'});
        // As the program runs it: inside a step of the caller's, with the cursors around it.
        double t0 = ztr::bench::Now();
        // Declared outside the block so that the step scope ends before the clock is read: the
        // cost of closing the step belongs to the replace time.
        ztr::ReplaceAllResult result;
        {
            ztr::EditStepScope step(&document, ztr::EditKind::Replace, ztr::EditCursor{});
            result = ztr::ReplaceAll(document, matcher, variant.with, false, 0, {}, {});
        }
        replace.push_back(ztr::bench::Now() - t0);
        // The step count must be exactly 1, because the single Undo below is expected to bring
        // back the whole original content.
        f.ok = f.ok && result.status == ztr::ReplaceStatus::Done && result.count == hits && Equals(document, expected) &&
               document.StepCount() == 1;
        ztr::EditCursor shown;
        t0 = ztr::bench::Now();
        // The call stands on the left of && so that it runs even after an earlier check failed.
        // The other way round, a false ok would skip the undo and the time would be that of
        // nothing. Redo below follows the same rule.
        f.ok = document.Undo(shown) && f.ok;
        undo.push_back(ztr::bench::Now() - t0);
        f.ok = f.ok && Equals(document, content);
        t0 = ztr::bench::Now();
        f.ok = document.Redo(shown) && f.ok;
        redo.push_back(ztr::bench::Now() - t0);
        f.ok = f.ok && Equals(document, expected);
    }
    // Takes its vector by value, so sorting leaves the caller's order alone. For three rounds
    // t.size() / 2 is 1, the middle value: 5, 3, 4 gives min 3 and median 4.
    auto timing = [](std::vector<double> t) {
        std::sort(t.begin(), t.end());
        return ztr::bench::Timing{t.front(), t[t.size() / 2]};
    };
    f.replace = timing(replace);
    f.undo = timing(undo);
    f.redo = timing(redo);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    // Without an argument the cap is the largest 64-bit value and cuts nothing off. Text that is
    // not a number parses as 0, which ends the loop before its first size.
    const std::uint64_t cap = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : ~0ull;
    const std::wstring path = ztr::bench::TempPath(L"ztr-replace-length-bench.bin");
    // "same" has to stay first, since the ratios at the end of each size divide by perHit[0].
    const Variant variants[] = {{"same", {'C'}}, {"shorter", {}}, {"longer", {'C', 'D'}}};
    std::printf("Replace all of 'A' in a random A/B file twice as long as the hits, one undo step;\n"
                "ns per hit, min / median of 3 rounds; vector = the same rewrite of a byte vector in memory\n");
    std::printf("  %-8s %-8s %19s %19s %19s %17s %9s\n", "hits", "with", "replace", "undo", "redo", "vector",
                "x vector");
    for (const std::uint64_t hits : {8192ull, 131072ull, 1048576ull}) {
        // The sizes ascend, so the first one above the cap ends the run: a cap of 200000 measures
        // 8192 and 131072 hits.
        if (hits > cap) break;
        Bytes content(hits * 2, 'B');
        // Filling half and then shuffling fixes the number of matches at exactly hits, which
        // drawing each byte at random would not. The constant seed repeats the same order on every
        // run of the same build.
        std::fill_n(content.begin(), hits, std::uint8_t{'A'});
        std::shuffle(content.begin(), content.end(), std::mt19937(7));
        if (!WriteBytes(path, content)) {
            std::printf("cannot write %ls\n", path.c_str());
            return 1;
        }
        double perHit[3] = {};
        for (int v = 0; v < 3; ++v) {
            const Figures f = Measure(path, content, variants[v], hits);
            auto ns = [hits](double seconds) { return seconds * 1e9 / static_cast<double>(hits); };
            perHit[v] = ns(f.replace.min);
            std::printf("  %-8llu %-8s %8.0f / %8.0f %8.0f / %8.0f %8.0f / %8.0f %7.1f / %7.1f %9.1f%s\n",
                        static_cast<unsigned long long>(hits), variants[v].name, ns(f.replace.min),
                        ns(f.replace.median), ns(f.undo.min), ns(f.undo.median), ns(f.redo.min), ns(f.redo.median),
                        ns(f.vector.min), ns(f.vector.median), f.replace.min / f.vector.min,
                        f.ok ? "" : "   WRONG RESULT");
            // Shows each row as soon as it is measured, also when the output is redirected and
            // therefore buffered.
            std::fflush(stdout);
        }
        std::printf("  %-8llu shorter / same %.2f, longer / same %.2f (per hit, min)\n",
                    static_cast<unsigned long long>(hits), perHit[1] / perHit[0], perHit[2] / perHit[0]);
    }
    DeleteFileW(path.c_str());
    return 0;
}
