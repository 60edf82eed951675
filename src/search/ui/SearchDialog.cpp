/*
 * Builds and runs the modal dialog behind both the find and the replace command. RunSearchDialog
 * and RunReplaceDialog fill a SearchDialogState on their own stack, and RunDialog keeps it alive
 * until the window closes. A button press does no work itself: it copies the controls into the
 * state and leaves a PendingRun, which RunPendingSearch later hands to the caller's callback.
 * While that callback runs, the searching flag blocks new requests and turns a close into a cancel
 * request. The state, not the controls, holds what is returned, because the controls are gone by
 * then.
 */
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
// The label ids fill gaps between the control ids in the header and must stay distinct from them,
// since Layout finds each label by its id with GetDlgItem.
constexpr int kTypeLabelId = 3101;
constexpr int kQueryLabelId = 3103;
constexpr int kReplaceLabelId = 3113;

std::wstring WindowText(HWND window) {
    if (window == nullptr) return {};
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    // One extra character makes room for the terminating zero, which the resize below cuts off
    // again. For "4D 5A" the length is 5, the buffer 6 and the result 5 characters. The count
    // really copied decides, as the reported length may be larger than the text.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

// The type boxes list Hex, then Text: the Win32 item index of a kind and back.
WPARAM KindItem(SearchKind kind) { return kind == SearchKind::Text ? 1 : 0; }
// With nothing selected CB_GETCURSEL returns -1, which counts as Hex, like item 0.
SearchKind KindShown(HWND typeBox) {
    return SendMessageW(typeBox, CB_GETCURSEL, 0, 0) == 1 ? SearchKind::Text : SearchKind::Hex;
}
bool TextTypeShown(const SearchDialogState& state) { return KindShown(state.typeBox) == SearchKind::Text; }

// Copies the controls into the state, which is what the callbacks and the returned fields are
// built from. Request and RequestClose call it right before the values are used. The replacement
// controls exist in replace mode only, so they are read only there.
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

bool Checked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void Check(HWND box, bool on) { SendMessageW(box, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }

// A tick in either box switches the view at once; the boxes then show what the view took.
void ChangeEditState(SearchDialogState& state) {
    // The automatic check boxes have already toggled when the click arrives, so this is the state
    // the user wants. The callback may grant less: if both are ticked and it returns only
    // editable, the insert box is cleared again. Without a callback the ticks stand as they are.
    ReplaceEditState wanted{Checked(state.allowEditingBox), Checked(state.insertModeBox)};
    state.editState = state.setEditState ? state.setEditState(wanted) : wanted;
    // BM_SETCHECK sends no BN_CLICKED, so correcting the boxes does not lead back into this
    // function.
    Check(state.allowEditingBox, state.editState.editable);
    Check(state.insertModeBox, state.editState.insertMode);
}

// Case applies to text only: a hex query always matches exactly.
void EnableMatchCase(const SearchDialogState& state) {
    // Disabling leaves the tick in place, so the user's choice is back when the type returns to
    // text.
    EnableWindow(state.matchCaseBox, TextTypeShown(state) ? TRUE : FALSE);
}

void SelectAllQueryText(const SearchDialogState& state) {
    // Both messages take 0 to -1 as the whole text. The combo box message is the fallback for when
    // OnCreate could not get the inner edit control.
    if (state.queryEdit != nullptr)
        SendMessageW(state.queryEdit, EM_SETSEL, 0, -1);
    else
        SendMessageW(state.queryBox, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
}

void FillHistory(SearchDialogState& state) {
    // CB_RESETCONTENT also empties the edit part of the box, so the typed text is saved here and
    // put back once the list is filled.
    const std::wstring typed = WindowText(state.queryBox);
    SendMessageW(state.queryBox, CB_RESETCONTENT, 0, 0);
    // Only queries of the kind now shown are listed, which is why a change of type has to refill
    // the list.
    for (const auto& query : HistoryQueries(state.history, SearchKindName(KindShown(state.typeBox))))
        SendMessageW(state.queryBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(query.c_str()));
    SetWindowTextW(state.queryBox, typed.c_str());
    SelectAllQueryText(state);
}

void ApplyLengthLimit(const SearchDialogState& state) {
    // Text and hex have separate limits: 4096 bytes as hex take 8192 digits and 4095 spaces, 12287
    // characters. The limit holds for typing only; longer text already in the box is not cut when
    // the type changes.
    const std::uint32_t limit = TextTypeShown(state) ? state.maxQueryLength : kHexQueryLengthLimit;
    SendMessageW(state.queryBox, CB_LIMITTEXT, limit, 0);
    if (state.queryEdit != nullptr) SendMessageW(state.queryEdit, EM_LIMITTEXT, limit, 0);
    if (state.replaceBox != nullptr) {
        // The replacement has its own kind, so its limit can differ from the query's: a text query
        // may be replaced by hex bytes.
        const bool text = KindShown(state.replaceTypeBox) == SearchKind::Text;
        SendMessageW(state.replaceBox, EM_LIMITTEXT, text ? state.maxQueryLength : kHexQueryLengthLimit, 0);
    }
}

// A drop-down list of the two kinds, Hex first.
HWND CreateKindBox(HWND window, const SearchDialogTexts& t, int id, SearchKind shown) {
    HWND box = CreateDialogChild(window, 0, L"ComboBox", L"", WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 0, 0, 0, id);
    // The order of these two items must match KindItem and KindShown, which know the kinds only as
    // index 0 and 1.
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.hexType.c_str()));
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.textType.c_str()));
    SendMessageW(box, CB_SETCURSEL, KindItem(shown), 0);
    return box;
}

HWND CreateLabel(HWND window, const std::wstring& text, int id) {
    return CreateDialogChild(window, 0, L"STATIC", text, 0, 0, 0, 0, 0, id);
}

HWND CreateCheckBox(HWND window, const std::wstring& text, int id, bool checked) {
    // Like the other controls it starts with no position or size; Layout gives it both.
    HWND box = CreateDialogChild(window, 0, L"BUTTON", text, WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0, 0, 0, id);
    Check(box, checked);
    return box;
}

// Each label is created just before its box, so that its access key moves the focus there.
void CreateQueryControls(HWND window, SearchDialogState& state) {
    const SearchDialogTexts& t = state.texts;
    CreateLabel(window, t.typeLabel, kTypeLabelId);
    state.typeBox = CreateKindBox(window, t, kSearchTypeBoxId, state.kind);
    CreateLabel(window, t.queryLabel, kQueryLabelId);
    state.queryBox = CreateDialogChild(window, WS_EX_CLIENTEDGE, L"ComboBox", L"",
                                       WS_VSCROLL | WS_TABSTOP | CBS_AUTOHSCROLL | CBS_DROPDOWN, 0, 0, 0, 0,
                                       kSearchQueryBoxId);
}

// The replacement box comes right after its label and takes the row; its kind stands at the right.
void CreateReplaceControls(HWND window, SearchDialogState& state) {
    const SearchDialogTexts& t = state.texts;
    CreateLabel(window, t.replaceLabel, kReplaceLabelId);
    state.replaceBox = CreateDialogChild(window, WS_EX_CLIENTEDGE, L"EDIT", state.replacement.text,
                                         WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 0, 0, kReplaceBoxId);
    state.replaceTypeBox = CreateKindBox(window, t, kReplaceTypeBoxId, state.replacement.kind);
}

void CreateOptionBoxes(HWND window, SearchDialogState& state) {
    const SearchDialogTexts& t = state.texts;
    state.matchCaseBox = CreateCheckBox(window, t.matchCase, kSearchMatchCaseId, state.options.matchCase);
    state.wrapAroundBox = CreateCheckBox(window, t.wrapAround, kSearchWrapAroundId, state.options.wrapAround);
    // In the find form the two editing boxes keep their null handles, so code that serves both
    // forms has to test for null or for replaceMode.
    if (!state.replaceMode) return;
    state.allowEditingBox = CreateCheckBox(window, t.allowEditing, kReplaceAllowEditingId, state.editState.editable);
    state.insertModeBox = CreateCheckBox(window, t.insertMode, kReplaceInsertModeId, state.editState.insertMode);
}

// One button of the bottom row. The references point into the dialog state, so a row must not
// outlive it, and writing to handle sets the state's own member.
struct RowButton {
    const std::wstring& label;
    DWORD style;
    int id;
    HWND& handle;
};

// Replace mode has no Previous: Find Next, Replace, Replace All and Close share the row. Tab order follows
// creation, from the left.
std::vector<RowButton> ButtonRow(SearchDialogState& state) {
    // Creation and layout both take the row from here, so a button added to it is created,
    // measured and placed without further changes. Before creation the handles are still null.
    const SearchDialogTexts& t = state.texts;
    std::vector<RowButton> row =
        state.replaceMode ? std::vector<RowButton>{{t.next, BS_DEFPUSHBUTTON, IDOK, state.nextButton},
                                                   {t.replace, 0, kReplaceButtonId, state.replaceButton},
                                                   {t.replaceAll, 0, kReplaceAllButtonId, state.replaceAllButton}}
                          : std::vector<RowButton>{{t.previous, 0, kSearchPreviousId, state.previousButton},
                                                   {t.next, BS_DEFPUSHBUTTON, IDOK, state.nextButton}};
    row.push_back({t.close, 0, IDCANCEL, state.closeButton});
    return row;
}

void CreateButtonRow(HWND window, SearchDialogState& state) {
    // The row is a temporary that lives until the loop ends; the new handles survive because they
    // are stored through the reference into the state.
    for (RowButton& button : ButtonRow(state))
        button.handle = CreateDialogChild(window, 0, L"BUTTON", button.label, WS_TABSTOP | button.style, 0, 0, 0, 0,
                                          button.id);
    // SS_NOPREFIX shows an ampersand in the note as it is instead of underlining the next
    // character.
    state.note = CreateDialogChild(window, 0, L"STATIC", L"", SS_NOPREFIX, 0, 0, 0, 0, kSearchNoteId);
}

// Places a drop-down with room for `rows` items below it; returns the height of its closed box.
int PlaceDropDown(HWND box, int x, int y, int width, int rows, const DialogUnits& u) {
    // The height given to a drop-down includes its open list, while Windows sets the closed height
    // itself. That is why the closed height is measured after the move rather than calculated.
    MoveWindow(box, x, y, width, u.Y(kDialogEditHeight) + rows * u.height, TRUE);
    RECT r{};
    GetWindowRect(box, &r);
    return r.bottom - r.top;
}

} // namespace

// Everything in the dialog's units, as wide as the widest row of this language needs.
SIZE SearchDialogState::Layout() {
    const DialogUnits& u = Units();
    const HFONT font = Font();
    const int margin = u.X(kDialogMargin), top = u.Y(kDialogMargin), gap = u.X(kDialogGap);
    const int labelHeight = u.Y(kDialogLabelHeight), checkHeight = std::max(u.Y(kDialogCheckHeight), u.height + 2);
    const std::wstring kinds[] = {texts.hexType, texts.textType};
    const int kindWidth = DialogDropDownWidth(u, font, kinds, 2);

    std::vector<RowButton> row = ButtonRow(*this);
    std::vector<int> widths;
    // Starting one gap below zero leaves gaps only between the buttons: three of width 70 with a
    // gap of 6 give -6 + 3 * 76 = 222, which is 210 plus two gaps.
    int buttons = -gap;
    for (const RowButton& button : row) {
        widths.push_back(DialogButtonWidth(u, font, button.label));
        buttons += widths.back() + gap;
    }
    // Two check boxes share a row, each in its half.
    int boxes = std::max(DialogCheckBoxWidth(u, font, texts.matchCase), DialogCheckBoxWidth(u, font, texts.wrapAround));
    if (replaceMode)
        boxes = std::max({boxes, DialogCheckBoxWidth(u, font, texts.allowEditing),
                          DialogCheckBoxWidth(u, font, texts.insertMode)});
    int labels = 0;
    for (const std::wstring* label : {&texts.typeLabel, &texts.queryLabel, &texts.replaceLabel})
        labels = std::max<int>(labels, DialogTextSize(font, *label).cx);
    // The widest row decides. The last term keeps at least 80 horizontal units for the replacement
    // box beside its type box.
    const int width = std::max({u.X(236), buttons, 2 * boxes + gap, labels, kindWidth + gap + u.X(80)});

    int y = top;
    // Places a label at the running y and moves y to the box below it, so the calls must follow
    // the order from top to bottom.
    auto label = [&](int id) {
        MoveWindow(GetDlgItem(window, id), margin, y, width, labelHeight, TRUE);
        y += labelHeight + u.Y(2);
    };
    label(kTypeLabelId);
    y += PlaceDropDown(typeBox, margin, y, width, 3, u) + u.Y(kDialogGap);
    label(kQueryLabelId);
    y += PlaceDropDown(queryBox, margin, y, width, 10, u) + u.Y(kDialogGap);
    if (replaceMode) {
        label(kReplaceLabelId);
        // The type box goes first because its measured closed height is also the height of the
        // edit box to its left.
        const int fieldHeight = PlaceDropDown(replaceTypeBox, margin + width - kindWidth, y, kindWidth, 3, u);
        MoveWindow(replaceBox, margin, y, width - kindWidth - gap, fieldHeight, TRUE);
        y += fieldHeight + u.Y(kDialogGap);
    }
    // The right box is placed from the right edge, so an odd pixel widens the middle gap: width
    // 301 and gap 6 give halves of 147 with 7 between them.
    const int half = (width - gap) / 2;
    auto boxRow = [&](HWND left, HWND right) {
        MoveWindow(left, margin, y, half, checkHeight, TRUE);
        MoveWindow(right, margin + width - half, y, half, checkHeight, TRUE);
        y += checkHeight + u.Y(2);
    };
    boxRow(matchCaseBox, wrapAroundBox);
    if (replaceMode) boxRow(allowEditingBox, insertModeBox);
    y += u.Y(kDialogGap);

    // Right-aligned, in creation order.
    int x = margin + width - buttons;
    const int buttonHeight = u.Y(kDialogButtonHeight);
    for (std::size_t i = 0; i < row.size(); ++i) {
        MoveWindow(row[i].handle, x, y, widths[i], buttonHeight, TRUE);
        x += widths[i] + gap;
    }
    y += buttonHeight + u.Y(kDialogGap);
    // Room for two lines: a wrapped note or the count of replacements with what was left.
    MoveWindow(note, margin, y, width, 2 * labelHeight, TRUE);
    y += 2 * labelHeight + top;
    return SIZE{width + 2 * margin, y};
}

namespace {

void RequestClose(SearchDialogState& state) {
    if (state.searching) {
        // The running search polls this between blocks.
        state.cancelRequested = true;
        // The window stays open after a cancelled search; it takes another close, once the search
        // has returned, to leave the dialog.
        return;
    }
    // What was left in the fields is what the next opening shows.
    ReadQuery(state);
    // The fields must be read before this point, as DestroyWindow takes the child controls with it
    // and their text would be lost.
    state.done = true;
    DestroyWindow(state.Window());
}

// A button's request waits for the end of the message; none while a search runs.
void Request(SearchDialogState& state, PendingRun run) {
    // The running search pumps messages, so a click can still arrive here; it is dropped, not
    // queued.
    if (state.searching) return;
    ReadQuery(state);
    // There is one slot only: a second request made before the first has started replaces it.
    state.pending = run;
}

// The Close button is left out on purpose of the list, as it is the way to cancel a running
// search. Controls of the other form are null and skipped, and IsWindow covers a dialog destroyed
// while the search ran.
void EnableSearchControls(const SearchDialogState& state, bool enable) {
    for (HWND control :
         {state.typeBox, state.queryBox, state.previousButton, state.nextButton, state.matchCaseBox,
          state.wrapAroundBox, state.replaceTypeBox, state.replaceBox, state.replaceButton, state.replaceAllButton,
          state.allowEditingBox, state.insertModeBox})
        if (control != nullptr && IsWindow(control)) EnableWindow(control, enable ? TRUE : FALSE);
    // The loop has just enabled every control, so the rule that hex queries have no case option
    // must be applied again.
    if (enable && state.matchCaseBox != nullptr && IsWindow(state.matchCaseBox)) EnableMatchCase(state);
}

void Run(const SearchDialogState& state, PendingRun run, HWND dialog) {
    // The query is copied, so the callback works on the values read at the click. A callback that
    // was not set makes the request do nothing.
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
    // The request is taken out before it runs, so it runs once even if messages are pumped
    // meanwhile.
    const PendingRun run = std::exchange(state.pending, PendingRun::None);
    if (run == PendingRun::None) return;
    state.searching = true;
    // A cancel left from an earlier run would otherwise stop this one at its first poll.
    state.cancelRequested = false;
    EnableSearchControls(state, false);
    Run(state, run, state.Window());
    state.searching = false;
    EnableSearchControls(state, true);
    // The controls were disabled during the run, so the focus is put back where the next query is
    // typed. The callback may have outlasted the window, hence the check.
    if (state.queryBox != nullptr && IsWindow(state.queryBox)) SetFocus(state.queryBox);
}

} // namespace

bool SearchDialogState::OnCreate() {
    PrepareFont();
    CreateQueryControls(window, *this);
    if (replaceMode) CreateReplaceControls(window, *this);
    CreateOptionBoxes(window, *this);
    CreateButtonRow(window, *this);

    // The text goes in before FillHistory, which treats it as typed text and keeps it, and before
    // the length limit, which therefore does not shorten it.
    SetWindowTextW(queryBox, initialQuery.c_str());
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    // If this fails, queryEdit stays null and the helpers fall back to messages to the combo box.
    if (GetComboBoxInfo(queryBox, &info) != FALSE) queryEdit = info.hwndItem;
    // Layout moves the controls by handle and id, so all of them must exist by now.
    Arrange();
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
        // Opening or closing the list also sends notifications; only a new selection matters. The
        // box already reports the new item at this point, so the three calls below work with the
        // new kind.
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
    case kReplaceAllowEditingId:
    case kReplaceInsertModeId:
        if (code == BN_CLICKED) ChangeEditState(*this);
        return;
    default:
        return;
    }
}

// Escape takes the same way as the Close button: during a search it only asks for a cancel.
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
    // If the window class cannot be registered no dialog appears, and the caller gets its options
    // back unchanged.
    if (!SearchDialogState::EnsureClass(kSearchDialogClassName, instance)) return state.options;
    state.RunModal({kSearchDialogClassName, kStyle, kExStyle}, owner, instance, state.texts.title, SIZE{1, 1},
                   [&state] { RunPendingSearch(state); });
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
    // Only the options are returned; the kind and the query reach the caller through the callback
    // with each search.
    state.kind = initialKind;
    return RunDialog(owner, instance, state);
}

ReplaceDialogFields RunReplaceDialog(HWND owner, HINSTANCE instance, const SearchDialogTexts& texts,
                                     const std::vector<SearchHistoryEntry>& history, std::uint32_t maxQueryLength,
                                     const ReplaceDialogFields& initial, const SearchCallback& search,
                                     const ReplaceCallback& replace, const ReplaceEditCallback& setEditState) {
    SearchDialogState state;
    SetUp(state, texts, history, maxQueryLength, initial.options, search);
    state.replaceMode = true;
    state.initialQuery = initial.query;
    state.kind = initial.kind;
    // The query is also set in the state itself, so that the caller gets its own fields back if
    // the dialog never opens.
    state.query = initial.query;
    state.replacement = initial.replacement;
    state.editState = initial.editState;
    state.runReplace = replace;
    state.setEditState = setEditState;
    ReplaceDialogFields left;
    // The dialog runs inside this call. The fields below must be read after it, when RequestClose
    // has stored their last values.
    left.options = RunDialog(owner, instance, state);
    left.kind = state.kind;
    left.query = state.query;
    left.replacement = state.replacement;
    left.editState = state.editState;
    return left;
}

SearchDialogState* SearchDialogStateOf(HWND dialog) {
    if (dialog == nullptr || IsWindow(dialog) == FALSE) return nullptr;
    wchar_t className[64] = {};
    // The class is checked before DialogState is asked, so a window of another class gives null
    // instead of a state of the wrong type.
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
    // The refill also selects the typed text, and it works during a search too, as a disabled box
    // still takes messages.
    FillHistory(*state);
}

} // namespace ztr
