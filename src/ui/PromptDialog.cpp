#include "ui/PromptDialog.h"

#include "ui/DialogFont.h"
#include "ui/ModalDialog.h"

#include <algorithm>
#include <vector>

namespace ztr {
namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;
constexpr int kWidth = 360;
constexpr int kHeight = 132;

struct PromptState {
    PromptDialogTexts texts;
    std::wstring initialText;
    int noteHeight = 0;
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
    case WM_CREATE: {
        const PromptDialogTexts& t = state->texts;
        CreateDialogChild(window, 0, L"STATIC", t.prompt, SS_NOPREFIX, 12, 12, 336, 20, kPromptLabelId);
        state->edit = CreateDialogChild(window, WS_EX_CLIENTEDGE, L"EDIT", state->initialText,
                                        WS_TABSTOP | ES_AUTOHSCROLL, 12, 38, 336, 24, kPromptEditId);
        if (state->noteHeight > 0)
            CreateDialogChild(window, 0, L"STATIC", t.note, SS_NOPREFIX, 12, 70, 336, state->noteHeight, kPromptNoteId);
        const int buttonTop = 90 + (state->noteHeight > 0 ? state->noteHeight + 8 : 0);
        // Right-aligned, each at least 88 wide and as wide as its label needs.
        const int cancelWidth = std::max(88, DialogTextWidth(window, t.cancel) + 24);
        const int okWidth = std::max(88, DialogTextWidth(window, t.ok) + 24);
        const int cancelX = 348 - cancelWidth;
        CreateDialogChild(window, 0, L"BUTTON", t.ok, WS_TABSTOP | BS_DEFPUSHBUTTON, cancelX - 8 - okWidth, buttonTop,
                          okWidth, 26, IDOK);
        CreateDialogChild(window, 0, L"BUTTON", t.cancel, WS_TABSTOP | BS_PUSHBUTTON, cancelX, buttonTop, cancelWidth,
                          26, IDCANCEL);
        ApplyDialogFont(window);
        SendMessageW(state->edit, EM_SETSEL, 0, -1);
        SetFocus(state->edit);
        return 0;
    }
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

// Height of the note wrapped to the label width in the dialog font; 0 without a note.
int NoteHeight(const std::wstring& note) {
    if (note.empty()) return 0;
    HDC dc = GetDC(nullptr);
    if (dc == nullptr) return 20;
    HGDIOBJ old = SelectObject(dc, GetDialogFont());
    RECT r{0, 0, 336, 0};
    DrawTextW(dc, note.c_str(), static_cast<int>(note.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return std::max<int>(r.bottom - r.top, 20);
}

} // namespace

std::optional<std::wstring> RunPromptDialog(HWND owner, HINSTANCE instance, const PromptDialogTexts& texts,
                                            const std::wstring& initialText) {
    if (!EnsureDialogClass(kPromptDialogClassName, &DialogProcedure<PromptState, &HandlePrompt>, instance,
                           classRegistered))
        return std::nullopt;

    PromptState state;
    state.texts = texts;
    if (state.texts.ok.empty()) state.texts.ok = L"OK";
    if (state.texts.cancel.empty()) state.texts.cancel = L"Cancel";
    state.initialText = initialText;
    state.noteHeight = NoteHeight(texts.note);

    ModalDialogSetup setup;
    setup.owner = owner;
    setup.instance = instance;
    setup.className = kPromptDialogClassName;
    setup.title = state.texts.title.c_str();
    setup.style = kStyle;
    setup.exStyle = kExStyle;
    // The client area, never the window, holds the layout: the frame cannot cut the buttons off.
    setup.windowSize =
        DialogWindowSize(kWidth, kHeight + (state.noteHeight > 0 ? state.noteHeight + 8 : 0), kStyle, kExStyle);
    setup.state = &state;
    if (!RunModalDialog(setup, state.done) || !state.accepted) return std::nullopt;
    return state.result;
}

} // namespace ztr
