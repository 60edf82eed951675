/*
 * Forwards the three common file and colour dialogs to comdlg32 through a table of function
 * pointers. Each wrapper fetches the table from Comdlg32(), whose static initialiser runs once, so
 * the first dialog of either kind pays for the load and a failed load is not tried again.
 */
#include "ui/CommonDialogs.h"

#include "base/SystemLibrary.h"

#include <atomic>

namespace ztr {
namespace {

struct Comdlg32Functions {
    decltype(GetOpenFileNameW)* open = nullptr;
    decltype(GetSaveFileNameW)* save = nullptr;
    decltype(ChooseColorW)* color = nullptr;
};

std::atomic<bool> loaded{false};

const Comdlg32Functions& Comdlg32() {
    static const Comdlg32Functions functions = [] {
        // Kept until the process ends, as every library loaded on first use: a dialog's hooks may run late.
        static const SystemLibrary* const library = new SystemLibrary(L"comdlg32.dll");
        // The pointers start null and stay so without the library, which the wrappers report as
        // FALSE.
        Comdlg32Functions f;
        if (!library->Loaded()) return f;
        // Set only after a successful load, so CommonDialogsLoaded() can answer without causing
        // one.
        loaded = true;
        f.open = library->Find<decltype(GetOpenFileNameW)>("GetOpenFileNameW");
        f.save = library->Find<decltype(GetSaveFileNameW)>("GetSaveFileNameW");
        f.color = library->Find<decltype(ChooseColorW)>("ChooseColorW");
        return f;
    }();
    return functions;
}

} // namespace

BOOL ShowOpenFileDialog(OPENFILENAMEW& dialog) {
    const auto open = Comdlg32().open;
    return open != nullptr && open(&dialog);
}

BOOL ShowSaveFileDialog(OPENFILENAMEW& dialog) {
    const auto save = Comdlg32().save;
    return save != nullptr && save(&dialog);
}

BOOL ShowColorDialog(CHOOSECOLORW& dialog) {
    const auto color = Comdlg32().color;
    return color != nullptr && color(&dialog);
}

bool CommonDialogsLoaded() { return loaded; }

} // namespace ztr
