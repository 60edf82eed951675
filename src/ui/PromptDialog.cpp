/*
 * Asks for one line of text in a modal window and hands back what was typed. RunPromptDialog fills
 * a PromptState on its own stack and runs it; OnCreate then makes the controls and Layout measures
 * and places them. OK, Cancel and closing the window all lead to Finish, which alone decides
 * whether the window goes away. Only OK consults the validator, and a refusal passes through
 * ShowError and leaves the window open. The outcome is read from the PromptState after the window
 * is gone.
 */
#include "ui/PromptDialog.h"

#include "ui/DialogFont.h"
#include "ui/ModalDialog.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ztr {
namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;
constexpr COLORREF kErrorColour = RGB(0xC4, 0x1E, 0x1E);

// Holds the input, the control handles and the outcome, so result and accepted outlive the window.
// The note and error handles stay null when there is no note text or no validator.
struct PromptState : DialogWindow<PromptState> {
    bool OnCreate();
    bool OnCommand(UINT id, UINT code, HWND control);
    LRESULT OnControlColour(HDC dc, HWND control) const;
    void OnClose();
    SIZE Layout();

    PromptDialogTexts texts;
    std::wstring initialText;
    PromptValidator validate;
    std::wstring errorText; // empty until an entry was refused
    HWND label = nullptr;
    HWND edit = nullptr;
    HWND note = nullptr;
    HWND error = nullptr;
    HWND ok = nullptr;
    HWND cancel = nullptr;
    std::wstring result;
    bool accepted = false;
};

// In dialog units: the label, the edit box, the refusal and the note wrapped to one width, the buttons
// right-aligned below.
SIZE PromptState::Layout() {
    const DialogUnits& u = Units();
    const HFONT font = Font();
    const int margin = u.X(kDialogMargin), top = u.Y(kDialogMargin), gap = u.X(kDialogGap);
    const int okWidth = DialogButtonWidth(u, font, texts.ok), cancelWidth = DialogButtonWidth(u, font, texts.cancel);
    // Never narrower than both buttons and the gap between them, so the OK button, placed from the
    // right, cannot start left of the margin.
    const int width = std::max(u.X(210), okWidth + gap + cancelWidth);
    int y = top;
    const int labelHeight = std::max(u.Y(kDialogLabelHeight), DialogWrappedHeight(font, texts.prompt, width));
    MoveWindow(label, margin, y, width, labelHeight, TRUE);
    y += labelHeight + u.Y(2);
    MoveWindow(edit, margin, y, width, u.Y(kDialogEditHeight), TRUE);
    y += u.Y(kDialogEditHeight) + u.Y(kDialogGap);
    // A control that was not created, or has no text, takes no height: y stays and what follows
    // moves up.
    auto wrapped = [&](HWND control, const std::wstring& text) {
        if (control == nullptr || text.empty()) return;
        const int height = DialogWrappedHeight(font, text, width, false);
        MoveWindow(control, margin, y, width, height, TRUE);
        y += height + u.Y(kDialogGap);
    };
    wrapped(error, errorText);
    wrapped(note, texts.note);
    y += u.Y(2);
    const int buttonHeight = u.Y(kDialogButtonHeight);
    MoveWindow(cancel, margin + width - cancelWidth, y, cancelWidth, buttonHeight, TRUE);
    MoveWindow(ok, margin + width - cancelWidth - gap - okWidth, y, okWidth, buttonHeight, TRUE);
    // The top margin is used again below the buttons.
    return SIZE{width + 2 * margin, y + buttonHeight + top};
}

// Shows why the entry was refused under the edit box, the dialog growing for it when needed.
void ShowError(PromptState& s, const std::wstring& message) {
    // Layout measures errorText and not the control's own text, so both are set before Arrange.
    // The control is shown only afterwards, when it already has its place.
    s.errorText = message;
    SetWindowTextW(s.error, message.c_str());
    s.Arrange();
    ShowWindow(s.error, SW_SHOWNA);
    MessageBeep(MB_ICONEXCLAMATION);
    // The refused text stays, selected: the next keys replace it.
    SendMessageW(s.edit, EM_SETSEL, 0, -1);
    SetFocus(s.edit);
}

// The reported length leaves out the terminating null, hence one more character in the buffer:
// "abc" gives 3 and a buffer of 4. The string is built from the count really copied, since the
// reported length may be larger than the text.
std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, buffer.data(), length + 1);
    return std::wstring(buffer.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

// A refusal returns early, with done still false and the window alive. Cancelling skips the
// validator, so a bad entry never keeps the user in the dialog.
void Finish(HWND window, PromptState* state, bool accepted) {
    if (state != nullptr && accepted && state->validate) {
        const std::wstring problem = state->validate(WindowText(state->edit));
        if (!problem.empty()) {
            ShowError(*state, problem);
            return;
        }
    }
    if (state != nullptr) {
        // Read before DestroyWindow, which destroys the edit box along with its text.
        if (accepted) state->result = WindowText(state->edit);
        state->accepted = accepted;
        state->done = true;
    }
    DestroyWindow(window);
}

bool PromptState::OnCreate() {
    PrepareFont();
    const PromptDialogTexts& t = texts;
    // The label just before its edit box, so that an access key in it moves the focus there.
    label = CreateDialogChild(window, 0, L"STATIC", t.prompt, 0, 0, 0, 0, 0, kPromptLabelId);
    edit = CreateDialogChild(window, WS_EX_CLIENTEDGE, L"EDIT", initialText, WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 0, 0,
                             kPromptEditId);
    // Without a validator nothing can be refused, so error stays null; Layout, OnCommand and
    // OnControlColour check for that. ShowError does not need to, as it is reached only through a
    // validator.
    if (validate) {
        error = CreateDialogChild(window, 0, L"STATIC", L"", SS_NOPREFIX, 0, 0, 0, 0, kPromptErrorId);
        ShowWindow(error, SW_HIDE);
    }
    // SS_NOPREFIX shows an ampersand in the note as it is, while in the label it marks the access
    // key.
    if (!t.note.empty()) note = CreateDialogChild(window, 0, L"STATIC", t.note, SS_NOPREFIX, 0, 0, 0, 0, kPromptNoteId);
    ok = CreateDialogChild(window, 0, L"BUTTON", t.ok, WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0, IDOK);
    cancel = CreateDialogChild(window, 0, L"BUTTON", t.cancel, WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, IDCANCEL);
    // The controls were created with no size; this gives them their places before the focus is
    // set.
    Arrange();
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SetFocus(edit);
    return true;
}

// Clearing the refusal empties only the control: errorText is kept, so the dialog does not change
// its size while the user types.
bool PromptState::OnCommand(UINT id, UINT code, HWND) {
    if (id == IDOK || id == IDCANCEL) {
        Finish(window, this, id == IDOK);
        return true;
    }
    // Once the entry changes, the refusal no longer speaks of it.
    if (id == kPromptEditId && code == EN_CHANGE && error != nullptr) SetWindowTextW(error, L"");
    return false;
}

// The refusal in red; every other label on the window background.
LRESULT PromptState::OnControlColour(HDC dc, HWND control) const {
    const LRESULT brush = ControlOnWindowBackground(dc);
    if (error != nullptr && control == error) SetTextColor(dc, kErrorColour);
    return brush;
}

void PromptState::OnClose() { Finish(window, this, false); }

} // namespace

std::optional<std::wstring> RunPromptDialog(HWND owner, HINSTANCE instance, const PromptDialogTexts& texts,
                                            const std::wstring& initialText, PromptValidator validate) {
    PromptState state;
    state.texts = texts;
    // The defaults in PromptDialogTexts help only a caller that leaves the labels alone; one that
    // stores an empty string gets the English word here.
    if (state.texts.ok.empty()) state.texts.ok = L"OK";
    if (state.texts.cancel.empty()) state.texts.cancel = L"Cancel";
    state.initialText = initialText;
    state.validate = std::move(validate);

    if (!state.RunModal({kPromptDialogClassName, kStyle, kExStyle}, owner, instance, state.texts.title) ||
        !state.accepted)
        return std::nullopt;
    // An empty entry that was accepted comes back as an empty string, which is different from no
    // value.
    return state.result;
}

} // namespace ztr
