#pragma once

#include "document/EditStep.h"
#include "document/IReadOnlyDocument.h"

#include <cstdint>
#include <vector>

namespace ztr {

// Every operation returns false and leaves the document unchanged when it cannot be done.
// Offsets are edited offsets: positions in the document as the user sees it.
//
// Undo: a document that keeps a history makes every successful edit one undo step. Edits made
// between BeginEditStep and EndEditStep form one step instead (pairs nest; the outermost pair decides
// the kind and the cursors), so that a caller such as "replace all" undoes many edits at once:
//
//     document.BeginEditStep(EditKind::Replace, cursorBefore);
//     for (...) document.ReplaceRange(...);
//     document.EndEditStep(cursorAfter);
//
// A step that changed nothing is dropped. A new step clears what could be redone. With `joinLast`,
// the edits join the newest step when it is the one made last (nothing undone or cleared since), as
// the second digit of a byte typed in hexadecimal does. Undo and Redo return false when there is
// nothing to do, and otherwise give the cursor to show: the one before the step, or after it.
// A document without history keeps the defaults: nothing to undo, steps ignored.
class IEditableDocument : public IReadOnlyDocument {
public:
    virtual bool OverwriteByte(std::uint64_t offset, std::uint8_t value) = 0;
    virtual bool InsertByte(std::uint64_t offset, std::uint8_t value) = 0;
    virtual bool InsertBytes(std::uint64_t offset, const std::vector<std::uint8_t>& bytes) = 0;
    virtual bool DeleteByte(std::uint64_t offset) = 0;
    virtual bool DeleteRange(std::uint64_t offset, std::uint64_t count) = 0;
    virtual bool ReplaceRange(std::uint64_t offset, std::uint64_t count, const std::vector<std::uint8_t>& bytes) = 0;
    virtual bool IsModified() const = 0;
    virtual std::uint64_t EditedSize() const = 0;
    // ReplaceRange that may take the bytes instead of copying them (a huge paste is then held once);
    // `bytes` is left empty or unchanged.
    virtual bool ReplaceRangeTaking(std::uint64_t offset, std::uint64_t count, std::vector<std::uint8_t>& bytes) {
        return ReplaceRange(offset, count, bytes);
    }

    virtual void BeginEditStep(EditKind /*kind*/, const EditCursor& /*before*/, bool /*joinLast*/ = false) {}
    virtual void EndEditStep(const EditCursor& /*after*/) {}
    virtual bool CanUndo() const { return false; }
    virtual bool CanRedo() const { return false; }
    virtual bool Undo(EditCursor& /*show*/) { return false; }
    virtual bool Redo(EditCursor& /*show*/) { return false; }

    // The edited bytes from `offset` like Read, and for each one whether it differs from the file
    // on disk (inserted or overwritten): 1 in `changed`, else 0.
    virtual ByteBlock ReadMarked(std::uint64_t offset, std::uint64_t count, std::vector<std::uint8_t>& changed) const {
        ByteBlock block = Read(offset, count);
        changed.assign(block.bytes.size(), 0);
        return block;
    }
};

// Gathers the edits of its lifetime into one undo step; the cursor after is given before it ends.
class EditStepScope {
public:
    EditStepScope(IEditableDocument* document, EditKind kind, const EditCursor& before, bool joinLast = false)
        : document(document), after(before) {
        if (document) document->BeginEditStep(kind, before, joinLast);
    }
    ~EditStepScope() {
        if (document) document->EndEditStep(after);
    }
    EditStepScope(const EditStepScope&) = delete;
    EditStepScope& operator=(const EditStepScope&) = delete;
    void SetAfter(const EditCursor& cursor) { after = cursor; }

private:
    IEditableDocument* document;
    EditCursor after;
};

} // namespace ztr
