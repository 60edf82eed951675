// The modal search dialog: type, query with its history, Previous, Next and Close.
#pragma once

#include "search/SearchEngine.h"
#include "settings/AppSettings.h"
#include "ui/ModalDialog.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ztr {

inline constexpr wchar_t kSearchDialogClassName[] = L"Zantor.SearchDialog";
inline constexpr int kSearchTypeBoxId = 3102;
inline constexpr int kSearchQueryBoxId = 3104;
inline constexpr int kSearchPreviousId = 3105;
inline constexpr int kSearchMatchCaseId = 3106;
inline constexpr int kSearchWrapAroundId = 3107;
inline constexpr int kSearchNoteId = 3108;
inline constexpr int kReplaceTypeBoxId = 3109;
inline constexpr int kReplaceBoxId = 3110;
inline constexpr int kReplaceButtonId = 3111;
inline constexpr int kReplaceAllButtonId = 3112;
inline constexpr int kReplaceAllowEditingId = 3114;
inline constexpr int kReplaceInsertModeId = 3115;
// Room for 4096 bytes written as pairs with separating spaces.
inline constexpr std::uint32_t kHexQueryLengthLimit = 12287;

struct SearchDialogTexts {
    std::wstring title;
    std::wstring typeLabel;
    std::wstring queryLabel;
    std::wstring close;
    std::wstring previous;
    std::wstring next;
    std::wstring hexType;
    std::wstring textType;
    std::wstring matchCase;
    std::wstring wrapAround;
    std::wstring replaceLabel; // replace mode only
    std::wstring replace;
    std::wstring replaceAll;
    std::wstring allowEditing; // replace mode only: the view's read-only switch and edit mode
    std::wstring insertMode;
};

struct SearchOptions {
    bool matchCase = true;
    bool wrapAround = false;
};

// Runs one search for the dialog; the window is the open dialog (owner of the message boxes).
using SearchCallback = std::function<void(const SearchDialogResult&, SearchDirection, HWND dialog)>;

// What replaces the hits: text in the search encoding or hexadecimal bytes, as typed (empty deletes).
struct ReplaceRequest {
    SearchKind kind = SearchKind::Hex;
    std::wstring text;
};
// What Replace works on: the selected hit (then the next one is found) or every hit in the document.
enum class ReplaceScope : std::uint8_t { SelectedHit, All };
using ReplaceCallback =
    std::function<void(const SearchDialogResult&, const ReplaceRequest&, ReplaceScope scope, HWND dialog)>;

// The view's editing state as the replace form shows and switches it: replacing needs editing, and a
// replacement of another length needs insert mode, while the modal dialog keeps the menu and keys away.
struct ReplaceEditState {
    bool editable = false;
    bool insertMode = false;
};
// Applies what the user ticked and returns the state the view then has.
using ReplaceEditCallback = std::function<ReplaceEditState(const ReplaceEditState& wanted)>;

// What a button asked for; it runs between messages rather than inside the click, as a search pumps messages.
enum class PendingRun : std::uint8_t { None, FindNext, FindPrevious, ReplaceSelectedHit, ReplaceAll };

// The open dialog: what the search run and the tests read of it is public, its handlers are not.
struct SearchDialogState : DialogWindow<SearchDialogState> {
    SearchDialogTexts texts;
    std::wstring initialQuery;
    std::vector<SearchHistoryEntry> history; // a copy, refreshed after every accepted query
    SearchKind kind = SearchKind::Hex;
    std::wstring query;                  // the query box's text as last read
    std::uint32_t maxQueryLength = 4096; // for text queries
    SearchOptions options;
    bool replaceMode = false;
    ReplaceRequest replacement; // the replace controls as last read
    PendingRun pending = PendingRun::None;
    bool searching = false;
    bool cancelRequested = false;
    HWND typeBox = nullptr;
    HWND queryBox = nullptr;
    HWND queryEdit = nullptr;
    HWND previousButton = nullptr;
    HWND nextButton = nullptr;
    HWND closeButton = nullptr;
    HWND matchCaseBox = nullptr;
    HWND wrapAroundBox = nullptr;
    HWND note = nullptr; // says that the last search wrapped around, or how many were replaced
    HWND replaceTypeBox = nullptr;
    HWND replaceBox = nullptr;
    HWND replaceButton = nullptr;
    HWND replaceAllButton = nullptr;
    HWND allowEditingBox = nullptr;
    HWND insertModeBox = nullptr;
    ReplaceEditState editState;
    SearchCallback runSearch;
    ReplaceCallback runReplace;
    ReplaceEditCallback setEditState;

    SIZE Layout();

private:
    friend class WindowBase<SearchDialogState>;
    friend class DialogWindow<SearchDialogState>;
    bool OnCreate();
    void OnCommand(UINT id, UINT code, HWND control);
    bool OnKey(UINT key, LPARAM);
    void OnClose();
};

// Shows the dialog over the owner and runs it until it is closed; the options as they were left.
// The dialog opens on initialKind with initialQuery selected, so that typing replaces it.
SearchOptions RunSearchDialog(HWND owner, HINSTANCE instance, const SearchDialogTexts& texts,
                              const std::wstring& initialQuery, const std::vector<SearchHistoryEntry>& history,
                              std::uint32_t maxQueryLength, const SearchOptions& options,
                              const SearchCallback& callback, SearchKind initialKind = SearchKind::Hex);

// What the replace form opens with and what it was left with.
struct ReplaceDialogFields {
    SearchKind kind = SearchKind::Hex;
    std::wstring query;
    ReplaceRequest replacement;
    SearchOptions options;
    ReplaceEditState editState;
};

// The same dialog with a replacement, the Replace and Replace All buttons (no Previous) and the view's editing
// switches; returns the fields as they were left.
ReplaceDialogFields RunReplaceDialog(HWND owner, HINSTANCE instance, const SearchDialogTexts& texts,
                                     const std::vector<SearchHistoryEntry>& history, std::uint32_t maxQueryLength,
                                     const ReplaceDialogFields& initial, const SearchCallback& search,
                                     const ReplaceCallback& replace, const ReplaceEditCallback& setEditState = {});

// The state of an open search dialog; null for any other window.
SearchDialogState* SearchDialogStateOf(HWND dialog);
// Replaces the dialog's history copy and refills its drop-down, keeping the typed text.
void SetSearchDialogHistory(HWND dialog, const std::vector<SearchHistoryEntry>& history);
// The line under the buttons (empty hides it): that the last search wrapped around.
void SetSearchDialogNote(HWND dialog, const std::wstring& text);

} // namespace ztr
