// The view's side of a clipboard transfer: what is copied, and where pasted bytes go in the document.

#include "hexview/HexView.h"

#include "base/WindowMessages.h"
#include "hexview/PasteTarget.h"

#include <algorithm>
#include <cstdint>

namespace ztr {

bool HexView::CanCopy() const { return !transfer.Busy() && model.IsOpen() && model.hasSelection; }

bool HexView::CanPaste() const {
    return !transfer.Busy() && model.editable && model.IsEditableOpen() &&
           IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
}

bool HexView::RunClipboardOperation(ClipboardOperation operation) {
    // Cut and paste edit the document: refused up front, so nothing reaches the clipboard.
    if (transfer.Busy() || (operation != ClipboardOperation::Copy && !model.editable)) return false;
    return transfer.Run(operation, [this, operation] {
        if (operation == ClipboardOperation::Paste) return PasteFromClipboard();
        if (!CopySelection(std::nullopt)) return false;
        if (operation == ClipboardOperation::Copy) return true;
        EditStepScope step(model.editableDocument, EditKind::Cut, model.CursorNow());
        const bool deleted = DeleteSelection();
        step.SetAfter(model.CursorNow());
        return deleted;
    });
}

bool HexView::RunCopyAs(CopyAsFormat format) {
    return transfer.Run(ClipboardOperation::Copy, [this, format] { return CopySelection(format); });
}

bool HexView::CopySelection(std::optional<CopyAsFormat> format) {
    if (!model.hasSelection || !model.IsOpen()) return false;
    const std::uint64_t start = model.SelectionMin();
    const std::uint64_t n = model.SelectionMax() - start + 1;
    UniqueGlobal block = format ? transfer.BuildCopyAsText(*model.document, start, n, *format)
                                : transfer.BuildHexText(*model.document, start, n);
    // Only the hexadecimal text stands for bytes when it is pasted into a text column.
    return transfer.Publish(window, block, n, !format);
}

bool HexView::PasteFromClipboard() {
    if (!model.IsEditableOpen()) return false;
    PasteBytes pasted = transfer.ReadPaste(window, model.textColumnActive, encoding);
    if (pasted.blocked != 0) NotifyParent(WM_APP_PASTE_BLOCKED, pasted.blocked);
    if (!pasted.ok) return false;

    const std::uint64_t count = pasted.bytes.size();
    const PasteTarget target = ChoosePasteTarget(model.hasSelection, model.SelectionMin(), model.SelectionMax(),
                                                 model.caret, model.Size(), model.Inserting(), count);
    if (target.blocked != 0) {
        NotifyParent(WM_APP_PASTE_BLOCKED, target.blocked);
        return false;
    }
    EditStepScope step(model.editableDocument, EditKind::Paste, model.CursorNow());
    // Taken, not copied, by a document that can: the bytes are then held once.
    if (!model.editableDocument->ReplaceRangeTaking(target.offset, target.replaceCount, pasted.bytes)) return false;

    model.hasPendingNibble = false;
    model.RelayoutForSize();
    model.ClearSelectionAndAnchors();
    model.caret = std::min(model.CaretLimit(), target.offset + count);
    step.SetAfter(model.CursorNow());
    ++editCount;
    EnsureCaretVisible();
    Invalidate();
    NotifyChanged();
    return true;
}

} // namespace ztr
