/*
 * Runs a window as a modal dialog on a message loop of its own, and holds the sizing, placing and
 * focus handling such dialogs need. RunModalDialog keeps the owner disabled while it dispatches
 * messages, and a handler ends it by setting the caller's done flag. FitDialogToClient can resize
 * the window from within that loop, using the same centring as at creation.
 */
#include "ui/ModalDialog.h"

#include "base/WindowClass.h"
#include "ui/WindowBase.h"

#include <algorithm>

namespace ztr {

// The flag belongs to the caller and is set only on success, so a failed registration is tried
// again next time.
bool EnsureDialogClass(const wchar_t* className, WNDPROC procedure, HINSTANCE instance, bool& registered) {
    if (registered) return true;
    if (instance == nullptr) instance = GetModuleHandleW(nullptr);
    if (!RegisterWindowClassOnce(procedure, instance, className, LoadCursorW(nullptr, IDC_ARROW),
                                 reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1))))
        return false;
    registered = true;
    return true;
}

// The rectangle grows outwards from the client area, so its left and top turn negative: 400 x 300
// with borders of 8 and a top of 31 becomes -8, -31, 408, 308, which is 416 x 339. If both calls
// fail, the client size itself is returned.
SIZE DialogWindowSize(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi) {
    RECT rect{0, 0, clientWidth, clientHeight};
    if (AdjustWindowRectExForDpi(&rect, style, FALSE, exStyle, dpi) == FALSE &&
        AdjustWindowRectEx(&rect, style, FALSE, exStyle) == FALSE)
        return SIZE{clientWidth, clientHeight};
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

void FitDialogToClient(HWND dialog, SIZE client, UINT dpi, bool centre) {
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    const SIZE size = DialogWindowSize(client.cx, client.cy, style, exStyle, dpi);
    RECT now{};
    GetWindowRect(dialog, &now);
    POINT origin{now.left, now.top};
    if (centre) {
        RECT ownerRect{};
        HWND owner = GetWindow(dialog, GW_OWNER);
        // Without a usable owner the dialog is centred on the primary monitor's work area.
        if (owner == nullptr || GetWindowRect(owner, &ownerRect) == FALSE)
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &ownerRect, 0);
        origin = CentreOnOwner(ownerRect, size);
    }
    SetWindowPos(dialog, nullptr, origin.x, origin.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// An owner from 1000 to 1800 puts a 600 wide window at 1100. A 1000 wide one would get an offset
// of -100, which is raised to 0, so it starts at 1000 and sticks out on the right.
POINT CentreOnOwner(const RECT& ownerRect, SIZE windowSize) {
    const LONG ownerWidth = ownerRect.right - ownerRect.left;
    const LONG ownerHeight = ownerRect.bottom - ownerRect.top;
    return POINT{ownerRect.left + std::max<LONG>((ownerWidth - windowSize.cx) / 2, 0),
                 ownerRect.top + std::max<LONG>((ownerHeight - windowSize.cy) / 2, 0)};
}

std::optional<LRESULT> DialogNavigation(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_NEXTDLGCTL) return std::nullopt;
    // A nonzero low word of lParam means wParam is the window to focus; otherwise wParam picks the
    // previous (nonzero) or next tab stop.
    HWND target = LOWORD(lParam) != 0 ? reinterpret_cast<HWND>(wParam)
                                      : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0 ? TRUE : FALSE);
    if (target != nullptr) {
        SetFocus(target);
        // Edit controls get their whole text selected, as when the user tabs into them.
        if ((SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) SendMessageW(target, EM_SETSEL, 0, -1);
    }
    return 0;
}

LRESULT DialogControlColour(WPARAM deviceContext) {
    return ControlOnWindowBackground(reinterpret_cast<HDC>(deviceContext));
}

HWND CreateDialogChild(HWND parent, DWORD exStyle, const wchar_t* className, const std::wstring& text, DWORD style,
                       int x, int y, int width, int height, int id) {
    return CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

bool RunModalDialog(const ModalDialogSetup& setup, const bool& done, const std::function<void()>& afterMessage) {
    RECT ownerRect{};
    if (setup.owner == nullptr || GetWindowRect(setup.owner, &ownerRect) == FALSE)
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &ownerRect, 0);
    const POINT origin = CentreOnOwner(ownerRect, setup.windowSize);

    const HINSTANCE instance = setup.instance != nullptr ? setup.instance : GetModuleHandleW(nullptr);
    HWND dialog =
        CreateWindowExW(setup.exStyle, setup.className, setup.title, setup.style, origin.x, origin.y,
                        setup.windowSize.cx, setup.windowSize.cy, setup.owner, nullptr, instance, setup.state);
    // Checked before the owner is disabled, so a failed creation leaves it usable.
    if (dialog == nullptr) return false;

    if (setup.owner != nullptr) EnableWindow(setup.owner, FALSE);
    ShowWindow(dialog, SW_SHOW);
    UpdateWindow(dialog);

    MSG message{};
    while (!done) {
        // No window filter: the thread's other windows must go on receiving their messages while
        // the dialog is open.
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // Leave the quit for the main loop, or the program would go on without it.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got == -1) break;
        // An earlier message may have destroyed the dialog. IsDialogMessageW dispatches what it
        // accepts, so only the messages it declines are dispatched here.
        if (!IsWindow(dialog) || IsDialogMessageW(dialog, &message) == FALSE) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (afterMessage) afterMessage();
    }

    // The owner is enabled before the dialog goes away; with it still disabled, Windows would
    // activate some other window.
    if (setup.owner != nullptr) {
        EnableWindow(setup.owner, TRUE);
        SetActiveWindow(setup.owner);
        SetForegroundWindow(setup.owner);
        SetFocus(setup.owner);
    }
    // A handler may already have destroyed the dialog itself.
    if (IsWindow(dialog)) DestroyWindow(dialog);
    return true;
}

} // namespace ztr
