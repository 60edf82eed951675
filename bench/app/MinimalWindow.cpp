// The smallest program that shows text the way a Windows program of ours would: one top-level window, one
// Direct2D render target, one line of DirectWrite text drawn on the first WM_PAINT. The start-up bench compares
// Zantor with it; it answers WM_APP + 23 with the time its first frame ended, as Zantor's main window does.

#include "base/ComPtr.h"

#include <windows.h>
#include <d2d1.h>
#include <dwrite.h>

#include <cstdint>

namespace {

constexpr UINT kFirstFrameTimeMessage = WM_APP + 23;
constexpr wchar_t kLine[] = L"00000000  4D 5A 90 00 03 00 00 00 04 00 00 00 FF FF 00 00  MZ..............";

struct State {
    ztr::ComPtr<ID2D1Factory> d2d;
    ztr::ComPtr<IDWriteFactory> dwrite;
    ztr::ComPtr<IDWriteTextFormat> format;
    ztr::ComPtr<ID2D1HwndRenderTarget> target;
    ztr::ComPtr<ID2D1SolidColorBrush> brush;
    std::uint64_t firstFrameTime = 0;
};

State state;

bool EnsureTarget(HWND window) {
    if (state.target) return true;
    RECT rc{};
    GetClientRect(window, &rc);
    if (FAILED(state.d2d->CreateHwndRenderTarget(
            D2D1::RenderTargetProperties(),
            D2D1::HwndRenderTargetProperties(
                window, D2D1::SizeU(static_cast<UINT32>(rc.right - rc.left), static_cast<UINT32>(rc.bottom - rc.top))),
            state.target.Put())) ||
        FAILED(state.target->CreateSolidColorBrush(D2D1::ColorF(0.1f, 0.1f, 0.1f), state.brush.Put()))) {
        state.target.Reset();
        return false;
    }
    return true;
}

void Paint(HWND window) {
    PAINTSTRUCT ps{};
    BeginPaint(window, &ps);
    if (EnsureTarget(window)) {
        state.target->BeginDraw();
        state.target->Clear(D2D1::ColorF(1.0f, 1.0f, 1.0f));
        const D2D1_SIZE_F size = state.target->GetSize();
        state.target->DrawText(kLine, static_cast<UINT32>(sizeof(kLine) / sizeof(kLine[0]) - 1), state.format.Get(),
                               D2D1::RectF(8.0f, 8.0f, size.width, size.height), state.brush.Get());
        const HRESULT result = state.target->EndDraw();
        if (result == static_cast<HRESULT>(D2DERR_RECREATE_TARGET)) {
            state.brush.Reset();
            state.target.Reset();
        } else if (SUCCEEDED(result) && state.firstFrameTime == 0) {
            FILETIME now{};
            GetSystemTimePreciseAsFileTime(&now);
            state.firstFrameTime = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
        }
    }
    EndPaint(window, &ps);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        if (state.target) state.target->Resize(D2D1::SizeU(LOWORD(lParam), HIWORD(lParam)));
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

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    if (FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr,
                                 reinterpret_cast<void**>(state.d2d.Put()))) ||
        FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                   reinterpret_cast<IUnknown**>(state.dwrite.Put()))) ||
        FAILED(state.dwrite->CreateTextFormat(L"Consolas", nullptr, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STYLE_NORMAL,
                                              DWRITE_FONT_STRETCH_NORMAL, 16.0f, L"", state.format.Put())))
        return 1;

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = WindowProcedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"ZantorBench.MinimalWindow";
    if (!RegisterClassExW(&wc)) return 1;
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"Minimal window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, show);
    UpdateWindow(window);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    state = State{};
    return static_cast<int>(msg.wParam);
}
