// Opening, saving and closing files as the user sees it; the byte work is the document's.
#include "app/AppWindow.h"

#include "ui/ChoiceDialog.h"
#include "ui/CommonDialogs.h"
#include "ui/FileDialogFilter.h"
#include "i18n/NumberFormat.h"
#include "base/Win32ErrorText.h"

#include "base/UniqueHandle.h"
#include "base/StartupTrace.h"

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

// The shell's Open dialog, next to the file shown now, where the user most likely looks for the next one;
// empty when the user cancels.
std::wstring AppWindow::AskFileToOpen(const char* titleKey) {
    std::vector<wchar_t> buffer(kPathBufferChars, L'\0');
    const std::wstring title = Text(titleKey);
    const std::wstring filter = BuildFileFilter({{Text("dialog.filter.all_files"), L"*.*"}});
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
    if (!ShowOpenFileDialog(dialog)) return {};
    return buffer.data();
}

void AppWindow::ShowOpenDialog() {
    if (!ConfirmSaveChanges()) return;
    const std::wstring path = AskFileToOpen("dialog.open.title");
    if (!path.empty()) OpenDocument(path);
}

bool AppWindow::OpenDocument(const std::wstring& path) {
    if (path.empty()) return false;
    overview.Cancel(); // what it counted belongs to the document being replaced
    if (!document.Open(path)) {
        // The first line says what failed; the second which file and why, in the system's words.
        const std::wstring reason = Win32ErrorText(GetLastError());
        std::wstring message = Text("error.open_failed") + L"\r\n" + path;
        if (!reason.empty()) message += L": " + reason;
        MessageBoxW(mainWindow.Get(), message.c_str(), Text("app.title").c_str(), MB_ICONERROR);
        return false;
    }
    StartupMark("open: document");
    ResetBookmarks();
    // The document's absolute path: a relative spelling would reopen another file once the
    // current directory changes.
    AddRecentFile(document.Path());
    StartupMark("open: recent files");
    hexView.SetDocument(&document);
    RebuildMenu();
    UpdateTitle();
    UpdateStatus();
    RefreshAnalysis();
    ReopenAnalysisWindows();
    StartupMark("open: title, status, analysis");
    return true;
}

void AppWindow::AddRecentFile(const std::wstring& path) {
    if (!AddRecentFileEntry(settings.recentFiles, path)) return;
    // The file opened at start-up is written down after the first frame: the settings file is read and
    // written again for it.
    if (startupDeferred)
        settingsSaveAfterStartup = true;
    else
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

bool AppWindow::AskSaveAsPath(std::wstring& destination) {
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
    if (!ShowSaveFileDialog(dialog)) return false;
    destination = buffer.data();
    return true;
}

bool AppWindow::SaveFile(bool saveAs) {
    if (!document.IsOpen()) return true;
    std::wstring destination;
    if (saveAs && !AskSaveAsPath(destination)) return false;
    return RunSave(saveAs, destination, SaveRule::Careful);
}

bool AppWindow::RunSave(bool saveAs, const std::wstring& destination, SaveRule rule) {
    if (!activity.Begin(Activity::Saving)) return false;
    saveProgressText = Text("status.saving");
    saveThrottle.Reset();
    RebuildMenu(); // every menu greyed
    if (hexView.Window() != nullptr) EnableWindow(hexView.Window(), FALSE);
    UpdateStatus();
    if (statusBar != nullptr) UpdateWindow(statusBar);
    PumpPendingMessages();

    const SaveProgress progress = [this](std::uint64_t done, std::uint64_t total) { OnSaveProgress(done, total); };
    const bool hadHistory = document.StepCount() > 0;
    const bool saved = saveAs ? document.SaveAs(destination, progress, rule) : document.Save(progress, rule);

    if (hexView.Window() != nullptr) EnableWindow(hexView.Window(), TRUE);
    FocusView(); // the disabled view lost the keyboard
    saveProgressText.clear();
    saveThrottle.Reset();
    EndActivity(Activity::Saving);

    if (saved) {
        if (saveAs) AddRecentFile(document.Path());
        hexView.RecomputeLayout();
        if (hexView.Window() != nullptr) InvalidateRect(hexView.Window(), nullptr, FALSE);
        RebuildMenu();
        UpdateTitle();
        if (document.LeftOutBytes() > 0) {
            // The user was told before choosing; the count says what it came to.
            ShowStatusMessage("status.saved_left_out", false);
            transientMessage += L" " + FormatBytes(document.LeftOutBytes(), FormatLocale());
            UpdateStatus();
        } else {
            ShowStatusMessage(hadHistory ? "status.saved_history_cleared" : "status.saved", false);
        }
        return true;
    }
    RebuildMenu();
    UpdateTitle();
    UpdateStatus();
    return OnSaveFailed(saveAs, destination, rule);
}

bool AppWindow::OnSaveFailed(bool saveAs, const std::wstring& destination, SaveRule rule) {
    const std::wstring caption = Text("app.title");
    // Every message names the file it is about, on a line of its own.
    auto about = [this](const std::wstring& file) { return Text("error.save_failed") + L"\r\n" + file + L"\r\n\r\n"; };
    auto offerSaveAs = [&](const std::wstring& message) {
        const int answer = MessageBoxW(mainWindow.Get(), (message + L"\r\n" + Text("confirm.save_as_instead")).c_str(),
                                       caption.c_str(), MB_YESNO | MB_ICONWARNING);
        std::wstring elsewhere;
        return answer == IDYES && AskSaveAsPath(elsewhere) && RunSave(true, elsewhere, rule);
    };

    if (document.DestinationReadOnly()) {
        const std::wstring file = saveAs ? destination : document.Path();
        return offerSaveAs(about(file) + Text("error.save_read_only"));
    }
    const bool refused = document.ExternalChangeDetected() || document.SourceHeldForWriting();
    if (rule == SaveRule::Careful && refused) {
        if (!saveAs && document.SourceMissing()) {
            // The edits are the only copy left: saving them under another name is the way to keep them.
            const int answer = MessageBoxW(mainWindow.Get(), Text("confirm.save_as_missing").c_str(), caption.c_str(),
                                           MB_YESNO | MB_ICONWARNING);
            return answer == IDYES && SaveFile(true);
        }
        return OfferSaveOverChange(saveAs, destination);
    }

    std::wstring message = about(saveAs && !document.SourceHeldForWriting() ? destination : document.Path());
    if (document.SourceHeldForWriting()) message += Text("error.save_held_for_writing") + L"\r\n\r\n";
    if (document.ExternalChangeDetected()) {
        message += Text("error.save_external_change");
    } else {
        message += document.LastError();
    }
    // Writing over the file failed: another name may still take the edits.
    if (rule == SaveRule::AcceptChangedFile && !saveAs) return offerSaveAs(message);
    MessageBoxW(mainWindow.Get(), message.c_str(), caption.c_str(), MB_ICONERROR);
    return false;
}

bool AppWindow::OfferSaveOverChange(bool saveAs, const std::wstring& destination) {
    std::wstring message = Text("error.save_failed") + L"\r\n" + document.Path() + L"\r\n\r\n";
    if (document.SourceHeldForWriting()) message += Text("error.save_held_for_writing") + L"\r\n";
    if (document.ExternalChangeDetected()) message += Text("error.save_external_change") + L"\r\n";
    // What saving anyway would write: where the bytes not edited come from, and what is lost.
    const ChangedFileReport report = document.DescribeChangedFile();
    const std::wstring locale = FormatLocale();
    if ((report.changedInPlace || document.SourceHeldForWriting()) && report.fileBytes > 0)
        message += L"\r\n" + Text("confirm.save_conflict.from_file") + L" " + FormatBytes(report.fileBytes, locale) +
                   L"\r\n";
    if (report.unreadable > 0)
        message += L"\r\n" + Text("confirm.save_conflict.left_out") + L" " + FormatBytes(report.unreadable, locale) +
                   L"\r\n";
    message += L"\r\n" + Text(saveAs ? "confirm.save_conflict.explain_save_as" : "confirm.save_conflict.explain");

    ChoiceDialogTexts texts;
    texts.title = Text("app.title");
    texts.message = message;
    if (saveAs) {
        texts.buttons = {Text("confirm.save_conflict.save_anyway"), Text("dialog.common.cancel")};
    } else {
        texts.buttons = {Text("confirm.save_conflict.overwrite"), Text("confirm.save_conflict.save_as"),
                         Text("dialog.common.cancel")};
    }
    // Refusing stays the answer unless the user picks another one.
    texts.cancelButton = texts.buttons.size() - 1;
    texts.defaultButton = texts.cancelButton;
    const std::size_t choice = RunChoiceDialog(mainWindow.Get(), instance, texts);
    FocusView();
    if (choice == texts.cancelButton) return false;
    if (saveAs) return RunSave(true, destination, SaveRule::AcceptChangedFile);
    if (choice == 0) return RunSave(false, {}, SaveRule::AcceptChangedFile);
    std::wstring elsewhere;
    return AskSaveAsPath(elsewhere) && RunSave(true, elsewhere, SaveRule::AcceptChangedFile);
}

void AppWindow::CheckExternalChange() {
    if (externalChangePromptOpen || !activity.Allows(Permit::SideWindows) || !mainWindow) return;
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
