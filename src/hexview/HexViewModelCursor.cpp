// The hex view model's cursor: attaching, caret, selection, mouse selection, pending digit and edits.

#include "hexview/HexViewModel.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace ztr {

// Moves the caret and selection, and turns typed digits, typed characters, deletions and undo into
// document edits. A selection is an inclusive pair of byte offsets, while anchorEdge and
// activeEdge are boundaries between bytes, edge k lying just before byte k. Edits run in a fixed
// order: open an EditStepScope with the cursor as it was, change the document, lay out again if
// the size may differ, place the caret, then hand the new cursor to SetAfter. Limits such as
// CaretLimit are read from the live document size, so they must be asked for after the change.
bool HexDigitValue(wchar_t character, std::uint8_t& value) {
    if (character >= L'0' && character <= L'9')
        value = static_cast<std::uint8_t>(character - L'0');
    else if (character >= L'a' && character <= L'f')
        value = static_cast<std::uint8_t>(character - L'a' + 10);
    else if (character >= L'A' && character <= L'F')
        value = static_cast<std::uint8_t>(character - L'A' + 10);
    else
        return false;
    return true;
}

// Edit mode, active column and zoom carry over from the previous document. No layout happens here,
// so the metrics still describe the old size until ApplyLayout runs.
void HexViewModel::Attach(const IReadOnlyDocument* readDocument, IEditableDocument* editDocument) {
    document = readDocument;
    editableDocument = editDocument;
    topRow = 0;
    scrollX = 0;
    caret = 0;
    hasSelection = false;
    selectionFirst = selectionLast = 0;
    dragAnchor.reset();
    anchorEdge.reset();
    activeEdge.reset();
    hasPendingNibble = false;
    dragging = false;
    editable = false; // every newly attached document starts read-only
}

// Insert mode has one position more, behind the last byte, where typing appends. With 16 bytes the
// limit is 16 when inserting and 15 when overwriting.
std::uint64_t HexViewModel::CaretLimit() const {
    const std::uint64_t n = Size();
    if (n == 0) return 0;
    return Inserting() ? n : n - 1;
}

// Leaves selectionFirst and selectionLast at their old values, so SelectionMin and SelectionMax
// mean nothing until hasSelection has been checked.
void HexViewModel::ClearSelectionAndAnchors() {
    hasSelection = false;
    anchorEdge.reset();
    activeEdge.reset();
    dragAnchor.reset();
}

// Keeps the order of the two ends and clips them to the last byte: with 10 bytes, 8 and 20 select
// 8 to 9. When both lie behind the end nothing is left to select, so the anchors go as well.
// Setting the edges on success is up to the caller.
void HexViewModel::SetSelection(std::uint64_t first, std::uint64_t last) {
    const std::uint64_t n = Size();
    if (n == 0 || (first >= n && last >= n)) {
        ClearSelectionAndAnchors();
        return;
    }
    selectionFirst = std::min(first, n - 1);
    selectionLast = std::min(last, n - 1);
    hasSelection = true;
}

std::uint64_t HexViewModel::MovingEdge() const {
    if (activeEdge) return *activeEdge;
    // Without a stored edge, as after ShowCursor, the caret tells which end moves. For a selection
    // of 4 to 7, a caret at 7 gives edge 8 and a caret at 4 gives edge 4.
    if (hasSelection) return caret > SelectionMin() ? caret + 1 : caret;
    return caret;
}

// Moves one edge while the other stays put. From caret 5 with no selection, edge 6 selects byte 5,
// edge 7 selects 5 to 6, going back to edge 5 selects nothing, and edge 4 then selects byte 4.
bool HexViewModel::ExtendSelectionTo(std::uint64_t edge) {
    const std::uint64_t n = Size();
    if (n == 0) return false;
    const std::uint64_t target = std::min(edge, n);
    const std::uint64_t current = MovingEdge();
    if (target == current) return false;
    if (!anchorEdge) {
        // The first extension of an existing selection pins the end opposite the moving edge: for
        // 4 to 7 that is edge 8 when edge 4 moves, otherwise edge 4.
        if (hasSelection)
            anchorEdge = current <= SelectionMin() ? SelectionMax() + 1 : SelectionMin();
        else
            anchorEdge = current;
    }
    activeEdge = target;
    // Equal edges enclose no byte, and subtracting 1 would wrap at edge 0. The anchor is kept, so
    // the next extension still grows from the same place.
    if (*anchorEdge != target)
        SetSelection(std::min(target, *anchorEdge), std::max(target, *anchorEdge) - 1);
    else
        hasSelection = false;
    // Going forward, the caret rests on the last selected byte, one before the edge; going
    // backward, edge and byte coincide.
    caret = (hasSelection && *anchorEdge < target) ? target - 1 : target;
    caret = std::min(caret, CaretLimit());
    hasPendingNibble = false;
    EnsureCaretVisible();
    return true;
}

bool HexViewModel::ExtendSelectionBy(std::int64_t delta) {
    if (!IsOpen()) return false;
    const std::uint64_t n = Size();
    const std::uint64_t e = MovingEdge();
    std::uint64_t target;
    if (delta >= 0) {
        // The step is cut to the room left before it is added, so a huge delta can't overflow.
        target = e + std::min(static_cast<std::uint64_t>(delta), n - std::min(n, e));
    } else {
        // Adding 1 before negating keeps the smallest 64-bit value representable; a delta of -3
        // gives 2 + 1 = 3.
        const std::uint64_t back = static_cast<std::uint64_t>(-(delta + 1)) + 1;
        target = e - std::min(back, e);
    }
    return ExtendSelectionTo(target);
}

// With extend the offset is taken as an edge, not as a byte to stand on.
void HexViewModel::SetCaret(std::uint64_t offset, bool extend) {
    if (extend) {
        ExtendSelectionTo(offset);
        return;
    }
    // Read before the caret moves, because a drag without an anchor starts from the old position.
    const std::uint64_t previous = caret;
    caret = std::min(offset, CaretLimit());
    if (dragging) {
        if (!dragAnchor) dragAnchor = previous;
        const std::uint64_t anchor = *dragAnchor;
        SetSelection(anchor, caret);
        // The edges enclose the anchor byte in both directions: anchor 5 gives edges 6 and 3 for
        // caret 3, and edges 5 and 9 for caret 8.
        anchorEdge = caret < anchor ? anchor + 1 : anchor;
        activeEdge = caret < anchor ? caret : caret + 1;
    } else {
        ClearSelectionAndAnchors();
    }
    hasPendingNibble = false;
    EnsureCaretVisible();
}

void HexViewModel::MoveCaretBy(std::int64_t delta, bool extend) {
    if (extend) {
        ExtendSelectionBy(delta);
        return;
    }
    std::uint64_t target;
    if (delta >= 0) {
        const std::uint64_t limit = CaretLimit();
        // The caret may lie above the limit, for instance after the document shrank, and the plain
        // subtraction would then wrap.
        const std::uint64_t room = limit > caret ? limit - caret : 0;
        target = caret + std::min(static_cast<std::uint64_t>(delta), room);
    } else {
        const std::uint64_t back = static_cast<std::uint64_t>(-(delta + 1)) + 1;
        target = caret - std::min(back, caret);
    }
    SetCaret(target, false);
}

// The caret lands on the first argument, so passing the higher offset first puts it at the far end
// of the selection.
void HexViewModel::SelectRange(std::uint64_t first, std::uint64_t last) {
    if (!IsOpen()) return;
    anchorEdge.reset();
    activeEdge.reset();
    dragAnchor.reset();
    dragging = false;
    SetSelection(first, last);
    caret = std::min(first, LastByte());
    if (hasSelection) {
        // The edge at the caret is the one that moves. For 4 to 7 the anchor is 8 and the moving
        // edge 4; for 7 to 4 they are 4 and 8.
        anchorEdge = first > last ? SelectionMin() : SelectionMax() + 1;
        activeEdge = first > last ? caret + 1 : caret;
    }
    // Done before the range, because EnsureRangeVisible changes nothing for one taller than the
    // window, and the caret's end should be in view even then.
    EnsureCaretVisible();
    // A found match or a bookmark is seen whole, not just its first byte.
    if (hasSelection) EnsureRangeVisible(SelectionMin(), SelectionMax());
}

// Only prepares the drag; caret and selection change in SetCaret or DragTo. The column under the
// press is remembered, so crossing into the other column later still counts in the first one's
// cells.
void HexViewModel::BeginDrag(std::uint64_t hitOffset, bool shift, std::int32_t xPx) {
    std::uint64_t anchor = hitOffset;
    if (shift) {
        anchor = std::min(caret, LastByte());
        if (hasSelection && anchorEdge && activeEdge) {
            anchor = *anchorEdge;
            // Turns an edge back into a byte. A backward selection has its anchor edge behind the
            // anchor byte, so edges 6 and 3 yield byte 5.
            if (*activeEdge < *anchorEdge && anchor > 0) anchor -= 1;
        } else if (hasSelection && dragAnchor) {
            anchor = *dragAnchor;
        }
    }
    anchorEdge.reset();
    activeEdge.reset();
    dragAnchor = anchor;
    dragging = true;
    const float x = ToDip(xPx);
    dragInTextColumn = x >= TextStart() && x < TextStart() + metrics.textAreaWidth;
}

bool HexViewModel::DragTo(std::int32_t xPx, std::int32_t yPx) {
    const std::uint64_t n = Size();
    if (!dragging || !dragAnchor || n == 0) return false;
    const float x = std::clamp(ToDip(xPx), HexAreaLeft(), ContentRight() - 0.01f);
    // Keeps the upper bound from falling below the lower one in a window shorter than its margins,
    // which std::clamp doesn't allow.
    const float bottom = std::max(ClientHeightDip() - metrics.margin - 0.01f, metrics.margin);
    const float y = std::clamp(ToDip(yPx), metrics.margin, bottom);

    const std::uint64_t visible = std::max<std::uint64_t>(VisibleRows(), 1);
    const std::uint64_t row =
        std::min(static_cast<std::uint64_t>((y - metrics.margin) / metrics.rowHeight), visible - 1);
    const float columnF =
        dragInTextColumn ? (x - TextStart()) / metrics.textCharWidth : (x - HexStart()) / (3.0f * metrics.hexCharWidth);
    // Clamped while still a float, since converting a negative value to an unsigned type is
    // undefined.
    const std::uint64_t column = static_cast<std::uint64_t>(std::clamp(std::floor(columnF), 0.0f, 15.0f));

    const std::uint64_t offset = (topRow + row) * 16 + column;
    const std::uint64_t anchor = *dragAnchor;
    caret = std::min(offset, n - 1);
    if (caret == anchor) {
        // Pressing without leaving the byte places the caret; a selection starts at the next byte.
        hasSelection = false;
        anchorEdge.reset();
        activeEdge.reset();
    } else {
        SetSelection(anchor, caret);
        anchorEdge = caret < anchor ? anchor + 1 : anchor;
        activeEdge = caret < anchor ? caret : std::min(offset + 1, n);
    }
    hasPendingNibble = false;
    // The caret may just have left the position behind the end, taking the end row with it, so
    // topRow can be one too high.
    ClampState();
    return true;
}

// Overwrite mode writes at the first digit and keeps the old low half: over 3C, typing A gives AC,
// then 5 gives A5 and moves on. Insert mode holds the first digit back and inserts one whole byte
// at the second.
EditOutcome HexViewModel::TypeHexDigit(wchar_t character) {
    EditOutcome out;
    std::uint8_t d = 0;
    if (!IsEditableOpen() || !HexDigitValue(character, d)) return out;
    const std::uint64_t n = Size();

    if (!Inserting()) {
        if (caret >= n) {
            hasPendingNibble = false;
            out.handled = true;
            out.overwriteBlocked = true;
            out.documentEmpty = n == 0;
            return out;
        }
        const ByteBlock block = editableDocument->Read(caret, 1);
        if (block.bytes.empty()) return out;
        const std::uint8_t old = block.bytes[0];
        const bool second = hasPendingNibble;
        const std::uint8_t value = second ? static_cast<std::uint8_t>(pendingNibble * 16 + d)
                                          : static_cast<std::uint8_t>(d * 16 + (old & 0x0F));
        // Both digits of a byte are one undo step.
        EditStepScope step(editableDocument, EditKind::Overwrite, CursorNow(), second);
        if (!editableDocument->OverwriteByte(caret, value)) return out;
        if (!second) {
            pendingNibble = d;
            hasPendingNibble = true;
        } else {
            // Cleared here as well as in SetCaret, which isn't called on the last byte, where the
            // caret stays.
            hasPendingNibble = false;
            if (caret < n - 1) SetCaret(caret + 1, false);
        }
        step.SetAfter(CursorNow());
        out.handled = out.changed = true;
        return out;
    }

    if (!hasPendingNibble) {
        pendingNibble = d;
        hasPendingNibble = true;
        // The document is still untouched, but the held digit has to be painted.
        out.handled = out.changed = true;
        return out;
    }
    EditStepScope step(editableDocument, EditKind::Insert, CursorNow());
    if (!editableDocument->InsertByte(caret, static_cast<std::uint8_t>(pendingNibble * 16 + d))) return out;
    hasPendingNibble = false;
    // Comes before SetCaret, whose scrolling relies on metrics that depend on the document size.
    RelayoutForSize();
    SetCaret(caret + 1, false);
    step.SetAfter(CursorNow());
    out.handled = out.changed = true;
    return out;
}

// A selection is dropped, not replaced. Overwriting with 2 bytes at offset 9 of 10 replaces one
// and appends the other; the size becomes 11 and the caret 10.
EditOutcome HexViewModel::TypeBytes(const std::vector<std::uint8_t>& bytes) {
    EditOutcome out;
    if (!IsEditableOpen() || bytes.empty()) return out;
    const std::uint64_t n = Size();
    if (!Inserting() && caret >= n) {
        hasPendingNibble = false;
        out.handled = true;
        out.overwriteBlocked = true;
        out.documentEmpty = n == 0;
        return out;
    }
    EditStepScope step(editableDocument, EditKind::Typing, CursorNow());
    bool written = true;
    if (!Inserting()) {
        // Overwrites what there is; a character that runs past the end appends the rest.
        const std::uint64_t inside = std::min<std::uint64_t>(bytes.size(), n - caret);
        for (std::uint64_t i = 0; written && i < inside; ++i)
            written = editableDocument->OverwriteByte(caret + i, bytes[static_cast<std::size_t>(i)]);
        if (written && inside < bytes.size())
            written = editableDocument->InsertBytes(
                n, std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(inside), bytes.end()));
    } else {
        written = editableDocument->InsertBytes(caret, bytes);
    }
    if (!written) return out;
    hasPendingNibble = false;
    RelayoutForSize();
    ClearSelectionAndAnchors();
    caret = std::min(caret + bytes.size(), CaretLimit());
    EnsureCaretVisible();
    step.SetAfter(CursorNow());
    out.handled = out.changed = true;
    return out;
}

EditOutcome HexViewModel::OverwriteAtCaret(const std::vector<std::uint8_t>& bytes) {
    EditOutcome out;
    // Testing the caret first keeps the subtraction from wrapping, and comparing with the
    // remaining room avoids overflow in caret plus length.
    if (!editable || !IsEditableOpen() || bytes.empty() || caret >= Size() || bytes.size() > Size() - caret)
        return out;
    out.handled = true;
    EditStepScope step(editableDocument, EditKind::Overwrite, CursorNow());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!editableDocument->OverwriteByte(caret + i, bytes[i])) return out;
    hasPendingNibble = false;
    ClearSelectionAndAnchors();
    step.SetAfter(CursorNow());
    out.changed = true;
    return out;
}

void HexViewModel::ToggleColumn() {
    // In overwrite mode the first digit is already in the document and stays there; only the wait
    // for the second ends.
    textColumnActive = !textColumnActive;
    hasPendingNibble = false;
}

EditOutcome HexViewModel::DeleteSelection() {
    EditOutcome out;
    if (!hasSelection || !IsEditableOpen()) return out;
    const std::uint64_t lo = SelectionMin();
    const std::uint64_t hi = SelectionMax();
    EditStepScope step(editableDocument, EditKind::Delete, CursorNow());
    bool deleted = false;
    try {
        // Both ends are included, so 4 to 7 removes 4 bytes. Running out of memory counts as a
        // refusal and leaves caret and selection alone.
        deleted = editableDocument->DeleteRange(lo, hi - lo + 1);
    } catch (const std::bad_alloc&) {
        deleted = false;
    }
    if (!deleted) return out;
    hasPendingNibble = false;
    RelayoutForSize();
    ClearSelectionAndAnchors();
    // If the tail was deleted, the old start is now the end: removing 4 to 7 of 8 bytes leaves the
    // caret at 4 when inserting, at 3 when overwriting.
    caret = std::min(CaretLimit(), lo);
    EnsureCaretVisible();
    step.SetAfter(CursorNow());
    out.handled = out.changed = true;
    return out;
}

EditOutcome HexViewModel::DeleteAtCaret(bool backward) {
    EditOutcome out;
    if (!IsEditableOpen() || editableDocument->EditedSize() == 0) return out;
    if (hasSelection) return DeleteSelection();
    const std::uint64_t n = Size();
    std::uint64_t target;
    if (backward) {
        if (caret == 0) {
            // Nothing to delete on this side, yet the key counts as consumed, without a repaint.
            out.handled = true;
            return out;
        }
        target = caret - 1;
    } else {
        if (caret >= n) {
            out.handled = true;
            return out;
        }
        target = caret;
    }
    EditStepScope step(editableDocument, EditKind::Delete, CursorNow());
    bool deleted = false;
    try {
        deleted = editableDocument->DeleteByte(target);
    } catch (const std::bad_alloc&) {
        deleted = false;
    }
    if (!deleted) return out;
    const std::uint64_t oldCaret = caret;
    hasPendingNibble = false;
    RelayoutForSize();
    // Deleting forward keeps the offset, so the next byte slides under the caret; only at the end
    // does the limit pull it back.
    caret = std::min(CaretLimit(), backward ? target : oldCaret);
    ClearSelectionAndAnchors();
    EnsureCaretVisible();
    step.SetAfter(CursorNow());
    out.handled = out.changed = true;
    return out;
}

// DeleteAtCaret and DeleteSelection don't test the editable flag themselves, so the read-only
// state has to be asked for here.
bool HexViewModel::CanDelete(bool clipboardBusy) const {
    return !clipboardBusy && editable && IsEditableOpen() && (hasSelection || caret < Size());
}

// The edges and the pending digit are left out; after a restore, MovingEdge works the edge out
// from the caret.
EditCursor HexViewModel::CursorNow() const {
    EditCursor cursor;
    cursor.caret = caret;
    cursor.hasSelection = hasSelection;
    cursor.selectionFirst = selectionFirst;
    cursor.selectionLast = selectionLast;
    cursor.inTextColumn = textColumnActive;
    return cursor;
}

// Expects the document to have its new size already, as selection and caret are clipped to it. A
// caret stored as 16 of 16 bytes in insert mode comes back as 15 in overwrite mode.
void HexViewModel::ShowCursor(const EditCursor& cursor) {
    hasPendingNibble = false;
    dragging = false;
    RelayoutForSize();
    ClearSelectionAndAnchors();
    if (cursor.hasSelection) SetSelection(cursor.selectionFirst, cursor.selectionLast);
    caret = std::min(cursor.caret, CaretLimit());
    textColumnActive = cursor.inTextColumn;
    EnsureCaretVisible();
}

EditOutcome HexViewModel::Undo() {
    EditOutcome out;
    EditCursor shown;
    if (!CanUndo() || !editableDocument->Undo(shown)) return out;
    ShowCursor(shown);
    out.handled = out.changed = true;
    return out;
}

EditOutcome HexViewModel::Redo() {
    EditOutcome out;
    EditCursor shown;
    if (!CanRedo() || !editableDocument->Redo(shown)) return out;
    ShowCursor(shown);
    out.handled = out.changed = true;
    return out;
}

void HexViewModel::ToggleEditMode() {
    editMode = Inserting() ? EditMode::Overwrite : EditMode::Insert;
    // A pending digit is already written in one mode and merely held in the other, so it can't
    // carry over.
    hasPendingNibble = false;
    if (!Inserting() && IsOpen()) caret = std::min(caret, LastByte());
}

} // namespace ztr
