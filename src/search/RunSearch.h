// One search run from the search dialog: query conversion, history, start, progress and report.
#pragma once

#include "encoding/EncodingCatalog.h"
#include "search/SearchEngine.h"
#include "settings/AppSettings.h"

#include <windows.h>

#include <functional>
#include <string>

namespace ztr {

class HexView;

// What a search needs of the main window. The shell fills it in; every callback may be empty.
struct SearchHost {
    const IReadOnlyDocument* document = nullptr;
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
};

// Adds an accepted query to the settings' history (appVersion set) and writes the settings.
void AddSearchHistory(SearchHost& host, const std::wstring& kind, const std::wstring& query);

// Runs one Next or Previous search; dialog is the open search dialog (or null). Errors and "not found"
// are reported by message box on the dialog; a hit is selected in the view.
SearchOutcome RunSearch(SearchHost& host, const SearchDialogResult& result, SearchDirection direction, HWND dialog);

// The action of the find command: runs the search dialog until it is closed.
void ShowSearchDialog(SearchHost& host, HWND owner, HINSTANCE instance);

// The text query length limit of the dialog for an encoding: 2048 for the double-byte and UTF-16 ones.
std::uint32_t SearchQueryLengthLimit(EncodingId encoding);

} // namespace ztr
