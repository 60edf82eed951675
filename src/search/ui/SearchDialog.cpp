#include "search/ui/SearchDialog.h"

#include "search/SearchHistory.h"
#include "ui/DialogFont.h"
#include "ui/ModalDialog.h"

#include <algorithm>
#include <cwchar>
#include <utility>
#include <vector>

namespace ztr {
namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
constexpr int kSearchOptionsTop = 124;
constexpr int kReplaceOptionsTop = 184;
constexpr int OptionsTop(const SearchDialogState& state) {
    return state.replaceMode ? kReplaceOptionsTop : kSearchOptionsTop;
}
constexpr int ClientHeight(bool replaceMode) {
    return (replaceMode ? kReplaceOptionsTop : kSearchOptionsTop) + 30 + 58;
}

std::wstring WindowText(HWND window) {
    if (window == nullptr) return {};
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

// The type boxes list Hex, then Text: the Win32 item index of a kind and back.
WPARAM KindItem(SearchKind kind) { return kind == SearchKind::Text ? 1 : 0; }
SearchKind KindShown(HWND typeBox) {
    return SendMessageW(typeBox, CB_GETCURSEL, 0, 0) == 1 ? SearchKind::Text : SearchKind::Hex;
}
bool TextTypeShown(const SearchDialogState& state) { return KindShown(state.typeBox) == SearchKind::Text; }

void ReadQuery(SearchDialogState& state) {
    state.query = WindowText(state.queryBox);
    if (state.query.empty() && state.queryEdit != nullptr) state.query = WindowText(state.queryEdit);
    state.kind = KindShown(state.typeBox);
    state.options.matchCase = SendMessageW(state.matchCaseBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
    state.options.wrapAround = SendMessageW(state.wrapAroundBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (state.replaceMode) {
        state.replacement.text = WindowText(state.replaceBox);
        state.replacement.kind = KindShown(state.replaceTypeBox);
    }
}

// Case applies to text only: a hex query always matches exactly.
void EnableMatchCase(const SearchDialogState& state) {
    EnableWindow(state.matchCaseBox, TextTypeShown(state) ? TRUE : FALSE);
}

void SelectAllQueryText(const SearchDialogState& state) {
    if (state.queryEdit != nullptr)
        SendMessageW(state.queryEdit, EM_SETSEL, 0, -1);
    else
        SendMessageW(state.queryBox, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
}

void FillHistory(SearchDialogState& state) {
    const std::wstring typed = WindowText(state.queryBox);
    SendMessageW(state.queryBox, CB_RESETCONTENT, 0, 0);
    for (const auto& query : HistoryQueries(state.history, SearchKindName(KindShown(state.typeBox))))
        SendMessageW(state.queryBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(query.c_str()));
    SetWindowTextW(state.queryBox, typed.c_str());
    SelectAllQueryText(state);
}

void ApplyLengthLimit(const SearchDialogState& state) {
    const std::uint32_t limit = TextTypeShown(state) ? state.maxQueryLength : kHexQueryLengthLimit;
    SendMessageW(state.queryBox, CB_LIMITTEXT, limit, 0);
    if (state.queryEdit != nullptr) SendMessageW(state.queryEdit, EM_LIMITTEXT, limit, 0);
    if (state.replaceBox != nullptr) {
        const bool text = KindShown(state.replaceTypeBox) == SearchKind::Text;
        SendMessageW(state.replaceBox, EM_LIMITTEXT, text ? state.maxQueryLength : kHexQueryLengthLimit, 0);
    }
}

// 420 pixels, or what the buttons of the row and the two check boxes need side by side in this language.
int SearchDialogClientWidth(const SearchDialogState& state) {
    const SearchDialogTexts& t = state.texts;
    HDC dc = GetDC(nullptr);
    if (dc == nullptr) return 420;
    HGDIOBJ old = SelectObject(dc, GetDialogFont());
    auto width = [dc](const std::wstring& text) {
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    };
    auto button = [&](const std::wstring& text) { return std::max(88, width(text) + 24) + 8; };
    const int buttons = state.replaceMode ? button(t.next) + button(t.replace) + button(t.replaceAll) + button(t.close)
                                          : button(t.previous) + button(t.next) + button(t.close);
    // A check box's square and gap need some 30 pixels besides the label; each box has half of the row.
    const int boxes = 2 * (std::max(width(t.matchCase), width(t.wrapAround)) + 40) + 16;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return std::max({420, buttons - 8 + 24, boxes + 24});
}

// A drop-down list of the two kinds, Hex first.
HWND CreateKindBox(HWND window, const SearchDialogTexts& t, int x, int y, int width, int id, SearchKind shown) {
    HWND box = CreateDialogChild(window, 0, L"ComboBox", L"", WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, x, y, width,
                                 240, id);
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.hexType.c_str()));
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.textType.c_str()));
    SendMessageW(box, CB_SETCURSEL, KindItem(shown), 0);
    return box;
}

void CreateQueryControls(HWND window, SearchDialogState& state) {
    const SearchDialogTexts& t = state.texts;
    const int w = state.clientWidth;
    CreateDialogChild(window, 0, L"STATIC", t.typeLabel, 0, 12, 12, w - 24, 20, 3101);
    state.typeBox = CreateKindBox(window, t, 12, 36, w - 24, kSearchTypeBoxId, state.kind);
    CreateDialogChild(window, 0, L"STATIC", t.queryLabel, 0, 12, 66, w - 24, 20, 3103);
    state.queryBox = CreateDialogChild(window, WS_EX_CLIENTEDGE, L"ComboBox", L"",
                                       WS_VSCROLL | WS_TABSTOP | CBS_AUTOHSCROLL | CBS_DROPDOWN, 12, 90, w - 24, 220,
                                       kSearchQueryBoxId);
}

void CreateReplaceControls(HWND window, SearchDialogState& state) {
    const SearchDialogTexts& t = state.texts;
    const int w = state.clientWidth;
    CreateDialogChild(window, 0, L"STATIC", t.replaceLabel, 0, 12, 124, w - 24, 20, 3113);
    // The type box as wide as its longer item, the replacement box takes the rest of the row.
    const int typeWidth =
        std::clamp(std::max(DialogTextWidth(window, t.hexType), DialogTextWidth(window, t.textType)) + 40, 128, 220);
    state.replaceTypeBox = CreateKindBox(window, t, 12, 148, typeWidth, kReplaceTypeBoxId, state.replacement.kind);
    state.replaceBox =
        CreateDialogChild(window, WS_EX_CLIENTEDGE, L"EDIT", state.replacement.text, WS_TABSTOP | ES_AUTOHSCROLL,
                          20 + typeWidth, 148, w - 32 - typeWidth, 24, kReplaceBoxId);
}

void CreateOptionBoxes(HWND window, SearchDialogState& state) {
    const SearchDialogTexts& t = state.texts;
    const int w = state.clientWidth, top = OptionsTop(state), half = (w - 24) / 2 - 8;
    state.matchCaseBox = CreateDialogChild(window, 0, L"BUTTON", t.matchCase, WS_TABSTOP | BS_AUTOCHECKBOX, 12, top,
                                           half, 20, kSearchMatchCaseId);
    state.wrapAroundBox = CreateDialogChild(window, 0, L"BUTTON", t.wrapAround, WS_TABSTOP | BS_AUTOCHECKBOX,
                                            12 + (w - 24) / 2 + 8, top, half, 20, kSearchWrapAroundId);
    SendMessageW(state.matchCaseBox, BM_SETCHECK, state.options.matchCase ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageW(state.wrapAroundBox, BM_SETCHECK, state.options.wrapAround ? BST_CHECKED : BST_UNCHECKED, 0);
}

struct RowButton {
    const std::wstring& label;
    DWORD style;
    int id;
    HWND& handle;
};

// The buttons right-aligned in one row, 8 pixels apart, and the note under them. Replace mode has no Previous:
// Find Next, Replace, Replace All and Close share the row. Tab order follows creation, from the left.
void CreateButtonRow(HWND window, SearchDialogState& state) {
    const SearchDialogTexts& t = state.texts;
    std::vector<RowButton> row =
        state.replaceMode ? std::vector<RowButton>{{t.next, BS_DEFPUSHBUTTON, IDOK, state.nextButton},
                                                   {t.replace, 0, kReplaceButtonId, state.replaceButton},
                                                   {t.replaceAll, 0, kReplaceAllButtonId, state.replaceAllButton}}
                          : std::vector<RowButton>{{t.previous, 0, kSearchPreviousId, state.previousButton},
                                                   {t.next, BS_DEFPUSHBUTTON, IDOK, state.nextButton}};
    row.push_back({t.close, 0, IDCANCEL, state.closeButton});
    // The font follows the system DPI while the layout is in fixed pixels: buttons grow to fit their
    // labels, right-aligned as at 96 DPI.
    std::vector<int> widths;
    int x = state.clientWidth - 12 + 8;
    for (const RowButton& button : row) {
        widths.push_back(std::max(88, DialogTextWidth(window, button.label) + 24));
        x -= widths.back() + 8;
    }
    const int top = OptionsTop(state) + 30;
    for (std::size_t i = 0; i < row.size(); ++i) {
        row[i].handle = CreateDialogChild(window, 0, L"BUTTON", row[i].label, WS_TABSTOP | row[i].style, x, top,
                                          widths[i], 26, row[i].id);
        x += widths[i] + 8;
    }
    state.note = CreateDialogChild(window, 0, L"STATIC", L"", SS_NOPREFIX, 12, top + 34, state.clientWidth - 24, 20,
                                   kSearchNoteId);
}

void RequestClose(SearchDialogState& state) {
    if (state.searching) {
        // The running search polls this between blocks.
        state.cancelRequested = true;
        return;
    }
    state.done = true;
    DestroyWindow(state.Window());
}

// A button's request waits for the end of the message; none while a search runs.
void Request(SearchDialogState& state, PendingRun run) {
    if (state.searching) return;
    ReadQuery(state);
    state.pending = run;
}

void EnableSearchControls(const SearchDialogState& state, bool enable) {
    for (HWND control :
         {state.typeBox, state.queryBox, state.previousButton, state.nextButton, state.matchCaseBox,
          state.wrapAroundBox, state.replaceTypeBox, state.replaceBox, state.replaceButton, state.replaceAllButton})
        if (control != nullptr && IsWindow(control)) EnableWindow(control, enable ? TRUE : FALSE);
    if (enable && state.matchCaseBox != nullptr && IsWindow(state.matchCaseBox)) EnableMatchCase(state);
}

void Run(const SearchDialogState& state, PendingRun run, HWND dialog) {
    const SearchDialogResult find{state.kind, state.query, state.options.matchCase, state.options.wrapAround};
    switch (run) {
    case PendingRun::FindNext:
    case PendingRun::FindPrevious:
        if (state.runSearch)
            state.runSearch(find, run == PendingRun::FindNext ? SearchDirection::Next : SearchDirection::Previous,
                            dialog);
        return;
    case PendingRun::ReplaceSelectedHit:
    case PendingRun::ReplaceAll:
        if (state.runReplace)
            state.runReplace(find, state.replacement,
                             run == PendingRun::ReplaceAll ? ReplaceScope::All : ReplaceScope::SelectedHit, dialog);
        return;
    case PendingRun::None:
        return;
    }
}

void RunPendingSearch(SearchDialogState& state) {
    const PendingRun run = std::exchange(state.pending, PendingRun::None);
    if (run == PendingRun::None) return;
    state.searching = true;
    state.cancelRequested = false;
    EnableSearchControls(state, false);
    Run(state, run, state.Window());
    state.searching = false;
    EnableSearchControls(state, true);
    if (state.queryBox != nullptr && IsWindow(state.queryBox)) SetFocus(state.queryBox);
}

} // namespace

bool SearchDialogState::OnCreate() {
    CreateQueryControls(window, *this);
    if (replaceMode) CreateReplaceControls(window, *this);
    CreateOptionBoxes(window, *this);
    CreateButtonRow(window, *this);

    SetWindowTextW(queryBox, initialQuery.c_str());
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    if (GetComboBoxInfo(queryBox, &info) != FALSE) queryEdit = info.hwndItem;
    ApplyDialogFont(window);
    FillHistory(*this);
    ApplyLengthLimit(*this);
    EnableMatchCase(*this);
    SelectAllQueryText(*this);
    SetFocus(queryBox);
    return true;
}

void SearchDialogState::OnCommand(UINT id, UINT code, HWND) {
    switch (id) {
    case IDOK:
        Request(*this, PendingRun::FindNext);
        return;
    case kSearchPreviousId:
        Request(*this, PendingRun::FindPrevious);
        return;
    case kReplaceButtonId:
        Request(*this, PendingRun::ReplaceSelectedHit);
        return;
    case kReplaceAllButtonId:
        Request(*this, PendingRun::ReplaceAll);
        return;
    case IDCANCEL:
        RequestClose(*this);
        return;
    case kSearchTypeBoxId:
        if (code != CBN_SELCHANGE) return;
        FillHistory(*this);
        ApplyLengthLimit(*this);
        EnableMatchCase(*this);
        return;
    case kReplaceTypeBoxId:
        if (code == CBN_SELCHANGE) ApplyLengthLimit(*this);
        return;
    case kSearchQueryBoxId:
        if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) ReadQuery(*this);
        return;
    case kSearchMatchCaseId:
    case kSearchWrapAroundId:
        ReadQuery(*this);
        return;
    default:
        return;
    }
}

bool SearchDialogState::OnKey(UINT key, LPARAM) {
    if (key != VK_ESCAPE) return false;
    RequestClose(*this);
    return true;
}

void SearchDialogState::OnClose() { RequestClose(*this); }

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

SearchOptions RunDialog(HWND owner, HINSTANCE instance, SearchDialogState& state) {
    if (!SearchDialogState::EnsureClass(kSearchDialogClassName, instance)) return state.options;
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
    state.replaceMode = true;
    state.runReplace = replace;
    return RunDialog(owner, instance, state);
}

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
    state->history = history;
    FillHistory(*state);
}

} // namespace ztr
