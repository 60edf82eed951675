// What the program's own modal dialogs share: class registration, centring and the modal loop.
#pragma once

#include "base/GdiObjects.h"
#include "base/WindowClass.h"
#include "ui/DialogFont.h"
#include "ui/WindowBase.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace ztr {

// Registers a dialog class (arrow cursor, window background) the first time; an already
// registered class is accepted. False means the dialog cannot be shown.
bool EnsureDialogClass(const wchar_t* className, WNDPROC procedure, HINSTANCE instance, bool& registered);

// The outer size of a window whose client area is clientWidth x clientHeight (at the given DPI).
SIZE DialogWindowSize(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi = 96);
// Gives a dialog the outer size for its client area: centred on its owner the first time, else where it is.
void FitDialogToClient(HWND dialog, SIZE client, UINT dpi, bool centre);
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

// The state object behind a dialog window of class State.
template <typename State>
State* DialogState(HWND window) {
    return WindowOwner<State>(window, 0, 0);
}

// WM_NEXTDLGCTL as the dialog manager's own dialogs answer it: the access key of a label moves the focus on
// to the control after it through this message.
std::optional<LRESULT> DialogNavigation(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// WM_CTLCOLORSTATIC: labels and check boxes on the window background rather than on button face.
LRESULT DialogControlColour(WPARAM deviceContext);

// The class and frame of a dialog window.
struct DialogFrame {
    const wchar_t* className = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
};

// The base of the program's own modal dialogs, on the window base: the dialog's state is the window object, and
// Handle(window, state, message, wParam, lParam) (or T's own OnMessage) sees each message first (nothing: the
// common handling). Labels stand on the window background rather than on button face; `done` is set once the
// window is destroyed.
// Layout: the dialog has a font of its own DPI and lays out in its dialog units. T creates its controls in
// OnCreate after PrepareFont(), then calls Arrange(), which sets the font on every control, calls T's
// `SIZE Layout()` (place every control, return the client size) and sizes the window to it. A DPI change
// makes the font anew and arranges again.
template <class T, std::optional<LRESULT> (*Handle)(HWND, T*, UINT, WPARAM, LPARAM) = nullptr>
class DialogWindow : public WindowBase<T> {
public:
    bool done = false;

    // Registers the dialog class of T (arrow cursor, window background) the first time.
    static bool EnsureClass(const wchar_t* className, HINSTANCE instance) {
        static bool registered = false;
        return EnsureDialogClass(className, &WindowBase<T>::Procedure, instance, registered);
    }

    // Shows the dialog centred on owner and runs it until done; the client size is what Layout returns (or
    // `client` for a dialog that does not arrange itself). afterMessage as for RunModalDialog. False when the
    // dialog could not be shown.
    bool RunModal(const DialogFrame& frame, HWND owner, HINSTANCE instance, const std::wstring& title,
                  SIZE client = SIZE{1, 1}, const std::function<void()>& afterMessage = {}) {
        if (!EnsureClass(frame.className, instance)) return false;
        ModalDialogSetup setup;
        setup.owner = owner;
        setup.instance = instance;
        setup.className = frame.className;
        setup.title = title.c_str();
        setup.style = frame.style;
        setup.exStyle = frame.exStyle;
        // The client area, never the window, holds the layout: the frame cannot cut the controls off.
        setup.windowSize = DialogWindowSize(client.cx, client.cy, frame.style, frame.exStyle);
        setup.state = static_cast<T*>(this);
        return RunModalDialog(setup, done, afterMessage);
    }

    HFONT Font() const { return font.Get(); }
    const DialogUnits& Units() const { return units; }

    // The font and units of the dialog's DPI; before the controls are laid out.
    void PrepareFont() {
        font = CreateDialogFont(this->dpi);
        units = MeasureDialogUnits(font.Get(), this->dpi);
    }
    // Font on every control, the layout, and the window's size for it.
    void Arrange() {
        ApplyDialogFont(this->window, font.Get());
        const SIZE client = static_cast<T*>(this)->Layout();
        FitDialogToClient(this->window, client, this->dpi, !arranged);
        arranged = true;
    }

protected:
    friend class WindowBase<T>;

    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        if (const auto handled = DialogNavigation(this->window, message, wParam, lParam)) return handled;
        if constexpr (Handle != nullptr) return Handle(this->window, static_cast<T*>(this), message, wParam, lParam);
        return std::nullopt;
    }
    void OnDestroy() { done = true; }
    LRESULT OnControlColour(HDC dc, HWND) const { return ControlOnWindowBackground(dc); }
    void OnDpiChanged(UINT) {
        if (arranged) PrepareFont();
    }
    void AfterDpiChanged() {
        if (arranged) Arrange();
    }

private:
    UniqueFont font;
    DialogUnits units;
    bool arranged = false;
};

} // namespace ztr
