// One search run from the search dialog: query conversion, history, start, progress and report.
#pragma once

#include "encoding/EncodingCatalog.h"
#include "document/IEditableDocument.h"
#include "search/SearchEngine.h"
#include "search/ui/SearchDialog.h"
#include "settings/AppSettings.h"

#include <windows.h>

#include <functional>
#include <string>

namespace ztr {

class HexView;

// What a search needs of the main window. The shell fills it in; every callback may be empty.
struct SearchHost {
    const IReadOnlyDocument* document = nullptr;
    IEditableDocument* editable = nullptr;   // the same document, for replacing
    HexView* view = nullptr;                 // caret and selection in, the hit's selection out
    EncodingId encoding = EncodingId::Ascii; // the encoding current when the dialog opened
    AppSettings* settings = nullptr;         // holds the search history
    std::function<void()> saveSettings;
    // The search running flag and the progress text shown in the status bar meanwhile.
    std::function<void(bool running, const std::wstring& progressText)> setSearchState;
    std::function<void()> updateStatus;
    HWND statusBar = nullptr;
    std::function<void()> pumpMessages; // PumpPendingMessages
    // Replaces MessageBoxW (owner, text, caption, type) when set.
    std::function<void(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)> showMessage;
    // Switches the document between read-only and editable as the menu command does; the view alone when empty.
    std::function<void()> toggleReadOnly;
    // A count in the user's number format; decimal digits when empty.
    std::function<std::wstring(std::uint64_t)> formatCount;
};

// Adds an accepted query to the settings' history (appVersion set) and writes the settings.
void AddSearchHistory(SearchHost& host, const std::wstring& kind, const std::wstring& query);

// Runs one Next or Previous search; dialog is the open search dialog (or null). Errors and "not found"
// are reported by message box on the dialog; a hit is selected in the view.
SearchOutcome RunSearch(SearchHost& host, const SearchDialogResult& result, SearchDirection direction, HWND dialog);

// The action of the find command: runs the search dialog until it is closed.
void ShowSearchDialog(SearchHost& host, HWND owner, HINSTANCE instance);

// The selected hit: replaces the selection when it is a hit, then selects the next hit. All: every hit in
// the document, as one undo step, with progress and cancel like a search. Refused with a message in
// read-only mode, and in overwrite mode when the replacement's length differs.
void RunReplace(SearchHost& host, const SearchDialogResult& find, const ReplaceRequest& replace, ReplaceScope scope,
                HWND dialog);
// The action of the replace command: runs the dialog in its replace form until it is closed.
void ShowReplaceDialog(SearchHost& host, HWND owner, HINSTANCE instance);

// The text query length limit of the dialog for an encoding: 2048 for the double-byte and UTF-16 ones.
std::uint32_t SearchQueryLengthLimit(EncodingId encoding);

} // namespace ztr
