// The compare window as the main window drives it: choosing the second file, the activity around the run,
// and what the main view shows after the compare window edited the document.
#include "app/AppWindow.h"

#include "ui/FileDialogFilter.h"

#include <commdlg.h>

#include <vector>

namespace ztr {
namespace {

constexpr std::size_t kComparePathChars = 32768;

std::wstring FolderOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

} // namespace

CompareHost AppWindow::MakeCompareHost() {
    CompareHost host;
    host.owner = mainWindow.Get();
    host.instance = instance;
    host.document = &document;
    host.look = [this] {
        CompareLook look;
        look.encoding = currentEncoding;
        look.theme = hexView.CurrentTheme();
        look.fontFamily = settings.fontFamily;
        look.fontSize = settings.fontSize;
        look.bold = settings.fontBold;
        look.italic = settings.fontItalic;
        look.editable = hexView.Editable();
        return look;
    };
    host.begin = [this] {
        if (!activity.Begin(Activity::Comparing)) return false;
        UpdateStatus();
        return true;
    };
    host.end = [this] {
        EndActivity(Activity::Comparing);
        UpdateStatus();
    };
    host.edited = [this] {
        hexView.RedrawAll();
        hexView.UpdateScrollBars();
        UpdateTitle();
        UpdateStatus();
        RefreshAnalysis();
    };
    host.ownEdits = [this] { return hexView.EditCount(); };
    // Nothing else may start while a compare runs, so the compare's own activity leaves its views free.
    host.mayEdit = [this] {
        const Activity now = activity.Current();
        return now == Activity::Idle || now == Activity::Comparing;
    };
    host.statusChanged = [this] {
        if (activity.Running(Activity::Comparing)) UpdateStatus();
    };
    return host;
}

void AppWindow::ShowCompareDialog() {
    if (!document.IsOpen()) return;
    std::vector<wchar_t> buffer(kComparePathChars, L'\0');
    const std::wstring title = Text("dialog.compare.title");
    const std::wstring filter = BuildFileFilter({{Text("dialog.filter.all_files"), L"*.*"}});
    const std::wstring folder = FolderOf(document.Path());
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = mainWindow.Get();
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrTitle = title.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&dialog)) return;
    CompareWith(buffer.data());
}

bool AppWindow::CompareWith(const std::wstring& path) {
    if (!document.IsOpen() || path.empty()) return false;
    if (compare.Compare(path)) return true;
    if (!compare.OpenError().empty())
        MessageBoxW(mainWindow.Get(), compare.OpenError().c_str(), Text("app.title").c_str(), MB_ICONERROR);
    return false;
}

} // namespace ztr
