#include "app/dialogs/GoToDialog.h"

#include "i18n/NumberFormat.h"
#include "app/dialogs/GoToOffset.h"
#include "ui/PromptDialog.h"
#include "hexview/HexView.h"
#include "i18n/StringTable.h"

namespace ztr {

void ShowGoToDialog(const GoToContext& context) {
    if (!context.documentOpen || context.view == nullptr) return;
    const std::wstring title = LookupText("dialog.goto.title");
    // The whole dialog fits its client area, so the buttons are never cut off by the frame.
    const auto text = RunPromptDialog(context.owner, context.instance, title, LookupText("dialog.goto.prompt"),
                                      FormatHexOffset(context.view->Caret(), 0), true, L"Cancel");
    if (!text) return;
    const auto offset = ParseGoToOffset(*text);
    if (!offset) {
        MessageBoxW(context.owner, LookupText("error.goto_invalid").c_str(), title.c_str(), MB_ICONERROR);
        return;
    }
    if (!context.view->ClipboardBusy()) context.view->SetCaret(*offset, false);
    if (context.view->Window() != nullptr) SetFocus(context.view->Window());
    if (context.updateStatus) context.updateStatus();
}

} // namespace ztr
