// What the hex view's frame costs the document: the reads of one screen of rows, and one key followed by
// those reads, on an unedited 64 MiB document and after many overwrites, inserted runs and deletions.
// Every figure is printed beside the same work on the unedited document of the same run.
#include "document/EditableDocument.h"

#include "BenchSupport.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ztr;
using bench::Now;

constexpr std::uint64_t kFileSize = 64ull << 20;
constexpr int kRows = 40;
constexpr int kFrames = 100;
constexpr int kRounds = 7;

enum class Kind { Overwrites, Runs, Deletions, Mixed };

// `count` sorted positions spread over the file, at least `gap` apart.
std::vector<std::uint64_t> SpreadPositions(std::size_t count, std::uint64_t gap, std::mt19937_64& rng) {
    std::vector<std::uint64_t> at(count);
    const std::uint64_t room = kFileSize - gap * count - 64;
    for (auto& p : at) p = rng() % room;
    std::sort(at.begin(), at.end());
    for (std::size_t i = 0; i < count; ++i) at[i] += gap * i;
    return at;
}

// The edits go front to back, as a replace all makes them; `shift` turns a file position into the edited
// offset of that byte after the edits before it.
void MakeEdits(EditableDocument& doc, Kind kind, std::size_t count) {
    std::mt19937_64 rng(count * 31 + static_cast<int>(kind));
    const std::vector<std::uint64_t> at = SpreadPositions(count, 8, rng);
    std::int64_t shift = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t offset = static_cast<std::uint64_t>(static_cast<std::int64_t>(at[i]) + shift);
        const int which = kind == Kind::Mixed ? static_cast<int>(i % 3) : static_cast<int>(kind);
        if (which == 0) {
            doc.OverwriteByte(offset, static_cast<std::uint8_t>(rng()));
        } else if (which == 1) {
            doc.InsertBytes(offset, {1, 2, 3});
            shift += 3;
        } else {
            const std::uint64_t n = 1 + rng() % 4;
            doc.DeleteRange(offset, n);
            shift -= static_cast<std::int64_t>(n);
        }
    }
}

std::vector<std::uint64_t> FrameStarts(const EditableDocument& doc) {
    std::mt19937_64 rng(17);
    std::vector<std::uint64_t> starts(kFrames);
    for (auto& s : starts) s = (rng() % (doc.Size() - kRows * 16)) / 16 * 16;
    return starts;
}

volatile std::uint8_t sink = 0;

// The rows of one frame, each read on its own as the view reads them.
void ReadFrame(const EditableDocument& doc, std::uint64_t top, bool marked) {
    std::uint8_t row[16];
    std::vector<std::uint8_t> changed;
    for (int r = 0; r < kRows; ++r) {
        const std::uint64_t at = top + static_cast<std::uint64_t>(r) * 16;
        if (marked) {
            const ByteBlock block = doc.ReadMarked(at, 16, changed);
            sink = sink + (block.bytes.empty() ? 0 : block.bytes[0]) + (changed.empty() ? 0 : changed[0]);
        } else {
            sink = sink + static_cast<std::uint8_t>(doc.ReadInto(at, row)) + row[0];
        }
    }
}

// One figure of a state beside the same work on the unedited document, timed in alternate rounds so
// that the load of the machine weighs on both alike.
struct Pair {
    bench::Timing edited;
    bench::Timing unedited;
};

struct Figures {
    Pair frame;  // 40 rows read into a buffer, per frame
    Pair marked; // the same rows with the edited bytes marked
    Pair one;    // one frame at one offset, read again and again
    Pair key;    // an overwrite in the frame, then the frame's marked reads
    Pair typed;  // an inserted byte in the frame, then the frame's marked reads
    Pair erased; // a deleted byte in the frame, then the frame's marked reads
};

// Per frame, in microseconds.
template <class Work>
Pair PerFrame(Work work, EditableDocument& edited, EditableDocument& unedited) {
    std::vector<double> a, b;
    for (int round = 0; round < kRounds; ++round) {
        for (EditableDocument* doc : {&edited, &unedited}) {
            const double start = Now();
            work(*doc);
            (doc == &edited ? a : b).push_back((Now() - start) * 1e6 / kFrames);
        }
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return {{a.front(), a[a.size() / 2]}, {b.front(), b[b.size() / 2]}};
}

Figures Measure(EditableDocument& edited, EditableDocument& unedited) {
    const std::vector<std::uint64_t> starts = FrameStarts(edited);
    Figures f;
    f.frame = PerFrame(
        [&](EditableDocument& doc) {
            for (std::uint64_t top : starts) ReadFrame(doc, top, false);
        },
        edited, unedited);
    f.marked = PerFrame(
        [&](EditableDocument& doc) {
            for (std::uint64_t top : starts) ReadFrame(doc, top, true);
        },
        edited, unedited);
    f.one = PerFrame(
        [&](EditableDocument& doc) {
            for (int i = 0; i < kFrames; ++i) ReadFrame(doc, starts[0], false);
        },
        edited, unedited);
    // Each key is undone straight away, so that the rounds measure the same document.
    auto keys = [&](auto edit) {
        return PerFrame(
            [&](EditableDocument& doc) {
                EditCursor show;
                for (std::uint64_t top : starts) {
                    edit(doc, top + 5 * 16 + 3);
                    ReadFrame(doc, top, true);
                    doc.Undo(show);
                }
            },
            edited, unedited);
    };
    f.key = keys([](EditableDocument& doc, std::uint64_t at) { doc.OverwriteByte(at, 0x5A); });
    f.typed = keys([](EditableDocument& doc, std::uint64_t at) { doc.InsertByte(at, 0x5A); });
    f.erased = keys([](EditableDocument& doc, std::uint64_t at) { doc.DeleteByte(at); });
    return f;
}

void PrintRow(const char* state, const Figures& f) {
    auto cell = [](const Pair& p) {
        std::printf(" %7.1f/%7.1f %5.2fx", p.edited.min, p.edited.median, p.edited.median / p.unedited.median);
    };
    std::printf("%-22s", state);
    cell(f.frame);
    cell(f.marked);
    cell(f.one);
    std::printf(" |");
    cell(f.key);
    cell(f.typed);
    cell(f.erased);
    std::printf("\n");
}

} // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::wstring path = bench::TempPath(L"ztr-frame-read-bench.bin");
    if (!bench::CreateRandomFile(path, kFileSize)) {
        std::printf("cannot create %ls\n", path.c_str());
        return 1;
    }
    std::printf("A frame of %d rows of 16 bytes on a page-cached 64 MiB document, at %d random offsets; per frame\n"
                "in us, min/median of %d rounds, and the median's ratio to the unedited document's.\n"
                "frame: ReadInto per row; marked: ReadMarked per row (edited bytes marked, as the view shows them);\n"
                "same offset: one frame read %d times; keys: an overwrite, an inserted or a deleted byte in the\n"
                "frame, then its marked reads (each undone after).\n\n",
                kRows, kFrames, kRounds, kFrames);
    std::printf("%-22s %-22s %-22s %-22s | %-22s %-22s %-22s\n", "state", "frame", "marked", "same offset",
                "key: overwrite", "key: insert", "key: delete");

    EditableDocument doc;
    if (!doc.Open(path)) return 1;
    EditableDocument same;
    if (!same.Open(path)) return 1;
    Measure(same, doc); // the first pass warms the cache and the heap
    PrintRow("unedited", Measure(same, doc));

    struct State {
        const char* name;
        Kind kind;
        std::size_t count;
    };
    const State states[] = {
        {"10k overwrites", Kind::Overwrites, 10000},   {"100k overwrites", Kind::Overwrites, 100000},
        {"1M overwrites", Kind::Overwrites, 1000000}, {"10k inserted runs", Kind::Runs, 10000},
        {"100k inserted runs", Kind::Runs, 100000},   {"1M inserted runs", Kind::Runs, 1000000},
        {"10k deletions", Kind::Deletions, 10000},     {"100k deletions", Kind::Deletions, 100000},
        {"1M deletions", Kind::Deletions, 1000000},   {"mixed, 300k of each", Kind::Mixed, 900000},
    };
    for (const State& s : states) {
        EditableDocument edited;
        if (!edited.Open(path)) return 1;
        const double t0 = Now();
        MakeEdits(edited, s.kind, s.count);
        const double made = Now() - t0;
        PrintRow(s.name, Measure(edited, doc));
        std::printf("%-22s (%.1f s to make the edits)\n", "", made);
    }
    doc.Close();
    DeleteFileW(path.c_str());
    return 0;
}
