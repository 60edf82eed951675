// Loading large pattern texts, and the per-caret-move cost of building a request and evaluating it.
#include "structpattern/StructEvaluator.h"
#include "structpattern/StructPatternLoader.h"

#include "BenchSupport.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using ztr::bench::Now;

// Stands in for a file so that the caret benchmark measures copying and evaluation without disk
// access. Every byte has the same value, so each caret position gives the evaluator equal data.
class MemoryDocument : public ztr::IReadOnlyDocument {
public:
    explicit MemoryDocument(std::size_t size) : bytes(size, 0x5A) {}
    bool IsOpen() const override { return true; }
    std::uint64_t Size() const override { return bytes.size(); }
    std::wstring Path() const override { return L"memory"; }
    // Cuts the count to what is left: in 1048576 bytes, a read of 16 at 1048570 returns 6. An
    // offset at or past the end returns an empty block that still carries the offset. Comparing
    // with the remaining size avoids adding offset and count, which could overflow.
    ztr::ByteBlock Read(std::uint64_t offset, std::uint64_t count) const override {
        ztr::ByteBlock block{offset, {}};
        if (offset < bytes.size())
            block.bytes.assign(bytes.begin() + offset,
                               bytes.begin() + offset + std::min<std::uint64_t>(count, bytes.size() - offset));
        return block;
    }
    std::vector<std::uint8_t> bytes;
};

// Times one load into a new pattern object. The size is counted in characters, which for these
// ASCII texts equals the bytes of the same text in a file. A refused text prints "error" with the
// time it took to refuse it.
void BenchLoad(const char* label, const std::wstring& text) {
    const double start = Now();
    ztr::StructPatternFile file;
    std::wstring error;
    const bool ok = ztr::LoadStructPatternText(text, file, error);
    const double seconds = Now() - start;
    std::printf("load %-34s %8.1f KiB  %8.1f ms  %7.1f MB/s  %s\n", label, text.size() / 1024.0, seconds * 1e3,
                text.size() / seconds / 1e6, ok ? "ok" : "error");
}

} // namespace

// Builds each text before its load is timed, so string building stays out of the figures. The
// loads stress one thing each: many structs, deep typedef chains, size, padding, and nesting. The
// last part loads one pattern once and then measures what every caret move repeats.
int main() {
    std::wstring many = L"@entry S0\n";
    for (int i = 0; i < 20000; ++i)
        many += L"struct S" + std::to_wstring(i) + L" { unsigned int a; char b[3]; double c; short d[2]; };\n";
    BenchLoad("20,000 structs of 4 members", many);

    std::wstring chain = L"typedef int T0;\n";
    for (int i = 1; i < 100000; ++i)
        chain += L"typedef T" + std::to_wstring(i - 1) + L" T" + std::to_wstring(i) + L";\n";
    // The single member names the last link, so finding its type leads through the whole chain
    // down to int.
    BenchLoad("100,000-deep typedef chain", chain + L"struct S { T99999 x; };");

    // Each member of the last struct names the end of the chain: resolution must not walk it again.
    std::wstring members = L"typedef int A0;\n";
    for (int i = 1; i < 16000; ++i)
        members += L"typedef A" + std::to_wstring(i - 1) + L" A" + std::to_wstring(i) + L";\n";
    members += L"struct S {\n";
    for (int i = 0; i < 16000; ++i) members += L"  A15999 m" + std::to_wstring(i) + L";\n";
    BenchLoad("16,000 typedefs, 16,000 members", members + L"};\n");

    // Just under 16 MiB, the largest file loaded: many structs whose members use a long typedef chain.
    std::wstring big = L"@entry B0\ntypedef unsigned int U0;\n";
    for (int i = 1; i < 20000; ++i) big += L"typedef U" + std::to_wstring(i - 1) + L" U" + std::to_wstring(i) + L";\n";
    // Stops 1024 characters short because the test runs before a line is added: the last line, of
    // roughly a hundred characters, then still ends below 16 MiB.
    for (int i = 0; big.size() < (16u << 20) - 1024; ++i) {
        // The first member names the end of the chain in every struct, while the second moves
        // through all its depths, starting over after 20000 structs.
        big += L"struct B" + std::to_wstring(i) + L" { U19999 a; U" + std::to_wstring(i % 20000) +
               L" b; char name[16]; double d; short s[4]; };\n";
    }
    BenchLoad("16 MiB of structs and typedefs", big);
    // Members with padding between them: one gap row per struct.
    std::wstring padded = L"@entry P0\n";
    for (int i = 0; padded.size() < (16u << 20) - 1024; ++i)
        padded += L"struct P" + std::to_wstring(i) + L" { int a; char c; double d; };\n";
    BenchLoad("16 MiB of structs with padding", padded);
    {
        // The same from a file, as the struct view loads it.
        wchar_t directory[MAX_PATH];
        GetTempPathW(MAX_PATH, directory);
        const std::wstring path = std::wstring(directory) + L"zantor-bench-big.zsp";
        // Narrows each character to one byte, which loses nothing because the generated text is
        // pure ASCII.
        const std::string bytes(big.begin(), big.end());
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
        const double start = Now();
        ztr::StructPatternFile loaded;
        std::wstring error;
        const bool ok = ztr::LoadStructPatternFile(path, loaded, error);
        std::printf("load %-34s %8.1f KiB  %8.1f ms  %s\n", "the 16 MiB text from a file", bytes.size() / 1024.0,
                    (Now() - start) * 1e3, ok ? "ok" : "error");
        // And on a thread of its own, as the struct view runs it.
        const double threadStart = Now();
        bool threadOk = false;
        // The measured time includes starting and joining the thread. threadOk is written by the
        // worker and read only after join, so the two threads do not touch it at the same time.
        std::thread worker([&] {
            ztr::StructPatternFile onWorker;
            std::wstring workerError;
            // No stop is requested here, so the load runs to its end. The source exists to supply
            // the token.
            std::stop_source stop;
            threadOk = ztr::LoadStructPatternFile(path, onWorker, workerError, stop.get_token());
        });
        worker.join();
        std::printf("load %-34s %8.1f KiB  %8.1f ms  %s\n", "the same on a worker thread", bytes.size() / 1024.0,
                    (Now() - threadStart) * 1e3, threadOk ? "ok" : "error");
        DeleteFileW(path.c_str());
    }

    std::wstring nested = L"@entry N0\n";
    // Each struct contains the next one, which is declared after it, down to N100000 with its
    // plain int. As the label says, the expected outcome is a refusal, so "error" is the right
    // result in this row.
    for (int i = 0; i < 100000; ++i)
        nested += L"struct N" + std::to_wstring(i) + L" { struct N" + std::to_wstring(i + 1) + L" m; };\n";
    BenchLoad("100,000 nested structs (refused)", nested + L"struct N100000 { int m; };");

    // A struct that fills the row limit, evaluated at successive caret positions.
    std::wstring wide = L"struct Wide {";
    // Each pair takes 4 + 40 bytes, so the struct spans 300 * 44 = 13200 bytes.
    for (int i = 0; i < 300; ++i)
        wide += L" uint32_t v" + std::to_wstring(i) + L"; char s" + std::to_wstring(i) + L"[40];";
    auto pattern = std::make_shared<ztr::StructPatternFile>();
    std::wstring error;
    if (!ztr::LoadStructPatternText(wide + L" };", *pattern, error)) return 1;
    const MemoryDocument doc(1 << 20);
    const ztr::StructValueOptions options{ztr::ByteArrayFormat::Ascii, ztr::ByteOrder::Little,
                                          ztr::NumericBase::Decimal};
    constexpr int kMoves = 2000;
    double build = 0, evaluate = 0;
    std::size_t requestBytes = 0, rows = 0;
    for (int i = 0; i < kMoves; ++i) {
        const double t0 = Now();
        // Moves the struct by 7 bytes each time, so most positions are unaligned. The last start
        // is 1999 * 7 = 13993 and the struct ends at 27193, far inside the 1 MiB document, so no
        // move is cheaper for running past the end.
        const ztr::StructEvalRequest request = ztr::BuildStructEvalRequest(doc, i * 7, pattern, L"-", options);
        const double t1 = Now();
        rows += ztr::EvaluateStruct(request).size();
        const double t2 = Now();
        build += t1 - t0;
        evaluate += t2 - t1;
        // Reset on each move, so the printed byte count is that of the last request, while the
        // rows are summed and averaged over the moves.
        requestBytes = 0;
        for (const auto& c : request.chunks) requestBytes += c.bytes.size();
    }
    std::printf("caret move over 300 x 2 members: build %6.1f us, evaluate %6.1f us, %zu rows, %zu bytes copied\n",
                build / kMoves * 1e6, evaluate / kMoves * 1e6, rows / kMoves, requestBytes);
    return 0;
}
