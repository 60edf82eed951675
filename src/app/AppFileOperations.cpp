// Opening, saving and closing files as the user sees it; the byte work is the document's.
#include "app/AppWindow.h"

#include "ui/FileDialogFilter.h"
#include "base/Win32ErrorText.h"

#include "base/UniqueHandle.h"

#include "app/Menus.h"
#include "app/RecentFiles.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

namespace ztr {
namespace {

constexpr std::size_t kPathBufferChars = 32768;

// The new process is neither waited for nor tracked.
bool StartDetachedProcess(const std::wstring& executable, std::wstring& commandLine) {
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    writable.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(executable.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return false;
    }
    // Closed here: the new process is not tracked.
    UniqueHandle thread(process.hThread);
    UniqueHandle created(process.hProcess);
    return true;
}

} // namespace

void AppWindow::ShowOpenDialog() {
    if (!ConfirmSaveChanges()) return;
    std::vector<wchar_t> buffer(kPathBufferChars, L'\0');
    const std::wstring title = Text("dialog.open.title");
    const std::wstring filter = BuildFileFilter({{Text("dialog.filter.all_files"), L"*.*"}});
    // Next to the file shown now, where the user most likely looks for the next one.
    const std::wstring folder = document.IsOpen() ? FolderOfFile(document.Path()) : std::wstring();
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = mainWindow.Get();
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrTitle = title.c_str();
    // Without OFN_NOCHANGEDIR the dialog moves the current directory and relative paths drift.
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&dialog)) return;
    OpenDocument(buffer.data());
}

bool AppWindow::OpenDocument(const std::wstring& path) {
    if (path.empty()) return false;
    if (!document.Open(path)) {
        // The first line says what failed; the second which file and why, in the system's words.
        const std::wstring reason = Win32ErrorText(GetLastError());
        std::wstring message = Text("error.open_failed") + L"\r\n" + path;
        if (!reason.empty()) message += L": " + reason;
        MessageBoxW(mainWindow.Get(), message.c_str(), Text("app.title").c_str(), MB_ICONERROR);
        return false;
    }
    ResetBookmarks();
    // The document's absolute path: a relative spelling would reopen another file once the
    // current directory changes.
    AddRecentFile(document.Path());
    hexView.SetDocument(&document);
    RebuildMenu();
    UpdateTitle();
    UpdateStatus();
    RefreshAnalysis();
    return true;
}

void AppWindow::AddRecentFile(const std::wstring& path) {
    if (!AddRecentFileEntry(settings.recentFiles, path)) return;
    SaveSettingsQuietly();
}

bool AppWindow::OpenInNewInstance(const std::wstring& path) {
    if (path.empty()) return false;
    auto fail = [this] {
        MessageBoxW(mainWindow.Get(), Text("error.open_new_instance_failed").c_str(), Text("app.title").c_str(),
                    MB_ICONERROR);
        return false;
    };
    std::vector<wchar_t> module(kPathBufferChars, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
    if (length == 0 || length >= module.size()) return fail();
    const std::wstring executable(module.data(), length);
    // Quoted as they stand: a path holding a double quote is not a valid Windows path anyway.
    std::wstring commandLine = L"\"" + executable + L"\" \"" + path + L"\"";
    const bool started =
        startProcess ? startProcess(executable, commandLine) : StartDetachedProcess(executable, commandLine);
    return started || fail();
}

bool AppWindow::ConfirmSaveChanges() {
    if (!document.IsOpen() || !document.IsModified()) return true;
    int answer = MessageBoxW(mainWindow.Get(), Text("confirm.save_changes").c_str(), Text("app.title").c_str(),
                             MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDYES) return SaveFile(false);
    return answer == IDNO;
}

bool AppWindow::SaveFile(bool saveAs) {
    if (!document.IsOpen()) return true;
    std::wstring destination;
    if (saveAs) {
        std::vector<wchar_t> buffer(kPathBufferChars, L'\0');
        std::wstring current = document.Path().substr(0, buffer.size() - 1);
        std::copy(current.begin(), current.end(), buffer.begin());
        const std::wstring filter = BuildFileFilter({{Text("dialog.filter.all_files"), L"*.*"}});
        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof(dialog);
        dialog.hwndOwner = mainWindow.Get();
        dialog.lpstrFilter = filter.c_str();
        dialog.lpstrFile = buffer.data();
        dialog.nMaxFile = static_cast<DWORD>(buffer.size());
        dialog.Flags = OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
        if (!GetSaveFileNameW(&dialog)) return false;
        destination = buffer.data();
    }

    saving = true;
    saveInProgress = true;
    saveProgressText = Text("status.saving");
    saveThrottle.Reset();
    RebuildMenu(); // every menu greyed
    if (hexView.Window() != nullptr) EnableWindow(hexView.Window(), FALSE);
    UpdateStatus();
    if (statusBar != nullptr) UpdateWindow(statusBar);
    PumpPendingMessages();

    const SaveProgress progress = [this](std::uint64_t done, std::uint64_t total) { OnSaveProgress(done, total); };
    const bool hadHistory = document.StepCount() > 0;
    const bool saved = saveAs ? document.SaveAs(destination, progress) : document.Save(progress);

    if (hexView.Window() != nullptr) EnableWindow(hexView.Window(), TRUE);
    FocusView(); // the disabled view lost the keyboard
    saving = false;
    saveInProgress = false;
    saveProgressText.clear();
    saveThrottle.Reset();

    if (saved) {
        if (saveAs) AddRecentFile(document.Path());
        hexView.RecomputeLayout();
        if (hexView.Window() != nullptr) InvalidateRect(hexView.Window(), nullptr, FALSE);
        RebuildMenu();
        UpdateTitle();
        ShowStatusMessage(hadHistory ? "status.saved_history_cleared" : "status.saved", false);
        return true;
    }
    RebuildMenu();
    UpdateTitle();
    UpdateStatus();
    if (!saveAs && document.SourceMissing()) {
        // The edits are the only copy left: saving them under another name is the way to keep them.
        const int answer = MessageBoxW(mainWindow.Get(), Text("confirm.save_as_missing").c_str(),
                                       Text("app.title").c_str(), MB_YESNO | MB_ICONWARNING);
        return answer == IDYES && SaveFile(true);
    }
    std::wstring message = Text("error.save_failed");
    if (document.ExternalChangeDetected()) {
        message += L"\r\n\r\n" + Text("error.save_external_change");
    } else if (!document.LastError().empty()) {
        message += L"\r\n\r\n" + document.LastError();
    }
    MessageBoxW(mainWindow.Get(), message.c_str(), Text("app.title").c_str(), MB_ICONERROR);
    return false;
}

void AppWindow::CheckExternalChange() {
    if (externalChangePromptOpen || saveInProgress || IsBusy() || searchRunning || !mainWindow) return;
    HWND window = mainWindow.Get();
    if (!IsWindowEnabled(window) || IsIconic(window)) return;
    DWORD foregroundProcess = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &foregroundProcess);
    if (foregroundProcess != GetCurrentProcessId()) return;
    if (!document.PollExternalChange()) return;

    externalChangePromptOpen = true;
    const int answer = MessageBoxW(window, Text("confirm.reload_external_change").c_str(), Text("app.title").c_str(),
                                   MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    if (answer == IDYES) {
        if (document.Reload()) {
            hexView.SetDocument(&document);
            RebuildMenu();
            UpdateTitle();
            UpdateStatus();
            RefreshAnalysis();
        } else {
            MessageBoxW(window, Text("error.reload_failed").c_str(), Text("app.title").c_str(), MB_ICONERROR);
        }
    }
    externalChangePromptOpen = false;
}

} // namespace ztr
