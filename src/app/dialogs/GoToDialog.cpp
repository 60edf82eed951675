#include "app/dialogs/GoToDialog.h"

#include "i18n/NumberFormat.h"
#include "app/dialogs/GoToOffset.h"
#include "ui/PromptDialog.h"
#include "hexview/HexView.h"
#include "i18n/StringTable.h"

namespace ztr {

void ShowGoToDialog(const GoToContext& context) {
    if (!context.documentOpen || context.view == nullptr) return;
    PromptDialogTexts texts;
    texts.title = LookupText("dialog.goto.title");
    texts.prompt = LookupText("dialog.goto.prompt");
    texts.note = LookupText("dialog.goto.note");
    texts.ok = LookupText("dialog.common.ok");
    texts.cancel = LookupText("dialog.common.cancel");
    const auto text =
        RunPromptDialog(context.owner, context.instance, texts, FormatHexOffset(context.view->Caret(), 0));
    if (!text) return;
    const auto request = ParseGoToRequest(*text);
    const char* errorKey = request ? nullptr : "error.goto_invalid";
    GoToTarget target;
    if (request) {
        target = ResolveGoTo(*request, context.view->Caret(), context.view->Model().CaretLimit());
        if (target.outcome == GoToOutcome::PastEnd) errorKey = "error.goto_past_end";
        if (target.outcome == GoToOutcome::BeforeStart) errorKey = "error.goto_before_start";
    }
    if (errorKey != nullptr) {
        MessageBoxW(context.owner, LookupText(errorKey).c_str(), texts.title.c_str(), MB_ICONERROR);
        return;
    }
    if (!context.view->ClipboardBusy()) context.view->SetCaret(target.offset, false);
    if (context.view->Window() != nullptr) SetFocus(context.view->Window());
    if (context.updateStatus) context.updateStatus();
}

} // namespace ztr
