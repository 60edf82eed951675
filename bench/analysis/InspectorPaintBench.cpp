// What a caret move costs the data inspector's window: new values set and the window painted, for random
// bytes where every row changes, beside the same window where only the twelve bit, unsigned and character
// rows change (the typed rows keep their text) and beside a move that changes nothing. Needs a display.
#include "analysis/ui/DataInspectorWindow.h"
#include "analysis/InspectorRows.h"
#include "analysis/InspectorValues.h"

#include "BenchSupport.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kMoves = 200;

std::vector<std::vector<std::wstring>> CaretMoves() {
    std::mt19937 random(7);
    std::vector<std::uint8_t> data(kMoves + ztr::kInspectorRequestMaxBytes);
    for (auto& b : data) b = static_cast<std::uint8_t>(random());
    std::vector<std::vector<std::wstring>> moves;
    const ztr::InspectorTexts texts = ztr::UniformInspectorTexts(L"-");
    for (int i = 0; i < kMoves; ++i) {
        ztr::InspectorRequest request{static_cast<std::uint64_t>(i), ztr::EncodingId::Ascii,
                                      {data.begin() + i, data.begin() + i + ztr::kInspectorRequestMaxBytes}};
        moves.push_back(ztr::ComputeInspectorValues(request, texts));
    }
    return moves;
}

// Milliseconds per move: the values given to the window and the window painted at once.
double PerMove(ztr::DataInspectorWindow& window, const std::vector<std::vector<std::wstring>>& moves) {
    const double start = ztr::bench::Now();
    for (const auto& values : moves) {
        window.SetValues(values);
        UpdateWindow(window.Window());
    }
    GdiFlush();
    return (ztr::bench::Now() - start) * 1000.0 / static_cast<double>(moves.size());
}

} // namespace

int main() {
    WNDCLASSW owner{};
    owner.lpfnWndProc = DefWindowProcW;
    owner.hInstance = GetModuleHandleW(nullptr);
    owner.lpszClassName = L"Zantor.InspectorBenchOwner";
    RegisterClassW(&owner);
    HWND main = CreateWindowExW(0, owner.lpszClassName, L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 600, 900,
                                nullptr, nullptr, owner.hInstance, nullptr);
    ztr::DataInspectorWindow inspector;
    if (!main || !inspector.Create(main, owner.hInstance, ztr::LoadInspectorLabels(), ztr::Theme::CoolSlate)) {
        std::printf("no window\n");
        return 1;
    }
    inspector.PositionBeside(main);
    UpdateWindow(inspector.Window());

    const auto everyRow = CaretMoves();
    auto basicOnly = everyRow; // the typed rows as they were at the first move
    for (auto& values : basicOnly)
        std::copy(everyRow[0].begin() + ztr::kInspectorBasicRowCount, everyRow[0].end(),
                  values.begin() + ztr::kInspectorBasicRowCount);
    const std::vector<std::vector<std::wstring>> unchanged(kMoves, everyRow[0]);

    RECT client{};
    GetClientRect(inspector.Window(), &client);
    std::printf("inspector %ldx%ld px, %d of %zu rows in view\n", client.right, client.bottom,
                ztr::InspectorVisibleRows(static_cast<float>(client.bottom)), ztr::kInspectorRowCount);
    // Each measured twice; the second, with its texts rasterised once already, is what is printed too.
    for (int round = 0; round < 2; ++round) {
        const double all = PerMove(inspector, everyRow);
        const double basic = PerMove(inspector, basicOnly);
        const double none = PerMove(inspector, unchanged);
        std::printf("round %d: every row changes %7.3f ms per move, the twelve rows %7.3f ms (%.2fx), "
                    "nothing changes %7.3f ms\n",
                    round + 1, all, basic, basic > 0 ? all / basic : 0.0, none);
    }
    inspector.Destroy();
    DestroyWindow(main);
    return 0;
}
