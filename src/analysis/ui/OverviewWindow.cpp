#include "analysis/ui/OverviewWindow.h"

#include "base/DpiScaling.h"
#include "base/WindowMessages.h"
#include "i18n/NumberFormat.h"
#include "i18n/StringTable.h"
#include "ui/SystemUiFont.h"

#include <algorithm>
#include <cmath>

namespace ztr {
namespace {

constexpr UINT_PTR kRepaintTimer = 1;
constexpr UINT kRepaintMs = 100; // the plots refine while the worker counts

void FillRect(HDC dc, const RECT& r, COLORREF colour) {
    SetDCBrushColor(dc, colour);
    ::FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void Frame(HDC dc, const RECT& r, COLORREF colour) {
    SetDCBrushColor(dc, colour);
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// The plot's inside, within its one-pixel frame.
RECT Inside(const RECT& r) { return RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}; }

} // namespace

OverviewWindow::OverviewWindow() : worker(WM_APP_OVERVIEW_SERVICE) {}

OverviewWindow::~OverviewWindow() {
    worker.Cancel();
    if (window != nullptr) DestroyWindow(window);
}

bool OverviewWindow::Create(HWND owner, HINSTANCE instance, OverviewHost newHost, Theme newTheme) {
    host = std::move(newHost);
    theme = newTheme;
    if (!Register(instance, kOverviewClassName, LoadCursorW(nullptr, IDC_ARROW), nullptr)) return false;
    const UINT ownerDpi = WindowDpi(owner);
    if (CreateWindowExW(WS_EX_TOOLWINDOW, kOverviewClassName, LookupText("overview.title").c_str(),
                        WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, ScaleForDpi(640, ownerDpi),
                        ScaleForDpi(420, ownerDpi), owner, nullptr, instance, this) == nullptr) {
        return false;
    }
    const auto button = [&](int id, DWORD style) {
        return CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 0, 0, 0, 0, window,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    };
    refreshButton = button(kOverviewRefreshId, BS_PUSHBUTTON);
    cancelButton = button(kOverviewCancelId, BS_PUSHBUTTON);
    logCheck = button(kOverviewLogScaleId, BS_AUTOCHECKBOX | BS_PUSHLIKE); // a button on every theme
    OnDpiChanged(Dpi());
    RefreshLabels();
    SetTheme(theme);
    return true;
}

bool OverviewWindow::Start(const IReadOnlyDocument& document, std::uint64_t offset, std::uint64_t length,
                           bool isSelection, const std::wstring& newLocale) {
    selection = isSelection;
    locale = newLocale;
    const bool started = worker.Start(window, document, OverviewPlan(offset, length));
    if (started && window != nullptr) SetTimer(window, kRepaintTimer, kRepaintMs, nullptr);
    UpdateControls();
    return started;
}

void OverviewWindow::Cancel() {
    worker.Cancel();
    UpdateControls();
}

void OverviewWindow::Show(bool activate) {
    if (window == nullptr) return;
    const bool opened = !shown;
    shown = true;
    if (host.arrange) host.arrange(); // placed before it shows, so that it never appears over the view
    ShowWindow(window, activate ? SW_SHOW : SW_SHOWNOACTIVATE);
    if (activate) SetForegroundWindow(window);
    if (opened && host.shownChanged) host.shownChanged(true);
}

void OverviewWindow::SetTheme(Theme newTheme) {
    theme = newTheme;
    background = UniqueBrush(CreateSolidBrush(PanelPaletteFor(theme).background));
    if (window != nullptr) InvalidateRect(window, nullptr, TRUE);
}

void OverviewWindow::RefreshLabels() {
    if (window == nullptr) return;
    SetWindowTextW(window, LookupText("overview.title").c_str());
    SetWindowTextW(refreshButton, LookupText("overview.refresh").c_str());
    SetWindowTextW(cancelButton, LookupText("overview.cancel").c_str());
    SetWindowTextW(logCheck, LookupText("overview.log_scale").c_str());
    Arrange();
}

void OverviewWindow::SetCaret(std::uint64_t offset) {
    caret = offset;
    if (window == nullptr) return;
    const RECT next = entropyPicture.MarkerStrip(caret);
    if (EqualRect(&next, &shownMarker)) return;
    if (!IsRectEmpty(&shownMarker)) InvalidateRect(window, &shownMarker, FALSE);
    if (!IsRectEmpty(&next)) InvalidateRect(window, &next, FALSE);
}

void OverviewWindow::SetLogScale(bool on) {
    logScale = on;
    if (logCheck != nullptr) SendMessageW(logCheck, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    if (window != nullptr) InvalidateRect(window, &histogramPlot, FALSE);
}

std::wstring OverviewWindow::StatusText() const {
    const OverviewSnapshot s = worker.Snapshot();
    std::wstring text;
    if (selection) {
        text = LookupText("overview.selection") + L" " + FormatHexOffset(s.offset, 8) + L"\u2013" +
               FormatHexOffset(s.offset + (s.length == 0 ? 0 : s.length - 1), 8);
    } else {
        text = LookupText("overview.whole_document");
    }
    text += L", " + FormatBytes(s.length, locale) + L" \u2014 ";
    switch (s.state) {
    case OverviewState::Running: {
        const int percent = s.length == 0 ? 100 : static_cast<int>(static_cast<double>(s.done) * 100.0 / s.length);
        text += LookupText("overview.reading") + L" " + std::to_wstring(percent) + L"%";
        if (s.sampled) text += L" (" + LookupText("overview.sampled") + L")";
        break;
    }
    case OverviewState::Finished: text += LookupText("overview.done"); break;
    case OverviewState::Cancelled: text += LookupText("overview.cancelled"); break;
    case OverviewState::ReadFailed: text += LookupText("overview.read_failed"); break;
    case OverviewState::OutOfMemory: text += LookupText("overview.out_of_memory"); break;
    case OverviewState::Idle: break;
    }
    return text;
}

std::optional<LRESULT> OverviewWindow::OnMessage(UINT message, WPARAM, LPARAM) {
    if (message != WM_APP_OVERVIEW_SERVICE) return std::nullopt;
    if (host.mayRead && !host.mayRead()) return 0; // the repaint timer asks again
    worker.Service();
    if (!worker.Running()) {
        KillTimer(window, kRepaintTimer);
        UpdateControls();
    }
    return 0;
}

void OverviewWindow::OnTimer(UINT_PTR id) {
    if (id != kRepaintTimer) return;
    if (worker.Running() && (!host.mayRead || host.mayRead())) worker.Service();
    if (!worker.Running()) KillTimer(window, kRepaintTimer);
    UpdateControls();
}

void OverviewWindow::UpdateControls() {
    if (window == nullptr) return;
    EnableWindow(cancelButton, worker.Running());
    InvalidateRect(window, nullptr, FALSE);
}

void OverviewWindow::OnSize(UINT, int, int) { Arrange(); }

void OverviewWindow::OnDpiChanged(UINT dpi) {
    font = CreateSystemUiFont(9, dpi);
    for (HWND control : {refreshButton, cancelButton, logCheck}) {
        if (control != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), TRUE);
    }
}

void OverviewWindow::Arrange() {
    if (window == nullptr) return;
    RECT client{};
    GetClientRect(window, &client);
    const int margin = Scale(8);
    const int row = Scale(24);
    // Each button as wide as its label needs in this language.
    const auto widthOf = [&](HWND control) {
        wchar_t text[128] = {};
        const int length = GetWindowTextW(control, text, 128);
        SIZE extent{};
        if (HDC dc = GetDC(window)) {
            const HGDIOBJ old = SelectObject(dc, font.Get());
            GetTextExtentPoint32W(dc, text, length, &extent);
            SelectObject(dc, old);
            ReleaseDC(window, dc);
        }
        return std::max<int>(Scale(80), extent.cx + Scale(24));
    };
    int x = client.right - margin;
    for (HWND control : {cancelButton, refreshButton, logCheck}) {
        const int width = widthOf(control);
        x -= width;
        MoveWindow(control, x, margin, width, row, TRUE);
        x -= Scale(6);
    }
    statusLine = RECT{margin, margin, std::max<LONG>(margin, x), margin + row};
    // Too narrow beside the buttons (a narrow place in the strip, a long language): a line of its own below them.
    if (statusLine.right - statusLine.left < Scale(280))
        statusLine = RECT{margin, margin + row + Scale(4), std::max<LONG>(margin, client.right - margin), margin + 2 * row + Scale(4)};
    const int label = Scale(20);
    const int top = statusLine.bottom + Scale(6);
    const int plots = std::max(0, static_cast<int>(client.bottom) - top - margin - 2 * label - Scale(8));
    const int entropyHeight = plots / 2;
    entropyLabel = RECT{margin, top, client.right - margin, top + label};
    entropyPlot = RECT{margin, entropyLabel.bottom, std::max<LONG>(margin, client.right - margin),
                       entropyLabel.bottom + entropyHeight};
    histogramLabel = RECT{margin, entropyPlot.bottom + Scale(8), client.right - margin, entropyPlot.bottom + Scale(8) + label};
    histogramPlot = RECT{margin, histogramLabel.bottom, entropyPlot.right, histogramLabel.bottom + (plots - entropyHeight)};
    InvalidateRect(window, nullptr, FALSE);
}

bool OverviewWindow::UpdateEntropyPicture(HDC dc, const OverviewSnapshot& s) {
    return entropyPicture.Update(dc, entropyPlot, PanelPaletteFor(theme), Scale(1), s);
}

void OverviewWindow::OnPaint(HDC dc, const RECT& area) {
    const OverviewSnapshot s = worker.Snapshot();
    RECT inPlot{};
    const bool withinPlot = IntersectRect(&inPlot, &area, &entropyPlot) && EqualRect(&inPlot, &area);
    if (!UpdateEntropyPicture(dc, s) && withinPlot) {
        entropyPicture.Show(dc, area, caret); // the marker's strips from the kept picture
    } else {
        if (withinPlot) InvalidateRect(window, &entropyPlot, FALSE); // new data under a strip: all of it again
        RECT client{};
        GetClientRect(window, &client);
        PaintBuffered(dc, client.right, client.bottom, [&](HDC memory) { Draw(memory, client, s); });
    }
    shownMarker = entropyPicture.MarkerStrip(caret);
}

void OverviewWindow::Draw(HDC dc, const RECT& client, const OverviewSnapshot& s) {
    const PanelPalette palette = PanelPaletteFor(theme);
    FillRect(dc, client, palette.background);
    const HGDIOBJ oldFont = SelectObject(dc, font.Get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, palette.text);
    std::wstring status = StatusText();
    RECT r = statusLine;
    DrawTextW(dc, status.c_str(), static_cast<int>(status.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    SetTextColor(dc, palette.secondaryText);
    const std::wstring entropyText = LookupText("overview.entropy");
    const std::wstring histogramText = LookupText(logScale ? "overview.histogram_log" : "overview.histogram");
    r = entropyLabel;
    DrawTextW(dc, entropyText.c_str(), -1, &r, DT_SINGLELINE | DT_BOTTOM | DT_END_ELLIPSIS);
    r = histogramLabel;
    DrawTextW(dc, histogramText.c_str(), -1, &r, DT_SINGLELINE | DT_BOTTOM | DT_END_ELLIPSIS);
    SelectObject(dc, oldFont);

    entropyPicture.Show(dc, entropyPlot, caret);

    // Histogram: 256 columns, byte value 0 at the left.
    FillRect(dc, histogramPlot, palette.background);
    Frame(dc, histogramPlot, palette.grid);
    const RECT h = Inside(histogramPlot);
    const int hw = h.right - h.left;
    const int hh = h.bottom - h.top;
    const std::uint64_t most = *std::max_element(s.histogram.begin(), s.histogram.end());
    if (hw > 0 && hh > 0 && most != 0) {
        const double scale = logScale ? std::log1p(static_cast<double>(most)) : static_cast<double>(most);
        for (int v = 0; v < 256; ++v) {
            if (s.histogram[v] == 0) continue;
            const double value = logScale ? std::log1p(static_cast<double>(s.histogram[v])) : static_cast<double>(s.histogram[v]);
            const int x0 = h.left + hw * v / 256;
            const int x1 = std::max<int>(x0 + 1, h.left + hw * (v + 1) / 256);
            const int top = h.bottom - std::max(1, static_cast<int>(std::lround(value / scale * hh)));
            FillRect(dc, RECT{x0, top, x1, h.bottom}, palette.secondaryText);
        }
    }
}

void OverviewWindow::OnCommand(UINT id, UINT, HWND) {
    if (id == kOverviewCancelId) {
        Cancel();
    } else if (id == kOverviewRefreshId) {
        if (host.refresh) host.refresh();
    } else if (id == kOverviewLogScaleId) {
        SetLogScale(SendMessageW(logCheck, BM_GETCHECK, 0, 0) == BST_CHECKED);
    }
}

void OverviewWindow::OnLeftDown(POINT point, UINT, bool) {
    const RECT e = Inside(entropyPlot);
    if (!PtInRect(&e, point) || e.right <= e.left) return;
    const OverviewSnapshot s = worker.Snapshot();
    if (s.length == 0) return;
    const double fraction = static_cast<double>(point.x - e.left) / (e.right - e.left);
    const std::uint64_t at = s.offset + std::min<std::uint64_t>(static_cast<std::uint64_t>(fraction * s.length), s.length - 1);
    SetCaret(at);
    if (host.moveCaret) host.moveCaret(at);
}

bool OverviewWindow::OnKey(UINT key, LPARAM) {
    if (key != VK_ESCAPE) return false;
    OnClose();
    return true;
}

void OverviewWindow::OnClose() {
    Cancel();
    ShowWindow(window, SW_HIDE); // the command shows it again with a fresh run
    if (!shown) return;
    shown = false;
    if (host.arrange) host.arrange(); // the windows left take the room
    if (host.shownChanged) host.shownChanged(false);
}

std::optional<LRESULT> OverviewWindow::OnControlColour(HDC dc, HWND) {
    const PanelPalette palette = PanelPaletteFor(theme);
    SetTextColor(dc, palette.text);
    SetBkColor(dc, palette.background);
    return reinterpret_cast<LRESULT>(background.Get());
}

} // namespace ztr
