// A key's whole path inside the program: the key message to the hex view (which presents its rows before it
// returns), then everything the key queues (the status bar, the side windows' requests, the workers' answers
// and the side windows' repaints) until the queue is empty and nothing the key asked is outstanding. With the
// data inspector and the struct view open, the inspector alone, and both closed, on a 64 MiB file; printed
// beside a minimal GDI window that repaints its whole client (text of the same size) in the same run, the
// cheapest program doing a frame on this platform. Needs a display.
#include "app/AppWindow.h"
#include "app/CommandId.h"

#include "BenchSupport.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using ztr::bench::Now;
using ztr::bench::Rounds;
using ztr::bench::Timing;

constexpr int kRounds = 31;
constexpr wchar_t kLine[] = L"00000000  4D 5A 90 00 03 00 00 00 04 00 00 00 FF FF 00 00  MZ..............";

// The yardstick: one window whose paint fills its client and draws 40 text lines with GDI.
LRESULT CALLBACK FloorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    RECT rc{};
    GetClientRect(window, &rc);
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    for (int line = 0; line < 40; ++line)
        TextOutW(dc, 8, 8 + line * 18, kLine, static_cast<int>(std::size(kLine) - 1));
    EndPaint(window, &ps);
    return 0;
}

// What a frame costs the window system here: invalidate all, paint, hand it to the screen.
Timing FullFloor() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = FloorProcedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Zantor.KeyPathFloor";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"floor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 900, 800,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    UpdateWindow(window);
    const Timing t = Rounds(kRounds, [&] {
        const double start = Now();
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        return Now() - start;
    });
    DestroyWindow(window);
    return t;
}

// Where the time of the settled keys went, by window class and message.
std::map<std::wstring, double>& SpentByMessage() {
    static std::map<std::wstring, double> spent;
    return spent;
}

double& Spent(const MSG& message) {
    wchar_t name[64] = L"?";
    GetClassNameW(message.hwnd, name, 64);
    return SpentByMessage()[std::wstring(name) + L" " + std::to_wstring(message.message)];
}

// Dispatches until the queue is empty, nothing the change asked is outstanding and no message came for 1 ms
// (a worker's answer on its way), or 250 ms passed.
void PumpUntilSettled(const ztr::AppWindow& app) {
    const double deadline = Now() + 0.25;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            const double start = Now();
            DispatchMessageW(&message);
            Spent(message) += Now() - start;
        }
        if (Now() > deadline) return;
        const DWORD waited = MsgWaitForMultipleObjectsEx(0, nullptr, 1, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (waited == WAIT_TIMEOUT && !app.SideWindowsPending()) return;
    }
}

struct Action {
    const char* name;
    std::function<void(ztr::AppWindow&)> prepare; // puts the caret where the action starts
    UINT message;
    WPARAM wParam;
};

struct Costs {
    Timing view;  // the key message: the view's rows presented
    Timing whole; // until the side windows show the new caret
};

Costs Measure(ztr::AppWindow& app, const Action& action) {
    HWND view = app.View().Window();
    double viewSeconds = 0;
    std::vector<double> views;
    const Timing whole = Rounds(kRounds, [&] {
        action.prepare(app);
        PumpUntilSettled(app);
        const double start = Now();
        SendMessageW(view, action.message, action.wParam, 0);
        viewSeconds = Now() - start;
        views.push_back(viewSeconds);
        PumpUntilSettled(app);
        return Now() - start - 0.001; // the last quiet millisecond is no part of the key
    });
    std::sort(views.begin(), views.end());
    return Costs{Timing{views.front(), views[views.size() / 2]}, whole};
}

void Toggle(ztr::AppWindow& app, ztr::CommandId id) {
    SendMessageW(app.MainWindow(), WM_COMMAND, id, 0);
    PumpUntilSettled(app);
}

// A bitmap's header at the start of the file, so that the struct view has rows to show.
bool WriteBitmapHeader(const std::wstring& path) {
    ztr::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    std::uint8_t header[54] = {'B', 'M'};
    const auto put = [&](int at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) header[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put(2, 64u << 20);
    put(10, 54);
    put(14, 40);
    put(18, 4096);
    put(22, 4096);
    header[26] = 1;
    header[28] = 32;
    DWORD written = 0;
    return file && WriteFile(file.Get(), header, sizeof(header), &written, nullptr) && written == sizeof(header);
}

void LoadExampleDefinition(ztr::AppWindow& app) {
    if (app.StructDefinitions() == nullptr) return;
    // The example definitions lie beside the tests, in the folder of this program.
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self);
    folder.erase(folder.find_last_of(L'\\') + 1);
    app.StructDefinitions()->LoadDefinition(folder + L"patterns\\bmp.zsp");
    PumpUntilSettled(app);
    std::printf("struct view: %zu rows\n", app.StructDefinitions()->View().Rows().size());
}

} // namespace

int main() {
    const std::wstring path = ztr::bench::TempPath(L"zantor_keypath.bin");
    if (!ztr::bench::CreateRandomFile(path, 64ull << 20)) {
        std::printf("cannot write %ls\n", path.c_str());
        return 1;
    }
    if (!WriteBitmapHeader(path)) return 1;
    ztr::AppWindow app;
    app.UseSettingsFile(ztr::bench::TempPath(L"zantor_keypath.settings.json"));
    if (!app.Initialize(GetModuleHandleW(nullptr), path)) {
        std::printf("no main window\n");
        return 1;
    }
    SendMessageW(app.MainWindow(), WM_COMMAND, ztr::commands::EditReadOnly, 0); // editable: digits overwrite
    const ztr::HexView& hex = app.View();
    // The bench moves the caret as the main window does; the view is the main window's own.
    const auto caretTo = [](std::uint64_t offset) {
        return [offset](ztr::AppWindow& a) { const_cast<ztr::HexView&>(a.View()).SetCaret(offset, false); };
    };
    const std::vector<Action> actions = {
        {"hex digit, overwrite",
         [](ztr::AppWindow& a) { // a fresh byte each round, so that every digit changes the file
             static std::uint64_t next = 4096;
             const_cast<ztr::HexView&>(a.View()).SetCaret(next += 2, false);
         },
         WM_CHAR, L'7'},
        {"Right arrow", caretTo(4096), WM_KEYDOWN, VK_RIGHT},
        {"Down at the bottom row",
         [&](ztr::AppWindow& a) {
             const_cast<ztr::HexView&>(a.View()).SetCaret(16 * (hex.TopRow() + hex.Model().VisibleRows() - 1), false);
         },
         WM_KEYDOWN, VK_DOWN},
        {"PageDown", caretTo(1 << 20), WM_KEYDOWN, VK_NEXT},
        {"wheel notch", caretTo(2 << 20), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA))},
    };

    const Timing floor = FullFloor();
    std::printf("full floor (minimal GDI window, whole client): min %.2f ms, median %.2f ms\n\n", floor.min * 1e3,
                floor.median * 1e3);
    struct Setup {
        const char* name;
        bool inspector;
        bool structView;
    };
    const Setup setups[] = {{"inspector + struct view", true, true},
                            {"inspector only", true, false},
                            {"side windows closed", false, false}};
    bool inspectorOpen = app.Inspector() != nullptr && app.Inspector()->Visible();
    bool structOpen = app.Settings().structViewVisible;
    for (const Setup& setup : setups) {
        if (setup.inspector != inspectorOpen) Toggle(app, ztr::commands::SettingsAnalysisDataInspector);
        if (setup.structView != structOpen) Toggle(app, ztr::commands::SettingsAnalysisStructView);
        inspectorOpen = setup.inspector;
        structOpen = setup.structView;
        if (setup.structView) LoadExampleDefinition(app);
        std::printf("%s (min / median ms, x = median / floor median)\n", setup.name);
        std::printf("  %-24s %-22s %-22s\n", "action", "view presented", "side windows shown");
        for (const Action& action : actions) {
            const Costs c = Measure(app, action);
            if (GetEnvironmentVariableW(L"ZTR_KEYPATH_DETAIL", nullptr, 0) != 0) {
                for (const auto& [what, seconds] : SpentByMessage())
                    if (seconds > 0.002) std::printf("      %ls: %.1f ms in %d rounds\n", what.c_str(), seconds * 1e3, kRounds);
            }
            SpentByMessage().clear();
            std::printf("  %-24s %5.2f / %5.2f  %4.1fx   %5.2f / %5.2f  %4.1fx\n", action.name, c.view.min * 1e3,
                        c.view.median * 1e3, c.view.median / floor.median, c.whole.min * 1e3, c.whole.median * 1e3,
                        c.whole.median / floor.median);
        }
    }
    DestroyWindow(app.MainWindow());
    DeleteFileW(path.c_str());
    return 0;
}
