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
constexpr int kWidth = 360;
constexpr int kHeight = 132;
constexpr int kBelowEdit = 70;  // top of what follows the edit box
constexpr int kTextWidth = 336; // labels span the dialog between its margins
constexpr COLORREF kErrorColour = RGB(0xC4, 0x1E, 0x1E);

struct PromptState : DialogWindow<PromptState> {
    bool OnCreate();
    bool OnCommand(UINT id, UINT code, HWND control);
    LRESULT OnControlColour(HDC dc, HWND control) const;
    void OnClose();

    PromptDialogTexts texts;
    std::wstring initialText;
    PromptValidator validate;
    int noteHeight = 0;
    int errorHeight = 0; // 0 until an entry was refused
    HWND edit = nullptr;
    HWND note = nullptr;
    HWND error = nullptr;
    HWND ok = nullptr;
    HWND cancel = nullptr;
    std::wstring result;
    bool accepted = false;
};

// Height of a text wrapped to the label width in the dialog font; 0 for no text.
int WrappedHeight(const std::wstring& text) {
    if (text.empty()) return 0;
    HDC dc = GetDC(nullptr);
    if (dc == nullptr) return 20;
    HGDIOBJ old = SelectObject(dc, GetDialogFont());
    RECT r{0, 0, kTextWidth, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return std::max<int>(r.bottom - r.top, 20);
}

int ButtonTop(const PromptState& s) {
    int y = kBelowEdit;
    if (s.errorHeight > 0) y += s.errorHeight + 8;
    if (s.noteHeight > 0) y += s.noteHeight + 8;
    return y + 20;
}

int ClientHeight(const PromptState& s) { return ButtonTop(s) + (kHeight - 90); }

void MoveTo(HWND window, HWND control, int top, int height = 0) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    MoveWindow(control, r.left, top, r.right - r.left, height > 0 ? height : r.bottom - r.top, TRUE);
}

// Shows why the entry was refused under the edit box, the dialog growing for it when needed.
void ShowError(HWND window, PromptState& s, const std::wstring& message) {
    const int height = WrappedHeight(message);
    SetWindowTextW(s.error, message.c_str());
    if (height > s.errorHeight) {
        s.errorHeight = height;
        MoveTo(window, s.error, kBelowEdit, height);
        if (s.note != nullptr) MoveTo(window, s.note, kBelowEdit + height + 8);
        MoveTo(window, s.ok, ButtonTop(s));
        MoveTo(window, s.cancel, ButtonTop(s));
        const SIZE size = DialogWindowSize(kWidth, ClientHeight(s), kStyle, kExStyle);
        SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(s.error, SW_SHOWNA);
    MessageBeep(MB_ICONEXCLAMATION);
    // The refused text stays, selected: the next keys replace it.
    SendMessageW(s.edit, EM_SETSEL, 0, -1);
    SetFocus(s.edit);
}

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, buffer.data(), length + 1);
    return std::wstring(buffer.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

void Finish(HWND window, PromptState* state, bool accepted) {
    if (state != nullptr && accepted && state->validate) {
        const std::wstring problem = state->validate(WindowText(state->edit));
        if (!problem.empty()) {
            ShowError(window, *state, problem);
            return;
        }
    }
    if (state != nullptr) {
        if (accepted) state->result = WindowText(state->edit);
        state->accepted = accepted;
        state->done = true;
    }
    DestroyWindow(window);
}

bool PromptState::OnCreate() {
    const PromptDialogTexts& t = texts;
    CreateDialogChild(window, 0, L"STATIC", t.prompt, SS_NOPREFIX, 12, 12, 336, 20, kPromptLabelId);
    edit = CreateDialogChild(window, WS_EX_CLIENTEDGE, L"EDIT", initialText, WS_TABSTOP | ES_AUTOHSCROLL, 12, 38,
                             kTextWidth, 24, kPromptEditId);
    if (validate) {
        error =
            CreateDialogChild(window, 0, L"STATIC", L"", SS_NOPREFIX, 12, kBelowEdit, kTextWidth, 20, kPromptErrorId);
        ShowWindow(error, SW_HIDE);
    }
    if (noteHeight > 0)
        note = CreateDialogChild(window, 0, L"STATIC", t.note, SS_NOPREFIX, 12, kBelowEdit, kTextWidth, noteHeight,
                                 kPromptNoteId);
    const int buttonTop = ButtonTop(*this);
    // Right-aligned, each at least 88 wide and as wide as its label needs.
    const int cancelWidth = std::max(88, DialogTextWidth(window, t.cancel) + 24);
    const int okWidth = std::max(88, DialogTextWidth(window, t.ok) + 24);
    const int cancelX = 348 - cancelWidth;
    ok = CreateDialogChild(window, 0, L"BUTTON", t.ok, WS_TABSTOP | BS_DEFPUSHBUTTON, cancelX - 8 - okWidth, buttonTop,
                           okWidth, 26, IDOK);
    cancel = CreateDialogChild(window, 0, L"BUTTON", t.cancel, WS_TABSTOP | BS_PUSHBUTTON, cancelX, buttonTop,
                               cancelWidth, 26, IDCANCEL);
    ApplyDialogFont(window);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SetFocus(edit);
    return true;
}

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
    if (state.texts.ok.empty()) state.texts.ok = L"OK";
    if (state.texts.cancel.empty()) state.texts.cancel = L"Cancel";
    state.initialText = initialText;
    state.validate = std::move(validate);
    state.noteHeight = WrappedHeight(texts.note);

    if (!state.RunModal({kPromptDialogClassName, kStyle, kExStyle}, owner, instance, state.texts.title,
                        SIZE{kWidth, ClientHeight(state)}) ||
        !state.accepted)
        return std::nullopt;
    return state.result;
}

} // namespace ztr
