/*
 * Creates a real window and records the application messages that reach it, so tests can check
 * what was posted. Posted messages arrive only when the thread's queue is pumped, so call Pump
 * before Count or Last. Free helpers drain the queue, read or empty the clipboard and build mouse
 * coordinates.
 */
#include "OwnerWindow.h"

namespace ztr::test {

namespace {
constexpr wchar_t kClass[] = L"Zantor.TestOwner";
}

OwnerWindow::OwnerWindow(int x, int y, int width, int height)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &OwnerWindow::Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClass;
    // The result is ignored because a second OwnerWindow finds the class already registered and
    // can use it.
    RegisterClassExW(&wc);
    window = CreateWindowExW(0, kClass, L"owner", WS_OVERLAPPEDWINDOW, x, y, width, height, nullptr, nullptr,
                             GetModuleHandleW(nullptr), this);
    if (window)
        ShowWindow(window, SW_SHOWNORMAL);
    Pump();
}

OwnerWindow::~OwnerWindow()
{
    if (window)
        DestroyWindow(window);
    PumpThread();
}

LRESULT CALLBACK OwnerWindow::Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<OwnerWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages from WM_APP up to 0xBFFF are recorded and go no further. self is still null for
    // messages sent before WM_NCCREATE.
    if (self && msg >= WM_APP && msg < 0xC000) {
        self->messages.push_back({msg, wParam});
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void OwnerWindow::Pump()
{
    PumpThread();
}

int OwnerWindow::Count(UINT message) const
{
    int n = 0;
    for (const PostedMessage& m : messages)
        n += m.message == message ? 1 : 0;
    return n;
}

// Searches from the newest back. The pointer is valid only until messages next changes.
const PostedMessage* OwnerWindow::Last(UINT message) const
{
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
        if (it->message == message)
            return &*it;
    return nullptr;
}

void PumpThread()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::wstring ClipboardText()
{
    std::wstring text;
    // An empty result can also mean that the clipboard could not be opened or holds no text.
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void ClearClipboard()
{
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

LPARAM ClientPoint(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

} // namespace ztr::test
