// The plumbing every window class of the program shares: registering once and finding the object behind a window.
#pragma once

#include <windows.h>

namespace ztr {

// Registers the class; a class that is already registered counts as success.
inline bool RegisterWindowClassOnce(const WNDCLASSEXW& windowClass) {
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// A class of the program's usual kind: no extra bytes, no class menu, the icon also as the small one.
inline bool RegisterWindowClassOnce(WNDPROC procedure, HINSTANCE instance, const wchar_t* className, HCURSOR cursor,
                                    HBRUSH background, UINT style = 0, HICON icon = nullptr) {
    const WNDCLASSEXW wc{sizeof(WNDCLASSEXW), style, procedure, 0, 0, instance, icon, cursor, background, nullptr,
                         className, icon};
    return RegisterWindowClassOnce(wc);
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

} // namespace ztr
