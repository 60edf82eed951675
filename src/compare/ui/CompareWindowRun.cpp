// The compare window's run: opening the second file, the worker and the ranges it finds, restarting after
// an edit, and the status line.
#include "compare/ui/CompareWindow.h"

#include "base/Win32ErrorText.h"
#include "base/WindowMessages.h"
#include "compare/CompareSource.h"
#include "i18n/NumberFormat.h"
#include "i18n/StringTable.h"

#include <commctrl.h>

namespace ztr {
namespace {

constexpr UINT kRetryMs = 100;
// The worker's messages come as fast as it frees a buffer; what it found is shown at a pace the eye follows,
// so that drawing it never slows the reads.
constexpr UINT kRefreshMs = 100;

} // namespace

bool CompareWindow::Compare(const std::wstring& path) {
    openError.clear();
    if (host.document == nullptr || !host.document->IsOpen()) return false;
    FileViewModel opened;
    if (!opened.Open(path)) {
        // As the program's other open errors: what failed, then which file and why in the system's words.
        const std::wstring reason = Win32ErrorText(GetLastError());
        openError = LookupText("compare.open_failed") + L"\r\n" + path;
        if (!reason.empty()) openError += L": " + reason;
        return false;
    }
    if (window == nullptr && !Create()) return false;
    StopWorker();
    views[1].SetDocument(nullptr);
    second.Swap(opened);
    views[0].SetDocument(host.document);
    views[1].SetDocument(&second);
    ApplyLook();
    SetWindowTextW(nameLabels[0], host.document->Path().c_str());
    SetWindowTextW(nameLabels[1], second.Path().c_str());
    if (!shown) {
        shown = true;
        FitWholeRows();
        ShowWindow(window, SW_SHOW);
    }
    SetForegroundWindow(window);
    SetFocus(views[0].Window());
    Start();
    NoteViewStates();
    return true;
}

void CompareWindow::SetMode(CompareMode value) {
    mode = value;
    if (modeBox != nullptr) SendMessageW(modeBox, CB_SETCURSEL, mode == CompareMode::Aligned ? 1 : 0, 0);
    if (shown) Start();
}

std::uint64_t CompareWindow::Edits() const {
    return views[0].EditCount() + (host.ownEdits ? host.ownEdits() : 0);
}

// Starts comparing anew; the owner may have to finish something first, and the start is then tried again.
bool CompareWindow::Start() {
    StopWorker();
    restartPending = false;
    KillTimer(window, kRestartTimer);
    KillTimer(window, kRetryTimer);
    // What the last compare found goes; the worker's list is cleared at its start, which changes its version.
    ranges.clear();
    rangesVersion = 0;
    walked.reset();
    for (int k = 0; k < 2; ++k) {
        marks[k].clear();
        views[k].SetMarkedRanges(&marks[k]);
    }
    if (list != nullptr) ListView_SetItemCountEx(list, 0, 0);
    if (host.document == nullptr || !second.IsOpen()) return false;
    if (host.begin && !host.begin()) {
        SetTimer(window, kRetryTimer, kRetryMs, nullptr);
        ShowStatus();
        return false;
    }
    running = true;
    editsSeen = Edits();
    leftEditsSeen = views[0].EditCount();
    ownEditsSeen = host.ownEdits ? host.ownEdits() : 0;
    worker.Start(window, SourceOf(*host.document), SourceOf(second), mode);
    if (!worker.Running()) Finish(); // the same file, a file changed already, no memory: ends at once
    else SetTimer(window, kRefreshTimer, kRefreshMs, nullptr);
    ShowStatus();
    return true;
}

void CompareWindow::StopWorker() {
    worker.Cancel();
    if (!running) return;
    running = false;
    KillTimer(window, kRefreshTimer);
    if (host.end) host.end();
}

void CompareWindow::Cancel() {
    StopWorker();
    TakeRanges();
    ShowStatus();
}

void CompareWindow::Finish() {
    TakeRanges();
    StopWorker();
    ShowStatus();
}

// An edit reads as stale whatever was found since the start: the worker stops at once, before it is
// handed another block of the changed document, and starts again once the edits pause.
void CompareWindow::ScheduleRestart() {
    StopWorker();
    restartPending = true;
    if (window != nullptr) SetTimer(window, kRestartTimer, kRestartDelayMs, nullptr);
    ShowStatus();
}

bool CompareWindow::NoteEdits() {
    const std::uint64_t now = Edits();
    if (now == editsSeen) return false;
    editsSeen = now;
    if (shown) ScheduleRestart();
    return true;
}

void CompareWindow::DocumentEdited() {
    if (window == nullptr || !shown || !host.ownEdits) return;
    const std::uint64_t own = host.ownEdits();
    if (own == ownEditsSeen) return;
    ownEditsSeen = own;
    views[0].RedrawAll();
    views[0].UpdateScrollBars();
    NoteEdits();
}

void CompareWindow::DocumentReplaced() { Hide(); }

std::optional<LRESULT> CompareWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Only the list's drawing: the window colours its labels and background itself.
    if (message == WM_NOTIFY)
        if (const auto themedResult = themed.Filter(message, wParam, lParam)) return themedResult;
    if (message == WM_APP_COMPARE_SERVICE) {
        ServiceWorker();
        return 0;
    }
    if (message == WM_APP_VIEW_CHANGED) {
        OnViewChanged();
        return 0;
    }
    return std::nullopt;
}

void CompareWindow::ServiceWorker() {
    if (!running) return;
    if (NoteEdits()) return; // never read an edited document into a running compare
    worker.Service();
    if (!worker.Running()) Finish();
}

void CompareWindow::OnTimer(UINT_PTR id) {
    if (id == kRefreshTimer) {
        if (!running) return;
        TakeRanges();
        ShowStatus();
        return;
    }
    if (id != kRestartTimer && id != kRetryTimer) return;
    KillTimer(window, id);
    Start();
}

// Brings the ranges up to what the worker found. The last range may have grown since the last look, so it
// is copied again; a list merged anew is copied whole.
void CompareWindow::TakeRanges() {
    std::size_t from = ranges.empty() ? 0 : ranges.size() - 1;
    ranges.resize(from);
    const std::uint32_t version = worker.CopyRanges(from, ranges);
    if (version != rangesVersion) {
        rangesVersion = version;
        from = 0;
        ranges.clear();
        worker.CopyRanges(0, ranges);
        walked.reset();
    }
    for (int k = 0; k < 2; ++k) {
        const DiffSide side = static_cast<DiffSide>(k);
        marks[k].resize(std::min(marks[k].size(), from));
        for (std::size_t i = marks[k].size(); i < ranges.size(); ++i)
            marks[k].push_back(MarkedRange{StartOn(ranges[i], side), LengthOn(ranges[i], side)});
        views[k].SetMarkedRanges(&marks[k]);
    }
    if (list != nullptr)
        ListView_SetItemCountEx(list, static_cast<int>(ranges.size()), LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
    if (window != nullptr) InvalidateRect(window, &barRect, FALSE);
}

std::wstring CompareWindow::StatusText() const {
    std::wstring text = RunText();
    if (!shown) return text;
    // Where both carets stand, so that the user sees the counterparts line up.
    const CompareStatus status = worker.Status();
    const unsigned digits = DiffOffsetDigits(status.sizeA, status.sizeB);
    return text + L"   " + LookupText("compare.offsets") + L" " + FormatHexOffset(views[0].Caret(), digits) + L" / " +
           FormatHexOffset(views[1].Caret(), digits);
}

std::wstring CompareWindow::RunText() const {
    const CompareStatus status = worker.Status();
    const std::wstring locale = StringTableLanguage();
    const std::wstring found = LookupText("compare.count") + L" " +
                               FormatNumber(locale, std::to_wstring(status.rangeCount), 0) + L"   " +
                               LookupText("compare.bytes") + L" " + FormatBytes(status.differingBytes, locale);
    if (restartPending) return LookupText("compare.restarting");
    switch (status.state) {
    case CompareState::Running: {
        const std::uint64_t total = status.sizeA + status.sizeB;
        const std::uint64_t percent = total == 0 ? 100 : (status.doneA + status.doneB) * 100 / total;
        return LookupText("compare.running") + L" " + std::to_wstring(percent) + L"%   " + found;
    }
    case CompareState::Finished:
        if (status.sameFile) return LookupText("compare.same_file");
        if (status.rangeCount == 0) return LookupText("compare.no_difference");
        return found;
    case CompareState::Cancelled: return LookupText("compare.cancelled") + L"   " + found;
    case CompareState::ChangedOnDisk: {
        const std::wstring path = status.failedSide == 1 ? second.Path() : host.document->Path();
        return LookupText("compare.changed_on_disk") + L" " + path;
    }
    case CompareState::ReadFailed: return LookupText("compare.read_failed");
    case CompareState::OutOfMemory: return LookupText("compare.out_of_memory");
    case CompareState::Idle: break;
    }
    return LookupText("compare.waiting");
}

void CompareWindow::ShowStatus() {
    if (window == nullptr || statusLabel == nullptr) return;
    std::wstring text = StatusText();
    EnableWindow(cancelButton, running);
    if (text == shownStatus) return;
    shownStatus = std::move(text);
    SetWindowTextW(statusLabel, shownStatus.c_str());
    if (host.statusChanged) host.statusChanged();
}

} // namespace ztr
