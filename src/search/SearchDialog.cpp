/*
 * Shows the modal find and replace dialogs, keeps their controls in step with a SearchDialogState
 * and starts the searches. A button press only reads the controls into the state and notes a
 * pending action; the callback handed to RunModal later runs RunPendingSearch, which calls the
 * caller's search or replace function. While that function runs, the other input controls are
 * disabled and a close request merely raises a cancel flag. The find and replace variants share
 * one state type, one window class and one layout routine, told apart by replaceMode, which has to
 * be set before the dialog is sized. Code that holds just the window handle gets back to the state
 * through SearchDialogStateOf, to change the note or the history while the dialog is open.
 */
#include "search/SearchDialog.h"

#include "ui/DialogFont.h"
#include "ui/ModalDialog.h"
#include "search/SearchHistory.h"

#include <algorithm>
#include <cwchar>

namespace ztr {
namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
// Replace mode puts the options 60 pixels lower, to make room for the replacement label at 124 and
// its row of boxes at 148.
constexpr int kSearchOptionsTop = 124;
constexpr int kReplaceOptionsTop = 184;
constexpr int OptionsTop(const SearchDialogState& state) {
    return state.replaceMode ? kReplaceOptionsTop : kSearchOptionsTop;
}
// The button row starts 30 below the options; the 58 under that holds the note, which begins 34
// further down and is 20 high, plus a margin of 4. This gives 212 for find and 272 for replace.
constexpr int ClientHeight(bool replaceMode) {
    return (replaceMode ? kReplaceOptionsTop : kSearchOptionsTop) + 30 + 58;
}

// Returns an empty string for a null window or one without text. The buffer has one character more
// for the terminating null that GetWindowTextW writes, and the result is then cut to the count
// really copied, which may be below the length asked for first.
std::wstring WindowText(HWND window) {
    if (window == nullptr) return {};
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

// Index 1 is the text type because CreateControls adds the hex item first and the text item
// second; changing that order means changing each test for 1.
bool TextTypeShown(const SearchDialogState& state) { return SendMessageW(state.typeBox, CB_GETCURSEL, 0, 0) == 1; }

// Takes a snapshot of the controls into the state. The commands that start a run call this before
// they set a pending action, so RunPendingSearch works from the state and doesn't read the
// controls itself.
void ReadQuery(SearchDialogState& state) {
    state.query = WindowText(state.queryBox);
    if (state.query.empty() && state.queryEdit != nullptr) state.query = WindowText(state.queryEdit);
    state.kind = TextTypeShown(state) ? SearchKind::Text : SearchKind::Hex;
    state.options.matchCase = SendMessageW(state.matchCaseBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
    state.options.wrapAround = SendMessageW(state.wrapAroundBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // The replacement controls are created in replace mode only.
    if (state.replaceMode) {
        state.replacement.text = WindowText(state.replaceBox);
        state.replacement.kind =
            SendMessageW(state.replaceTypeBox, CB_GETCURSEL, 0, 0) == 1 ? SearchKind::Text : SearchKind::Hex;
    }
}

// Case applies to text only: a hex query always matches exactly.
void EnableMatchCase(const SearchDialogState& state) {
    EnableWindow(state.matchCaseBox, TextTypeShown(state) ? TRUE : FALSE);
}

// A range of 0 to -1 selects the whole text. Without the inner edit control's handle, the combo
// box is asked to do the same, with both ends packed into one parameter.
void SelectAllQueryText(const SearchDialogState& state) {
    if (state.queryEdit != nullptr)
        SendMessageW(state.queryEdit, EM_SETSEL, 0, -1);
    else
        SendMessageW(state.queryBox, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
}

void FillHistory(SearchDialogState& state) {
    // CB_RESETCONTENT clears the edit field along with the list, so the typed text is saved first
    // and put back after the list is filled.
    const std::wstring typed = WindowText(state.queryBox);
    SendMessageW(state.queryBox, CB_RESETCONTENT, 0, 0);
    // The list offers only queries of the type now selected, which is why a change of type has to
    // refill it.
    const wchar_t* kind = TextTypeShown(state) ? kSearchKindText : kSearchKindHex;
    for (const auto& query : HistoryQueries(state.history, kind))
        SendMessageW(state.queryBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(query.c_str()));
    SetWindowTextW(state.queryBox, typed.c_str());
    SelectAllQueryText(state);
}

// Query and replacement have separate types, so each gets its own limit: the fixed one for hex,
// the caller's for text. The limit restrains typing; text already in a box isn't shortened by it.
void ApplyLengthLimit(const SearchDialogState& state) {
    const std::uint32_t limit = TextTypeShown(state) ? state.maxQueryLength : kHexQueryLengthLimit;
    SendMessageW(state.queryBox, CB_LIMITTEXT, limit, 0);
    if (state.queryEdit != nullptr) SendMessageW(state.queryEdit, EM_LIMITTEXT, limit, 0);
    if (state.replaceBox != nullptr) {
        const bool text = SendMessageW(state.replaceTypeBox, CB_GETCURSEL, 0, 0) == 1;
        SendMessageW(state.replaceBox, EM_LIMITTEXT, text ? state.maxQueryLength : kHexQueryLengthLimit, 0);
    }
}

// 420 pixels, or what the buttons of the row and the two check boxes need side by side in this language.
int SearchDialogClientWidth(const SearchDialogState& state) {
    // Measures on the screen's device context because RunDialog needs the width before the window
    // exists.
    const SearchDialogTexts& t = state.texts;
    HDC dc = GetDC(nullptr);
    if (dc == nullptr) return 420;
    HGDIOBJ old = SelectObject(dc, GetDialogFont());
    auto width = [dc](const std::wstring& text) {
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    };
    // Each button counts its width, at least 88, plus a gap of 8 to its neighbour.
    auto button = [&](const std::wstring& text) { return std::max(88, width(text) + 24) + 8; };
    const int buttons = state.replaceMode ? button(t.next) + button(t.replace) + button(t.replaceAll) + button(t.close)
                                          : button(t.previous) + button(t.next) + button(t.close);
    // A check box's square and gap need some 30 pixels besides the label; each box has half of the row.
    const int boxes = 2 * (std::max(width(t.matchCase), width(t.wrapAround)) + 40) + 16;
    // The old font has to be selected back before the context is released.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // The sum of the buttons has one gap too many, hence the minus 8; the 24 is the margin of 12
    // on both sides. Four buttons of minimum width need 4 * 96 - 8 + 24 = 400, so the floor of 420
    // still decides.
    return std::max({420, buttons - 8 + 24, boxes + 24});
}

// Runs during WM_CREATE and relies on clientWidth, replaceMode and the starting values being in
// the state already. Controls that the current mode doesn't have are not created, so code touching
// them checks for null or for the mode.
void CreateControls(HWND window, SearchDialogState& state) {
    const SearchDialogTexts& t = state.texts;
    const int w = state.clientWidth;
    CreateDialogChild(window, 0, L"STATIC", t.typeLabel, 0, 12, 12, w - 24, 20, 3101);
    state.typeBox = CreateDialogChild(window, 0, L"ComboBox", L"", WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 12, 36,
                                      w - 24, 240, kSearchTypeBoxId);
    SendMessageW(state.typeBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.hexType.c_str()));
    SendMessageW(state.typeBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.textType.c_str()));
    SendMessageW(state.typeBox, CB_SETCURSEL, state.kind == SearchKind::Text ? 1 : 0, 0);
    CreateDialogChild(window, 0, L"STATIC", t.queryLabel, 0, 12, 66, w - 24, 20, 3103);
    state.queryBox = CreateDialogChild(window, WS_EX_CLIENTEDGE, L"ComboBox", L"",
                                       WS_VSCROLL | WS_TABSTOP | CBS_AUTOHSCROLL | CBS_DROPDOWN, 12, 90, w - 24, 220,
                                       kSearchQueryBoxId);
    // The font follows the system DPI while the layout is in fixed pixels: buttons grow to fit their
    // labels, right-aligned as at 96 DPI.
    auto buttonWidth = [&](const std::wstring& label) { return std::max(88, DialogTextWidth(window, label) + 24); };
    const int optionsTop = OptionsTop(state), buttonsTop = optionsTop + 30;
    if (state.replaceMode) {
        CreateDialogChild(window, 0, L"STATIC", t.replaceLabel, 0, 12, 124, w - 24, 20, 3113);
        // The type box as wide as its longer item, the replacement box takes the rest of the row.
        const int typeWidth = std::clamp(
            std::max(DialogTextWidth(window, t.hexType), DialogTextWidth(window, t.textType)) + 40, 128, 220);
        state.replaceTypeBox =
            CreateDialogChild(window, 0, L"ComboBox", L"", WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 12, 148,
                              typeWidth, 240, kReplaceTypeBoxId);
        SendMessageW(state.replaceTypeBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.hexType.c_str()));
        SendMessageW(state.replaceTypeBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.textType.c_str()));
        SendMessageW(state.replaceTypeBox, CB_SETCURSEL, state.replacement.kind == SearchKind::Text ? 1 : 0, 0);
        // The box begins 8 pixels after the type box and ends at the right margin: with w = 420
        // and a type width of 128 it starts at 148, is 260 wide and ends at 408.
        state.replaceBox =
            CreateDialogChild(window, WS_EX_CLIENTEDGE, L"EDIT", state.replacement.text, WS_TABSTOP | ES_AUTOHSCROLL,
                              20 + typeWidth, 148, w - 32 - typeWidth, 24, kReplaceBoxId);
    }
    // Replace mode has no Previous: Find Next, Replace, Replace All and Close share the row.
    const int closeWidth = buttonWidth(t.close), nextWidth = buttonWidth(t.next);
    // In replace mode the "previous" width and position belong to the Replace button.
    const int previousWidth = state.replaceMode ? buttonWidth(t.replace) : buttonWidth(t.previous);
    const int allWidth = state.replaceMode ? buttonWidth(t.replaceAll) : 0;
    // Positions are worked out from the right edge leftwards. With w = 420 and all widths 88,
    // replace mode gives Close 320, Replace All 224, Replace 128 and Find Next 32; find mode gives
    // Close 320, Next 224 and Previous 128.
    int closeX = w - 12 - closeWidth, allX = closeX - (state.replaceMode ? 8 + allWidth : 0);
    int previousX = allX - 8 - previousWidth, nextX = previousX - 8 - nextWidth;
    if (!state.replaceMode) {
        nextX = closeX - 8 - nextWidth;
        previousX = nextX - 8 - previousWidth;
    }
    state.matchCaseBox = CreateDialogChild(window, 0, L"BUTTON", t.matchCase, WS_TABSTOP | BS_AUTOCHECKBOX, 12,
                                           optionsTop, (w - 24) / 2 - 8, 20, kSearchMatchCaseId);
    state.wrapAroundBox =
        CreateDialogChild(window, 0, L"BUTTON", t.wrapAround, WS_TABSTOP | BS_AUTOCHECKBOX, 12 + (w - 24) / 2 + 8,
                          optionsTop, (w - 24) / 2 - 8, 20, kSearchWrapAroundId);
    SendMessageW(state.matchCaseBox, BM_SETCHECK, state.options.matchCase ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageW(state.wrapAroundBox, BM_SETCHECK, state.options.wrapAround ? BST_CHECKED : BST_UNCHECKED, 0);
    // Tab order follows creation: Find Next first in replace mode, Previous first otherwise.
    if (state.replaceMode) {
        state.nextButton = CreateDialogChild(window, 0, L"BUTTON", t.next, WS_TABSTOP | BS_DEFPUSHBUTTON, nextX,
                                             buttonsTop, nextWidth, 26, IDOK);
        state.replaceButton = CreateDialogChild(window, 0, L"BUTTON", t.replace, WS_TABSTOP, previousX, buttonsTop,
                                                previousWidth, 26, kReplaceButtonId);
        state.replaceAllButton = CreateDialogChild(window, 0, L"BUTTON", t.replaceAll, WS_TABSTOP, allX, buttonsTop,
                                                   allWidth, 26, kReplaceAllButtonId);
    } else {
        state.previousButton = CreateDialogChild(window, 0, L"BUTTON", t.previous, WS_TABSTOP, previousX, buttonsTop,
                                                 previousWidth, 26, kSearchPreviousId);
        state.nextButton = CreateDialogChild(window, 0, L"BUTTON", t.next, WS_TABSTOP | BS_DEFPUSHBUTTON, nextX,
                                             buttonsTop, nextWidth, 26, IDOK);
    }
    state.closeButton =
        CreateDialogChild(window, 0, L"BUTTON", t.close, WS_TABSTOP, closeX, buttonsTop, closeWidth, 26, IDCANCEL);
    state.note =
        CreateDialogChild(window, 0, L"STATIC", L"", SS_NOPREFIX, 12, buttonsTop + 34, w - 24, 20, kSearchNoteId);

    // The initial query must be in the box before FillHistory runs, since that method keeps
    // whatever text it finds there.
    SetWindowTextW(state.queryBox, state.initialQuery.c_str());
    // GetComboBoxInfo requires cbSize to be filled in. It yields the edit control inside the combo
    // box; the methods that use queryEdit check it for null and then make do with the combo box.
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    if (GetComboBoxInfo(state.queryBox, &info) != FALSE) state.queryEdit = info.hwndItem;
    ApplyDialogFont(window);
    // Setting the selection by message sends no CBN_SELCHANGE, so what depends on the type is
    // brought up to date here by hand.
    FillHistory(state);
    ApplyLengthLimit(state);
    EnableMatchCase(state);
    SelectAllQueryText(state);
    SetFocus(state.queryBox);
}

// Closing has two meanings. With a run in progress it only asks for cancellation and leaves the
// window alive, because the running callback was given its handle; otherwise it ends the dialog.
void RequestClose(HWND window, SearchDialogState* state) {
    if (state != nullptr && state->searching) {
        // The running search polls this between blocks.
        state->cancelRequested = true;
        // The dialog stays open after a cancelled run, so closing it takes another request.
        return;
    }
    if (state != nullptr) state->done = true;
    DestroyWindow(window);
}

// Only records what was asked for; no search starts from here. That lets the message handler
// return before a long run begins.
void OnCommand(HWND window, SearchDialogState& state, int id, int code) {
    switch (id) {
    case IDOK:
    case kSearchPreviousId:
        // RunPendingSearch clears the pending fields before it starts, so a command accepted
        // during a run would launch a second one right after it.
        if (state.searching) return;
        ReadQuery(state);
        state.pendingDirection =
            static_cast<std::uint32_t>(id == IDOK ? SearchDirection::Next : SearchDirection::Previous);
        return;
    case IDCANCEL:
        RequestClose(window, &state);
        return;
    case kSearchTypeBoxId:
        // The history list, the length limit and the match case box all depend on the query type.
        if (code == CBN_SELCHANGE) {
            FillHistory(state);
            ApplyLengthLimit(state);
            EnableMatchCase(state);
        }
        return;
    case kSearchMatchCaseId:
    case kSearchWrapAroundId:
        // Reading at once keeps state.options current, so the boxes' last setting is returned even
        // if the user closes without searching.
        ReadQuery(state);
        return;
    case kReplaceButtonId:
    case kReplaceAllButtonId:
        if (state.searching) return;
        ReadQuery(state);
        // 2 stands for Replace All and 1 for a single replacement; RunPendingSearch turns this
        // into the callback's flag.
        state.pendingReplace = id == kReplaceAllButtonId ? 2 : 1;
        return;
    case kReplaceTypeBoxId:
        if (code == CBN_SELCHANGE) ApplyLengthLimit(state);
        return;
    case kSearchQueryBoxId:
        if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) ReadQuery(state);
        return;
    default:
        return;
    }
}

// An empty result means the message was not handled here. Escape takes the same path as the close
// button, so it also cancels a running search.
std::optional<LRESULT> HandleSearch(HWND window, SearchDialogState* state, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_CREATE:
        state->dialog = window;
        CreateControls(window, *state);
        return 0;
    case WM_COMMAND:
        if (state != nullptr) OnCommand(window, *state, LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_KEYDOWN:
        if (wParam != VK_ESCAPE) return std::nullopt;
        [[fallthrough]];
    case WM_CLOSE:
        RequestClose(window, state);
        return 0;
    default:
        return std::nullopt;
    }
}

// The Close button is deliberately not in the list: it has to stay usable for cancelling. Null
// entries are controls of the other mode, and the IsWindow test covers a dialog destroyed in the
// meantime.
void EnableSearchControls(const SearchDialogState& state, bool enable) {
    for (HWND control :
         {state.typeBox, state.queryBox, state.previousButton, state.nextButton, state.matchCaseBox,
          state.wrapAroundBox, state.replaceTypeBox, state.replaceBox, state.replaceButton, state.replaceAllButton})
        if (control != nullptr && IsWindow(control)) EnableWindow(control, enable ? TRUE : FALSE);
    // The loop has just enabled the match case box whatever the type, so the rule for hex queries
    // is applied again.
    if (enable && state.matchCaseBox != nullptr && IsWindow(state.matchCaseBox)) EnableMatchCase(state);
}

// Carries out the action noted by OnCommand and returns at once when there is none. The callback
// runs synchronously, so a cancel click gets through only if messages are pumped during it.
void RunPendingSearch(SearchDialogState& state) {
    if (state.pendingDirection == 0 && state.pendingReplace == 0) return;
    const auto direction = static_cast<SearchDirection>(state.pendingDirection);
    const std::uint32_t replace = state.pendingReplace;
    // Cleared before the run, so that one click leads to one run even if this method is called
    // again meanwhile.
    state.pendingDirection = 0;
    state.pendingReplace = 0;
    state.searching = true;
    // A cancel from an earlier run must not stop this one.
    state.cancelRequested = false;
    EnableSearchControls(state, false);
    const SearchDialogResult find{state.kind, state.query, state.options.matchCase, state.options.wrapAround};
    // A pending replace takes precedence over a pending direction.
    if (replace != 0) {
        if (state.runReplace) state.runReplace(find, state.replacement, replace == 2, state.dialog);
    } else if (state.runSearch) {
        state.runSearch(find, direction, state.dialog);
    }
    state.searching = false;
    EnableSearchControls(state, true);
    // Disabling the controls takes the keyboard focus away from them, so it is handed back to the
    // query box.
    if (state.queryBox != nullptr && IsWindow(state.queryBox)) SetFocus(state.queryBox);
}

} // namespace

std::optional<LRESULT> SearchDialogState::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return HandleSearch(window, this, message, wParam, lParam);
}

namespace {

// What the find and the replace dialog both start from.
void SetUp(SearchDialogState& state, const SearchDialogTexts& texts, const std::vector<SearchHistoryEntry>& history,
           std::uint32_t maxQueryLength, const SearchOptions& options, const SearchCallback& search) {
    state.texts = texts;
    state.history = history;
    state.maxQueryLength = maxQueryLength;
    state.options = options;
    state.runSearch = search;
}

// Blocks until the dialog closes and returns the options as last read from the check boxes. If the
// window class can't be registered, no dialog appears and the caller gets its own options back.
SearchOptions RunDialog(HWND owner, HINSTANCE instance, SearchDialogState& state) {
    if (!SearchDialogState::EnsureClass(kSearchDialogClassName, instance))
        return state.options;
    // Both the window size and the layout in CreateControls use this width, so it is set before
    // RunModal.
    state.clientWidth = SearchDialogClientWidth(state);
    state.RunModal({kSearchDialogClassName, kStyle, kExStyle}, owner, instance, state.texts.title,
                   SIZE{state.clientWidth, ClientHeight(state.replaceMode)}, [&state] { RunPendingSearch(state); });
    return state.options;
}

} // namespace

SearchOptions RunSearchDialog(HWND owner, HINSTANCE instance, const SearchDialogTexts& texts,
                              const std::wstring& initialQuery, const std::vector<SearchHistoryEntry>& history,
                              std::uint32_t maxQueryLength, const SearchOptions& options,
                              const SearchCallback& callback, SearchKind initialKind) {
    // The state lives on this stack frame; that is enough because RunModal uses it only while this
    // call lasts.
    SearchDialogState state;
    SetUp(state, texts, history, maxQueryLength, options, callback);
    state.initialQuery = initialQuery;
    state.kind = initialKind;
    return RunDialog(owner, instance, state);
}

SearchOptions RunReplaceDialog(HWND owner, HINSTANCE instance, const SearchDialogTexts& texts,
                               const std::vector<SearchHistoryEntry>& history, std::uint32_t maxQueryLength,
                               const SearchOptions& options, const SearchCallback& search,
                               const ReplaceCallback& replace) {
    SearchDialogState state;
    SetUp(state, texts, history, maxQueryLength, options, search);
    // Set before RunDialog, which derives the width, the height and the controls from it. The
    // plain search callback is still needed here, for Find Next.
    state.replaceMode = true;
    state.runReplace = replace;
    return RunDialog(owner, instance, state);
}

// Returns null for a null or destroyed window and for one of another class. The class test matters
// because the data attached to a foreign window would be misread as a SearchDialogState.
SearchDialogState* SearchDialogStateOf(HWND dialog) {
    if (dialog == nullptr || IsWindow(dialog) == FALSE) return nullptr;
    wchar_t className[64] = {};
    if (GetClassNameW(dialog, className, 64) == 0 || wcscmp(className, kSearchDialogClassName) != 0) return nullptr;
    return DialogState<SearchDialogState>(dialog);
}

void SetSearchDialogNote(HWND dialog, const std::wstring& text) {
    SearchDialogState* state = SearchDialogStateOf(dialog);
    if (state == nullptr || state->note == nullptr) return;
    SetWindowTextW(state->note, text.c_str());
}

void SetSearchDialogHistory(HWND dialog, const std::vector<SearchHistoryEntry>& history) {
    SearchDialogState* state = SearchDialogStateOf(dialog);
    if (state == nullptr) return;
    // Stores the new entries first, as FillHistory reads from the state; the typed query survives
    // the refill and ends up fully selected.
    state->history = history;
    FillHistory(*state);
}

} // namespace ztr
