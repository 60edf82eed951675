// The cheapest program that shows text the way a Windows program can: one top-level window, one monospace GDI
// font, text drawn with ExtTextOutW on WM_PAINT. It is the yardstick of Zantor's start-up and key-to-screen
// figures. It answers WM_APP + 23 with the system time its first frame ended, as Zantor's main window does.
//   (no argument)   one line of hex-like text
//   --full-floor    a screenful of hex-like rows; every key or wheel notch changes all of them and repaints the
//                   whole client area
//   --floor         the same screen; every key or wheel notch changes one byte and repaints only its cell
#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <string>

namespace {

constexpr UINT kFirstFrameTimeMessage = WM_APP + 23;
constexpr int kBytesPerRow = 16;

enum class Mode { OneLine, FullFloor, Floor };

struct State {
    Mode mode = Mode::OneLine;
    HFONT font = nullptr;
    int cellWidth = 8;
    int rowHeight = 16;
    unsigned generation = 0; // what a key changed last
    std::uint64_t firstFrameTime = 0;
};

State state;

std::uint64_t Now() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

unsigned ByteAt(int row, int column) {
    const unsigned shift = state.mode == Mode::FullFloor ? state.generation : 0;
    unsigned value = static_cast<unsigned>(row * kBytesPerRow + column) * 31u + 7u + shift;
    // The floor changes one byte only: the first of the first row.
    if (state.mode == Mode::Floor && row == 0 && column == 0) value += state.generation;
    return value & 0xFF;
}

// "00000010  4D 5A 90 ...  MZ.............." for one row.
std::wstring RowText(int row) {
    wchar_t text[96];
    int at = std::swprintf(text, 96, L"%08X ", static_cast<unsigned>(row * kBytesPerRow));
    for (int c = 0; c < kBytesPerRow; ++c) at += std::swprintf(text + at, 96 - at, L" %02X", ByteAt(row, c));
    at += std::swprintf(text + at, 96 - at, L"  ");
    for (int c = 0; c < kBytesPerRow && at < 95; ++c) {
        const unsigned b = ByteAt(row, c);
        text[at++] = b >= 0x20 && b < 0x7F ? static_cast<wchar_t>(b) : L'.';
    }
    return std::wstring(text, static_cast<std::size_t>(at));
}

void DrawRow(HDC dc, int row, int width) {
    const std::wstring text = RowText(row);
    const int top = 8 + row * state.rowHeight;
    RECT line{0, top, width, top + state.rowHeight};
    ExtTextOutW(dc, 8, top, ETO_OPAQUE, &line, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

void Paint(HWND window) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    RECT client{};
    GetClientRect(window, &client);
    HGDIOBJ oldFont = SelectObject(dc, state.font);
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(26, 26, 26));
    const int rows = state.mode == Mode::OneLine ? 1 : (client.bottom - 8) / state.rowHeight;
    // Only the rows the update region touches: the floor's one cell costs one row.
    for (int row = 0; row < rows; ++row) {
        const int top = 8 + row * state.rowHeight;
        if (top + state.rowHeight > ps.rcPaint.top && top < ps.rcPaint.bottom) DrawRow(dc, row, client.right);
    }
    // The margins, never under a row.
    RECT margin{0, 0, client.right, 8};
    FillRect(dc, &margin, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    margin = RECT{0, 8 + rows * state.rowHeight, client.right, client.bottom};
    FillRect(dc, &margin, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(dc, oldFont);
    GdiFlush();
    if (state.firstFrameTime == 0) state.firstFrameTime = Now();
    EndPaint(window, &ps);
}

void Change(HWND window) {
    if (state.mode == Mode::OneLine) return;
    ++state.generation;
    if (state.mode == Mode::FullFloor) {
        InvalidateRect(window, nullptr, FALSE);
        return;
    }
    RECT cell{8 + 10 * state.cellWidth, 8, 8 + 12 * state.cellWidth, 8 + state.rowHeight};
    InvalidateRect(window, &cell, FALSE);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_KEYDOWN:
    case WM_MOUSEWHEEL:
        Change(window);
        return 0;
    case kFirstFrameTimeMessage:
        return static_cast<LRESULT>(state.firstFrameTime);
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

Mode ModeFromCommandLine() {
    const wchar_t* line = GetCommandLineW();
    if (std::wcsstr(line, L"--full-floor")) return Mode::FullFloor;
    if (std::wcsstr(line, L"--floor")) return Mode::Floor;
    return Mode::OneLine;
}

bool MakeFont() {
    state.font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, FIXED_PITCH | FF_MODERN, L"Consolas");
    if (!state.font) return false;
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, state.font);
    TEXTMETRICW metrics{};
    if (GetTextMetricsW(screen, &metrics)) {
        state.cellWidth = metrics.tmAveCharWidth;
        state.rowHeight = metrics.tmHeight;
    }
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return true;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    state.mode = ModeFromCommandLine();
    if (!MakeFont()) return 1;

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = WindowProcedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"ZantorBench.MinimalWindow";
    if (!RegisterClassExW(&wc)) return 1;
    const wchar_t* title = state.mode == Mode::FullFloor ? L"Minimal window full floor"
                           : state.mode == Mode::Floor   ? L"Minimal window floor"
                                                         : L"Minimal window";
    HWND window = CreateWindowExW(0, wc.lpszClassName, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, show);
    UpdateWindow(window);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    DeleteObject(state.font);
    return static_cast<int>(msg.wParam);
}
