// Read throughput of the document against raw ReadFile, and the cost of small reads as edits pile up.
#include "document/EditableDocument.h"

#include "BenchSupport.h"

#include <windows.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ztr;

using bench::Now;

// Reads the file front to back in 1 MiB steps through one reused buffer. The clock starts after
// the open and the allocation, so only the reads are timed. A failed or empty read ends the loop
// early, and the shortened time is returned as it stands.
double RawReadFileSeconds(const std::wstring& path, std::uint64_t size) {
    UniqueHandle h(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    std::vector<std::uint8_t> block(1 << 20);
    volatile std::uint8_t sink = 0;
    const double start = Now();
    for (std::uint64_t done = 0; done < size; done += block.size()) {
        DWORD got = 0;
        if (!ReadFile(h.Get(), block.data(), static_cast<DWORD>(block.size()), &got, nullptr) || got == 0) break;
        // Touching a byte through a volatile keeps each read's result in use, so the optimizer
        // cannot drop it.
        sink = sink + block[0];
    }
    return Now() - start;
}

// The same reads, each into a freshly allocated vector as the document returns them.
double RawReadFileFreshBufferSeconds(const std::wstring& path, std::uint64_t size) {
    UniqueHandle h(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    volatile std::uint8_t sink = 0;
    const double start = Now();
    // Here the vector is built inside the timed loop, so each read also pays for allocating,
    // zeroing and freeing 1 MiB.
    for (std::uint64_t done = 0; done < size; done += 1 << 20) {
        std::vector<std::uint8_t> block(1 << 20);
        DWORD got = 0;
        if (!ReadFile(h.Get(), block.data(), static_cast<DWORD>(block.size()), &got, nullptr) || got == 0) break;
        sink = sink + block[0];
    }
    return Now() - start;
}

// Times Read from start to end, with the freeing of each returned block included. The last request
// may reach past the end when edits have left a size that is no multiple of 1 MiB.
double DocumentReadSeconds(const EditableDocument& doc) {
    volatile std::uint8_t sink = 0;
    const double start = Now();
    for (std::uint64_t offset = 0; offset < doc.Size(); offset += 1 << 20) {
        const ztr::ByteBlock block = doc.Read(offset, 1 << 20);
        if (block.bytes.empty()) break;
        sink = sink + block.bytes[0];
    }
    return Now() - start;
}

// The document's copy-free path: ReadInto one buffer kept for the whole pass.
double DocumentReadIntoSeconds(const EditableDocument& doc) {
    std::vector<std::uint8_t> block(1 << 20);
    volatile std::uint8_t sink = 0;
    const double start = Now();
    // The offset advances by what was delivered, so a short read leaves no gap; zero must end the
    // loop, or it would never finish.
    for (std::uint64_t offset = 0; offset < doc.Size();) {
        const std::size_t got = doc.ReadInto(offset, block);
        if (got == 0) break;
        sink = sink + block[0];
        offset += got;
    }
    return Now() - start;
}

// Rate and ratio both come from the fastest round, the median being shown only beside it. With
// 1024 MiB, a minimum of 0.2 s and an anchor of 0.1 s, it prints 5120 and 0.50x; above 1 means
// faster than the anchor.
void PrintBeside(const char* what, const bench::Timing& t, const bench::Timing& anchor, double mib) {
    std::printf("  %-52s %6.0f/%6.0f ms  %6.0f MB/s  %.2fx the raw ReadFile speed\n", what, t.min * 1e3, t.median * 1e3,
                mib / t.min, anchor.min / t.min);
}

// The fixed seed gives documents of equal size the same offsets. The document must not be empty,
// since its size is the divisor.
double RandomRowReadsSeconds(const EditableDocument& doc, int reads) {
    std::mt19937_64 rng(7);
    volatile std::uint8_t sink = 0;
    const double start = Now();
    for (int i = 0; i < reads; ++i) {
        const ztr::ByteBlock block = doc.Read(rng() % doc.Size(), 16);
        sink = sink + (block.bytes.empty() ? 0 : block.bytes[0]);
    }
    return Now() - start;
}

} // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0); // figures appear as they are measured
    const std::uint64_t size = 1ull << 30;
    const std::wstring path = bench::TempPath(L"ztr-document-bench.bin");
    std::printf("Creating a 1 GiB file...\n");
    if (!bench::CreateRandomFile(path, size)) {
        std::printf("cannot create %ls\n", path.c_str());
        return 1;
    }
    const double mib = static_cast<double>(size) / (1 << 20);

    RawReadFileSeconds(path, size); // warm the cache
    EditableDocument doc;
    doc.Open(path);
    const int rounds = 3;
    const bench::Timing raw = bench::Rounds(rounds, [&] { return RawReadFileSeconds(path, size); });
    const bench::Timing rawFresh = bench::Rounds(rounds, [&] { return RawReadFileFreshBufferSeconds(path, size); });
    const bench::Timing read = bench::Rounds(rounds, [&] { return DocumentReadSeconds(doc); });
    const bench::Timing into = bench::Rounds(rounds, [&] { return DocumentReadIntoSeconds(doc); });
    std::printf("Sequential 1 MiB reads of a page-cached 1 GiB file, %d rounds, min/median:\n", rounds);
    PrintBeside("raw ReadFile into one buffer (the anchor)", raw, raw, mib);
    PrintBeside("raw ReadFile into a fresh 1 MiB vector per read", rawFresh, raw, mib);
    PrintBeside("document Read (a fresh ByteBlock per read)", read, raw, mib);
    PrintBeside("document ReadInto one buffer, unedited", into, raw, mib);
    {
        // A second document takes these edits, so the one measured above stays unedited.
        EditableDocument edited;
        edited.Open(path);
        std::mt19937_64 r(5);
        for (int i = 0; i < 1000; ++i) edited.OverwriteByte(r() % size, static_cast<std::uint8_t>(r()));
        PrintBeside("document ReadInto one buffer, 1,000 overwrites",
                    bench::Rounds(rounds, [&] { return DocumentReadIntoSeconds(edited); }), raw, mib);
        // These edits come on top of the 1,000 overwrites.
        for (int i = 0; i < 1000; ++i) {
            edited.InsertBytes(r() % edited.Size(), {1, 2, 3});
            // The start is at most Size() - 101 and the length at most 64, so the range always
            // ends inside the document.
            edited.DeleteRange(r() % (edited.Size() - 100), 1 + r() % 64);
        }
        PrintBeside("document ReadInto, + 1,000 runs and 1,000 deletions",
                    bench::Rounds(rounds, [&] { return DocumentReadIntoSeconds(edited); }), raw, mib);
    }

    const int reads = 10000;
    std::printf("\n%d random 16-byte reads of the 1 GiB document:\n", reads);
    // Seeded once for all the loops below, so each batch of edits gets different offsets, but the
    // same ones on every run.
    std::mt19937_64 rng(99);
    for (int overwrites : {0, 10000, 1000000}) {
        // The printed count covers this pass alone, so it relies on Open starting again from the
        // file's own bytes.
        doc.Open(path);
        const double t0 = Now();
        // Offsets are drawn at random and may repeat, so fewer distinct bytes than the count may
        // be overwritten.
        for (int i = 0; i < overwrites; ++i) doc.OverwriteByte(rng() % size, static_cast<std::uint8_t>(rng()));
        const double setup = Now() - t0;
        const double t = RandomRowReadsSeconds(doc, reads);
        std::printf("  %8d overwrites: %7.1f ms (%.2f us per read; %.1f s to make the edits)\n", overwrites, t * 1e3,
                    t * 1e6 / reads, setup);
    }
    for (int runs : {0, 1000, 100000}) {
        doc.Open(path);
        const double t0 = Now();
        // The divisor is the current size, which grows with each insertion.
        for (int i = 0; i < runs; ++i) doc.InsertByte(rng() % doc.Size(), static_cast<std::uint8_t>(rng()));
        const double setup = Now() - t0;
        const double t = RandomRowReadsSeconds(doc, reads);
        // The figure shown is the number of insertions the document holds, not the number asked
        // for.
        std::printf("  %8d inserted runs: %7.1f ms (%.2f us per read; %.1f s to make the edits)\n",
                    static_cast<int>(doc.Insertions().size()), t * 1e3, t * 1e6 / reads, setup);
    }
    { // Runs and deletions together take the slow path for every read.
        doc.Open(path);
        // At most 64,000 bytes go from 1 GiB, so dividing the original size by the time still
        // gives a fair rate.
        for (int i = 0; i < 1000; ++i) doc.DeleteRange(rng() % (doc.Size() - 100), 1 + rng() % 64);
        const double slow = DocumentReadSeconds(doc);
        std::printf("\nSequential 1 MiB reads through 1,000 deleted ranges: %.0f MB/s\n", mib / slow);
    }
    // Closed before the delete, since Windows refuses to delete a file held open without delete
    // sharing.
    doc.Close();
    DeleteFileW(path.c_str());
    return 0;
}
