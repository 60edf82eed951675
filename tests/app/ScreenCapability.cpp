/*
 * Finds out by experiment whether Direct2D output in a child window can be captured. It fills a
 * probe child with red, captures it and looks for red in the pixels. The answer is kept in a
 * static, so the windows appear only on the first call.
 */
#include "ScreenCapability.h"

#include "ProcessDriver.h"

#include <windows.h>
#include <d2d1.h>

namespace ztr::test {
namespace {

// Claims the background is erased, so that DefWindowProcW does not paint the class brush over the
// red.
LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProcW(window, message, wParam, lParam);
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace

bool Direct2DChildWindowsReachScreen() {
    static int cached = -1;
    if (cached >= 0) return cached == 1;
    // Set before probing, so a failure at any step below leaves the answer at "no" and later calls
    // do not retry.
    cached = 0;

    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = &PlainProc;
    wc.hInstance = instance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"ZantorTest.D2DProbe";
    RegisterClassW(&wc);
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 240,
                               nullptr, nullptr, instance, nullptr);
    HWND child = CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 150, top, nullptr,
                                 instance, nullptr);
    ID2D1Factory* factory = nullptr;
    ID2D1HwndRenderTarget* target = nullptr;
    if (child != nullptr &&
        SUCCEEDED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory),
                                    reinterpret_cast<void**>(&factory))) &&
        SUCCEEDED(factory->CreateHwndRenderTarget(D2D1::RenderTargetProperties(),
                                                  D2D1::HwndRenderTargetProperties(child, D2D1::SizeU(200, 150)),
                                                  &target))) {
        Pump();
        // Up to five tries, 100 ms apart, give the screen time to show the frame.
        for (int attempt = 0; attempt < 5 && cached == 0; ++attempt) {
            target->BeginDraw();
            target->Clear(D2D1::ColorF(1.0f, 0.0f, 0.0f));
            target->EndDraw();
            // Drops the pending paint request, so the Pump below has no WM_PAINT to deliver to the
            // child.
            ValidateRect(child, nullptr);
            Pump();
            Sleep(100);
            Capture shot = CaptureWindow(child);
            std::size_t red = 0;
            for (std::uint32_t p : shot.pixels) red += p == 0xFF0000 ? 1 : 0;
            // More than half must be pure red: of 200 x 150 = 30,000 pixels, at least 15,001.
            if (!shot.pixels.empty() && red * 2 > shot.pixels.size()) cached = 1;
        }
    }
    if (target != nullptr) target->Release();
    if (factory != nullptr) factory->Release();
    // Destroying the parent destroys the child too.
    if (top != nullptr) DestroyWindow(top);
    Pump();
    return cached == 1;
}

} // namespace ztr::test
