// The shell's open, save and colour dialogs, with their library loaded the first time one opens: it and what it
// brings along cost start-up a good part of its time under Wine, and most sessions never open one.
#pragma once

#include <windows.h>
#include <commdlg.h>

namespace ztr {

// As GetOpenFileNameW, GetSaveFileNameW and ChooseColorW; FALSE also when the library cannot be loaded.
BOOL ShowOpenFileDialog(OPENFILENAMEW& dialog);
BOOL ShowSaveFileDialog(OPENFILENAMEW& dialog);
BOOL ShowColorDialog(CHOOSECOLORW& dialog);
// Whether one of them has loaded the library in this process.
bool CommonDialogsLoaded();

} // namespace ztr
