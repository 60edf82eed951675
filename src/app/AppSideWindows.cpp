// The main window and its side windows laid out together whenever one of them opens, closes or changes size,
// the DPI changes or the work area does.
#include "app/AppWindow.h"

#include "analysis/ui/DataInspectorLayout.h"
#include "base/DpiScaling.h"
#include "structpattern/ui/StructViewLayout.h"
#include "ui/SideWindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace ztr {
namespace {

// Preferred and smallest outer sizes at 96 DPI, by side window; the struct view's and the inspector's widths
// are their own.
struct SideDefaults {
    SIZE preferred;
    SIZE minimum;
};
constexpr SideDefaults kSideDefaults[kSideWindowCount] = {
    {{700, 640}, {kStructMinTrackWidth, kStructMinTrackHeight}},
    {{520, 0}, {kInspectorMinTrackWidth, kInspectorMinTrackHeight}},
    {{520, 200}, {300, 100}},  // bookmarks
    {{400, 320}, {240, 100}},  // edit history
    {{640, 300}, {320, 200}},  // overview: two plots and the buttons above them
    {{600, 300}, {320, 160}},  // strings: the filter, a few rows, the status line
};

// The windows that live in the strip along the bottom, where their height is the user's to choose.
bool IsStripWindow(std::size_t index) {
    return index == SideIndex(SideWindow::Overview) || index == SideIndex(SideWindow::Strings);
}

SIZE Scaled(SIZE at96, UINT dpi) { return SIZE{ScaleForDpi(at96.cx, dpi), ScaleForDpi(at96.cy, dpi)}; }

SIZE OuterSize(HWND window) {
    RECT r{};
    return window != nullptr && GetWindowRect(window, &r) ? SIZE{r.right - r.left, r.bottom - r.top} : SIZE{};
}

// The frame and caption a window adds to its client area.
SIZE NonClient(HWND window) {
    RECT outer{}, client{};
    if (window == nullptr || !GetWindowRect(window, &outer) || !GetClientRect(window, &client)) return SIZE{};
    return SIZE{(outer.right - outer.left) - client.right, (outer.bottom - outer.top) - client.bottom};
}

// The main window's width that shows the hex view's offsets, bytes and text without scrolling sideways: the
// offsets stay put and the rest scrolls, both measured in DIPs, with a margin at the end like the one before.
int WidthForWholeRows(HWND main, const HexViewModel& model, UINT dpi) {
    RECT outer{}, client{};
    if (!GetWindowRect(main, &outer) || !GetClientRect(main, &client)) return 0;
    const float dips = model.HexAreaLeft() + static_cast<float>(model.ContentWidth()) + model.metrics.margin;
    return static_cast<int>(std::ceil(dips * static_cast<float>(dpi) / 96.0f)) +
           GetSystemMetricsForDpi(SM_CXVSCROLL, dpi) + (outer.right - outer.left) - client.right;
}

// The caption and frame of the inspector, also before it exists (its styles as DataInspectorWindow gives them).
int InspectorNonClientHeight(HWND inspector, UINT dpi) {
    if (inspector != nullptr) return NonClient(inspector).cy;
    RECT r{0, 0, 0, 0};
    AdjustWindowRectExForDpi(&r, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX, FALSE,
                             WS_EX_WINDOWEDGE, dpi);
    return r.bottom - r.top;
}

// The inspector is as tall as its first twelve rows under the header; the rest scroll.
int InspectorPreferredHeight(HWND inspector, UINT dpi) {
    const float rows = kInspectorHeaderHeight + kInspectorRowHeight * 12.0f + 2.0f;
    return ScaleForDpi(static_cast<int>(rows), dpi) + InspectorNonClientHeight(inspector, dpi);
}

} // namespace

void AppWindow::OnMinMaxInfo(MINMAXINFO& info) const {
    info.ptMinTrackSize.x = ScaleForDpi(kMainWindowMinWidth, dpi);
    info.ptMinTrackSize.y = ScaleForDpi(kMainWindowMinHeight, dpi);
}

void AppWindow::OnExitSizeMove() {
    mainInSizeMove = false;
    RECT r{};
    // Sized by the user: that width (or height) is theirs; only moved, the size they chose before stays.
    if (GetWindowRect(mainWindow.Get(), &r)) {
        if (r.right - r.left != sizeMoveStartWidth) mainWanted.Set(r.right - r.left, dpi);
        if (r.bottom - r.top != sizeMoveStartHeight) {
            mainWantedHeight.Set(r.bottom - r.top, dpi);
            mainShortenedByStrip = false;
        }
    }
    ArrangeSideWindows();
}

// The size the main window grows back towards: its width only when a side window closed since the last layout
// (otherwise it keeps what it has, 0); its height while the strip along the bottom had made it shorter.
SIZE AppWindow::MainSizeToGrowTo(const std::array<bool, kSideWindowCount>& open, const RECT& main, UINT scale) {
    if (mainWanted.width == 0) mainWanted.Set(main.right - main.left, scale); // as it opened
    if (mainWantedHeight.width == 0) mainWantedHeight.Set(main.bottom - main.top, scale);
    const auto count = static_cast<std::size_t>(std::count(open.begin(), open.end(), true));
    const bool closed = count < lastOpenSideWindows;
    lastOpenSideWindows = count;
    return SIZE{closed ? mainWanted.At(scale) : 0, mainShortenedByStrip ? mainWantedHeight.At(scale) : 0};
}

// The open side windows, each with its outer size now: the user's wish unless the layout gave it that size.
std::array<HWND, kSideWindowCount> AppWindow::OpenSideWindows(std::array<SIZE, kSideWindowCount>& current) const {
    std::array<HWND, kSideWindowCount> handles{};
    if (structDefinitions && structDefinitions->Visible())
        handles[SideIndex(SideWindow::StructView)] = structDefinitions->View().Window();
    if (inspectorPanel && inspectorPanel->Visible())
        handles[SideIndex(SideWindow::Inspector)] = inspectorPanel->Window().Window();
    if (bookmarks.Shown()) handles[SideIndex(SideWindow::Bookmarks)] = bookmarks.Window();
    if (editHistory.Shown()) handles[SideIndex(SideWindow::History)] = editHistory.Window();
    if (overview.Shown()) handles[SideIndex(SideWindow::Overview)] = overview.Window();
    if (strings.Shown()) handles[SideIndex(SideWindow::Strings)] = strings.Window();
    for (std::size_t i = 0; i < kSideWindowCount; ++i) current[i] = OuterSize(handles[i]);
    // These two keep widths of their own, measured before the window first shows.
    if (handles[SideIndex(SideWindow::StructView)] != nullptr)
        current[SideIndex(SideWindow::StructView)].cx = structDefinitions->View().WindowWidth();
    if (handles[SideIndex(SideWindow::Inspector)] != nullptr)
        current[SideIndex(SideWindow::Inspector)].cx = inspectorPanel->Window().WindowWidth();
    return handles;
}

std::array<bool, kSideWindowCount> AppWindow::SideWindowsToCome(std::array<SIZE, kSideWindowCount>& current) const {
    std::array<bool, kSideWindowCount> due{};
    if (!sideWindowsToCome) return due;
    const std::size_t structIndex = SideIndex(SideWindow::StructView);
    const std::size_t inspectorIndex = SideIndex(SideWindow::Inspector);
    due[structIndex] = structDefinitions && structDefinitions->Visible() && structDefinitions->View().Window() == nullptr;
    due[inspectorIndex] = inspectorPanel && inspectorPanel->Visible() && inspectorPanel->Window().Window() == nullptr;
    if (due[structIndex]) current[structIndex].cx = structDefinitions->View().WindowWidth();
    if (due[inspectorIndex]) current[inspectorIndex].cx = inspectorPanel->Window().WindowWidth();
    // As ReopenAnalysisWindows will open them.
    const bool reopen = document.IsOpen() && document.Size() > 0;
    due[SideIndex(SideWindow::Overview)] = reopen && settings.overviewVisible && overview.Window() == nullptr;
    due[SideIndex(SideWindow::Strings)] = reopen && settings.stringsVisible && strings.Window() == nullptr;
    return due;
}

// What each open side window asks of the layout: the size the user last gave it (its width in a column, its
// height in the strip), else its default; and its smallest size.
void AppWindow::WishSideWindows(const std::array<HWND, kSideWindowCount>& handles,
                                const std::array<bool, kSideWindowCount>& open,
                                const std::array<SIZE, kSideWindowCount>& current, UINT scale,
                                DesktopLayoutRequest& request) {
    for (std::size_t i = 0; i < kSideWindowCount; ++i) {
        if (!open[i]) continue;
        SideWidth& width = sideWidths[i];
        if (width.lastSet < 0) // first shown: its own width, or the default for the lists
            width.wanted.Set(current[i].cx > 0 && i <= SideIndex(SideWindow::Inspector)
                                 ? current[i].cx
                                 : ScaleForDpi(kSideDefaults[i].preferred.cx, scale),
                             scale);
        else if (current[i].cx != MulDiv(width.lastSet, static_cast<int>(scale), static_cast<int>(width.lastSetDpi)))
            width.wanted.Set(current[i].cx, scale);
        int height = ScaleForDpi(kSideDefaults[i].preferred.cy, scale);
        if (IsStripWindow(i)) {
            if (width.lastSetHeight >= 0 &&
                current[i].cy != MulDiv(width.lastSetHeight, static_cast<int>(scale), static_cast<int>(width.lastSetDpi)))
                width.wantedHeight.Set(current[i].cy, scale);
            if (width.wantedHeight.width > 0) height = width.wantedHeight.At(scale);
        }
        SideWindowWish& wish = request.sides[i];
        wish.open = true;
        wish.preferred = SIZE{width.wanted.At(scale), height};
        wish.minimum = Scaled(kSideDefaults[i].minimum, scale);
    }
    if (open[SideIndex(SideWindow::Inspector)])
        request.sides[SideIndex(SideWindow::Inspector)].preferred.cy =
            InspectorPreferredHeight(handles[SideIndex(SideWindow::Inspector)], scale);
}

void AppWindow::ArrangeSideWindows() {
    HWND main = mainWindow.Get();
    if (main == nullptr || arrangingSideWindows) return;
    // Moving the main window below brings its layout, and with it this call, back.
    arrangingSideWindows = true;
    const UINT scale = WindowDpi();
    std::array<SIZE, kSideWindowCount> current{};
    const std::array<HWND, kSideWindowCount> handles = OpenSideWindows(current);
    std::array<bool, kSideWindowCount> open = SideWindowsToCome(current);
    for (std::size_t i = 0; i < kSideWindowCount; ++i) open[i] = open[i] || handles[i] != nullptr;
    if (IsIconic(main)) {
        for (HWND handle : handles)
            if (handle != nullptr) ShowWindow(handle, SW_HIDE);
        arrangingSideWindows = false;
        return;
    }

    DesktopLayoutRequest request;
    request.workArea = MonitorWorkArea(main);
    request.dpi = scale;
    GetWindowRect(main, &request.main);
    request.mainMinimum = Scaled(SIZE{kMainWindowMinWidth, kMainWindowMinHeight}, scale);
    request.mainComfortWidth = WidthForWholeRows(main, hexView.Model(), scale);
    const SIZE wanted = MainSizeToGrowTo(open, request.main, scale);
    request.mainWantedWidth = wanted.cx;
    request.mainWantedHeight = wanted.cy;
    request.mainFixed = IsZoomed(main) || mainInSizeMove;
    WishSideWindows(handles, open, current, scale, request);

    const DesktopLayout layout = LayOutDesktop(request);
    if (layout.main.bottom < request.main.bottom)
        mainShortenedByStrip = true;
    else if (layout.main.bottom - layout.main.top >= request.mainWantedHeight)
        mainShortenedByStrip = false;
    if (!request.mainFixed && !EqualRect(&layout.main, &request.main)) {
        const RECT& m = layout.main;
        SetWindowPos(main, nullptr, m.left, m.top, m.right - m.left, m.bottom - m.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    }
    for (std::size_t i = 0; i < kSideWindowCount; ++i) {
        if (handles[i] == nullptr) continue;
        PlacePanel(main, handles[i], layout.sides[i]);
        sideWidths[i].lastSet = layout.sides[i].right - layout.sides[i].left;
        sideWidths[i].lastSetHeight = layout.sides[i].bottom - layout.sides[i].top;
        sideWidths[i].lastSetDpi = scale;
    }
    arrangingSideWindows = false;
}

} // namespace ztr
