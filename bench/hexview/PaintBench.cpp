// Wall and CPU time of painting a 62-row hex view: the former Direct2D full paint (drawn in the same run as the
// yardstick) against the retained frame's full paint, caret move, one-row scroll, PageDown and typed digit, and
// the full paint over documents with 1,000,000 overwritten bytes and with 100,000 inserted runs.

#include "BenchSupport.h"
#include "LegacyDirect2DFrame.h"

#include "document/EditableDocument.h"
#include "hexview/HexView.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kRowsWanted = 62;
// 4 MiB is 4,194,304 bytes or 262,144 rows of 16, so the highest edited top row, 250007, still has
// a full view of rows below it.
constexpr std::uint64_t kFileSize = 4ull << 20;
constexpr int kViewWidth = 900;
constexpr int kLegacyRounds = 9;
constexpr int kRounds = 40;
// Warm-up rounds run the same work as the others but leave no figures. They also use up round
// numbers: the first recorded round is number 3.
constexpr int kWarmUp = 3;
// Spread over the file and its repeating 1 MiB pattern; all lie inside every document of the bench.
constexpr std::uint64_t kEditedTopRows[] = {1000, 30011, 70001, 131072, 160007, 190021, 220013, 250007};

// Kernel plus user time of the calling thread alone. FILETIME counts units of 100 ns, so 10,000 of
// them make a millisecond.
double ThreadCpuMs() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto ticks = [](const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

double NowMs() { return ztr::bench::Now() * 1000.0; }

// Empties the queue without waiting. There is no TranslateMessage, so key messages do not produce
// characters here; the typing test sends WM_CHAR itself.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Takes a copy because it sorts. An even count averages the middle two: {1, 2, 4, 9} gives 3; an
// empty list gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

double Min(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

// The four lists run in parallel, with one entry for each recorded round, while scrolls and cpuMs
// are totals over those rounds.
struct Figures {
    std::vector<double> wall;   // change and paint
    std::vector<double> change; // the state change, which composes the frame at once
    std::vector<double> paint;  // UpdateWindow: WM_PAINT, compose again, BitBlt
    std::vector<double> rows;   // rows the change composed
    int scrolls = 0;
    double cpuMs = 0.0; // thread CPU over all rounds (the clock ticks too coarsely for one)
    double MedianWall() const { return Median(wall); }
    double CpuPerRound() const { return wall.empty() ? 0.0 : cpuMs / static_cast<double>(wall.size()); }
};

// One timed change() + paint(), after the window has caught up; record false for a warm-up round.
void TimeRound(Figures& f, int i, const std::function<void(int)>& change, const std::function<void()>& paint,
               const ztr::HexView* view, bool record) {
    // Paints and pumps whatever is still pending, from a prepare step for instance, so that the
    // clock covers this round's change alone.
    paint();
    Pump();
    const double c0 = ThreadCpuMs();
    const double w0 = NowMs();
    change(i);
    const double w1 = NowMs();
    // Read between change and paint, because the paint composes again and would replace the count.
    // The legacy window passes no view and records 0 rows.
    const std::size_t rowsDrawn = view ? view->Frame().RowsDrawn() : 0;
    const bool scrolled = view && view->Frame().Scrolled();
    paint();
    const double w2 = NowMs();
    const double c1 = ThreadCpuMs();
    if (!record) return;
    f.cpuMs += c1 - c0;
    f.wall.push_back(w2 - w0);
    f.change.push_back(w1 - w0);
    f.paint.push_back(w2 - w1);
    f.rows.push_back(static_cast<double>(rowsDrawn));
    f.scrolls += scrolled ? 1 : 0;
}

// Times change() + paint() rounds; prepare() runs untimed before each one.
Figures Measure(int rounds, const std::function<void(int)>& prepare, const std::function<void(int)>& change,
                const std::function<void()>& paint, const ztr::HexView* view) {
    Figures f;
    // The callbacks see warm-up numbers too: with 40 rounds, i runs from 0 to 42 and the figures
    // start at 3. A change that depends on i must be valid for that whole range.
    for (int i = 0; i < kWarmUp + rounds; ++i) {
        Pump();
        if (prepare) prepare(i);
        TimeRound(f, i, change, paint, view, i >= kWarmUp);
    }
    return f;
}

void PrintFigures(const char* label, const Figures& f) {
    std::printf("%-34s min %8.3f  median %8.3f ms wall   CPU %8.3f ms/round\n", label, Min(f.wall), f.MedianWall(),
                f.CpuPerRound());
}

void PrintSplit(const Figures& f) {
    std::printf("%-34s   change+compose %7.3f ms, UpdateWindow %7.3f ms (medians); rows drawn %.0f%s\n", "",
                Median(f.change), Median(f.paint), Median(f.rows), f.scrolls ? ", pixels moved" : "");
}

// Medians against medians, and the minimums beside them: other work on the machine inflates medians most.
// goalText empty: no goal, the ratio alone.
void PrintRatio(const char* against, const Figures& value, const Figures& reference, double goal,
                const char* goalText) {
    // Below 1 means faster than the reference, and a reference of zero gives 0 instead of a
    // division. For example 0.5 ms against 25 ms is 0.02, printed as 0.0200 and 1/50, which meets
    // a goal of 1/40 (0.025).
    const double ratio = reference.MedianWall() > 0.0 ? value.MedianWall() / reference.MedianWall() : 0.0;
    const double minRatio = Min(reference.wall) > 0.0 ? Min(value.wall) / Min(reference.wall) : 0.0;
    // From one half upwards a plain factor reads well; smaller ratios are also printed as a
    // fraction.
    if (ratio >= 0.5)
        std::printf("%-34s   = %.3f x %s (minimums: %.3f x)", "", ratio, against, minRatio);
    else
        std::printf("%-34s   = %.4f x %s (1/%.0f; minimums: 1/%.0f)", "", ratio, against,
                    ratio > 0.0 ? 1.0 / ratio : 0.0, minRatio > 0.0 ? 1.0 / minRatio : 0.0);
    if (*goalText) std::printf("; goal %s: %s", goalText, ratio <= goal ? "met" : "MISSED");
    std::printf("\n");
}

// The document reads of one frame alone, to tell the document's share from the drawing's.
double ReadsMs(const ztr::IReadOnlyDocument& document, std::uint64_t topRow, std::uint64_t rows) {
    // Averages 100 passes over the same rows, since one pass may be too short to time well. The
    // byte total in sink gives the reads a result that is used, and a total of zero returns 0.
    const double w0 = NowMs();
    constexpr int kReadRounds = 100;
    std::size_t sink = 0;
    for (int round = 0; round < kReadRounds; ++round)
        for (std::uint64_t r = topRow; r < topRow + rows; ++r) sink += document.Read(r * 16, 16).bytes.size();
    return sink == 0 ? 0.0 : (NowMs() - w0) / kReadRounds;
}

// Sizes the view so that exactly kRowsWanted rows fit; false when the screen cannot hold them.
bool FitRows(ztr::HexView& view) {
    const ztr::HexMetrics& m = view.Model().metrics;
    const double dpi = view.Model().dpi == 0 ? 96.0 : view.Model().dpi;
    RECT window{}, client{};
    GetWindowRect(view.Window(), &window);
    GetClientRect(view.Window(), &client);
    // What the window adds to its client height, such as borders or a horizontal scroll bar;
    // MoveWindow takes the outer size.
    const int frame = (window.bottom - window.top) - (client.bottom - client.top);
    // Metrics are in DIPs, hence the scaling to pixels. With margin 4 and row height 15 at 96 DPI
    // this is 8 + 62.5 * 15 = 945.5, cut to 945, plus the frame. The extra half row leaves room
    // for rounding.
    int height = frame + static_cast<int>((2.0 * m.margin + (kRowsWanted + 0.5) * m.rowHeight) * dpi / 96.0);
    // Corrects the estimate one pixel at a time, growing while too few rows fit and shrinking
    // while too many do. The cap of 64 tries ends the search when the window cannot reach the
    // wanted height.
    for (int attempt = 0; attempt < 64; ++attempt) {
        MoveWindow(view.Window(), 0, 0, kViewWidth, height, FALSE);
        const std::uint64_t rows = view.Model().VisibleRows();
        if (rows == kRowsWanted) return true;
        height += rows < kRowsWanted ? 1 : -1;
    }
    return false;
}

// Pieces of a paint on their own, to see where the time of the small changes goes.
void PrintBreakdown(ztr::HexView& view) {
    HWND hwnd = view.Window();
    // Settles pending painting so that the compose calls below start from a frame that is up to
    // date.
    UpdateWindow(hwnd);
    Pump();
    std::vector<double> compose, present, presentRow, emptyUpdate, rowUpdate, barRedraw, barQuiet;
    // Pixel band of the row at index 30 counted from the top of the view, used for the one-row
    // measurements.
    const int rowTop =
        static_cast<int>(view.Model().ToPixels(view.Model().metrics.margin + 30 * view.Model().metrics.rowHeight));
    const int rowBottom =
        static_cast<int>(view.Model().ToPixels(view.Model().metrics.margin + 31 * view.Model().metrics.rowHeight));
    for (int i = 0; i < kWarmUp + kRounds; ++i) {
        double t0 = NowMs();
        view.ComposeFrame();
        double t1 = NowMs();
        // Expected to be 0, as nothing changed since the last compose; the filter at the end of
        // the round depends on it.
        const std::size_t drawn = view.Frame().RowsDrawn();

        HDC dc = GetDC(hwnd);
        const ztr::FrameBuffer& buffer = view.Frame().Buffer();
        const double t2 = NowMs();
        buffer.Present(dc, RECT{0, 0, buffer.Width(), buffer.Height()});
        // GDI may batch calls; without the flush the clock could stop before the copy has been
        // carried out.
        GdiFlush();
        const double t3 = NowMs();
        buffer.Present(dc, RECT{0, rowTop, buffer.Width(), rowBottom});
        GdiFlush();
        const double t4 = NowMs();
        ReleaseDC(hwnd, dc);

        const double t5 = NowMs();
        // Presenting through GetDC invalidated nothing, so this measures the bare cost of the
        // call.
        UpdateWindow(hwnd);
        const double t6 = NowMs();
        RECT row{0, rowTop, buffer.Width(), rowBottom};
        // Invalidated before t7 is taken, so only the resulting paint is timed.
        InvalidateRect(hwnd, &row, FALSE);
        const double t7 = NowMs();
        UpdateWindow(hwnd);
        const double t8 = NowMs();
        // The view sets its scroll bars on every caret move, scroll and edit.
        SCROLLINFO bar{};
        bar.cbSize = sizeof(bar);
        bar.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        // The current values are read and then written back unchanged, so the two timed calls
        // differ in the redraw flag alone.
        GetScrollInfo(hwnd, SB_VERT, &bar);
        const double t9 = NowMs();
        SetScrollInfo(hwnd, SB_VERT, &bar, TRUE);
        const double t10 = NowMs();
        SetScrollInfo(hwnd, SB_VERT, &bar, FALSE);
        const double t11 = NowMs();
        Pump();
        // Leaves out the warm-up, and also rounds in which the compose drew rows, because those
        // did not measure an unchanged frame. The number of rounds printed below can therefore be
        // less than kRounds.
        if (i < kWarmUp || drawn != 0) continue;
        compose.push_back(t1 - t0);
        present.push_back(t3 - t2);
        presentRow.push_back(t4 - t3);
        emptyUpdate.push_back(t6 - t5);
        rowUpdate.push_back(t8 - t7);
        barRedraw.push_back(t10 - t9);
        barQuiet.push_back(t11 - t10);
    }
    std::printf("where the time goes (medians of %zu rounds):\n", compose.size());
    std::printf("  compose with nothing changed (rows read, cells built, compared): %7.3f ms\n", Median(compose));
    std::printf("  BitBlt of the whole frame (%dx%d) + GdiFlush:                  %7.3f ms\n",
                view.Frame().Buffer().Width(), view.Frame().Buffer().Height(), Median(present));
    std::printf("  BitBlt of one row band + GdiFlush:                              %7.3f ms\n", Median(presentRow));
    std::printf("  UpdateWindow with nothing invalid:                              %7.3f ms\n", Median(emptyUpdate));
    std::printf("  UpdateWindow of one invalid row (paint = compose + BitBlt):     %7.3f ms\n", Median(rowUpdate));
    std::printf("  SetScrollInfo(SB_VERT), values unchanged, redraw TRUE:          %7.3f ms (min %.3f)\n",
                Median(barRedraw), Min(barRedraw));
    std::printf("  SetScrollInfo(SB_VERT), values unchanged, redraw FALSE:         %7.3f ms\n", Median(barQuiet));
}

} // namespace

int main() {
    const std::wstring path = ztr::bench::TempPath(L"zantor-paint-bench.bin");
    if (!ztr::bench::CreateRandomFile(path, kFileSize)) {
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
    // Wide enough for the view and the legacy window side by side. WS_CLIPCHILDREN keeps the
    // parent from painting over either of them.
    HWND parent = CreateWindowExW(0, wc.lpszClassName, L"bench", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                  2 * kViewWidth, 1070, nullptr, nullptr, instance, nullptr);
    ztr::HexView view;
    if (!parent || !view.Create(parent, instance, 0, 0, kViewWidth, 1070, 1)) {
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
    const bool fitted = FitRows(view);
    RECT client{};
    GetClientRect(view.Window(), &client);
    RECT viewRect{};
    GetWindowRect(view.Window(), &viewRect);
    // Shrinks the parent to what the two children need: the view's outer width plus a second
    // window as wide as the view's client area.
    SetWindowPos(parent, nullptr, 0, 0, kViewWidth + client.right, viewRect.bottom - viewRect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);

    // The yardstick draws the same model into a child of the view's client size, beside it.
    ztr::bench::LegacyDirect2DFrame legacy;
    // The legacy window has no border, so giving it the view's client size makes both renderers
    // fill the same number of pixels.
    if (!legacy.Create(parent, instance, kViewWidth, 0, client.right, client.bottom)) {
        std::printf("cannot create the Direct2D window\n");
        return 1;
    }
    legacy.SetFont(L"Consolas", false, false);
    ztr::bench::LegacyFrameInput legacyInput;
    // A pointer to the live model: later scrolling and editing of the view would show in the
    // legacy frame too. The encoding and theme below are copied once.
    legacyInput.model = &view.Model();
    legacyInput.encoding = view.Encoding();
    legacyInput.theme = ThemeIndex(view.CurrentTheme());
    legacy.SetInput(legacyInput);

    const std::uint64_t midRow = kFileSize / 16 / 2;
    view.ScrollToRow(midRow);
    // Row 131,072 is the middle of the file, and the caret goes 20 rows below it, inside the
    // visible range with space around it.
    view.SetCaret(midRow * 16 + 20 * 16, false);
    UpdateWindow(view.Window());
    Pump();
    const std::uint64_t rows = view.Model().VisibleRows();
    std::printf("view: %llu rows visible (wanted %llu), client %ldx%ld px at %u DPI, row height %.2f DIPs; "
                "document %llu MiB\n",
                static_cast<unsigned long long>(rows), static_cast<unsigned long long>(kRowsWanted), client.right,
                client.bottom, view.Model().dpi, view.Model().metrics.rowHeight,
                static_cast<unsigned long long>(kFileSize >> 20));
    if (!fitted)
        std::printf("warning: the view does not show exactly %llu rows\n",
                    static_cast<unsigned long long>(kRowsWanted));

    HWND hwnd = view.Window();
    const auto updateView = [&] { UpdateWindow(hwnd); };

    // Today's full paint.
    Figures today = Measure(
        kLegacyRounds, nullptr, [&](int) { InvalidateRect(legacy.Window(), nullptr, FALSE); },
        [&] { UpdateWindow(legacy.Window()); }, nullptr);
    PrintFigures("today's full paint (Direct2D)", today);
    // A result of 0x00000000 confirms that the last frame behind these figures was drawn without
    // error.
    std::printf("%-34s   frames drawn %zu, last EndDraw 0x%08lx\n", "", legacy.FramesDrawn(),
                static_cast<unsigned long>(legacy.LastEndDraw()));

    // Passing the view lets each round also record how many rows the change composed.
    Figures full = Measure(
        kRounds, nullptr, [&](int) { view.RedrawAll(); }, updateView, &view);
    PrintFigures("new full paint", full);
    PrintSplit(full);
    PrintRatio("today's", full, today, 1.0 / 40.0, "<= 1/40");

    // Each round sets the caret one byte further. The 43 moves, warm-up included, end 43 bytes on,
    // still within rows 20 to 22 of the view, so the caret stays on visible rows.
    const std::uint64_t caretStart = view.Caret();
    Figures caret = Measure(
        kRounds, nullptr, [&](int i) { view.SetCaret(caretStart + 1 + static_cast<std::uint64_t>(i), false); },
        updateView, &view);
    PrintFigures("caret move (next byte)", caret);
    PrintSplit(caret);
    PrintRatio("today's", caret, today, 1.0 / 100.0, "<= 1/100");

    // Starts from the row the view is at, so each round, warm-up included, scrolls on by one more.
    Figures scroll = Measure(
        kRounds, nullptr, [&](int) { view.ScrollToRow(view.TopRow() + 1); }, updateView, &view);
    PrintFigures("one-row scroll", scroll);
    PrintSplit(scroll);
    PrintRatio("today's", scroll, today, 1.0 / 100.0, "<= 1/100");

    // SendMessage returns only after the key has been handled, so the whole change falls inside
    // the timed part. At 62 rows a page, 43 pages are 2,666 rows, far from the end of the file.
    Figures page = Measure(
        kRounds, nullptr, [&](int) { SendMessageW(hwnd, WM_KEYDOWN, VK_NEXT, 0); }, updateView, &view);
    PrintFigures("PageDown", page);
    PrintSplit(page);
    PrintRatio("today's", page, today, 0.0, "");

    // Each digit lands on a fresh byte, alternating between two rows, so that every one changes the document.
    view.ScrollToRow(midRow);
    // Editing is switched on for this measurement only and off again after it.
    view.SetEditable(true);
    const std::uint64_t typeBase = view.TopRow() * 16 + 10 * 16;
    Figures typed = Measure(
        kRounds,
        [&](int i) {
            // Even rounds type near row 10 of the view and odd ones near row 40. Round 5 gets row
            // 30 and byte 2 from typeBase; as i / 2 reaches 21, late rounds run over into the row
            // after.
            const std::uint64_t row = (i % 2) ? 30 : 0;
            view.SetCaret(typeBase + row * 16 + static_cast<std::uint64_t>(i / 2), false);
        },
        [&](int) { SendMessageW(hwnd, WM_CHAR, L'7', 0); }, updateView, &view);
    PrintFigures("typed digit to painted", typed);
    PrintSplit(typed);
    PrintRatio("today's", typed, today, 1.0 / 100.0, "<= 1/100");
    // Shows that the digits really reached the document; otherwise the figures would describe
    // keystrokes without effect.
    std::printf("%-34s   document modified: %s\n", "", document.IsModified() ? "yes" : "NO");
    view.SetEditable(false);

    std::printf("\n");
    PrintBreakdown(view);

    // Each document shows its own bytes, and the cost of a frame follows what it shows: the three take turns over
    // the same top rows, so that neither the content nor a busy moment of the machine favours one.
    std::printf("\nedited documents (new full paint, the three documents taking turns over the same %zu top rows):\n",
                std::size(kEditedTopRows));
    // Opened afresh from the file, since the first document already holds the typed digits.
    ztr::EditableDocument unedited;
    unedited.Open(path);
    // The fixed seed repeats the same edit positions on each run, which keeps the figures
    // comparable.
    std::mt19937_64 random(42);
    // Positions can repeat, so fewer than a million distinct bytes may end up overwritten. The
    // value is the low byte of the counter: round 257 writes 1.
    for (int i = 0; i < 1'000'000; ++i) document.OverwriteByte(random() % kFileSize, static_cast<std::uint8_t>(i));
    ztr::EditableDocument inserted;
    inserted.Open(path);
    // Size() is read again for each insertion, so the range grows with the document, and each
    // position lies before an existing byte.
    for (int i = 0; i < 100'000; ++i) inserted.InsertByte(random() % inserted.Size(), 0xAB);
    // The order matches the entries of edited: 0 unedited, 1 overwritten, 2 inserted.
    ztr::IReadOnlyDocument* const documents[] = {&unedited, &document, &inserted};
    Figures edited[3];
    ztr::IReadOnlyDocument* shown = nullptr;
    for (int i = 0; i < kWarmUp + kRounds; ++i) {
        // The 40 recorded rounds walk the eight rows five times each, so every document is
        // measured on each top row equally often.
        const std::uint64_t top = kEditedTopRows[static_cast<std::size_t>(i) % std::size(kEditedTopRows)];
        for (int d = 0; d < 3; ++d) {
            Pump();
            if (shown != documents[d]) {
                shown = documents[d];
                view.SetDocument(shown);
            }
            // Switching and scrolling stay outside the timing: the first paint in TimeRound brings
            // the window up to date before the clock starts.
            view.ScrollToRow(top);
            TimeRound(
                edited[d], i, [&](int) { view.RedrawAll(); }, updateView, &view, i >= kWarmUp);
        }
    }
    // The read times cover a single frame at the first top row, whereas the paint figures span all
    // eight.
    const std::uint64_t readTop = kEditedTopRows[0];
    PrintFigures("unedited", edited[0]);
    PrintSplit(edited[0]);
    std::printf("%-34s   row reads of one frame alone %.3f ms\n", "", ReadsMs(unedited, readTop, rows));
    PrintFigures("1,000,000 overwritten bytes", edited[1]);
    PrintSplit(edited[1]);
    std::printf("%-34s   row reads of one frame alone %.3f ms\n", "", ReadsMs(document, readTop, rows));
    // Here the reference is the unedited document, not the legacy paint: up to a tenth slower
    // still meets the goal.
    PrintRatio("unedited", edited[1], edited[0], 1.1, "<= 1.1 x");
    PrintFigures("100,000 inserted runs", edited[2]);
    PrintSplit(edited[2]);
    std::printf("%-34s   row reads of one frame alone %.3f ms; %llu rows visible\n", "",
                ReadsMs(inserted, readTop, rows), static_cast<unsigned long long>(view.Model().VisibleRows()));
    PrintRatio("unedited", edited[2], edited[0], 1.1, "<= 1.1 x");

    // The documents were declared after the view and so are destroyed before it. Detaching comes
    // first, so that the view holds no document while they are closed.
    view.SetDocument(nullptr);
    // Takes the child windows with it. The legacy frame clears its handle on WM_NCDESTROY, so its
    // destructor later finds nothing to destroy.
    DestroyWindow(parent);
    document.Close();
    unedited.Close();
    inserted.Close();
    // Comes after the three Close calls, because a file still held open may refuse deletion.
    DeleteFileW(path.c_str());
    return 0;
}
