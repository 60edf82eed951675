// The plumbing every window class of the program shares: registering once and finding the object behind a window.
#pragma once

#include <windows.h>

namespace ztr {

// Registers the class; a class that is already registered counts as success.
inline bool RegisterWindowClassOnce(const WNDCLASSEXW& windowClass) {
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The object passed as CreateWindowExW's last argument, kept in GWLP_USERDATA from WM_NCCREATE on; null before
// that and after ForgetWindowOwner.
template <class T>
T* WindowOwner(HWND window, UINT message, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* owner = static_cast<T*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
        return owner;
    }
    return reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Later messages of the window get default handling.
inline void ForgetWindowOwner(HWND window) { SetWindowLongPtrW(window, GWLP_USERDATA, 0); }

// A window procedure for class T: forwards every message to T::WindowMessage(window, message, wParam, lParam) of
// the object behind the window (WM_NCCREATE and WM_NCDESTROY included), default handling when there is none.
template <class T>
LRESULT CALLBACK WindowProcThunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    T* owner = WindowOwner<T>(window, message, lParam);
    if (owner == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return owner->WindowMessage(window, message, wParam, lParam);
}

} // namespace ztr
