// The base of every window class of the program: it owns the handle from WM_NCCREATE to WM_NCDESTROY, keeps the
// window's DPI and turns messages into calls of named handlers of the derived class T. A handler T does not
// declare gets default handling, so a window writes only what it does differently.
#pragma once

#include "base/DpiScaling.h"
#include "base/GdiObjects.h"
#include "base/WindowClass.h"

#include <windows.h>
#include <windowsx.h>

#include <optional>
#include <type_traits>

namespace ztr {

// The DPI of a window; 96 when it is unknown.
inline UINT WindowDpi(HWND window) {
    const UINT dpi = window != nullptr ? GetDpiForWindow(window) : 0;
    return dpi == 0 ? kBaseDpi : dpi;
}

// Moves a top-level window to the rectangle WM_DPICHANGED suggests.
inline void ApplySuggestedRect(HWND window, const RECT* suggested) {
    if (window == nullptr || suggested == nullptr || (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0) return;
    SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Paints through a memory bitmap of width x height that is copied to target at once, so nothing flickers;
// draw(HDC) gets the memory DC. False when the bitmap could not be made.
template <class Draw>
bool PaintBuffered(HDC target, int width, int height, Draw&& draw) {
    if (width <= 0 || height <= 0) return false;
    UniqueMemoryDc memory(CreateCompatibleDC(target));
    UniqueBitmap bitmap(CreateCompatibleBitmap(target, width, height));
    if (!memory || !bitmap) return false;
    ScopedSelection keepBitmap(memory.Get(), bitmap.Get());
    draw(memory.Get());
    return BitBlt(target, 0, 0, width, height, memory.Get(), 0, 0, SRCCOPY) != FALSE;
}

// WM_CTLCOLORSTATIC/EDIT: labels, check boxes and read-only edits on the window background rather than on
// button face.
inline LRESULT ControlOnWindowBackground(HDC dc) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}

// Handlers, all optional (declare them private and make WindowBase<T> a friend):
//   std::optional<LRESULT> OnMessage(UINT, WPARAM, LPARAM)  before everything else; a value ends the message
//   bool OnCreate()                        false fails the creation
//   void OnDestroy(), void OnNcDestroy()   the handle is still known in OnDestroy and gone in OnNcDestroy
//   OnClose(), OnMove(), OnExitSizeMove(), OnCopy(), OnCaptureChanged(), OnFocus(bool gained)
//   OnSize(UINT kind, int width, int height), OnMinMaxInfo(MINMAXINFO&)
//   OnPaint(HDC dc, const RECT& area)      inside BeginPaint/EndPaint; such a window paints its whole client,
//                                          so its background is never erased
//   OnDpiChanged(UINT dpi)                 the new DPI is stored already: refresh fonts and metrics; the base
//                                          then moves a top-level window to the suggested rectangle and calls
//   AfterDpiChanged()                      for the layout at the new size (a window with neither hook leaves
//                                          WM_DPICHANGED to the default procedure)
//   OnKey(UINT key, LPARAM), OnChar(wchar_t, LPARAM), OnCommand(UINT id, UINT code, HWND control)
//   OnNotify(const NMHDR&), OnTimer(UINT_PTR id), OnContextMenu(POINT screen), OnScroll(int bar, WPARAM)
//   OnLeftDown(POINT, UINT keys, bool doubleClick), OnLeftUp(POINT), OnMouseMove(POINT), OnCancelMode()
//   OnMouseWheel(int delta, UINT keys)     keys: MK_SHIFT, MK_CONTROL, ...
//   OnSetCursor(HWND over, UINT hitTest)   true when it set the cursor
//   OnControlColour(HDC, HWND control)     WM_CTLCOLORSTATIC and WM_CTLCOLOREDIT
//   OnInitMenuPopup(HMENU, bool windowMenu), OnExitMenuLoop(), OnDropFiles(HDROP), OnActivateApp(bool active)
//   OnDrawItem(const DRAWITEMSTRUCT&)      true when it drew the item
// A handler returns void (the message is done: 0), bool (false: default handling) or std::optional<LRESULT>
// (nothing: default handling).
template <class T>
class WindowBase {
public:
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    HWND Window() const { return window; }
    UINT Dpi() const { return dpi; }

    // The window procedure to register for T; the object is CreateWindowExW's last argument.
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        T* owner = WindowOwner<T>(hwnd, message, lParam);
        if (owner == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
        return owner->Route(hwnd, message, wParam, lParam);
    }

    // Registers a class of T's procedure; an already registered class counts as success.
    static bool Register(HINSTANCE instance, const wchar_t* className, HCURSOR cursor, HBRUSH background,
                         UINT style = 0, HICON icon = nullptr) {
        return RegisterWindowClassOnce(&Procedure, instance, className, cursor, background, style, icon);
    }

protected:
    WindowBase() = default;
    ~WindowBase() = default;

    // The rest of the window's messages get default handling, WM_NCDESTROY included.
    void Detach() {
        if (window != nullptr) ForgetWindowOwner(window);
        window = nullptr;
    }

    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) const {
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND window = nullptr;
    UINT dpi = kBaseDpi;

private:
    T& Self() { return static_cast<T&>(*this); }

    // Calls handler(T&) when T has what it names: a void result is 0, a bool false or an empty optional means
    // default handling. Without the handler, nothing.
    template <class Handler>
    std::optional<LRESULT> Call(Handler&& handler) {
        if constexpr (!std::is_invocable_v<Handler, T&>) {
            return std::nullopt;
        } else {
            using R = std::invoke_result_t<Handler, T&>;
            if constexpr (std::is_void_v<R>) {
                handler(Self());
                return LRESULT{0};
            } else if constexpr (std::is_same_v<R, bool>) {
                return handler(Self()) ? std::optional<LRESULT>(0) : std::nullopt;
            } else {
                return handler(Self());
            }
        }
    }

    LRESULT Route(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            window = hwnd;
            dpi = WindowDpi(hwnd);
        }
        if (message == WM_NCDESTROY) {
            const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
            Detach();
            Call([](auto& t) -> decltype(t.OnNcDestroy()) { t.OnNcDestroy(); });
            return result;
        }
        if (const auto result = Call([&](auto& t) -> decltype(t.OnMessage(message, wParam, lParam)) {
                return t.OnMessage(message, wParam, lParam);
            }))
            return *result;
        if (const std::optional<LRESULT> result = Dispatch(message, wParam, lParam)) return *result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    std::optional<LRESULT> Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
        if (const std::optional<LRESULT> result = DispatchWindow(message, wParam, lParam)) return result;
        if (const std::optional<LRESULT> result = DispatchInput(message, wParam, lParam)) return result;
        if (const std::optional<LRESULT> result = DispatchMouse(message, wParam, lParam)) return result;
        return DispatchShell(message, wParam, lParam);
    }

    static constexpr bool kPaints = requires(T& t, HDC dc, const RECT& area) { t.OnPaint(dc, area); };

    std::optional<LRESULT> Paint() {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(window, &ps);
        if (dc != nullptr) Self().OnPaint(dc, ps.rcPaint);
        EndPaint(window, &ps);
        return 0;
    }

    std::optional<LRESULT> DpiChanged(WPARAM wParam, LPARAM lParam) {
        constexpr bool refreshes = requires(T& t) { t.OnDpiChanged(UINT{}); };
        constexpr bool relays = requires(T& t) { t.AfterDpiChanged(); };
        if constexpr (!refreshes && !relays) return std::nullopt;
        dpi = DpiFromDpiChangedWParam(wParam);
        Call([&](auto& t) -> decltype(t.OnDpiChanged(dpi)) { t.OnDpiChanged(dpi); });
        ApplySuggestedRect(window, reinterpret_cast<const RECT*>(lParam));
        Call([](auto& t) -> decltype(t.AfterDpiChanged()) { t.AfterDpiChanged(); });
        return 0;
    }

    // Life, size, paint and DPI.
    std::optional<LRESULT> DispatchWindow(UINT message, WPARAM wParam, LPARAM lParam) {
        const int width = LOWORD(lParam), height = HIWORD(lParam);
        auto* const limits = reinterpret_cast<MINMAXINFO*>(lParam);
        switch (message) {
        case WM_CREATE:
            if constexpr (requires(T& t) { t.OnCreate(); }) return Self().OnCreate() ? 0 : -1;
            return std::nullopt;
        case WM_DESTROY: return Call([](auto& t) -> decltype(t.OnDestroy()) { return t.OnDestroy(); });
        case WM_CLOSE: return Call([](auto& t) -> decltype(t.OnClose()) { return t.OnClose(); });
        case WM_MOVE: return Call([](auto& t) -> decltype(t.OnMove()) { return t.OnMove(); });
        case WM_EXITSIZEMOVE: return Call([](auto& t) -> decltype(t.OnExitSizeMove()) { return t.OnExitSizeMove(); });
        case WM_SIZE:
            return Call([&](auto& t) -> decltype(t.OnSize(UINT{}, 0, 0)) {
                return t.OnSize(static_cast<UINT>(wParam), width, height);
            });
        case WM_GETMINMAXINFO:
            return Call([&](auto& t) -> decltype(t.OnMinMaxInfo(*limits)) { return t.OnMinMaxInfo(*limits); });
        case WM_ERASEBKGND: return kPaints ? std::optional<LRESULT>(1) : std::nullopt;
        case WM_PAINT:
            if constexpr (kPaints) return Paint();
            return std::nullopt;
        case WM_DPICHANGED: return DpiChanged(wParam, lParam);
        default: return std::nullopt;
        }
    }

    // Keyboard, focus, commands and notifications.
    std::optional<LRESULT> DispatchInput(UINT message, WPARAM wParam, LPARAM lParam) {
        const auto key = static_cast<UINT>(wParam);
        const auto character = static_cast<wchar_t>(wParam);
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        const auto dc = reinterpret_cast<HDC>(wParam);
        const auto control = reinterpret_cast<HWND>(lParam);
        switch (message) {
        case WM_KEYDOWN: return Call([&](auto& t) -> decltype(t.OnKey(key, lParam)) { return t.OnKey(key, lParam); });
        case WM_CHAR:
            return Call([&](auto& t) -> decltype(t.OnChar(character, lParam)) { return t.OnChar(character, lParam); });
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            return Call([&](auto& t) -> decltype(t.OnFocus(true)) { return t.OnFocus(message == WM_SETFOCUS); });
        case WM_COMMAND:
            return Call([&](auto& t) -> decltype(t.OnCommand(UINT{}, UINT{}, control)) {
                return t.OnCommand(LOWORD(wParam), HIWORD(wParam), control);
            });
        case WM_NOTIFY:
            if (header == nullptr) return std::nullopt;
            return Call([&](auto& t) -> decltype(t.OnNotify(*header)) { return t.OnNotify(*header); });
        case WM_TIMER: return Call([&](auto& t) -> decltype(t.OnTimer(UINT_PTR{})) { return t.OnTimer(wParam); });
        case WM_COPY: return Call([](auto& t) -> decltype(t.OnCopy()) { return t.OnCopy(); });
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
            return Call(
                [&](auto& t) -> decltype(t.OnControlColour(dc, control)) { return t.OnControlColour(dc, control); });
        default: return std::nullopt;
        }
    }

    // Mouse, cursor and scroll bars.
    std::optional<LRESULT> DispatchMouse(UINT message, WPARAM wParam, LPARAM lParam) {
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const UINT keys = static_cast<UINT>(LOWORD(wParam)); // MK_SHIFT, MK_CONTROL, ...
        const bool doubleClick = message == WM_LBUTTONDBLCLK;
        const int wheel = GET_WHEEL_DELTA_WPARAM(wParam);
        const UINT hitTest = LOWORD(lParam);
        const auto over = reinterpret_cast<HWND>(wParam);
        const int bar = message == WM_VSCROLL ? SB_VERT : SB_HORZ;
        switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            return Call([&](auto& t) -> decltype(t.OnLeftDown(point, keys, doubleClick)) {
                return t.OnLeftDown(point, keys, doubleClick);
            });
        case WM_LBUTTONUP: return Call([&](auto& t) -> decltype(t.OnLeftUp(point)) { return t.OnLeftUp(point); });
        case WM_MOUSEMOVE: return Call([&](auto& t) -> decltype(t.OnMouseMove(point)) { return t.OnMouseMove(point); });
        case WM_MOUSEWHEEL:
            return Call([&](auto& t) -> decltype(t.OnMouseWheel(wheel, keys)) { return t.OnMouseWheel(wheel, keys); });
        case WM_CAPTURECHANGED:
            return Call([](auto& t) -> decltype(t.OnCaptureChanged()) { return t.OnCaptureChanged(); });
        case WM_CANCELMODE: return Call([](auto& t) -> decltype(t.OnCancelMode()) { return t.OnCancelMode(); });
        case WM_SETCURSOR:
            if (Call([&](auto& t) -> decltype(t.OnSetCursor(over, hitTest)) { return t.OnSetCursor(over, hitTest); }))
                return TRUE;
            return std::nullopt;
        case WM_CONTEXTMENU:
            return Call([&](auto& t) -> decltype(t.OnContextMenu(point)) { return t.OnContextMenu(point); });
        case WM_VSCROLL:
        case WM_HSCROLL:
            return Call([&](auto& t) -> decltype(t.OnScroll(bar, wParam)) { return t.OnScroll(bar, wParam); });
        default: return std::nullopt;
        }
    }

    // Menus, owner-drawn controls, dropped files and activation.
    std::optional<LRESULT> DispatchShell(UINT message, WPARAM wParam, LPARAM lParam) {
        const auto menu = reinterpret_cast<HMENU>(wParam);
        const bool windowMenu = HIWORD(lParam) != 0;
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        const auto drop = reinterpret_cast<HDROP>(wParam);
        switch (message) {
        case WM_INITMENUPOPUP:
            return Call([&](auto& t) -> decltype(t.OnInitMenuPopup(menu, windowMenu)) {
                return t.OnInitMenuPopup(menu, windowMenu);
            });
        case WM_EXITMENULOOP: return Call([](auto& t) -> decltype(t.OnExitMenuLoop()) { return t.OnExitMenuLoop(); });
        case WM_DRAWITEM:
            if (Call([&](auto& t) -> decltype(t.OnDrawItem(*item)) { return t.OnDrawItem(*item); })) return TRUE;
            return std::nullopt;
        case WM_DROPFILES: return Call([&](auto& t) -> decltype(t.OnDropFiles(drop)) { return t.OnDropFiles(drop); });
        case WM_ACTIVATEAPP:
            return Call([&](auto& t) -> decltype(t.OnActivateApp(true)) { return t.OnActivateApp(wParam != 0); });
        default: return std::nullopt;
        }
    }
};

} // namespace ztr
