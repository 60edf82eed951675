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
//   OnSetCursor(UINT hitTest)              true when it set the cursor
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
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = style;
        wc.lpfnWndProc = &Procedure;
        wc.hInstance = instance;
        wc.hIcon = icon;
        wc.hIconSm = icon;
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.lpszClassName = className;
        return RegisterWindowClassOnce(wc);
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

    template <class Call>
    static std::optional<LRESULT> Result(Call&& call) {
        using R = decltype(call());
        if constexpr (std::is_void_v<R>) {
            call();
            return LRESULT{0};
        } else if constexpr (std::is_same_v<R, bool>) {
            return call() ? std::optional<LRESULT>(0) : std::nullopt;
        } else {
            return call();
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
            if constexpr (requires(T& t) { t.OnNcDestroy(); }) Self().OnNcDestroy();
            return result;
        }
        if constexpr (requires(T& t) { t.OnMessage(message, wParam, lParam); })
            if (const std::optional<LRESULT> result = Self().OnMessage(message, wParam, lParam)) return *result;
        if (const std::optional<LRESULT> result = Dispatch(message, wParam, lParam)) return *result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    std::optional<LRESULT> Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
        if (const std::optional<LRESULT> result = DispatchWindow(message, wParam, lParam)) return result;
        if (const std::optional<LRESULT> result = DispatchInput(message, wParam, lParam)) return result;
        if (const std::optional<LRESULT> result = DispatchMouse(message, wParam, lParam)) return result;
        return DispatchShell(message, wParam, lParam);
    }

    // Menus, owner-drawn controls, dropped files and activation.
    std::optional<LRESULT> DispatchShell(UINT message, WPARAM wParam, LPARAM lParam) {
        T& t = Self();
        switch (message) {
        case WM_INITMENUPOPUP:
            if constexpr (requires { t.OnInitMenuPopup(HMENU{}, true); })
                return Result([&] { return t.OnInitMenuPopup(reinterpret_cast<HMENU>(wParam), HIWORD(lParam) != 0); });
            break;
        case WM_EXITMENULOOP:
            if constexpr (requires { t.OnExitMenuLoop(); }) return Result([&] { return t.OnExitMenuLoop(); });
            break;
        case WM_DRAWITEM:
            if constexpr (requires(const DRAWITEMSTRUCT& item) { t.OnDrawItem(item); })
                if (t.OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
            break;
        case WM_DROPFILES:
            if constexpr (requires { t.OnDropFiles(HDROP{}); })
                return Result([&] { return t.OnDropFiles(reinterpret_cast<HDROP>(wParam)); });
            break;
        case WM_ACTIVATEAPP:
            if constexpr (requires { t.OnActivateApp(true); })
                return Result([&] { return t.OnActivateApp(wParam != 0); });
            break;
        default:
            break;
        }
        return std::nullopt;
    }

    // Life, size, paint and DPI.
    std::optional<LRESULT> DispatchWindow(UINT message, WPARAM wParam, LPARAM lParam) {
        T& t = Self();
        switch (message) {
        case WM_CREATE:
            if constexpr (requires { t.OnCreate(); }) return t.OnCreate() ? 0 : -1;
            break;
        case WM_DESTROY:
            if constexpr (requires { t.OnDestroy(); }) return Result([&] { return t.OnDestroy(); });
            break;
        case WM_CLOSE:
            if constexpr (requires { t.OnClose(); }) return Result([&] { return t.OnClose(); });
            break;
        case WM_MOVE:
            if constexpr (requires { t.OnMove(); }) return Result([&] { return t.OnMove(); });
            break;
        case WM_EXITSIZEMOVE:
            if constexpr (requires { t.OnExitSizeMove(); }) return Result([&] { return t.OnExitSizeMove(); });
            break;
        case WM_SIZE:
            if constexpr (requires { t.OnSize(UINT{}, 0, 0); })
                return Result([&] { return t.OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); });
            break;
        case WM_GETMINMAXINFO:
            if constexpr (requires(MINMAXINFO& info) { t.OnMinMaxInfo(info); })
                return Result([&] { return t.OnMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam)); });
            break;
        case WM_ERASEBKGND:
            if constexpr (requires(HDC dc, const RECT& area) { t.OnPaint(dc, area); }) return 1;
            break;
        case WM_PAINT:
            if constexpr (requires(HDC dc, const RECT& area) { t.OnPaint(dc, area); }) {
                PAINTSTRUCT ps{};
                HDC dc = BeginPaint(window, &ps);
                if (dc != nullptr) t.OnPaint(dc, ps.rcPaint);
                EndPaint(window, &ps);
                return 0;
            }
            break;
        case WM_DPICHANGED:
            if constexpr (requires { t.OnDpiChanged(UINT{}); } || requires { t.AfterDpiChanged(); }) {
                dpi = DpiFromDpiChangedWParam(wParam);
                if constexpr (requires { t.OnDpiChanged(UINT{}); }) t.OnDpiChanged(dpi);
                ApplySuggestedRect(window, reinterpret_cast<const RECT*>(lParam));
                if constexpr (requires { t.AfterDpiChanged(); }) t.AfterDpiChanged();
                return 0;
            }
            break;
        default:
            break;
        }
        return std::nullopt;
    }

    // Keyboard, focus, commands and notifications.
    std::optional<LRESULT> DispatchInput(UINT message, WPARAM wParam, LPARAM lParam) {
        T& t = Self();
        switch (message) {
        case WM_KEYDOWN:
            if constexpr (requires { t.OnKey(UINT{}, LPARAM{}); })
                return Result([&] { return t.OnKey(static_cast<UINT>(wParam), lParam); });
            break;
        case WM_CHAR:
            if constexpr (requires { t.OnChar(wchar_t{}, LPARAM{}); })
                return Result([&] { return t.OnChar(static_cast<wchar_t>(wParam), lParam); });
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            if constexpr (requires { t.OnFocus(true); })
                return Result([&] { return t.OnFocus(message == WM_SETFOCUS); });
            break;
        case WM_COMMAND:
            if constexpr (requires { t.OnCommand(UINT{}, UINT{}, HWND{}); })
                return Result([&] {
                    return t.OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
                });
            break;
        case WM_NOTIFY:
            if constexpr (requires(const NMHDR& header) { t.OnNotify(header); })
                if (lParam != 0) return Result([&] { return t.OnNotify(*reinterpret_cast<const NMHDR*>(lParam)); });
            break;
        case WM_TIMER:
            if constexpr (requires { t.OnTimer(UINT_PTR{}); })
                return Result([&] { return t.OnTimer(static_cast<UINT_PTR>(wParam)); });
            break;
        case WM_COPY:
            if constexpr (requires { t.OnCopy(); }) return Result([&] { return t.OnCopy(); });
            break;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
            if constexpr (requires { t.OnControlColour(HDC{}, HWND{}); })
                return Result(
                    [&] { return t.OnControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)); });
            break;
        default:
            break;
        }
        return std::nullopt;
    }

    // Mouse, cursor and scroll bars.
    std::optional<LRESULT> DispatchMouse(UINT message, WPARAM wParam, LPARAM lParam) {
        T& t = Self();
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const UINT keys = static_cast<UINT>(LOWORD(wParam)); // MK_SHIFT, MK_CONTROL, ...
        switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if constexpr (requires { t.OnLeftDown(point, UINT{}, true); })
                return Result([&] { return t.OnLeftDown(point, keys, message == WM_LBUTTONDBLCLK); });
            break;
        case WM_LBUTTONUP:
            if constexpr (requires { t.OnLeftUp(point); }) return Result([&] { return t.OnLeftUp(point); });
            break;
        case WM_MOUSEMOVE:
            if constexpr (requires { t.OnMouseMove(point); }) return Result([&] { return t.OnMouseMove(point); });
            break;
        case WM_MOUSEWHEEL:
            if constexpr (requires { t.OnMouseWheel(0, UINT{}); })
                return Result([&] { return t.OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam), GET_KEYSTATE_WPARAM(wParam)); });
            break;
        case WM_CAPTURECHANGED:
            if constexpr (requires { t.OnCaptureChanged(); }) return Result([&] { return t.OnCaptureChanged(); });
            break;
        case WM_CANCELMODE:
            if constexpr (requires { t.OnCancelMode(); }) return Result([&] { return t.OnCancelMode(); });
            break;
        case WM_SETCURSOR:
            if constexpr (requires { t.OnSetCursor(UINT{}); })
                if (t.OnSetCursor(LOWORD(lParam))) return TRUE;
            break;
        case WM_CONTEXTMENU:
            if constexpr (requires { t.OnContextMenu(point); }) return Result([&] { return t.OnContextMenu(point); });
            break;
        case WM_VSCROLL:
        case WM_HSCROLL:
            if constexpr (requires { t.OnScroll(0, WPARAM{}); })
                return Result([&] { return t.OnScroll(message == WM_VSCROLL ? SB_VERT : SB_HORZ, wParam); });
            break;
        default:
            break;
        }
        return std::nullopt;
    }
};

} // namespace ztr
