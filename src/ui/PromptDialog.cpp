#include "ui/PromptDialog.h"

#include "ui/DialogFont.h"
#include "ui/ModalDialog.h"

#include <vector>

namespace ztr {
namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;
constexpr int kWidth = 360;
constexpr int kHeight = 132;

struct PromptState {
    std::wstring prompt;
    std::wstring initialText;
    std::wstring cancelLabel;
    HWND edit = nullptr;
    std::wstring result;
    bool done = false;
    bool accepted = false;
};

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, buffer.data(), length + 1);
    return std::wstring(buffer.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

void Finish(HWND window, PromptState* state, bool accepted) {
    if (state != nullptr) {
        if (accepted) state->result = WindowText(state->edit);
        state->accepted = accepted;
        state->done = true;
    }
    DestroyWindow(window);
}

std::optional<LRESULT> HandlePrompt(HWND window, PromptState* state, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_CREATE:
        CreateDialogChild(window, 0, L"STATIC", state->prompt, 0, 12, 12, 336, 20, kPromptLabelId);
        state->edit = CreateDialogChild(window, WS_EX_CLIENTEDGE, L"EDIT", state->initialText,
                                        WS_TABSTOP | ES_AUTOHSCROLL, 12, 38, 336, 24, kPromptEditId);
        CreateDialogChild(window, 0, L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 164, 90, 88, 26, IDOK);
        CreateDialogChild(window, 0, L"BUTTON", state->cancelLabel, WS_TABSTOP | BS_PUSHBUTTON, 260, 90, 88, 26,
                          IDCANCEL);
        ApplyDialogFont(window);
        SendMessageW(state->edit, EM_SETSEL, 0, -1);
        SetFocus(state->edit);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            Finish(window, state, LOWORD(wParam) == IDOK);
            return 0;
        }
        return std::nullopt;
    case WM_CLOSE:
        Finish(window, state, false);
        return 0;
    default:
        return std::nullopt;
    }
}

bool classRegistered = false;

} // namespace

std::optional<std::wstring> RunPromptDialog(HWND owner, HINSTANCE instance, const std::wstring& title,
                                            const std::wstring& prompt, const std::wstring& initialText,
                                            bool sizeIsClientSize, const std::wstring& cancelLabel) {
    if (!EnsureDialogClass(kPromptDialogClassName, &DialogProcedure<PromptState, &HandlePrompt>, instance,
                           classRegistered))
        return std::nullopt;

    PromptState state;
    state.prompt = prompt;
    state.initialText = initialText;
    state.cancelLabel = cancelLabel.empty() ? std::wstring(L"Cancel") : cancelLabel;

    ModalDialogSetup setup;
    setup.owner = owner;
    setup.instance = instance;
    setup.className = kPromptDialogClassName;
    setup.title = title.c_str();
    setup.style = kStyle;
    setup.exStyle = kExStyle;
    setup.windowSize = sizeIsClientSize ? DialogWindowSize(kWidth, kHeight, kStyle, kExStyle) : SIZE{kWidth, kHeight};
    setup.state = &state;
    if (!RunModalDialog(setup, state.done) || !state.accepted) return std::nullopt;
    return state.result;
}

} // namespace ztr
