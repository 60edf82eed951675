/*
 * Chooses where a new main window goes and moves it there. PlaceNewWindow gathers the work area,
 * the rectangles of the other instances and the DPI, hands them to the pure calculation, and
 * applies the result. The calculation fixes the size first, then tries positions stepping down and
 * right from the centre until one is clear of the other windows.
 */
#include "app/WindowPlacement.h"

#include "app/WindowClasses.h"
#include "base/DpiScaling.h"

#include <algorithm>
#include <cwchar>

namespace ztr {
namespace {

// Strict comparison: rectangles that merely share an edge do not overlap.
bool Overlaps(const RECT& a, const RECT& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// Moves the centred rectangle by offset diagonally, wrapping each axis inside the work area.
RECT Candidate(const RECT& work, int baseLeft, int baseTop, int width, int height, long long offset) {
    long long left = baseLeft + offset;
    long long top = baseTop + offset;
    if (left + width > work.right) {
        // Example: work area 0 to 1000, width 800, base 100, offset 128. The right edge would be
        // 1028, so span is 201 and left becomes 228 % 201 = 27. A span of at least 1 avoids
        // dividing by zero when the window fills the area.
        long long span = std::max<long long>(static_cast<long long>(work.right) - work.left - width + 1, 1);
        left = work.left + (baseLeft + offset - work.left) % span;
    }
    if (top + height > work.bottom) {
        long long span = std::max<long long>(static_cast<long long>(work.bottom) - work.top - height + 1, 1);
        top = work.top + (baseTop + offset - work.top) % span;
    }
    RECT r;
    r.left = static_cast<LONG>(left);
    r.top = static_cast<LONG>(top);
    r.right = static_cast<LONG>(left + width);
    r.bottom = static_cast<LONG>(top + height);
    return r;
}

// The smallest of the limit, 80 % of the work area and the work area less 48 pixels: 900 with a
// limit of 980 gives 720. The 48 pixel rule decides only below 240. The result is at least 1.
int FitExtent(int workExtent, int limit) {
    long long extent = std::min<long long>(
        {limit, static_cast<long long>(workExtent) * 80 / 100, static_cast<long long>(workExtent) - 48});
    extent = std::max<long long>(extent, 1);
    return static_cast<int>(extent);
}

} // namespace

RECT ComputeNewWindowRect(const RECT& work, const std::vector<RECT>& others, UINT dpi, int leftRoom, int rightRoom) {
    const int workWidth = work.right - work.left;
    const int workHeight = work.bottom - work.top;
    // The size the hex view needs grows with the DPI; the system's default size does not.
    const UINT scale = dpi == 0 ? kBaseDpi : dpi;
    const int width = FitExtent(workWidth, ScaleForDpi(kPlacementMaxWidth, scale));
    const int height = FitExtent(workHeight, ScaleForDpi(kPlacementMaxHeight, scale));
    leftRoom = std::max(leftRoom, 0);
    rightRoom = std::max(rightRoom, 0);
    const long long group = static_cast<long long>(width) + leftRoom + rightRoom;
    // Example: work width 1920, window 980, rooms 200 and 300 make a group of 1480, so the group
    // starts at 220 and the window at 420. A group that does not fit is ignored and the window is
    // centred alone.
    const int baseLeft = group <= workWidth ? work.left + static_cast<int>((workWidth - group) / 2) + leftRoom
                                            : work.left + std::max((workWidth - width) / 2, 0);
    const int baseTop = work.top + std::max((workHeight - height) / 2, 0);

    for (int k = 0; k < kPlacementCandidates; ++k) {
        RECT candidate = Candidate(work, baseLeft, baseTop, width, height, static_cast<long long>(kPlacementStep) * k);
        bool free =
            std::none_of(others.begin(), others.end(), [&](const RECT& other) { return Overlaps(candidate, other); });
        if (free) return candidate;
    }
    // No candidate was free: step once per other window, so five others give an offset of 160.
    return Candidate(work, baseLeft, baseTop, width, height,
                     static_cast<long long>(kPlacementStep) * static_cast<long long>(others.size()));
}

RECT WorkAreaForWindow(HWND window) {
    RECT work{};
    if (HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)) {
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (GetMonitorInfoW(monitor, &info)) work = info.rcWork;
    }
    // An all-zero rectangle means that no monitor data was read.
    if (work.left == 0 && work.top == 0 && work.right == 0 && work.bottom == 0) {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    }
    return work;
}

namespace {

struct EnumState {
    HWND self;
    std::vector<RECT> rects;
};

BOOL CALLBACK CollectInstance(HWND window, LPARAM param) {
    auto* state = reinterpret_cast<EnumState*>(param);
    // Returning TRUE continues the enumeration, so a skipped window does not end the search.
    if (window == state->self || !IsWindowVisible(window) || IsIconic(window)) return TRUE;
    wchar_t className[64] = {};
    if (GetClassNameW(window, className, 64) == 0) return TRUE;
    if (std::wcscmp(className, kMainWindowClassName) != 0) return TRUE;
    RECT rect;
    if (GetWindowRect(window, &rect)) state->rects.push_back(rect);
    return TRUE;
}

} // namespace

std::vector<RECT> OtherInstanceRects(HWND window) {
    EnumState state{window, {}};
    EnumWindows(&CollectInstance, reinterpret_cast<LPARAM>(&state));
    return std::move(state.rects);
}

void PlaceNewWindow(HWND window, int leftRoom, int rightRoom) {
    RECT current;
    if (!GetWindowRect(window, &current)) return;
    RECT placed = ComputeNewWindowRect(WorkAreaForWindow(window), OtherInstanceRects(window), GetDpiForWindow(window),
                                       leftRoom, rightRoom);
    SetWindowPos(window, nullptr, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace ztr
