// The title, the status bar texts and the progress reports of long operations.
#include "app/AppWindow.h"

#include "app/MessagePump.h"
#include "app/StatusBar.h"
#include "encoding/EncodingCatalog.h"
#include "i18n/StringTable.h"

#include <commctrl.h>

#include <cmath>

namespace ztr {
namespace {

constexpr UINT_PTR kTimerStatusMessage = 1;
constexpr UINT kStatusMessageMs = 5000;
constexpr UINT kClipboardMessageMs = 4000;

// File name part of a path: after the last backslash or slash.
std::wstring FileNamePart(const std::wstring& path) {
    auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// What the message area says while a transfer runs: the paste's two steps, or the copy's and cut's reading
// and then the one publish.
const char* ClipboardProgressKey(ClipboardOperation operation, bool committing) {
    if (operation == ClipboardOperation::Paste) return committing ? "status.paste_applying" : "status.paste_preparing";
    if (committing) return "status.clipboard_publishing";
    return operation == ClipboardOperation::Cut ? "status.clipboard_cutting" : "status.clipboard_copying";
}

} // namespace

std::wstring AppWindow::FormatLocale() const { return StringTableLanguage(); }

void AppWindow::UpdateTitle() {
    if (!mainWindow) return;
    std::wstring title = Text("app.title");
    if (document.IsOpen()) {
        title += L" - ";
        title += FileNamePart(document.Path());
        if (document.IsModified()) title += L" *";
    }
    // Setting a top-level window's text costs a round trip to the window system: only a new title is set.
    if (title != shownTitle) {
        SetWindowTextW(mainWindow.Get(), title.c_str());
        shownTitle = std::move(title);
    }
    editHistory.Refresh(); // the title follows every change of the content and of the history
}

std::wstring AppWindow::BuildStatusLine() const {
    if (!document.IsOpen()) return Text("status.no_file");
    const unsigned width = document.Size() < (std::uint64_t{1} << 32) ? 8 : 16;
    std::wstring line = Text("status.offset") + L": 0x" + FormatHexOffset(hexView.Caret(), width);
    line += L"  " + Text("status.encoding") + L": " + EncodingDisplayName(currentEncoding);
    if (hexView.Editable()) {
        line += L"  " + Text("status.mode") + L": " +
                Text(hexView.EditMode() == EditMode::Insert ? "status.mode.insert" : "status.mode.overwrite");
    } else {
        line += L"  " + Text("status.readonly");
    }
    if (document.IsModified()) line += L"  " + Text("status.modified");
    line += L"  " + Text("status.zoom") + L": " + std::to_wstring(std::lroundf(hexView.Zoom() * 100.0f)) + L"%";
    return line;
}

void AppWindow::UpdateStatus() {
    RefreshBookmarkRows();
    ComposeStatus();
    shownStatus = StatusSnapshot();
    if (statusBar != nullptr) {
        SendMessageW(statusBar, SB_SETTEXTW, 0 | SBT_OWNERDRAW, reinterpret_cast<LPARAM>(statusLine.c_str()));
        InvalidateRect(statusBar, nullptr, FALSE);
    }
}

// After a caret move or an edit the bar is painted again only when one of its texts changed.
void AppWindow::UpdateStatusAfterViewChange() {
    if (shownStatus.empty()) { // the part is not yet the owner's to draw
        UpdateStatus();
        return;
    }
    // The bookmark rows show whether each range still lies in the file: only a new size changes them.
    if (bookmarkRowsSize != (document.IsOpen() ? document.Size() : 0)) RefreshBookmarkRows();
    ComposeStatus();
    if (StatusSnapshot() == shownStatus) return;
    shownStatus = StatusSnapshot();
    // The part is drawn by the owner from the members, so it needs no new text, only a paint; setting the text
    // would paint the bar at once, ahead of the side windows.
    if (statusBar != nullptr) InvalidateRect(statusBar, nullptr, FALSE);
}

std::wstring AppWindow::StatusSnapshot() const {
    return statusLine + L'\n' + messageLine + L'\n' + selectionText + L'\n' + fileSizeText +
           (transientMessageActive ? L"\n1" : L"\n0");
}

void AppWindow::RefreshBookmarkRows() {
    bookmarks.RefreshBookmarkList();
    bookmarkRowsSize = document.IsOpen() ? document.Size() : 0;
}

void AppWindow::ComposeStatus() {
    const std::wstring locale = FormatLocale();
    fileSizeText.clear();
    selectionText.clear();
    if (document.IsOpen()) {
        const std::uint64_t size = document.Size();
        fileSizeText = FormatByteCount(size, locale);
        const std::uint64_t selected =
            SelectedByteCount(size, hexView.HasSelection(), hexView.SelectionFirst(), hexView.SelectionLast());
        // A caret alone is no selection: the field stays empty.
        if (selected > 0) selectionText = Text("status.selected_bytes") + L" " + FormatBytes(selected, locale);
    }
    statusLine = BuildStatusLine();
    switch (ChooseStatusSource(activity, clipboardMessageShown, transientMessageActive)) {
    case StatusSource::ClipboardReport: messageLine = clipboardMessage; break;
    case StatusSource::TransientMessage: messageLine = transientMessage; break;
    case StatusSource::SaveProgress: messageLine = saveProgressText; break;
    case StatusSource::CompareProgress: messageLine = compare.RunText(); break;
    case StatusSource::SearchProgress: messageLine = searchProgressText; break;
    case StatusSource::StatusLine: messageLine.clear(); break;
    }
    if (messageLine == statusLine) messageLine.clear();
}

bool AppWindow::OnDrawItem(const DRAWITEMSTRUCT& item) {
    if (statusBar == nullptr || item.hwndItem != statusBar) return false;
    StatusBarContent content{statusLine, messageLine, selectionText, fileSizeText, transientMessageActive};
    const bool grip = (GetWindowLongPtrW(statusBar, GWL_STYLE) & SBARS_SIZEGRIP) != 0 && !IsZoomed(mainWindow.Get());
    DrawStatusBar(item, content, hexView.CurrentTheme(), WindowDpi(), grip);
    return true;
}

void AppWindow::ShowStatusMessage(const char* key, bool beep) {
    transientMessageActive = true;
    transientMessage = Text(key);
    if (mainWindow) {
        KillTimer(mainWindow.Get(), kTimerStatusMessage);
        SetTimer(mainWindow.Get(), kTimerStatusMessage, kStatusMessageMs, nullptr);
    }
    if (beep) MessageBeep(MB_ICONEXCLAMATION);
    UpdateStatus();
}

void AppWindow::OnSaveProgress(std::uint64_t done, std::uint64_t total) {
    const std::optional<std::uint64_t> percent = saveThrottle.Accept(done, total, GetTickCount64());
    if (!percent) return;
    saveProgressText = Text("status.saving") + L" " + std::to_wstring(*percent) + L"%";
    UpdateStatus();
    if (statusBar != nullptr) UpdateWindow(statusBar);
    PumpPendingMessages();
}

bool AppWindow::OnClipboardProgress(const ClipboardProgress& report) {
    if (report.phase != ClipboardPhase::Finished) {
        const std::uint64_t now = GetTickCount64();
        const bool throttled = clipboardMessageShown && report.done != report.total && now - lastClipboardRepaint < 100;
        if (!throttled) {
            lastClipboardRepaint = now;
            clipboardMessageShown = true;
            const bool committing = report.phase == ClipboardPhase::Committing;
            clipboardMessage = Text(ClipboardProgressKey(report.operation, committing));
            if (!committing) {
                const auto percent = static_cast<std::uint32_t>(
                    report.total == 0 ? 0.0
                                      : static_cast<double>(report.done) * 100.0 / static_cast<double>(report.total));
                clipboardMessage += L" " + std::to_wstring(percent) + L"%  " + Text("status.clipboard_cancel_hint");
            }
            UpdateStatus();
            if (statusBar != nullptr) UpdateWindow(statusBar);
        }
        PumpPendingMessages();
        return true;
    }
    clipboardMessageShown = false;
    if (!report.succeeded) {
        const char* key = report.operation == ClipboardOperation::Paste
                              ? (report.cancelled ? "status.paste_cancelled" : "status.paste_failed")
                              : (report.cancelled ? "status.clipboard_cancelled" : "status.clipboard_failed");
        transientMessageActive = true;
        transientMessage = Text(key);
        if (mainWindow) {
            KillTimer(mainWindow.Get(), kTimerStatusMessage);
            SetTimer(mainWindow.Get(), kTimerStatusMessage, kClipboardMessageMs, nullptr);
        }
    }
    UpdateStatus();
    // The view ran the transfer and has ended it; a close that waited for it is asked again.
    EndActivity(Activity::ClipboardTransfer);
    return true;
}

void AppWindow::PumpPendingMessages() {
    ClipboardCancelHook hook;
    hook.running = [this] { return hexView.ClipboardBusy(); };
    hook.requestCancel = [this] { hexView.RequestClipboardCancel(); };
    ztr::PumpPendingMessages(hook);
}

} // namespace ztr
