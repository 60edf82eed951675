// The compare window "Zantor.Compare": the document and a second file side by side in two hex views, their
// differences tinted in both, a bar of where they lie in the whole file, a list of them, and the compare
// itself running on a worker while the views stay usable.
#pragma once

#include "base/GdiObjects.h"
#include "base/WindowMessages.h"
#include "compare/CompareWorker.h"
#include "compare/DiffNavigation.h"
#include "document/EditableDocument.h"
#include "document/FileViewModel.h"
#include "encoding/EncodingCatalog.h"
#include "hexview/HexView.h"
#include "hexview/MarkedRanges.h"
#include "ui/ThemeColours.h"
#include "ui/ThemedControls.h"
#include "ui/WindowBase.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ztr {

inline constexpr wchar_t kCompareClassName[] = L"Zantor.Compare";

// How the main view looks; both views of the compare follow it.
struct CompareLook {
    EncodingId encoding = EncodingId::Ascii;
    Theme theme = Theme::CoolSlate;
    std::wstring fontFamily = L"Consolas";
    float fontSize = 10.0f;
    bool bold = false;
    bool italic = false;
    bool editable = true; // the main view's read-only mode holds in the left view too
};

struct CompareHost {
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    EditableDocument* document = nullptr; // the main window's: the left view edits it, with its undo
    std::function<CompareLook()> look;
    // The compare begins and ends as the owner's activity; false from begin: it may not start now.
    std::function<bool()> begin;
    std::function<void()> end;
    std::function<void()> edited;            // the left view changed the document
    std::function<std::uint64_t()> ownEdits; // edits made elsewhere (the main view), a count that goes up
    std::function<void()> statusChanged;     // the status line says something new
    // False while something else has the document to itself (a save, a search): keys to the views wait.
    std::function<bool()> mayEdit;
};

class CompareWindow : public WindowBase<CompareWindow> {
public:
    static constexpr UINT kRestartDelayMs = 300; // after the last edit

    CompareWindow() = default;
    ~CompareWindow();

    void SetHost(CompareHost newHost) { host = std::move(newHost); }
    // Opens `path` read-only, shows the window and compares it with the document. False when the file
    // cannot be opened; OpenError() then says which file and why.
    bool Compare(const std::wstring& path);
    const std::wstring& OpenError() const { return openError; }
    void SetMode(CompareMode mode);
    void SetLinked(bool linked);
    // F6 and Shift+F6: selects the next or previous difference in both views; false when there is none.
    bool GoToNext();
    bool GoToPrevious();
    // Puts the left caret at the part of the whole file (0 to 1) and the right one at its counterpart.
    void JumpToFraction(double fraction);
    // Selects the difference of that row of the list in both views.
    bool ChooseRow(std::size_t row);
    void ShowList(bool show);
    std::wstring ListText() const;
    bool CopyList();
    void Cancel();
    // The main view edited the document or moved through its history.
    void DocumentEdited();
    // The document was closed or another opened: the compare belongs to the old one.
    void DocumentReplaced();
    void ApplyLook();
    void Relabel();
    void Destroy();

    bool Shown() const { return shown; }
    bool Running() const { return running; }
    CompareMode Mode() const { return mode; }
    bool Linked() const { return linked; }
    bool RestartPending() const { return restartPending; }
    CompareStatus Status() const { return worker.Status(); }
    const std::vector<DiffRange>& Ranges() const { return ranges; }
    const std::vector<MarkedRange>& Marks(DiffSide side) const { return marks[static_cast<int>(side)]; }
    HexView& Left() { return views[0]; }
    HexView& Right() { return views[1]; }
    HWND List() const { return list; }
    HWND StatusLabel() const { return statusLabel; }
    HWND ModeBox() const { return modeBox; }
    HWND LinkBox() const { return linkBox; }
    HWND CancelButton() const { return cancelButton; }
    // What the compare found or does now, then where both carets stand.
    std::wstring StatusText() const;
    std::wstring RunText() const;
    RECT BarRect() const { return barRect; }
    // One view above the other: the screen is too narrow for two views of whole rows side by side.
    bool Stacked() const { return stacked; }

private:
    friend class WindowBase<CompareWindow>;
    static constexpr UINT_PTR kRestartTimer = 1; // the pause after an edit
    static constexpr UINT_PTR kRetryTimer = 2;   // the owner could not let it start yet
    static constexpr UINT_PTR kRefreshTimer = 3; // what the running compare found so far, shown
    // CompareWindow.cpp: the window, its controls and their layout.
    bool Create();
    bool CreateControls();
    void Layout();
    void FitWholeRows();
    int WholeRowWidth() const;
    void LayOutToolbar(int margin, int row, int width);
    void Hide();
    void OnSize(UINT, int, int) { Layout(); }
    void OnDpiChanged(UINT newDpi);
    void AfterDpiChanged() { Layout(); }
    void OnClose() { Hide(); }
    void OnDestroy();
    void OnPaint(HDC dc, const RECT& area);
    void OnLeftDown(POINT point, UINT keys, bool doubleClick);
    void OnCommand(UINT id, UINT code, HWND control);
    std::optional<LRESULT> OnNotify(const NMHDR& header);
    std::optional<LRESULT> OnControlColour(HDC dc, HWND control);
    static LRESULT CALLBACK ViewKeys(HWND view, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR self);
    bool OnViewKey(int side, UINT key);

    // CompareWindowRun.cpp: the worker, the ranges it found, the status line.
    bool Start();
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);
    void ServiceWorker();
    void TakeRanges();
    void Finish();
    void ShowStatus();
    std::uint64_t Edits() const;
    // True when the document was edited since last seen; a new compare is then on its way.
    bool NoteEdits();
    void ScheduleRestart();
    void StopWorker();

    // CompareWindowLinks.cpp: moving the views together, going to differences, the bar.
    struct ViewState {
        std::uint64_t top = 0;
        std::uint64_t caret = 0;
        bool operator==(const ViewState&) const = default;
    };
    ViewState StateOf(int side) const;
    void OnViewChanged();
    void Follow(int from);
    void NoteViewStates();
    std::uint64_t Counterpart(int from, std::uint64_t offset) const;
    void ShowDifference(std::size_t index);
    void SelectOn(int side, std::uint64_t start, std::uint64_t length);
    void PaintBar(HDC dc);

    CompareHost host;
    CompareWorker worker{WM_APP_COMPARE_SERVICE};
    FileViewModel second;
    HexView views[2];
    CompareMode mode = CompareMode::Aligned; // one inserted byte must not make the rest of a file differ
    bool linked = true;
    bool shown = false;
    bool running = false;        // as the owner's activity: between begin and end
    bool restartPending = false; // an edit came: a new compare starts after the delay
    bool listShown = false;
    std::uint64_t editsSeen = 0;
    std::uint64_t leftEditsSeen = 0;
    std::uint64_t ownEditsSeen = 0;
    std::wstring shownStatus;
    std::wstring openError;
    std::vector<DiffRange> ranges; // what the worker found, copied from it
    std::uint32_t rangesVersion = 0;
    std::vector<MarkedRange> marks[2];
    std::optional<std::size_t> walked; // the difference F6 went to last
    ViewState shownStates[2];
    std::wstring cellText;
    RECT barRect{};
    bool stacked = false;

    HWND modeBox = nullptr;
    HWND linkBox = nullptr;
    HWND previousButton = nullptr;
    HWND nextButton = nullptr;
    HWND listBox = nullptr;
    HWND copyButton = nullptr;
    HWND cancelButton = nullptr;
    HWND nameLabels[2] = {nullptr, nullptr};
    HWND list = nullptr;
    HWND statusLabel = nullptr;
    UniqueFont font;
    UniqueBrush background;
    ThemedControls themed; // the differences list in the theme's colours
};

} // namespace ztr
