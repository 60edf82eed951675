// What the program's own modal dialogs share: class registration, centring and the modal loop.
#pragma once

#include "base/WindowClass.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace ztr {

// Registers a dialog class (arrow cursor, window background) the first time; an already
// registered class is accepted. False means the dialog cannot be shown.
bool EnsureDialogClass(const wchar_t* className, WNDPROC procedure, HINSTANCE instance, bool& registered);

// The outer size of a window whose client area is clientWidth x clientHeight.
SIZE DialogWindowSize(int clientWidth, int clientHeight, DWORD style, DWORD exStyle);
// Top-left corner that centres a window of the given size on the owner, never left of or above it.
POINT CentreOnOwner(const RECT& ownerRect, SIZE windowSize);

struct ModalDialogSetup {
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    const wchar_t* className = nullptr;
    const wchar_t* title = L"";
    DWORD style = 0;
    DWORD exStyle = 0;
    SIZE windowSize{};
    void* state = nullptr; // the creation parameter
};

// Creates the dialog centred on its owner, disables the owner and dispatches messages through
// IsDialogMessageW until done is set; afterMessage runs after every message taken. Then the owner
// is enabled and activated again and the dialog destroyed. False when the window could not be made.
// A visible child control of a dialog with the given control id.
HWND CreateDialogChild(HWND parent, DWORD exStyle, const wchar_t* className, const std::wstring& text, DWORD style,
                       int x, int y, int width, int height, int id);

bool RunModalDialog(const ModalDialogSetup& setup, const bool& done, const std::function<void()>& afterMessage = {});

// The state pointer a dialog procedure stored on WM_NCCREATE.
template <typename State>
State* DialogState(HWND window) {
    return WindowOwner<State>(window, 0, 0);
}

// WM_CTLCOLORSTATIC: labels and check boxes on the window background rather than on button face.
LRESULT DialogControlColour(WPARAM deviceContext);

// Stores the creation parameter on WM_NCCREATE; returns it.
void* StoreDialogState(HWND window, LPARAM createParameter);

// What every dialog procedure of the program does around Handle(window, state, message, wParam, lParam), which
// returns a result or nothing for the common handling: the state (with a `done` flag) is stored on WM_NCCREATE,
// whose default handling sets the caption; WM_CREATE fails without a state; labels get the window background;
// WM_DESTROY marks the state done. state is null only for messages before WM_NCCREATE.
template <class State, std::optional<LRESULT> (*Handle)(HWND, State*, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        StoreDialogState(window, lParam);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    State* state = DialogState<State>(window);
    if (message == WM_CREATE && state == nullptr) return -1;
    if (const std::optional<LRESULT> result = Handle(window, state, message, wParam, lParam)) return *result;
    switch (message) {
    case WM_CTLCOLORSTATIC:
        return DialogControlColour(wParam);
    case WM_DESTROY:
        if (state != nullptr) state->done = true;
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace ztr
