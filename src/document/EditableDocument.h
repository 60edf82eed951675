#pragma once

#include "document/DeletedRangeList.h"
#include "document/FileViewModel.h"
#include "document/IEditableDocument.h"
#include "document/RunIndex.h"
#include "document/SaveProgress.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace ztr {

struct FileSwap;

// What a save does when the file is no longer as it was when it was opened.
enum class SaveRule : std::uint8_t {
    Careful,           // refuses, and says why
    AcceptChangedFile, // writes anyway: the bytes not edited come through the document's own handle
};

// Where the bytes not edited would come from if a refused save went ahead (SaveRule::AcceptChangedFile).
struct ChangedFileReport {
    bool changedInPlace = false;  // the file was written over: they are read from it as it is now
    std::uint64_t fileBytes = 0;  // bytes of the edited content read from the file
    std::uint64_t unreadable = 0; // of those, the ones past the file's present end: left out
};

// The open file with the user's edits applied, merged on every read; the file itself is never copied.
// Edits are keyed by file offset: runs inserted before a file byte, deleted ranges and overwritten bytes.
class EditableDocument : public IEditableDocument {
public:
    using DeletedRange = ztr::DeletedRange;

    EditableDocument() = default;
    EditableDocument(const EditableDocument&) = delete;
    EditableDocument& operator=(const EditableDocument&) = delete;

    bool IsOpen() const override;
    std::uint64_t Size() const override;
    std::wstring Path() const override;
    ByteBlock Read(std::uint64_t offset, std::uint64_t count) const override;
    // Allocates nothing, whatever the edits in the range.
    std::size_t ReadInto(std::uint64_t offset, std::span<std::uint8_t> out) const override;

    bool OverwriteByte(std::uint64_t offset, std::uint8_t value) override;
    bool InsertByte(std::uint64_t offset, std::uint8_t value) override;
    bool InsertBytes(std::uint64_t offset, const std::vector<std::uint8_t>& bytes) override;
    bool DeleteByte(std::uint64_t offset) override;
    bool DeleteRange(std::uint64_t offset, std::uint64_t count) override;
    bool ReplaceRange(std::uint64_t offset, std::uint64_t count, const std::vector<std::uint8_t>& bytes) override;
    bool ReplaceRangeTaking(std::uint64_t offset, std::uint64_t count, std::vector<std::uint8_t>& bytes) override;
    bool IsModified() const override;
    std::uint64_t EditedSize() const override;

    // Undo history (see IEditableDocument). Steps are operations on the edit structures: each keeps
    // only what it added or removed, so undoing a huge paste or delete copies none of the file.
    // Opening, reloading, closing and saving clear it.
    void BeginEditStep(EditKind kind, const EditCursor& before, bool joinLast = false) override;
    void EndEditStep(const EditCursor& after) override;
    bool CanUndo() const override;
    bool CanRedo() const override;
    bool Undo(EditCursor& show) override;
    bool Redo(EditCursor& show) override;
    // Meant for a screen's worth of bytes: each one is located on its own.
    ByteBlock ReadMarked(std::uint64_t offset, std::uint64_t count, std::vector<std::uint8_t>& changed) const override;

    // The history, oldest first: the first UndoPosition() steps are done, the others undone.
    std::size_t StepCount() const { return steps.size(); }
    std::size_t UndoPosition() const { return stepsDone; }
    EditStepSummary StepSummary(std::size_t index) const;
    // Undoes or redoes until `position` steps are done; `show` is the cursor of the last step moved.
    bool MoveToStep(std::size_t position, EditCursor& show);

    // On failure the document, its file and its edits stay exactly as they were.
    bool Open(const std::wstring& path);
    bool Reload();
    void Close();
    // True once for each new state of the file on disk that differs from the state at open.
    bool PollExternalChange();

    // Streams the edited content into a temporary file beside the destination and swaps it into place,
    // refusing when another program changed the file (unless the rule accepts that) or when the
    // destination is read-only. On failure the edits stay and LastError() says why.
    bool Save(const SaveProgress& progress = {}, SaveRule rule = SaveRule::Careful);
    bool SaveAs(const std::wstring& path, const SaveProgress& progress = {}, SaveRule rule = SaveRule::Careful);

    const std::wstring& LastError() const { return lastError; }
    bool ExternalChangeDetected() const { return externalChangeDetected; }
    // After a refused Save: the file's name no longer exists on disk (Save As still can keep the edits).
    bool SourceMissing() const { return sourceMissing; }
    // After a failed save: another program has the file open for writing.
    bool SourceHeldForWriting() const { return sourceHeldForWriting; }
    // After a refused save: the destination carries the read-only attribute and was left as it was.
    bool DestinationReadOnly() const { return destinationReadOnly; }
    // After a save that accepted a changed file: the bytes that could no longer be read, left out.
    std::uint64_t LeftOutBytes() const { return leftOutBytes; }
    ChangedFileReport DescribeChangedFile() const;
    const FileViewModel& Source() const { return source; }

    // Read-only views of the edit structures, for tests and the save engine.
    const std::map<std::uint64_t, std::vector<std::uint8_t>>& Insertions() const { return insertions; }
    std::vector<DeletedRange> DeletedRanges() const { return deletedRanges.Flat(); }
    std::size_t OverwriteCount() const { return overwrites.size(); }

protected:
    void SetLastError(std::wstring text) { lastError = std::move(text); }
    void SetExternalChangeDetected(bool detected) { externalChangeDetected = detected; }
    // After a successful save: forget the edits and show the new file.
    void AdoptSource(FileViewModel& saved);
    // The engine shared by Save and SaveAs; `destination` is absolute.
    bool WriteDocument(const std::wstring& destination, const SaveProgress& progress);
    bool WriteDocument(const std::wstring& destination, const SaveProgress& progress, const FileSwap& swap);
    // With recreate, a destination that is the document's own vanished path is written anew rather
    // than refused.
    bool WriteDocument(const std::wstring& destination, const SaveProgress& progress, const FileSwap& swap,
                       bool recreate, SaveRule rule = SaveRule::Careful);

private:
    struct RemovedRunPart {
        std::uint64_t key = 0;
        std::uint64_t from = 0;
        std::vector<std::uint8_t> bytes;
    };
    // One change to the edit structures, with what is needed to take it back and make it again.
    struct EditRecord {
        enum class Type : std::uint8_t { Overwrite, Insert, Delete };
        Type type = Type::Overwrite;
        std::uint64_t offset = 0;
        std::uint64_t count = 0;
        std::uint8_t before = 0; // overwrite: the byte it replaced
        std::uint8_t after = 0;
        std::vector<std::uint8_t> bytes; // insert: the inserted bytes while undone
        // Delete, while done: what it took away. Whole runs and overwrites are moved here as map nodes.
        bool rangeAdded = false;
        DeletedRange merged;
        std::vector<DeletedRange> absorbed;
        std::map<std::uint64_t, std::vector<std::uint8_t>> wholeRuns;
        std::vector<RemovedRunPart> partRuns;
        std::map<std::uint64_t, std::uint8_t> overwritten;
    };
    struct EditStepRecord {
        EditKind kind = EditKind::Overwrite;
        bool hasCursor = false;
        EditCursor before;
        EditCursor after;
        std::vector<EditRecord> records;
    };
    // Opens an implicit step around one public edit and makes room for its record up front, so that
    // recording never fails after the structures changed.
    class RecordScope {
    public:
        RecordScope(EditableDocument& document, EditKind kind);
        ~RecordScope();
        bool Ready() const { return ready; }
        void Add(EditRecord&& record);

    private:
        EditableDocument& document;
        bool ready = false;
    };

    struct ResolvedPosition {
        bool inInsertion = false;
        std::uint64_t key = 0;
        std::uint64_t index = 0;
        bool valid = false;
        // What a walk from here meets next, found on the way: the run and, at a file byte, the range.
        RunIndex::Cursor run;
        bool rangeKnown = false;
        DeletedRangeList::Iterator range;
    };
    // File bytes read ahead of a walk, so that a small read spanning runs or deleted ranges costs one
    // read of the file rather than one per stretch.
    struct FileStretch {
        std::uint64_t begin = 0;
        std::size_t length = 0;
        const std::uint8_t* bytes = nullptr;
    };

    std::uint64_t FileSize() const { return source.Size(); }
    std::uint64_t DeletedBefore(std::uint64_t fileOffset) const;
    std::uint64_t CountDeleted(std::uint64_t lo, std::uint64_t hi) const;
    ResolvedPosition Resolve(std::uint64_t offset) const;
    void AddDeletedRange(std::uint64_t lo, std::uint64_t hi);
    // The overwrites in file order, flat, for passes over the whole document.
    struct OverwriteSnapshot {
        std::vector<std::uint64_t> offsets;
        std::vector<std::uint8_t> values;
    };
    bool SnapshotOverwrites(OverwriteSnapshot& flat) const;
    // The first overwrite not yet applied by a walk, which moves only forward.
    struct OverwriteCursor {
        std::map<std::uint64_t, std::uint8_t>::const_iterator at;
        bool known = false;
    };
    // `marks`, when given, gets 1 at each byte an overwrite put there; `cursor`, when given, saves the
    // search of the map for chunks that follow each other.
    void ApplyOverwrites(std::uint64_t fileOffset, std::uint8_t* chunk, std::size_t length,
                         const OverwriteSnapshot* flat, std::uint8_t* marks = nullptr,
                         OverwriteCursor* cursor = nullptr) const;
    std::size_t ReadEdited(std::uint64_t offset, std::span<std::uint8_t> out, const OverwriteSnapshot* flat) const;
    // As ReadEdited; `marks`, when given, gets 1 for each edited byte read and 0 for the others.
    std::size_t ReadEditedMarked(std::uint64_t offset, std::span<std::uint8_t> out, std::uint8_t* marks,
                                 const OverwriteSnapshot* flat) const;
    // Where a walk over the edits stands: the next file byte, the next run and the next deleted range.
    struct WalkState {
        std::uint64_t cur = 0;
        RunIndex::Cursor run;
        std::uint64_t runStart = 0; // bytes of that run already read
        DeletedRangeList::Iterator del;
        OverwriteCursor overwrite;
    };
    // Where the last read ended: the view reads row after row, and each continues from there.
    struct ReadHint {
        bool valid = false;
        std::uint64_t version = 0;
        std::uint64_t offset = 0;
        WalkState state;
    };
    WalkState StartWalk(const ResolvedPosition& pos) const;
    // The walk over runs, deleted ranges and file stretches behind ReadEditedMarked; `state` moves along.
    std::size_t WalkEdited(WalkState& state, std::span<std::uint8_t> out, std::uint8_t* marks,
                           const OverwriteSnapshot* flat) const;
    // Any change to the edit structures or their indexes ends what a read hint says.
    void EditsChanged() const { ++editVersion; }
    std::size_t ReadFileBytes(std::uint64_t fileOffset, std::span<std::uint8_t> out, std::uint8_t* marks,
                              const OverwriteSnapshot* flat, const FileStretch& ahead,
                              OverwriteCursor& cursor) const;
    bool InsertTaking(std::uint64_t offset, std::vector<std::uint8_t>& bytes);
    bool Replace(std::uint64_t offset, std::uint64_t count, const std::vector<std::uint8_t>* copy,
                 std::vector<std::uint8_t>* take);
    void EraseRunBytes(std::map<std::uint64_t, std::vector<std::uint8_t>>::iterator run, std::uint64_t from,
                       std::uint64_t to);
    void AdjustRunIndex(std::uint64_t key, std::int64_t delta);
    void ClearEdits();

    bool OverwriteCore(std::uint64_t offset, std::uint8_t value, std::uint8_t& before);
    bool InsertCore(std::uint64_t offset, const std::vector<std::uint8_t>* copy, std::vector<std::uint8_t>* move);
    bool DeleteCore(std::uint64_t offset, std::uint64_t count, EditRecord& record);
    bool DeleteRecorded(std::uint64_t offset, std::uint64_t count);
    // Each leaves the structures unchanged when it fails (it can only run out of memory).
    bool UndoRecord(EditRecord& record);
    bool UndoDelete(EditRecord& record);
    bool RedoRecord(EditRecord& record);
    void RollBackRecords(std::size_t mark);
    void OpenStep(EditKind kind, const EditCursor* before, bool joinLast);
    void CloseStep(const EditCursor* after);
    void ClearHistory();
    void InvalidateIndexes() const {
        indexesValid = false;
        EditsChanged();
    }
    void RebuildIndexes() const;
    // For valid indexes after the deleted ranges and the runs changed at file offsets from `lo` to `hi`
    // only; `insertedWas` and `deletedWas` are the totals before the change.
    void RefreshIndexesBetween(std::uint64_t lo, std::uint64_t hi, std::uint64_t insertedWas,
                               std::uint64_t deletedWas) const;
    bool WriteEditedContent(HANDLE out, std::uint64_t total, const SaveProgress& progress) const;
    // The edited content without the file bytes from `readableEnd` on that it would take unedited.
    bool WriteReadableContent(HANDLE out, std::uint64_t readableEnd, std::uint64_t total,
                              const SaveProgress& progress) const;
    // Unedited file bytes of the content at or past `fileOffset`.
    std::uint64_t UneditedFileBytesFrom(std::uint64_t fileOffset) const;
    bool RefuseAsChanged();
    // One save, step by step (EditableDocumentSave.cpp).
    class SaveTransaction;

    FileViewModel source;
    std::map<std::uint64_t, std::vector<std::uint8_t>> insertions;
    DeletedRangeList deletedRanges;
    // Ordered so that the overwrites of a chunk are found by range, whatever their number.
    std::map<std::uint64_t, std::uint8_t> overwrites;
    std::wstring lastError;
    bool externalChangeDetected = false;
    bool sourceMissing = false;
    bool sourceHeldForWriting = false;
    bool destinationReadOnly = false;
    std::uint64_t leftOutBytes = 0;
    FileIdentity lastNotifiedIdentity;
    bool externalChangeNotified = false;

    std::uint64_t insertedTotal = 0;
    std::uint64_t deletedTotal = 0;
    // Derived from insertions and deletedRanges, rebuilt on the first lookup after a structural edit.
    mutable bool indexesValid = true;
    mutable RunIndex runIndex;
    mutable std::uint64_t editVersion = 0;
    mutable ReadHint readHint;

    std::vector<EditStepRecord> steps;
    std::size_t stepsDone = 0;
    EditStepRecord openStep;
    int openDepth = 0;
    bool openJoin = false;
    bool lastStepJoinable = false; // the newest step was made last: nothing undone or cleared since
};

} // namespace ztr
