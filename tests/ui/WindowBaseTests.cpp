/*
 * Drives WindowBase through real windows and messages, with ProbeWindow as the derived class that
 * logs its handler calls. Each test creates a probe, sends messages synchronously with
 * SendMessageW or destroys the window, and then checks the log, the recorded values and the handle
 * the base reports. Because the sends return only after handling, results can be checked on the
 * next line without a message loop.
 */
#include "ui/WindowBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ztr {
namespace {

constexpr wchar_t kProbeClass[] = L"Zantor.Tests.WindowBaseProbe";

// Records what reached its handlers, in order; declares no OnChar, OnCommand or mouse handlers.
class ProbeWindow : public WindowBase<ProbeWindow> {
public:
    explicit ProbeWindow(bool createSucceeds = true) : createSucceeds(createSucceeds) {}
    // Runs while calls and the other members still exist, so the handlers triggered by
    // DestroyWindow can still record. A window that is already gone has left the handle null and
    // is not destroyed twice.
    ~ProbeWindow() {
        if (window != nullptr) DestroyWindow(window);
    }

    bool Create(DWORD style, HWND parent = nullptr) {
        // Every probe registers the same class name, so Register has to succeed again when the
        // class already exists, as with the parent and child probes below.
        if (!Register(GetModuleHandleW(nullptr), kProbeClass, LoadCursorW(nullptr, IDC_ARROW), nullptr)) return false;
        // The object travels as the creation parameter, which is how the window procedure can find
        // it while the window is still being created.
        return CreateWindowExW(0, kProbeClass, L"probe", style, 10, 10, 300, 200, parent, nullptr,
                               GetModuleHandleW(nullptr), this) != nullptr;
    }

    std::vector<std::string> calls;
    // -1 is no valid client size, so it shows that OnSize has not run yet.
    int width = -1;
    int height = -1;
    UINT dpiSeen = 0;
    bool keepOpen = true;

private:
    // The handlers are private, and the base calls them on the derived type.
    friend class WindowBase<ProbeWindow>;

    bool OnCreate() {
        calls.push_back("create");
        return createSucceeds;
    }
    void OnSize(UINT, int w, int h) {
        calls.push_back("size");
        width = w;
        height = h;
    }
    void OnPaint(HDC, const RECT&) { calls.push_back("paint"); }
    void OnDpiChanged(UINT newDpi) {
        calls.push_back("dpi");
        dpiSeen = newDpi;
    }
    void AfterDpiChanged() { calls.push_back("after-dpi"); }
    bool OnClose() {
        calls.push_back("close");
        return keepOpen;
    }
    void OnNcDestroy() { calls.push_back("ncdestroy"); }

    bool createSucceeds;
};

// Tells only whether the call happened at all; order has to be checked on calls itself.
bool Called(const ProbeWindow& probe, const char* name) {
    for (const std::string& call : probe.calls)
        if (call == name) return true;
    return false;
}

TEST(WindowBaseTest, HandlersGetDecodedMessagesAndTheRestGetsDefaultHandling) {
    ProbeWindow probe;
    ASSERT_TRUE(probe.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE)); // only a shown window is painted
    ASSERT_NE(probe.Window(), nullptr);
    EXPECT_TRUE(Called(probe, "create"));

    // The width is in the low word and the height in the high word: 45 * 65536 + 123 arrives as
    // 123 and 45. Only the message is sent, the window itself is not resized.
    SendMessageW(probe.Window(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(123, 45));
    EXPECT_EQ(probe.width, 123);
    EXPECT_EQ(probe.height, 45);

    // No text handler: the default procedure keeps the caption.
    EXPECT_TRUE(SetWindowTextW(probe.Window(), L"renamed"));
    wchar_t text[32]{};
    GetWindowTextW(probe.Window(), text, 32);
    EXPECT_EQ(std::wstring(text), L"renamed");

    // A painting window paints its whole client: the background is never erased.
    HDC dc = GetDC(probe.Window());
    // A result of 1 tells the system that the background needs no further erasing.
    EXPECT_EQ(SendMessageW(probe.Window(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    ReleaseDC(probe.Window(), dc);
    InvalidateRect(probe.Window(), nullptr, FALSE);
    // Sends WM_PAINT straight away when an update region exists, instead of waiting for a message
    // loop.
    UpdateWindow(probe.Window());
    EXPECT_TRUE(Called(probe, "paint"));
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(probe.Window(), &update, FALSE)); // BeginPaint and EndPaint validated it
}

TEST(WindowBaseTest, HandlerResultDecidesBetweenDoneAndDefault) {
    ProbeWindow probe;
    ASSERT_TRUE(probe.Create(WS_OVERLAPPEDWINDOW));
    // true: the message is done, the window stays.
    SendMessageW(probe.Window(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(Called(probe, "close"));
    ASSERT_NE(probe.Window(), nullptr);
    // false: default handling, which destroys the window.
    probe.keepOpen = false;
    // The default procedure calls DestroyWindow inside this send, so the handle is already null
    // when it returns.
    SendMessageW(probe.Window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(probe.Window(), nullptr);
}

TEST(WindowBaseTest, DpiChangeRefreshesThenMovesToTheSuggestedRectangleThenLaysOut) {
    ProbeWindow probe;
    ASSERT_TRUE(probe.Create(WS_OVERLAPPEDWINDOW));
    // Drops what creation logged, so that the first entry below belongs to the DPI change.
    probe.calls.clear();
    // 450 by 300 differs from the 300 by 200 the probe was created with, so the move also changes
    // the size and brings a WM_SIZE.
    RECT suggested{40, 50, 40 + 450, 50 + 300};
    // The new DPI is passed in both words, horizontal and vertical, and the suggested rectangle
    // through lParam.
    SendMessageW(probe.Window(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(probe.dpiSeen, 144u);
    EXPECT_EQ(probe.Dpi(), 144u);
    RECT now{};
    GetWindowRect(probe.Window(), &now);
    EXPECT_EQ(now.left, suggested.left);
    EXPECT_EQ(now.top, suggested.top);
    EXPECT_EQ(now.right - now.left, 450);
    EXPECT_EQ(now.bottom - now.top, 300);
    // The fonts are new before the move's WM_SIZE lays the window out, and the layout runs once more after it.
    ASSERT_GE(probe.calls.size(), 3u);
    EXPECT_EQ(probe.calls.front(), "dpi");
    EXPECT_EQ(probe.calls[1], "size");
    EXPECT_EQ(probe.calls.back(), "after-dpi");

    // 0 counts as 96.
    SendMessageW(probe.Window(), WM_DPICHANGED, 0, 0);
    // lParam is 0 as well, so this message also has to be handled without a suggested rectangle.
    EXPECT_EQ(probe.Dpi(), 96u);
}

TEST(WindowBaseTest, ChildWindowKeepsItsPlaceOnDpiChange) {
    ProbeWindow parent;
    ASSERT_TRUE(parent.Create(WS_OVERLAPPEDWINDOW));
    ProbeWindow child;
    ASSERT_TRUE(child.Create(WS_CHILD | WS_VISIBLE, parent.Window()));
    RECT before{};
    GetWindowRect(child.Window(), &before);
    // Differs from the child's 300 by 200 in size, so obeying it would show up in the comparison
    // below.
    RECT suggested{0, 0, 20, 20};
    SendMessageW(child.Window(), WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
    RECT after{};
    GetWindowRect(child.Window(), &after);
    EXPECT_EQ(child.Dpi(), 120u);
    EXPECT_TRUE(EqualRect(&before, &after));
}

TEST(WindowBaseTest, CreationFailsWhenOnCreateRefusesAndTheHandleIsForgottenOnDestroy) {
    ProbeWindow refused(false);
    // A false from OnCreate makes CreateWindowExW return null. The half-made window is still torn
    // down through WM_NCDESTROY, which is why the handler is logged and the handle is null.
    EXPECT_FALSE(refused.Create(WS_OVERLAPPEDWINDOW));
    EXPECT_EQ(refused.Window(), nullptr);
    EXPECT_TRUE(Called(refused, "ncdestroy"));

    ProbeWindow probe;
    ASSERT_TRUE(probe.Create(WS_OVERLAPPEDWINDOW));
    // Copied because the probe forgets its handle on destruction, and IsWindow needs the old value
    // afterwards.
    HWND hwnd = probe.Window();
    DestroyWindow(hwnd);
    EXPECT_EQ(probe.Window(), nullptr);
    EXPECT_TRUE(Called(probe, "ncdestroy"));
    EXPECT_FALSE(IsWindow(hwnd));
}

} // namespace
} // namespace ztr
