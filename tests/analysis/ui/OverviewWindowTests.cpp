/*
 * Drives the overview window for real: the fixture creates it under an owner window, starts a run
 * over an in-memory document, and the tests then click, send messages, read the status text or
 * capture the screen. The run goes on while the tests pump messages, so a test waits for its end,
 * or for first progress, before checking what depends on it. Plot rectangles are in client
 * coordinates, which is why the same numbers serve as click positions and as pixel positions in a
 * captured client area. Each document is a local of its test body, while the window belongs to the
 * fixture and outlives it, so a test that runs through finishes or cancels the run before it
 * returns.
 */
#include "MemoryDocument.h"
#include "MessagePump.h"
#include "OwnerWindow.h"
#include "ScreenCapture.h"

#include "analysis/ui/OverviewWindow.h"
#include "i18n/StringTable.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ztr {
namespace {

// Shared by the waits on the worker; the pumping before a screen capture does not use it, because
// there the painting matters.
test::PumpOptions Quiet() {
    test::PumpOptions options;
    options.skipPaint = true;
    return options;
}

class OverviewWindowTest : public ::testing::Test {
protected:
    // The language is global state and the tests look for English words in the status text. It is
    // set again in TearDown because one test switches to German.
    void SetUp() override { SetStringTableLanguage(L"en-US"); }
    void TearDown() override { SetStringTableLanguage(L"en-US"); }

    // Returns false if the window cannot be created or the run does not start. The fixed outer
    // size keeps the plots wide enough for the pixel arithmetic, and the redraw test relies on its
    // later size being a different one.
    bool Open(const IReadOnlyDocument& document, std::uint64_t offset, std::uint64_t length, bool selection) {
        OverviewHost host;
        host.moveCaret = [this](std::uint64_t at) { carets.push_back(at); };
        host.refresh = [this] { ++refreshes; };
        if (!overview.Create(owner.Window(), GetModuleHandleW(nullptr), host, Theme::DarkBlue)) return false;
        SetWindowPos(overview.Window(), nullptr, 100, 100, 700, 460, SWP_NOZORDER);
        overview.Show();
        return overview.Start(document, offset, length, selection, L"en-US");
    }
    // True once the worker has stopped, false if the wait runs out. Stopping does not mean
    // success, so a test that cares also checks the state for Finished.
    bool WaitForEnd() {
        return test::PumpUntil([&] { return !overview.Worker().Running(); }, 20000, Quiet());
    }
    // SendMessageW returns after the window has handled the message, so the carets a click asks
    // for are already recorded when this returns, with no pumping.
    void Click(POINT p) {
        SendMessageW(overview.Window(), WM_LBUTTONDOWN, MK_LBUTTON, test::ClientPoint(p.x, p.y));
        SendMessageW(overview.Window(), WM_LBUTTONUP, 0, test::ClientPoint(p.x, p.y));
    }

    // Members are destroyed in reverse order, so the overview goes before the window that owns it.
    test::OwnerWindow owner;
    OverviewWindow overview;
    std::vector<std::uint64_t> carets;
    int refreshes = 0;
};

// A click at a point of the entropy plot asks for the caret at the matching offset of the range; a click
// outside the plot asks for nothing.
TEST_F(OverviewWindowTest, AClickOnTheEntropyPlotMovesTheCaretThere) {
    std::vector<std::uint8_t> bytes(200000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i < 100000 ? 0 : i * 7);
    test::MemoryDocument document(bytes);
    const std::uint64_t offset = 5000, length = 150000;
    ASSERT_TRUE(Open(document, offset, length, true));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(overview.Worker().Snapshot().state, OverviewState::Finished);
    const RECT plot = overview.EntropyPlot();
    ASSERT_GT(plot.right - plot.left, 100);
    // One pixel of frame on either side does not belong to the range.
    const int inner = plot.right - plot.left - 2;
    const struct {
        double fraction;
    } cases[] = {{0.0}, {0.25}, {0.5}, {0.999}};
    for (const auto& c : cases) {
        carets.clear();
        const int x = plot.left + 1 + static_cast<int>(c.fraction * inner);
        Click(POINT{x, (plot.top + plot.bottom) / 2});
        ASSERT_EQ(carets.size(), 1u) << c.fraction;
        // Computed from the whole pixel x, not from the fraction. With inner = 600 and fraction
        // 0.25, x lies 150 pixels in, so the offset is 5000 + 150 / 600 * 150000 = 42500. One
        // pixel then covers 250 bytes, and the tolerance is 251.
        const double expected = offset + static_cast<double>(x - plot.left - 1) / inner * length;
        EXPECT_NEAR(static_cast<double>(carets[0]), expected, static_cast<double>(length) / inner + 1) << c.fraction;
        EXPECT_GE(carets[0], offset);
        EXPECT_LT(carets[0], offset + length);
    }
    carets.clear();
    Click(POINT{plot.left + 10, plot.bottom + 5});
    Click(POINT{plot.left + 10, plot.top - 3});
    EXPECT_TRUE(carets.empty());
    // 0x1388 is 5000, the start of the range.
    EXPECT_NE(overview.StatusText().find(L"Selection 00001388"), std::wstring::npos) << overview.StatusText();
}

// On screen: no bar where the bytes are all zero, full-height bars where every byte value is as common;
// in the histogram, the rare values reach half height only on the logarithmic scale.
TEST_F(OverviewWindowTest, PlotsShowTheEntropyAndTheHistogramOnBothScales) {
    std::vector<std::uint8_t> bytes(262144);
    // 7 is odd, so i * 7 takes every byte value once in 256 steps. The second half thus holds each
    // value 131072 / 256 = 512 times, and zero totals 131072 + 512 = 131584, the tallest histogram
    // bar.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i < 131072 ? 0 : i * 7);
    test::MemoryDocument document(bytes);
    ASSERT_TRUE(Open(document, 0, bytes.size(), false));
    ASSERT_TRUE(WaitForEnd());
    const PanelPalette palette = PanelPaletteFor(Theme::DarkBlue);
    const std::uint32_t bar = test::Rgb(palette.secondaryText);
    const std::uint32_t empty = test::Rgb(palette.background);
    // Reads the real screen, so the window must be in front and fully painted first. A RECT is
    // mapped as two points from client to screen coordinates, which puts the image's origin at the
    // client area's corner.
    const auto capture = [&] {
        SetForegroundWindow(overview.Window());
        RedrawWindow(overview.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        GdiFlush();
        test::PumpFor(150); // the X server shows what was drawn a moment later
        RECT client{};
        GetClientRect(overview.Window(), &client);
        MapWindowPoints(overview.Window(), nullptr, reinterpret_cast<POINT*>(&client), 2);
        return test::CaptureScreen(client);
    };
    test::Image image = capture();
    if (image.Empty()) GTEST_SKIP() << "the screen cannot be read here";
    const RECT e = overview.EntropyPlot();
    // The middle of the zero half and the middle of the evenly spread half, both far from the
    // boundary between them.
    const int quarter = e.left + (e.right - e.left) / 4;
    const int threeQuarters = e.left + (e.right - e.left) * 3 / 4;
    const int nearTop = e.top + 4;
    EXPECT_TRUE(test::ColourNear(image.At(quarter, nearTop), empty, 8));
    EXPECT_TRUE(test::ColourNear(image.At(quarter, e.bottom - 3), empty, 8)); // entropy 0: no bar at all
    EXPECT_TRUE(test::ColourNear(image.At(threeQuarters, nearTop), bar, 8));   // 8 bits per byte: full height

    const RECT h = overview.HistogramPlot();
    const int rareValue = h.left + 1 + (h.right - h.left - 2) * 128 / 256 + 1; // byte 0x80, 512 of 262144
    const int middle = (h.top + h.bottom) / 2;
    // On the linear scale 512 of 131584 is about 0.4 % of the height: nothing at the middle, yet
    // the value must still show at the foot of the plot.
    EXPECT_TRUE(test::ColourNear(image.At(rareValue, middle), empty, 8));
    EXPECT_TRUE(test::ColourNear(image.At(rareValue, h.bottom - 2), bar, 8));
    overview.SetLogScale(true);
    image = capture();
    EXPECT_TRUE(test::ColourNear(image.At(rareValue, middle), bar, 8)); // log(513) / log(131585) > 1/2
}

// The area of a window's update region, and whether all of it lies within `within`.
struct Pending {
    long long area = 0;
    bool inside = true;
};

// Reads the update region without validating it, so the paint is still due afterwards. The
// rectangles of a region do not overlap, so their areas add up to the region's. With nothing
// pending the result is area 0 and inside true.
Pending PendingPaint(HWND window, const RECT& within) {
    Pending pending;
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (GetUpdateRgn(window, region, FALSE) > NULLREGION) {
        // The first call, without a buffer, returns the size needed; the second fills it.
        const DWORD size = GetRegionData(region, 0, nullptr);
        std::vector<std::uint8_t> buffer(size);
        auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
        if (size != 0 && GetRegionData(region, size, data) != 0) {
            const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
            for (DWORD i = 0; i < data->rdh.nCount; ++i) {
                const RECT& r = rects[i];
                pending.area += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
                pending.inside = pending.inside && r.left >= within.left && r.right <= within.right &&
                                 r.top >= within.top && r.bottom <= within.bottom;
            }
        }
    }
    DeleteObject(region);
    return pending;
}

// A caret move repaints only the strip the marker leaves and the one it takes, from the kept picture of
// the plot, and the screen then shows what a whole repaint shows. A new theme, size or data draws anew.
TEST_F(OverviewWindowTest, ACaretMoveRepaintsOnlyTheMarkersStrips) {
    std::vector<std::uint8_t> bytes(262144);
    // A third of the bytes are zero and the rest evenly spread, about 6.2 bits per byte. The bars
    // therefore rise past the middle, and a strip the marker leaves must get its bar back, not
    // plain background.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i % 3 == 0 ? 0 : i * 13);
    test::MemoryDocument document(bytes);
    ASSERT_TRUE(Open(document, 0, bytes.size(), false));
    ASSERT_TRUE(WaitForEnd());
    HWND window = overview.Window();
    SetForegroundWindow(window);
    // Leaves no paint pending, so the first move is measured from an empty update region, and the
    // redraw count is taken after the plot has been drawn.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const unsigned drawn = overview.EntropyPlotRedraws();
    const RECT plot = overview.EntropyPlot();
    const int height = plot.bottom - plot.top - 2;
    const int inner = plot.right - plot.left - 2;
    const auto markerX = [&](std::uint64_t at) {
        return plot.left + 1 + static_cast<int>(static_cast<double>(at) / bytes.size() * inner);
    };
    const struct {
        std::uint64_t caret;
        // Two strips for an ordinary move, none when the caret stays in the same pixel column, as
        // it does one byte further on. A caret past the end has no marker, so going there repaints
        // just the strip left, and coming back just the strip taken.
        int strips; // repainted, one pixel wide at this DPI
    } moves[] = {{bytes.size() / 4, 2}, {bytes.size() / 4, 0}, {bytes.size() / 4 + 1, 0},
                 {bytes.size() * 3 / 4, 2}, {bytes.size() + 100, 1}, {bytes.size() / 2, 1}};
    for (const auto& move : moves) {
        overview.SetCaret(move.caret);
        const Pending pending = PendingPaint(window, plot);
        EXPECT_EQ(pending.area, static_cast<long long>(move.strips) * height) << move.caret;
        EXPECT_TRUE(pending.inside) << move.caret;
        // Paints the strips now, so the next move's pending area does not include them.
        UpdateWindow(window);
        EXPECT_EQ(overview.EntropyPlotRedraws(), drawn) << move.caret;
    }

    // Unlike the capture in the test above, this one forces no repaint, which would cover up any
    // mistake in the strips.
    const auto capture = [&] {
        GdiFlush();
        test::PumpFor(150); // the X server shows what was drawn a moment later
        RECT client{};
        GetClientRect(window, &client);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
        return test::CaptureScreen(client);
    };
    const test::Image strips = capture();
    if (strips.Empty()) GTEST_SKIP() << "the screen cannot be read here";
    const std::uint32_t marker = test::Rgb(PanelPaletteFor(Theme::DarkBlue).text);
    const int middle = (plot.top + plot.bottom) / 2;
    EXPECT_TRUE(test::ColourNear(strips.At(markerX(bytes.size() / 2), middle), marker, 8));
    EXPECT_FALSE(test::ColourNear(strips.At(markerX(bytes.size() * 3 / 4), middle), marker, 8));
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const test::Image whole = capture();
    ASSERT_EQ(whole.pixels.size(), strips.pixels.size());
    std::size_t differing = 0;
    for (int y = plot.top; y < plot.bottom; ++y)
        for (int x = plot.left; x < plot.right; ++x) differing += strips.At(x, y) != whole.At(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0u);

    overview.SetTheme(Theme::Light);
    UpdateWindow(window);
    EXPECT_EQ(overview.EntropyPlotRedraws(), drawn + 1);
    // Differs from the 700 by 460 the window was opened with.
    SetWindowPos(window, nullptr, 0, 0, 760, 480, SWP_NOMOVE | SWP_NOZORDER);
    UpdateWindow(window);
    EXPECT_EQ(overview.EntropyPlotRedraws(), drawn + 2);
    std::vector<std::uint8_t> zeros(65536);
    test::MemoryDocument other(zeros);
    ASSERT_TRUE(overview.Start(other, 0, zeros.size(), false, L"en-US"));
    ASSERT_TRUE(WaitForEnd());
    UpdateWindow(window);
    // Not an exact count, since the plot may be drawn more than once while the new run progresses.
    EXPECT_GT(overview.EntropyPlotRedraws(), drawn + 2);
}

TEST_F(OverviewWindowTest, LogScaleRefreshAndCancelFollowTheirControls) {
    // 16 GiB, large enough for the run to be still going while the buttons are tried. The shift
    // needs the 64-bit type, as it would overflow an int.
    test::SizedDocument huge(std::uint64_t{16} << 30);
    ASSERT_TRUE(Open(huge, 0, huge.Size(), false));
    HWND cancel = GetDlgItem(overview.Window(), kOverviewCancelId);
    HWND log = GetDlgItem(overview.Window(), kOverviewLogScaleId);
    ASSERT_TRUE(cancel != nullptr && log != nullptr);
    // Some progress first, so that the cancel below interrupts a run already under way.
    ASSERT_TRUE(test::PumpUntil([&] { return overview.Worker().Snapshot().done > 0; }, 20000, Quiet()));
    EXPECT_TRUE(IsWindowEnabled(cancel));
    EXPECT_NE(overview.StatusText().find(L"Whole document"), std::wstring::npos);
    EXPECT_NE(overview.StatusText().find(L"sampled"), std::wstring::npos) << overview.StatusText();

    SendMessageW(log, BM_CLICK, 0, 0);
    EXPECT_TRUE(overview.LogScale());
    SendMessageW(log, BM_CLICK, 0, 0);
    EXPECT_FALSE(overview.LogScale());
    SendMessageW(GetDlgItem(overview.Window(), kOverviewRefreshId), BM_CLICK, 0, 0);
    EXPECT_EQ(refreshes, 1);

    SendMessageW(cancel, BM_CLICK, 0, 0);
    // Checked without pumping: the click itself must bring the worker to Cancelled before it
    // returns.
    EXPECT_EQ(overview.Worker().Snapshot().state, OverviewState::Cancelled);
    EXPECT_FALSE(IsWindowEnabled(cancel));
    EXPECT_NE(overview.StatusText().find(L"Canceled"), std::wstring::npos) << overview.StatusText();
}

TEST_F(OverviewWindowTest, EscapeHidesTheWindowAndStopsTheRunAndLabelsFollowTheLanguage) {
    test::SizedDocument huge(std::uint64_t{16} << 30);
    ASSERT_TRUE(Open(huge, 0, huge.Size(), false));
    SetStringTableLanguage(L"de-DE");
    overview.RefreshLabels();
    wchar_t title[64] = {};
    GetWindowTextW(overview.Window(), title, 64);
    EXPECT_EQ(std::wstring(title), LookupText("overview.title"));
    // Without this, a title missing its German text and falling back to English would pass the
    // comparison above.
    EXPECT_NE(std::wstring(title), L"Overview");
    SendMessageW(overview.Window(), WM_KEYDOWN, VK_ESCAPE, 0);
    // Hidden, not destroyed: the handle and the worker can still be queried.
    EXPECT_FALSE(IsWindowVisible(overview.Window()));
    EXPECT_EQ(overview.Worker().Snapshot().state, OverviewState::Cancelled);
}

} // namespace
} // namespace ztr
