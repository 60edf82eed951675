// The strings window "Zantor.Strings": the runs of printable characters of the document or the selection,
// listed while a worker finds them, filtered by a text; choosing a row selects its bytes in the hex view.
#pragma once

#include "analysis/StringList.h"
#include "analysis/StringsText.h"
#include "analysis/StringsWorker.h"
#include "base/GdiObjects.h"
#include "base/WindowMessages.h"
#include "document/IReadOnlyDocument.h"
#include "ui/ThemedControls.h"
#include "ui/WindowBase.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <optional>
#include <string>
#include <vector>

namespace ztr {

inline constexpr wchar_t kStringsClassName[] = L"Zantor.Strings";

struct StringsHost {
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    const IReadOnlyDocument* document = nullptr;
    std::function<void(std::uint64_t offset, std::uint64_t length)> select; // a row was chosen
    // False while something else must have the document to itself (a save): the search waits meanwhile.
    std::function<bool()> canRead;
    std::function<void()> arrange;               // its place among the side windows, before it shows or hides
    std::function<void(bool shown)> shownChanged; // opened or closed by the user
};

// A string's row: its offset in hexadecimal, its encoding's name and its text.
std::wstring StringsCell(const FoundString& found, int column, const std::string& text);
// The rows of `list` (all, or those `rows` names), one a line: offset, encoding and text separated by
// tabs, handed to `write` a line at a time; the texts are read through `reader`.
void WriteStringsLines(const StringList& list, const std::vector<std::size_t>* rows, StringTextReader& reader,
                       const std::function<void(const std::wstring&)>& write);
// The characters WriteStringsLines writes, known from the list without reading the texts.
std::uint64_t StringsLinesLength(const StringList& list, const std::vector<std::size_t>* rows);
// Whether text contains filter, ignoring the case of ASCII letters; an empty filter matches everything.
bool StringMatchesFilter(const std::string& text, const std::wstring& filter);

class StringsWindow : public WindowBase<StringsWindow> {
public:
    StringsWindow() = default;
    ~StringsWindow();

    void SetHost(StringsHost newHost);
    // Shows the window and searches length bytes from offset anew; activate: the list takes the focus.
    bool Search(std::uint64_t offset, std::uint64_t length, bool activate = true);
    void Cancel();
    // The document was closed or another opened: what was found belongs to the old one.
    void DocumentReplaced();
    void Relabel();
    void SetTheme(Theme theme) { themed.SetTheme(theme); }
    void Destroy();

    bool Shown() const { return shown; }
    bool Running() const { return worker.Running(); }
    StringsStatus Status() const { return worker.Status(); }
    HWND List() const { return list; }
    HWND FilterBox() const { return filterBox; }
    HWND CancelButton() const { return cancelButton; }
    HWND CopyButton() const { return copyButton; }
    HWND StatusLabel() const { return statusLabel; }
    std::size_t RowCount() const { return filter.empty() ? all.Size() : visible.size(); }
    FoundString Row(std::size_t row) const { return all.At(Index(row)); }
    // The row's text, read from the document.
    std::string RowText(std::size_t row);
    // Selects the row's string in the hex view.
    bool ChooseRow(std::size_t row);
    // The rows shown, one a line: offset, encoding and text separated by tabs.
    std::wstring ListText();
    bool CopyList();
    // Bytes the list of found strings holds.
    std::size_t ListMemory() const { return all.MemoryBytes() + visible.capacity() * sizeof(std::size_t); }

private:
    friend class WindowBase<StringsWindow>;
    bool Create();
    void Layout();
    std::size_t Index(std::size_t row) const { return filter.empty() ? row : visible[row]; }
    bool MayRead() const { return !host.canRead || host.canRead(); }
    void Forget();
    void Take();
    // Adds the rows from `from` on that match the filter to `visible`.
    void MatchRows(std::size_t from);
    void UpdateItemCount(DWORD flags);
    void ApplyFilter();
    bool CopyStreamed();
    void ShowStatus();
    void Hide();
    void OnSize(UINT, int, int) { Layout(); }
    void OnDpiChanged(UINT newDpi);
    void AfterDpiChanged() { Layout(); }
    void OnClose() { Hide(); }
    void OnExitSizeMove() {
        if (host.arrange) host.arrange();
    }
    void OnDestroy();
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);
    void ServiceWorker();
    void OnCommand(UINT id, UINT code, HWND control);
    std::optional<LRESULT> OnNotify(const NMHDR& header);

    StringsHost host;
    StringsWorker worker{WM_APP_STRINGS_SERVICE};
    HWND list = nullptr;
    HWND filterLabel = nullptr;
    HWND filterBox = nullptr;
    HWND copyButton = nullptr;
    HWND cancelButton = nullptr;
    HWND statusLabel = nullptr;
    UniqueFont font;
    ThemedControls themed;
    bool shown = false;
    StringList all;                    // in the order found
    std::vector<FoundString> taken;    // what the worker handed over, on its way into `all`
    std::vector<std::size_t> visible;  // with a filter, the indexes into all of the rows that match it
    StringTextReader cellReader{nullptr, 0}; // the rows the list view shows, each read as it is asked for
    StringTextReader streamReader;     // the filter and Copy, which go through the whole list
    bool outOfMemory = false;
    bool filterStale = false; // the filter waits for the document to be readable again
    bool cellsStale = false;  // texts were left out while the document was another's
    std::wstring filter;
    std::wstring cellText; // the text handed to the list view for one cell
};

} // namespace ztr
