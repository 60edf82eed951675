#include "ui/ChoiceDialog.h"

#include "ui/DialogFont.h"
#include "ui/ModalDialog.h"

#include <algorithm>
#include <optional>

namespace ztr {
namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kMessageWidth = 420;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 8;
constexpr int kMinButtonWidth = 88;

struct ChoiceState : DialogWindow<ChoiceState> {
    bool OnCreate();
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool OnCommand(UINT id, UINT code, HWND control);
    void OnClose();

    ChoiceDialogTexts texts;
    std::vector<int> buttonWidths;
    int clientWidth = 0;
    int messageHeight = 0;
    std::size_t chosen = 0;
};

int TextWidth(HDC dc, const std::wstring& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// Button widths, the client width that holds them and the message, and the message's wrapped height.
void Measure(ChoiceState& state) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = dc != nullptr ? SelectObject(dc, GetDialogFont()) : nullptr;
    int buttonsWidth = 0;
    for (const std::wstring& label : state.texts.buttons) {
        const int textWidth = dc != nullptr ? TextWidth(dc, label) : 8 * static_cast<int>(label.size());
        const int width = std::max(kMinButtonWidth, textWidth + 24);
        state.buttonWidths.push_back(width);
        buttonsWidth += width + (state.buttonWidths.size() > 1 ? kButtonGap : 0);
    }
    state.clientWidth = std::max(kMargin * 3 + kIconSize + kMessageWidth, buttonsWidth + 2 * kMargin);
    const int messageWidth = state.clientWidth - (kMargin * 3 + kIconSize);
    RECT r{0, 0, messageWidth, 0};
    if (dc != nullptr) {
        DrawTextW(dc, state.texts.message.c_str(), static_cast<int>(state.texts.message.size()), &r,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
    state.messageHeight = std::max<int>(r.bottom - r.top, 20);
}

int ClientHeight(const ChoiceState& state) {
    return kMargin + std::max(kIconSize, state.messageHeight) + 2 * kMargin + kButtonHeight + kMargin;
}

void Finish(HWND window, ChoiceState* state, std::size_t choice) {
    if (state != nullptr) {
        state->chosen = choice;
        state->done = true;
    }
    DestroyWindow(window);
}

// The button Enter answers: the focused one, else the default.
int EnterButtonId(HWND window, const ChoiceState& state) {
    HWND focus = GetFocus();
    if (focus != nullptr && GetParent(focus) == window) {
        const int id = GetDlgCtrlID(focus);
        if (id >= kChoiceFirstButtonId && id < kChoiceFirstButtonId + static_cast<int>(state.texts.buttons.size()))
            return id;
    }
    return kChoiceFirstButtonId + static_cast<int>(state.texts.defaultButton);
}

bool ChoiceState::OnCreate() {
    HWND icon = CreateDialogChild(window, 0, L"STATIC", L"", SS_ICON, kMargin, kMargin, kIconSize, kIconSize,
                                  kChoiceFirstButtonId - 1);
    SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_WARNING)), 0);
    const int textLeft = kMargin * 2 + kIconSize;
    CreateDialogChild(window, 0, L"STATIC", texts.message, SS_NOPREFIX | SS_EDITCONTROL, textLeft, kMargin,
                      clientWidth - textLeft - kMargin, messageHeight, kChoiceMessageId);
    const int top = ClientHeight(*this) - kMargin - kButtonHeight;
    int right = clientWidth - kMargin;
    HWND defaultButton = nullptr;
    // Laid out from the right, created from the left so that Tab goes left to right.
    std::vector<int> lefts(texts.buttons.size());
    for (std::size_t i = texts.buttons.size(); i-- > 0;) {
        lefts[i] = right - buttonWidths[i];
        right = lefts[i] - kButtonGap;
    }
    for (std::size_t i = 0; i < texts.buttons.size(); ++i) {
        const bool isDefault = i == texts.defaultButton;
        HWND button = CreateDialogChild(window, 0, L"BUTTON", texts.buttons[i],
                                        WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), lefts[i], top,
                                        buttonWidths[i], kButtonHeight, kChoiceFirstButtonId + static_cast<int>(i));
        if (isDefault) defaultButton = button;
    }
    ApplyDialogFont(window);
    if (defaultButton != nullptr) SetFocus(defaultButton);
    return true;
}

// Enter presses the button that has the focus, else the default one.
std::optional<LRESULT> ChoiceState::OnMessage(UINT message, WPARAM, LPARAM) {
    if (message != DM_GETDEFID) return std::nullopt;
    return MAKELRESULT(EnterButtonId(window, *this), DC_HASDEFID);
}

bool ChoiceState::OnCommand(UINT id, UINT, HWND) {
    const int button = static_cast<int>(id);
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
    if (state.texts.buttons.empty()) state.texts.buttons.push_back(L"OK");
    const std::size_t count = state.texts.buttons.size();
    state.texts.cancelButton = std::min(state.texts.cancelButton, count - 1);
    state.texts.defaultButton = std::min(state.texts.defaultButton, count - 1);
    state.chosen = state.texts.cancelButton;
    if (!ChoiceState::EnsureClass(kChoiceDialogClassName, instance)) return state.chosen;
    Measure(state);

    MessageBeep(MB_ICONWARNING);
    if (!state.RunModal({kChoiceDialogClassName, kStyle, kExStyle}, owner, instance, state.texts.title,
                        SIZE{state.clientWidth, ClientHeight(state)}))
        return state.texts.cancelButton;
    return state.chosen;
}

} // namespace ztr
