// CPU time of one full paint of a 60-row hex view over an unedited document, one with 1,000,000
// overwritten bytes and one with 100,000 inserted runs.

#include "document/EditableDocument.h"
#include "hexview/HexView.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

double ThreadCpuMs()
{
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto ticks = [](const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

double WallMs()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool MakeFile(const std::wstring& path, std::uint64_t size)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::vector<std::uint8_t> block(1 << 20);
    std::mt19937 random(7);
    for (auto& b : block)
        b = static_cast<std::uint8_t>(random());
    bool ok = true;
    for (std::uint64_t written = 0; ok && written < size; written += block.size()) {
        DWORD n = 0;
        ok = WriteFile(file, block.data(), static_cast<DWORD>(std::min<std::uint64_t>(block.size(), size - written)), &n,
                       nullptr) != FALSE;
    }
    CloseHandle(file);
    return ok;
}

struct Figures {
    double cpuMs;
    double wallMs;
};

Figures MeasurePaint(ztr::HexView& view, int repetitions)
{
    // One paint first so that device objects exist, as in steady use.
    RedrawWindow(view.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    std::vector<double> cpu, wall;
    for (int i = 0; i < repetitions; ++i) {
        const double c0 = ThreadCpuMs(), w0 = WallMs();
        RedrawWindow(view.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        cpu.push_back(ThreadCpuMs() - c0);
        wall.push_back(WallMs() - w0);
        Pump();
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    return {cpu[cpu.size() / 2], wall[wall.size() / 2]};
}

// The document reads of one paint alone, to tell the document's share from the drawing's.
double ReadsMs(const ztr::IReadOnlyDocument& document, std::uint64_t topRow, std::uint64_t rows)
{
    const double w0 = WallMs();
    constexpr int kRounds = 100;
    std::size_t sink = 0;
    for (int round = 0; round < kRounds; ++round)
        for (std::uint64_t r = topRow; r < topRow + rows; ++r)
            sink += document.Read(r * 16, 16).bytes.size();
    return sink == 0 ? 0.0 : (WallMs() - w0) / kRounds;
}

} // namespace

int main()
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / L"zantor-hexview-bench";
    std::filesystem::create_directories(dir);
    const std::wstring path = (dir / L"data.bin").wstring();
    constexpr std::uint64_t kFileSize = 64ull << 20;
    if (!MakeFile(path, kFileSize)) {
        std::printf("cannot write %ls\n", path.c_str());
        return 1;
    }

    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"ZantorBench.Parent";
    RegisterClassExW(&wc);
    HWND parent = CreateWindowExW(0, wc.lpszClassName, L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 900, 1070, nullptr,
                                  nullptr, instance, nullptr);
    ztr::HexView view;
    if (!parent || !view.Create(parent, instance, 0, 0, 900, 1070, 1)) {
        std::printf("cannot create the view\n");
        return 1;
    }
    view.SetFont(L"Consolas", 9.0f, false, false);

    ztr::EditableDocument document;
    if (!document.Open(path)) {
        std::printf("cannot open %ls\n", path.c_str());
        return 1;
    }
    view.SetDocument(&document);
    Pump();
    const std::uint64_t rows = view.Model().VisibleRows();
    view.ScrollToRow(kFileSize / 16 / 2);
    std::printf("window: %llu rows visible (row height %.1f DIPs), document %llu MiB\n",
                static_cast<unsigned long long>(rows), view.Model().metrics.rowHeight,
                static_cast<unsigned long long>(kFileSize >> 20));
    if (rows < 60)
        std::printf("warning: fewer than 60 rows fit on this screen\n");

    constexpr int kRepetitions = 15;
    Figures f = MeasurePaint(view, kRepetitions);
    std::printf("unedited:                 paint %8.2f ms CPU, %8.2f ms wall (median of %d)\n", f.cpuMs, f.wallMs,
                kRepetitions);

    std::mt19937_64 random(42);
    for (int i = 0; i < 1'000'000; ++i)
        document.OverwriteByte(random() % kFileSize, static_cast<std::uint8_t>(i));
    f = MeasurePaint(view, kRepetitions);
    std::printf("1,000,000 overwrites:     paint %8.2f ms CPU, %8.2f ms wall (row reads alone %.3f ms)\n", f.cpuMs,
                f.wallMs, ReadsMs(document, view.TopRow(), rows));

    ztr::EditableDocument inserted;
    inserted.Open(path);
    for (int i = 0; i < 100'000; ++i)
        inserted.InsertByte(random() % inserted.Size(), 0xAB);
    view.SetDocument(&inserted);
    view.ScrollToRow(inserted.Size() / 16 / 2);
    f = MeasurePaint(view, kRepetitions);
    std::printf("100,000 inserted runs:    paint %8.2f ms CPU, %8.2f ms wall (row reads alone %.3f ms)\n", f.cpuMs,
                f.wallMs, ReadsMs(inserted, view.TopRow(), rows));

    view.SetEncoding(4); // Shift_JIS: the text column resynchronises on every row
    f = MeasurePaint(view, kRepetitions);
    std::printf("100,000 runs, Shift_JIS:  paint %8.2f ms CPU, %8.2f ms wall\n", f.cpuMs, f.wallMs);
    view.SetEncoding(0);

    // The same paint with no rows, to separate the cost of reading and drawing rows from the frame itself.
    view.SetDocument(nullptr);
    f = MeasurePaint(view, kRepetitions);
    std::printf("no document (frame only): paint %8.2f ms CPU, %8.2f ms wall\n", f.cpuMs, f.wallMs);

    DestroyWindow(parent);
    document.Close();
    inserted.Close();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
