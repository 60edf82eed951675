/*
 * Prompts for an offset, with the current caret offset as the initial entry, and moves the caret
 * of the view there. The check handed to the prompt parses and resolves an entry, and leaves its
 * result in a local that is read once the prompt has succeeded.
 */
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
    const std::uint64_t caret = context.view->Caret();
    const std::uint64_t last = context.view->Model().CaretLimit();
    GoToTarget target;
    // Returns the message that refuses the entry, or an empty string when the target lies inside
    // the document.
    auto check = [&](const std::wstring& entry) -> std::wstring {
        const auto request = ParseGoToRequest(entry);
        if (!request) return LookupText("error.goto_invalid");
        target = ResolveGoTo(*request, caret, last);
        if (target.outcome == GoToOutcome::PastEnd) return LookupText("error.goto_past_end");
        if (target.outcome == GoToOutcome::BeforeStart) return LookupText("error.goto_before_start");
        return {};
    };
    if (!RunPromptDialog(context.owner, context.instance, texts, FormatHexOffset(caret, 0), check)) return;
    // A busy clipboard leaves the caret where it is, but focus and status are still updated.
    if (!context.view->ClipboardBusy()) context.view->SetCaret(target.offset, false);
    if (context.view->Window() != nullptr) SetFocus(context.view->Window());
    if (context.updateStatus) context.updateStatus();
}

} // namespace ztr
