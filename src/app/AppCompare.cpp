// The compare window as the main window drives it: choosing the second file, the activity around the run,
// and what the main view shows after the compare window edited the document.
#include "app/AppWindow.h"

namespace ztr {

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
    const std::wstring path = AskFileToOpen("dialog.compare.title");
    if (!path.empty()) CompareWith(path);
}

bool AppWindow::CompareWith(const std::wstring& path) {
    if (!document.IsOpen() || path.empty()) return false;
    if (compare.Compare(path)) return true;
    if (!compare.OpenError().empty())
        MessageBoxW(mainWindow.Get(), compare.OpenError().c_str(), Text("app.title").c_str(), MB_ICONERROR);
    return false;
}

} // namespace ztr
