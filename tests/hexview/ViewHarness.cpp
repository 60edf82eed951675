/*
 * Hosts a hex view in a visible parent window, feeds it input and logs the application messages
 * that reach the parent. Key and Char go through Send, which calls the view directly and then
 * empties the queue, so that posted notifications are logged before it returns. The flag
 * dispatchingPosted, set around the dispatch of the parent's queued messages, tells posted ones
 * from sent ones.
 */
#include "ViewHarness.h"

#include <algorithm>

namespace ztr::test {

namespace {
constexpr wchar_t kParentClass[] = L"ZantorTest.HexViewParent";
}

// Each coordinate is packed as a signed 16-bit value, so -5 becomes 0xFFFB and reads back as -5.
LPARAM PointLParam(POINT p) {
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(p.x)), static_cast<WORD>(static_cast<SHORT>(p.y)));
}

LRESULT CALLBACK ViewHarness::ParentProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Null for messages that arrive before WM_NCCREATE has stored the pointer; those take the
    // default handling.
    auto* self = reinterpret_cast<ViewHarness*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && message > WM_APP && message <= WM_APP + 22) {
        ParentMessage record{message, wParam, lParam, !self->dispatchingPosted, {}};
        // The point is copied at once, since the sender's POINT need not outlive the message.
        if (message == WM_APP + 4 && lParam != 0) record.point = *reinterpret_cast<const POINT*>(lParam);
        self->messages.push_back(record);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

ViewHarness::ViewHarness(int width, int height) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &ViewHarness::ParentProcedure;
    wc.hInstance = instance;
    wc.lpszClassName = kParentClass;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    // From the second harness on this fails because the class exists already, which does no harm:
    // the first registration still serves.
    RegisterClassExW(&wc);
    parent = CreateWindowExW(0, kParentClass, L"hex view test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, width + 40,
                             height + 60, nullptr, nullptr, instance, this);
    if (!parent) return;
    if (!view.Create(parent, instance, 0, 0, width, height, 100)) {
        DestroyWindow(parent);
        parent = nullptr;
        return;
    }
    SetForegroundWindow(parent);
    SetFocus(view.Window());
    Pump();
}

ViewHarness::~ViewHarness() {
    // Destroying the parent destroys the view's window too. The modifiers are then released so
    // that the next test starts without them.
    if (parent) DestroyWindow(parent);
    Pump();
    BYTE keys[256]{};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
}

PumpOptions ViewHarness::Options() {
    PumpOptions options;
    // Under Wine a full paint costs most of a second, and the window tests check state; the paint tests
    // draw explicitly.
    options.skipPaint = true;
    options.dispatch = [this](const MSG& msg) {
        // True only for messages queued for the parent. Whatever the view sends while handling its
        // own queued messages, such as timers, is still logged as sent.
        dispatchingPosted = msg.hwnd == parent;
        DispatchMessageW(&msg);
        dispatchingPosted = false;
    };
    return options;
}

void ViewHarness::Pump() { PumpPending(Options()); }

void ViewHarness::PumpFor(DWORD milliseconds) { test::PumpFor(milliseconds, Options()); }

LRESULT ViewHarness::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = SendMessageW(view.Window(), message, wParam, lParam);
    Pump();
    return result;
}

void ViewHarness::Key(UINT virtualKey, bool shift, bool ctrl) {
    // The view reads modifiers with GetKeyState, which follows this thread's keyboard state.
    BYTE keys[256]{};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    SetKeyboardState(keys);
    Send(WM_KEYDOWN, virtualKey, 1);
    keys[VK_SHIFT] = keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
}

void ViewHarness::Char(wchar_t character) { Send(WM_CHAR, character, 1); }

POINT ViewHarness::Cell(int rowOnScreen, int column, bool textColumn) const {
    const HexViewModel& model = view.Model();
    const auto& m = model.metrics;
    const float x = textColumn ? model.TextStart() + (column + 0.5f) * m.textCharWidth
                               : model.HexStart() + (column * 3 + 1.0f) * m.hexCharWidth;
    const float y = m.margin + (rowOnScreen + 0.5f) * m.rowHeight;
    return POINT{model.ToPixels(x), model.ToPixels(y)};
}

int ViewHarness::Count(UINT message) const {
    return static_cast<int>(
        std::count_if(messages.begin(), messages.end(), [&](const ParentMessage& m) { return m.message == message; }));
}

// Searches from the newest record. The pointer is valid only until the log grows or is cleared.
const ParentMessage* ViewHarness::Last(UINT message) const {
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
        if (it->message == message) return &*it;
    return nullptr;
}

} // namespace ztr::test
