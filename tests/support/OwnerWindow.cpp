/*
 * Creates a plain top-level window for tests and keeps a list of the application-range messages
 * that reach it. The constructor hands the object's address to the window procedure, which stores
 * it in the window's user data and appends matching messages to the list. Posted messages arrive
 * when the thread's queue is pumped, so a test pumps first and then asks for a count or the last
 * entry.
 */
#include "OwnerWindow.h"

#include "MessagePump.h"

namespace ztr::test {
namespace {
// Not "Zantor.": a dialog script that runs out of time closes the program's windows, never this one.
constexpr wchar_t kClass[] = L"ZantorTest.Owner";
} // namespace

OwnerWindow::OwnerWindow(int x, int y, int width, int height) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &OwnerWindow::Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kClass;
    // For a second OwnerWindow in the process this call fails because the class exists, and the
    // window is made from the existing one.
    RegisterClassExW(&wc);
    window = CreateWindowExW(0, kClass, L"owner", WS_OVERLAPPEDWINDOW, x, y, width, height, nullptr, nullptr,
                             GetModuleHandleW(nullptr), this);
    if (window) ShowWindow(window, SW_SHOWNORMAL);
    // Long enough for the window to be mapped before a test looks at the screen.
    PumpFor(20);
}

OwnerWindow::~OwnerWindow() {
    if (window) DestroyWindow(window);
    PumpPending();
}

LRESULT CALLBACK OwnerWindow::Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    // Null for messages that come before WM_NCCREATE; those go to DefWindowProcW.
    auto* self = reinterpret_cast<OwnerWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && msg >= WM_APP && msg < 0xC000) {
        self->messages.push_back({msg, wParam});
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void OwnerWindow::Pump() { PumpPending(); }

int OwnerWindow::Count(UINT message) const {
    int n = 0;
    for (const PostedMessage& m : messages) n += m.message == message ? 1 : 0;
    return n;
}

// The pointer leads into the vector: it is good until the next message is recorded or the list is
// cleared.
const PostedMessage* OwnerWindow::Last(UINT message) const {
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
        if (it->message == message) return &*it;
    return nullptr;
}

// The casts keep the low 16 bits: -1 is packed as 0xFFFF, which GET_X_LPARAM reads back as -1.
LPARAM ClientPoint(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

} // namespace ztr::test
