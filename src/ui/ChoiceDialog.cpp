/*
 * Shows a modal warning whose answers are the caller's own button labels, and returns the index of
 * the one chosen. RunChoiceDialog copies the texts into a state on its stack, brings the indices
 * into range and runs the modal loop. Meanwhile buttons, Enter, Esc and the close box all lead to
 * Finish, which stores the choice and destroys the window. The result is read from that state once
 * the loop has ended.
 */
#include "ui/ChoiceDialog.h"

#include "ui/DialogFont.h"
#include "ui/ModalDialog.h"

#include <algorithm>
#include <optional>

namespace ztr {
namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;
constexpr int kMessageWidth = 240; // dialog units, before the buttons ask for more
// Sits just below the first button's id, so the range checks on button ids never take the icon for
// an answer.
constexpr int kIconId = kChoiceFirstButtonId - 1;

struct ChoiceState : DialogWindow<ChoiceState> {
    bool OnCreate();
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool OnCommand(UINT id, UINT code, HWND control);
    void OnClose();
    SIZE Layout();

    ChoiceDialogTexts texts;
    // In the order of texts.buttons, so one index serves the label, the handle and the width in
    // Layout.
    std::vector<HWND> buttons;
    std::size_t chosen = 0;
};

// The icon at the system's size for the DPI, the message wrapped beside it, the buttons right-aligned below.
SIZE ChoiceState::Layout() {
    const DialogUnits& u = Units();
    const HFONT font = Font();
    const int margin = u.X(kDialogMargin), top = u.Y(kDialogMargin), gap = u.X(kDialogGap);
    const int icon = GetSystemMetricsForDpi(SM_CXICON, u.dpi);
    std::vector<int> widths;
    // Starts at minus one gap because each button adds one, which leaves gaps only between them.
    // Widths 60 and 80 with a gap of 8 give -8 + 68 + 88 = 148.
    int buttonsWidth = -gap;
    for (const std::wstring& label : texts.buttons) {
        widths.push_back(DialogButtonWidth(u, font, label));
        buttonsWidth += widths.back() + gap;
    }
    const int textLeft = margin + icon + margin;
    // The wider of the message column and the button row decides. The width must be settled before
    // the message height, which depends on where the lines wrap.
    const int width = std::max(textLeft + u.X(kMessageWidth), buttonsWidth + margin) + margin;
    const int messageWidth = width - textLeft - margin;
    const int messageHeight =
        std::max(u.Y(kDialogLabelHeight), DialogWrappedHeight(font, texts.message, messageWidth, false));
    MoveWindow(GetDlgItem(window, kIconId), margin, top, icon, icon, TRUE);
    MoveWindow(GetDlgItem(window, kChoiceMessageId), textLeft, top, messageWidth, messageHeight, TRUE);
    const int buttonTop = top + std::max(icon, messageHeight) + u.Y(2 * kDialogMargin);
    const int buttonHeight = u.Y(kDialogButtonHeight);
    // Starts the row so that it ends at the right margin. With width 400, margin 10 and a row of
    // 148, x is 242, and the second button runs from 310 to 390.
    int x = width - margin - buttonsWidth;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        MoveWindow(buttons[i], x, buttonTop, widths[i], buttonHeight, TRUE);
        x += widths[i] + gap;
    }
    return SIZE{width, buttonTop + buttonHeight + top};
}

void Finish(HWND window, ChoiceState* state, std::size_t choice) {
    if (state != nullptr) {
        // Stored before DestroyWindow, which sends messages to the window before it returns.
        state->chosen = choice;
        state->done = true;
    }
    DestroyWindow(window);
}

// The button Enter answers: the focused one, else the default.
int EnterButtonId(HWND window, const ChoiceState& state) {
    HWND focus = GetFocus();
    // Only a direct child whose id lies in the button range counts. Focus elsewhere, or nowhere,
    // falls back to the default button.
    if (focus != nullptr && GetParent(focus) == window) {
        const int id = GetDlgCtrlID(focus);
        if (id >= kChoiceFirstButtonId && id < kChoiceFirstButtonId + static_cast<int>(state.texts.buttons.size()))
            return id;
    }
    return kChoiceFirstButtonId + static_cast<int>(state.texts.defaultButton);
}

bool ChoiceState::OnCreate() {
    PrepareFont();
    // The controls are created without a size; Layout gives them their places.
    HWND icon = CreateDialogChild(window, 0, L"STATIC", L"", SS_ICON, 0, 0, 0, 0, kIconId);
    SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_WARNING)), 0);
    // SS_NOPREFIX shows ampersands as they are, and SS_EDITCONTROL wraps the text the way a
    // multiline edit control does.
    CreateDialogChild(window, 0, L"STATIC", texts.message, SS_NOPREFIX | SS_EDITCONTROL, 0, 0, 0, 0, kChoiceMessageId);
    HWND defaultButton = nullptr;
    // Created from the left so that Tab goes left to right.
    for (std::size_t i = 0; i < texts.buttons.size(); ++i) {
        const bool isDefault = i == texts.defaultButton;
        buttons.push_back(CreateDialogChild(window, 0, L"BUTTON", texts.buttons[i],
                                            WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0, 0, 0, 0,
                                            kChoiceFirstButtonId + static_cast<int>(i)));
        if (isDefault) defaultButton = buttons.back();
    }
    Arrange();
    if (defaultButton != nullptr) SetFocus(defaultButton);
    return true;
}

// Enter presses the button that has the focus, else the default one.
std::optional<LRESULT> ChoiceState::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (const auto handled = DialogNavigation(window, message, wParam, lParam)) return handled;
    if (message != DM_GETDEFID) return std::nullopt;
    // The dialog manager sends DM_GETDEFID to learn which button Enter should press. DC_HASDEFID
    // in the high word says that the low word holds an id.
    return MAKELRESULT(EnterButtonId(window, *this), DC_HASDEFID);
}

bool ChoiceState::OnCommand(UINT id, UINT, HWND) {
    const int button = static_cast<int>(id);
    // Esc arrives as IDCANCEL, and IDOK stands for whichever button Enter answers at that moment.
    // Both ids lie below the buttons' range, so they cannot clash with an answer.
    if (button == IDCANCEL)
        Finish(window, this, texts.cancelButton);
    else if (button == IDOK)
        Finish(window, this, static_cast<std::size_t>(EnterButtonId(window, *this) - kChoiceFirstButtonId));
    else if (button >= kChoiceFirstButtonId && button < kChoiceFirstButtonId + static_cast<int>(texts.buttons.size()))
        Finish(window, this, static_cast<std::size_t>(button - kChoiceFirstButtonId));
    else
        return false;
    return true;
}

void ChoiceState::OnClose() { Finish(window, this, texts.cancelButton); }

} // namespace

std::size_t RunChoiceDialog(HWND owner, HINSTANCE instance, const ChoiceDialogTexts& texts) {
    ChoiceState state;
    state.texts = texts;
    // Guarantees at least one button, without which count - 1 below would wrap round to a huge
    // index.
    if (state.texts.buttons.empty()) state.texts.buttons.push_back(L"OK");
    const std::size_t count = state.texts.buttons.size();
    // An index past the end becomes the last button: with three buttons, 7 turns into 2.
    state.texts.cancelButton = std::min(state.texts.cancelButton, count - 1);
    state.texts.defaultButton = std::min(state.texts.defaultButton, count - 1);
    // Set in advance so that the early return, and a loop that ends without Finish, both give the
    // cancel answer.
    state.chosen = state.texts.cancelButton;
    if (!ChoiceState::EnsureClass(kChoiceDialogClassName, instance)) return state.chosen;

    MessageBeep(MB_ICONWARNING);
    if (!state.RunModal({kChoiceDialogClassName, kStyle, kExStyle}, owner, instance, state.texts.title))
        return state.texts.cancelButton;
    return state.chosen;
}

} // namespace ztr
