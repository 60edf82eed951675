// Search of a page-cached 1 GiB file with no hit: the engine alone and inside the search dialog's run,
// forwards and backwards, for 1-, 8- and 64-byte patterns, each beside two anchors measured in the same
// run: raw ReadFile of the file into one buffer, and (under Wine) native `LC_ALL=C grep -c -F`.
#include "document/EditableDocument.h"
#include "encoding/TextEncoding.h"
#include "search/FoldedSearch.h"
#include "hexview/HexView.h"
#include "search/ByteFinder.h"
#include "search/ui/RunSearch.h"
#include "search/SearchEngine.h"

#include "BenchSupport.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using ztr::bench::Now;
using ztr::bench::Rounds;
using ztr::bench::Timing;

// A whole multiple of the 1 MiB block that main writes, so 1024 writes give exactly this size. The
// backward search also uses it as its start.
constexpr std::uint64_t kSize = 1ull << 30;
constexpr int kRounds = 3;

// Bytes 0..254 only, so patterns holding 0xFF never hit.
std::vector<std::uint8_t> MakeBlock(std::uint32_t seed) {
    std::vector<std::uint8_t> block(1 << 20);
    std::mt19937 rng(seed);
    // The remainder of 255 lies in 0..254, which is what leaves 0xFF out.
    for (auto& b : block) b = static_cast<std::uint8_t>(rng() % 255);
    return block;
}

// No NUL and no line break, so that grep takes it as one pattern; 0xFF in the middle misses.
std::vector<std::uint8_t> MakePattern(std::size_t m) {
    std::vector<std::uint8_t> p(m);
    std::mt19937 rng(static_cast<std::uint32_t>(m));
    for (auto& b : p) {
        // Draws from 1..254, which excludes NUL and 0xFF, and draws again on a line feed or
        // carriage return.
        do b = static_cast<std::uint8_t>(1 + rng() % 254);
        while (b == '\n' || b == '\r');
    }
    // Placed after the loop so that it is not overwritten. For 8 bytes it lands at index 4 and for
    // 64 at index 32, with ordinary bytes on both sides.
    p[m / 2] = 0xFF;
    return p;
}

// Spells the bytes as two upper-case digits each with no separator, so 0A FF becomes "0AFF". The
// buffer of four holds the two digits and the terminator. The dialog's run takes its pattern in
// this form.
std::wstring HexQuery(const std::vector<std::uint8_t>& bytes) {
    std::wstring text;
    for (std::uint8_t b : bytes) {
        wchar_t pair[4];
        swprintf(pair, 4, L"%02X", b);
        text += pair;
    }
    return text;
}

// Reads the file front to back in 1 MiB pieces, overwriting one buffer, until a read returns 0
// bytes at the end. Opening the file and allocating the buffer happen before the clock starts, so
// the figure is that of the reads alone.
double RawReadFileSeconds(const std::wstring& path) {
    ztr::UniqueHandle h(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    std::vector<std::uint8_t> block(1 << 20);
    const double start = Now();
    DWORD got = 0;
    while (ReadFile(h.Get(), block.data(), static_cast<DWORD>(block.size()), &got, nullptr) && got != 0) {}
    return Now() - start;
}

// Wine's own path conversions; absent on Windows, where grep is not run.
using UnixName = char*(CDECL*)(const wchar_t*);
using DosName = wchar_t*(CDECL*)(const char*);

// Returns an empty string when the Wine export is absent or the conversion fails, which main takes
// as a sign that grep cannot run. Wine allocates the result on the process heap, so it is copied
// and then released with HeapFree.
std::string UnixPath(const std::wstring& path) {
    const auto convert = ztr::bench::WineFunction<UnixName>("wine_get_unix_file_name");
    if (!convert) return {};
    char* unix = convert(path.c_str());
    if (!unix) return {};
    std::string result(unix);
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// The opposite conversion, with the same ownership and the same empty result on failure. It is
// needed because CreateProcessW wants the shell as a DOS path.
std::wstring DosPath(const char* path) {
    const auto convert = ztr::bench::WineFunction<DosName>("wine_get_dos_file_name");
    if (!convert) return {};
    wchar_t* dos = convert(path);
    if (!dos) return {};
    std::wstring result(dos);
    HeapFree(GetProcessHeap(), 0, dos);
    return result;
}

// One native `LC_ALL=C grep -c -F` over the file, timed by the shell that runs it: Wine cannot wait
// for a native process, so the script leaves its count and its time in files that are polled for.
// Negative when it cannot run.
double GrepSeconds(const std::wstring& shell, const std::string& patternFile, const std::string& dataFile,
                   const std::string& countFile, const std::wstring& timeFileDos) {
    // The appearance of this file is the signal that grep has finished, so one left by an earlier
    // round has to go first or its time would be read again.
    DeleteFileW(timeFileDos.c_str());
    const std::string timeFile = countFile + ".time";
    // The time is written under a .part name and then renamed, so the polling loop finds either no
    // file or a complete one. Semicolons join the commands because grep exits with 1 when nothing
    // matches, and the time must be written all the same. Error output goes to the count file,
    // where main can print it.
    const std::string script = "s=$(date +%s%N); LC_ALL=C grep -c -F -f '" + patternFile + "' '" + dataFile + "' > '" +
                               countFile + "' 2>&1; e=$(date +%s%N); echo $((e - s)) > '" + timeFile +
                               ".part' && mv '" + timeFile + ".part' '" + timeFile + "'";
    // CreateProcessW may write to its command line, so this has to be a modifiable string. The
    // characters are widened one by one, which is right for ASCII paths only.
    std::wstring command = L"sh -c \"" + std::wstring(script.begin(), script.end()) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(shell.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    // Polls every 5 ms and gives up after about two minutes of sleeping. The polling delay does
    // not enter the result, since the script takes the time itself.
    for (int waited = 0; waited < 120000; waited += 5) {
        if (ztr::UniqueHandle h(
                CreateFileW(timeFileDos.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
            h) {
            char text[64] = {};
            DWORD got = 0;
            ReadFile(h.Get(), text, sizeof(text) - 1, &got, nullptr);
            // The script writes nanoseconds: 250000000 becomes 0.25 s.
            return std::strtod(text, nullptr) / 1e9;
        }
        Sleep(5);
    }
    return -1;
}

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Empties the thread's message queue and returns without waiting for more. The search host gets it
// as its pumpMessages callback, so the dialog's run is measured with a real message pump.
void PumpPending() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Speeds and ratios use the minimum times, and a ratio above 1 means faster than the anchor: a
// search of 200 ms beside a raw read of 100 ms prints 0.50x. A null grep leaves its column out.
void PrintRow(const char* direction, std::size_t m, const char* how, const Timing& t, const Timing& raw,
              const Timing* grep) {
    std::printf("  %-8s %3zu B  %-13s %6.0f/%6.0f ms  %6.0f MB/s  %5.2fx raw ReadFile", direction, m, how, t.min * 1e3,
                t.median * 1e3, static_cast<double>(kSize) / (1 << 20) / t.min, raw.min / t.min);
    if (grep)
        std::printf("  %5.2fx as fast as grep\n", grep->min / t.min);
    else
        std::printf("\n");
}

} // namespace

// Writes the file, sets up the document, view and host that a dialog search needs, and takes the
// two anchors. Then it times the engine and the dialog's run on the same patterns, and last exact
// against folded text search. Hits are gathered throughout, because a search that stops early
// would look faster than a full scan.
int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0); // figures appear as they are measured
    const std::wstring path = ztr::bench::TempPath(L"ztr-search-bench.bin");
    const std::wstring patternPath = ztr::bench::TempPath(L"ztr-search-bench-pattern.txt");
    const std::wstring countPath = ztr::bench::TempPath(L"ztr-search-bench-count.txt");
    const std::wstring countTimePath = countPath + L".time";
    {
        const std::vector<std::uint8_t> block = MakeBlock(1);
        ztr::UniqueHandle h(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        // Repeats the one random block through the whole file, which is enough here: a file built
        // of bytes without 0xFF has none at the block borders either.
        for (std::uint64_t done = 0; done < kSize; done += block.size()) {
            DWORD written = 0;
            if (!WriteFile(h.Get(), block.data(), static_cast<DWORD>(block.size()), &written, nullptr)) {
                std::printf("cannot write %ls\n", path.c_str());
                return 1;
            }
        }
    }
    ztr::EditableDocument doc;
    if (!doc.Open(path)) return 1;

    HWND parent = nullptr;
    {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &ParentProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ZantorBench.SearchParent";
        RegisterClassExW(&wc);
        parent = CreateWindowExW(0, wc.lpszClassName, L"search bench", WS_OVERLAPPEDWINDOW, 0, 0, 700, 500, nullptr,
                                 nullptr, wc.hInstance, nullptr);
    }
    ztr::HexView view;
    if (!parent || !view.Create(parent, GetModuleHandleW(nullptr), 0, 0, 680, 460, 100)) {
        std::printf("cannot create the view\n");
        return 1;
    }
    view.SetDocument(&doc);
    // The state and message callbacks do nothing, so a message from the run cannot open a box that
    // would hold up the rounds. Only the pump does real work.
    ztr::SearchHost host;
    host.document = &doc;
    host.view = &view;
    host.setSearchState = [](bool, const std::wstring&) {};
    host.pumpMessages = [] { PumpPending(); };
    host.showMessage = [](HWND, const std::wstring&, const std::wstring&, UINT) {};

    const std::string unixData = UnixPath(path);
    const std::string unixPattern = UnixPath(patternPath);
    const std::string unixCount = UnixPath(countPath);
    const std::wstring shell = DosPath("/bin/sh");
    // Each conversion comes back empty outside Wine, so there this is false and the grep columns
    // are left out.
    const bool haveGrep = !unixData.empty() && !unixPattern.empty() && !unixCount.empty() && !shell.empty() &&
                          GetFileAttributesW(shell.c_str()) != INVALID_FILE_ATTRIBUTES;

    // An untimed pass, so that the first measured round reads from memory like the ones after it.
    RawReadFileSeconds(path); // warm the page cache
    const Timing raw = Rounds(kRounds, [&] { return RawReadFileSeconds(path); });
    std::printf("Search of a page-cached 1 GiB file with no hit, %d rounds, min/median:\n", kRounds);
    std::printf("  raw ReadFile into one 1 MiB buffer (the anchor) %6.0f/%6.0f ms  %6.0f MB/s\n", raw.min * 1e3,
                raw.median * 1e3, static_cast<double>(kSize) / (1 << 20) / raw.min);

    bool hit = false;
    for (std::size_t m : {1, 8, 64}) {
        const std::vector<std::uint8_t> pattern = m == 1 ? std::vector<std::uint8_t>{0xFF} : MakePattern(m);
        Timing grepTime{};
        bool grepRan = false;
        if (haveGrep) {
            std::vector<std::uint8_t> line = pattern;
            // grep -f takes one pattern per line, so the line feed ends the pattern and is not
            // part of it.
            line.push_back('\n');
            ztr::UniqueHandle h(CreateFileW(patternPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
            DWORD written = 0;
            WriteFile(h.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
            // Closes the file before the shell starts, since grep opens it by name.
            h.Reset();
            grepTime =
                Rounds(kRounds, [&] { return GrepSeconds(shell, unixPattern, unixData, unixCount, countTimePath); });
            // What grep printed: its count of matching lines (0), or why it failed.
            std::string said;
            if (ztr::UniqueHandle c(
                    CreateFileW(countPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
                c) {
                char text[256] = {};
                DWORD got = 0;
                ReadFile(c.Get(), text, sizeof(text) - 1, &got, nullptr);
                said.assign(text, got);
                while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
            }
            // A failed round returns -1 and so makes the minimum negative. The anchor counts only
            // if no round failed and grep reported zero matching lines, not an error text.
            grepRan = grepTime.min > 0 && said == "0";
            std::printf("  grep -c -F  %3zu B  %6.0f/%6.0f ms  %6.0f MB/s  (grep printed \"%s\")\n", m,
                        grepTime.min * 1e3, grepTime.median * 1e3,
                        static_cast<double>(kSize) / (1 << 20) / grepTime.min, said.c_str());
        }
        const Timing* g = grepRan ? &grepTime : nullptr;
        const ztr::SearchDialogResult query{ztr::SearchKind::Hex, HexQuery(pattern)};
        for (const ztr::SearchDirection direction : {ztr::SearchDirection::Next, ztr::SearchDirection::Previous}) {
            const bool forward = direction == ztr::SearchDirection::Next;
            // The start position puts the whole file ahead of the search: offset 0 going forwards,
            // the end of the file going backwards.
            const Timing engine = Rounds(kRounds, [&] {
                const double t0 = Now();
                const auto o = forward ? ztr::SearchForward(&doc, pattern, 0, nullptr, nullptr)
                                       : ztr::SearchBackward(&doc, pattern, kSize, nullptr, nullptr);
                hit = hit || o.found;
                return Now() - t0;
            });
            const Timing dialog = Rounds(kRounds, [&] {
                // Puts the caret back at the end the search starts from, before the clock starts,
                // so every round covers the same stretch.
                view.SetCaret(forward ? 0 : kSize - 1, false);
                const double t0 = Now();
                // The search stands on the left of || so that it still runs once a hit has been
                // seen. With hit first, the later rounds would time nothing.
                hit = ztr::RunSearch(host, query, direction, nullptr).found || hit;
                return Now() - t0;
            });
            PrintRow(forward ? "forward" : "backward", m, "engine", engine, raw, g);
            PrintRow(forward ? "forward" : "backward", m, "dialog's run", dialog, raw, g);
        }
    }
    // Text that never occurs in the file (it holds no 0xFF): case-sensitive beside case-insensitive.
    const double mib = static_cast<double>(kSize) / (1 << 20);
    std::printf("\nText search of the 1 GiB file with no hit, MB/s (case-sensitive vs. Match case off):\n");
    std::printf("  %-10s %-10s %12s %12s %7s\n", "encoding", "query", "exact", "folded", "ratio");
    const std::pair<ztr::EncodingId, const char*> encodings[] = {
        // Windows-1252 stands for the single-byte tables (ASCII cannot write the 0xFF that keeps the query absent).
        {ztr::EncodingId::Windows1252, "cp1252"},
        {ztr::EncodingId::Utf8, "UTF-8"},
        {ztr::EncodingId::Utf16Le, "UTF-16LE"}};
    for (const auto& [encoding, name] : encodings) {
        for (const wchar_t* query : {L"Zantor", L"Hexadecimal editor"}) {
            // The exact search looks for the same query with a byte the file lacks, like the folded one.
            std::vector<std::uint8_t> exact = *ztr::EncodeText(query, encoding);
            // Overwrites the last byte, so the pattern keeps the length of the encoded query. In
            // UTF-16LE, the final "r" of both queries changes from 72 00 to 72 FF.
            exact.back() = 0xFF;
            double t0 = Now();
            const auto e = ztr::SearchForward(&doc, exact, 0, nullptr, nullptr);
            const double exactTime = Now() - t0;
            // Appends a character instead of replacing one, so this pattern is longer than the
            // exact one: by one byte in Windows-1252 (FF), and by two in UTF-8 (C3 BF) and
            // UTF-16LE (FF 00). If no folded pattern can be made, the row is skipped.
            const auto folded = ztr::FoldedPattern::Create(std::wstring(query) + L"\u00FF", encoding);
            if (!folded) continue;
            t0 = Now();
            const auto f = ztr::SearchForwardFolded(&doc, *folded, 0, nullptr, nullptr);
            const double foldedTime = Now() - t0;
            // The ratio is folded speed relative to exact speed: 100 ms exact and 200 ms folded
            // print 0.50. Each figure comes from a single pass, not from rounds. The query is cut
            // to ten characters, so the second one shows as "Hexadecima".
            std::printf("  %-10s %-10.10ls %12.0f %12.0f %7.2f%s\n", name, query, mib / exactTime, mib / foldedTime,
                        exactTime / foldedTime, e.found || f.outcome.found ? "  (hit!)" : "");
        }
    }
    if (hit) std::printf("  (a search found a hit: the figures are not of a full scan)\n");
    if (!haveGrep) std::printf("  (grep not run: no Wine path conversion or no /bin/sh)\n");

    // The view holds a pointer to the document, so it is detached before the window goes and the
    // document closes. The files are deleted after that, when the document no longer has the data
    // file open.
    view.SetDocument(nullptr);
    DestroyWindow(parent);
    doc.Close();
    DeleteFileW(path.c_str());
    DeleteFileW(patternPath.c_str());
    DeleteFileW(countPath.c_str());
    DeleteFileW(countTimePath.c_str());
    return 0;
}
