// The undo history of the editable document: steps of records, each taking back or redoing one change
// to the edit structures.

#include "document/EditableDocument.h"

#include <algorithm>
#include <new>
#include <set>
#include <utility>

namespace ztr {

// Both reserves happen before the edit touches anything. After that Add and the step's push_back
// find their room ready, and if memory runs out here the edit can still be refused through
// Ready(). A full list of 3 gets room for 7, an empty one for 1.
EditableDocument::RecordScope::RecordScope(EditableDocument& document, EditKind kind) : document(document) {
    document.OpenStep(kind, nullptr, false);
    try {
        // Room grows geometrically: an exact reserve would copy the whole history on every edit.
        auto makeRoom = [](auto& list) {
            if (list.size() == list.capacity()) list.reserve(list.size() * 2 + 1);
        };
        makeRoom(document.openStep.records);
        makeRoom(document.steps);
        ready = true;
    } catch (const std::bad_alloc&) {
        ready = false;
    }
}

// Runs even when Ready() was false or the edit failed; the step then has no records, and CloseStep
// drops it without touching the history.
EditableDocument::RecordScope::~RecordScope() { document.CloseStep(nullptr); }

void EditableDocument::RecordScope::Add(EditRecord&& record) { document.openStep.records.push_back(std::move(record)); }

// Steps nest: only the outermost opening sets the kind, the cursor and the joining, so edits made
// between BeginEditStep and EndEditStep gather in one step although each opens a scope of its own.
// A null `before` marks a step without a cursor.
void EditableDocument::OpenStep(EditKind kind, const EditCursor* before, bool joinLast) {
    if (openDepth++ > 0) return;
    openStep.kind = kind;
    openStep.hasCursor = before != nullptr;
    if (before) openStep.before = openStep.after = *before;
    openStep.records.clear();
    openJoin = joinLast;
}

// Only the close that brings the depth back to 0 stores the step. A close with no step open is
// ignored, which can happen after ClearHistory has reset the depth.
void EditableDocument::CloseStep(const EditCursor* after) {
    if (openDepth == 0) return;
    if (after && openStep.hasCursor) openStep.after = *after;
    if (--openDepth > 0) return;
    // A step that changed nothing must leave before the resize below, or it would throw away the
    // steps that can still be redone.
    if (openStep.records.empty()) return;
    // Joining needs the last step to be both the newest and done. The joined step keeps its own
    // kind and `before` and takes only the new `after`, so one undo goes back to where the first
    // of the joined edits began.
    if (openJoin && lastStepJoinable && stepsDone == steps.size() && !steps.empty()) {
        EditStepRecord& last = steps.back();
        try {
            last.records.reserve(last.records.size() + openStep.records.size());
        } catch (const std::bad_alloc&) {
            // Kept as a step of its own instead.
            openJoin = false;
        }
        if (openJoin) {
            for (EditRecord& record : openStep.records) last.records.push_back(std::move(record));
            if (openStep.hasCursor) last.after = openStep.after;
            openStep.records.clear();
            return;
        }
    }
    // With 5 steps of which 3 are done, the 2 undone ones go and the new step becomes the fourth.
    steps.resize(stepsDone); // a new step ends what could be redone
    // Room was made when the step's first record was; a step of only joined records may lack it.
    try {
        steps.push_back(std::move(openStep));
    } catch (const std::bad_alloc&) {
        // The failed push_back has not moved openStep, so its records are still there to take the
        // edits back; otherwise the document would hold changes that no step can undo.
        RollBackRecords(0);
        return;
    }
    openStep = {};
    stepsDone = steps.size();
    lastStepJoinable = true;
}

void EditableDocument::ClearHistory() {
    steps.clear();
    steps.shrink_to_fit();
    stepsDone = 0;
    openStep = {};
    openDepth = 0;
    lastStepJoinable = false;
}

void EditableDocument::BeginEditStep(EditKind kind, const EditCursor& before, bool joinLast) {
    OpenStep(kind, &before, joinLast);
}

void EditableDocument::EndEditStep(const EditCursor& after) { CloseStep(&after); }

// Refused while a step is open: its records hold offsets into the content as it is now, and
// undoing an older step beneath them would shift that content.
bool EditableDocument::CanUndo() const { return openDepth == 0 && stepsDone > 0; }

bool EditableDocument::CanRedo() const { return openDepth == 0 && stepsDone < steps.size(); }

// Goes from the newest record back to the first `mark` ones, because each offset refers to the
// content left by the records before it.
void EditableDocument::RollBackRecords(std::size_t mark) {
    std::vector<EditRecord>& records = openStep.records;
    while (records.size() > mark) {
        UndoRecord(records.back());
        records.pop_back();
    }
}

bool EditableDocument::UndoRecord(EditRecord& record) {
    EditsChanged();
    switch (record.type) {
    case EditRecord::Type::Overwrite: {
        std::uint8_t ignored = 0;
        try {
            return OverwriteCore(record.offset, record.before, ignored);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    case EditRecord::Type::Insert: {
        // The inserted bytes are one stretch of one run, starting at the step's offset.
        const ResolvedPosition pos = Resolve(record.offset);
        if (!pos.valid || !pos.inInsertion) return false;
        auto run = insertions.find(pos.key);
        // When the record covers the whole run, its bytes are moved out with the map node, so
        // undoing a huge paste copies nothing.
        if (pos.index == 0 && record.count == run->second.size()) {
            record.bytes = std::move(insertions.extract(run).mapped());
            insertedTotal -= record.count;
            AdjustRunIndex(pos.key, -static_cast<std::int64_t>(record.count));
            return true;
        }
        // The bytes are copied out before the run is cut, so running out of memory leaves it
        // whole. For index 3 and count 4 in a run of 10, bytes 3 to 6 go to the record and 6 stay.
        try {
            const auto begin = run->second.begin() + static_cast<std::ptrdiff_t>(pos.index);
            record.bytes.assign(begin, begin + static_cast<std::ptrdiff_t>(record.count));
        } catch (const std::bad_alloc&) {
            return false;
        }
        EraseRunBytes(run, pos.index, pos.index + record.count);
        return true;
    }
    case EditRecord::Type::Delete:
        return UndoDelete(record);
    }
    return false;
}

// Puts back what a delete took away: its ranges, whole runs, parts of runs and overwrites.
bool EditableDocument::UndoDelete(EditRecord& record) {
    // Reserving here means that the inserts further down need no allocation, so they cannot fail
    // halfway through the undo.
    try {
        for (RemovedRunPart& part : record.partRuns) {
            auto run = insertions.find(part.key);
            if (run != insertions.end()) run->second.reserve(run->second.size() + part.bytes.size());
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Where the ranges and runs this puts back lie: the indexes before them stay, and those after
    // them move by what comes back.
    std::uint64_t lo = UINT64_MAX, hi = 0;
    if (record.rangeAdded) {
        lo = record.merged.begin;
        hi = record.merged.end;
    }
    if (!record.wholeRuns.empty()) {
        lo = std::min(lo, record.wholeRuns.begin()->first);
        hi = std::max(hi, record.wholeRuns.rbegin()->first);
    }
    for (const RemovedRunPart& part : record.partRuns) {
        lo = std::min(lo, part.key);
        hi = std::max(hi, part.key);
    }
    const std::uint64_t insertedWas = insertedTotal, deletedWas = deletedTotal;
    if (record.rangeAdded) {
        // The first change: should it run out of memory, nothing has changed yet.
        try {
            deletedRanges.Restore(deletedRanges.FirstBeginningAtOrAfter(record.merged.begin), record.absorbed);
        } catch (const std::bad_alloc&) {
            return false;
        }
        // Bytes in the absorbed ranges were deleted before this record and stay so. If 100 to 200
        // absorbed 120 to 130 and 150 to 170, the total falls by 100 - 30 = 70.
        std::uint64_t absorbedBytes = 0;
        for (const DeletedRange& r : record.absorbed) absorbedBytes += r.end - r.begin;
        deletedTotal -= (record.merged.end - record.merged.begin) - absorbedBytes;
        record.absorbed = {};
    }
    // Counted before the merge, which moves the nodes out of the record.
    for (auto& [key, bytes] : record.wholeRuns) insertedTotal += bytes.size();
    insertions.merge(record.wholeRuns);
    for (auto part = record.partRuns.rbegin(); part != record.partRuns.rend(); ++part) {
        auto run = insertions.find(part->key);
        if (run == insertions.end()) continue; // a part always lies in a run that stayed
        run->second.insert(run->second.begin() + static_cast<std::ptrdiff_t>(part->from), part->bytes.begin(),
                           part->bytes.end());
        insertedTotal += part->bytes.size();
    }
    record.partRuns = {};
    overwrites.merge(record.overwritten);
    // Indexes that are already invalid are left alone, since the next lookup rebuilds them in
    // full.
    if (indexesValid && lo != UINT64_MAX) RefreshIndexesBetween(lo, hi, insertedWas, deletedWas);
    return true;
}

// The mirror of UndoRecord: an insert gives back the bytes that undoing stored in the record, and
// a delete runs again with the same record to collect what it removes.
bool EditableDocument::RedoRecord(EditRecord& record) {
    EditsChanged();
    switch (record.type) {
    case EditRecord::Type::Overwrite: {
        std::uint8_t ignored = 0;
        try {
            return OverwriteCore(record.offset, record.after, ignored);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    case EditRecord::Type::Insert:
        return InsertCore(record.offset, nullptr, &record.bytes);
    case EditRecord::Type::Delete:
        return DeleteCore(record.offset, record.count, record);
    }
    return false;
}

namespace {

EditCursor CursorAt(std::uint64_t offset) {
    EditCursor cursor;
    cursor.caret = offset;
    return cursor;
}

} // namespace

// Takes the records back from last to first. If one fails, those already undone are redone in
// their first order and stepsDone stays: when record 0 of 3 fails, 1 and then 2 are redone.
bool EditableDocument::Undo(EditCursor& show) {
    if (!CanUndo()) return false;
    EditStepRecord& step = steps[stepsDone - 1];
    for (std::size_t i = step.records.size(); i-- > 0;) {
        if (UndoRecord(step.records[i])) continue;
        for (std::size_t j = i + 1; j < step.records.size(); ++j) RedoRecord(step.records[j]);
        return false;
    }
    --stepsDone;
    lastStepJoinable = false;
    // front() is valid because CloseStep stores no step without records.
    show = step.hasCursor ? step.before : CursorAt(step.records.front().offset);
    return true;
}

bool EditableDocument::Redo(EditCursor& show) {
    if (!CanRedo()) return false;
    EditStepRecord& step = steps[stepsDone];
    for (std::size_t i = 0; i < step.records.size(); ++i) {
        if (RedoRecord(step.records[i])) continue;
        for (std::size_t j = i; j-- > 0;) UndoRecord(step.records[j]);
        return false;
    }
    ++stepsDone;
    // After redoing everything stepsDone equals steps.size() again, so only this flag keeps the
    // next edit from joining the redone step.
    lastStepJoinable = false;
    show = step.hasCursor ? step.after : CursorAt(step.records.front().offset);
    return true;
}

// Stops at the first step that fails, keeping those already moved. If `position` is already
// current it returns true and leaves `show` as it was.
bool EditableDocument::MoveToStep(std::size_t position, EditCursor& show) {
    if (openDepth > 0 || position > steps.size()) return false;
    while (stepsDone > position)
        if (!Undo(show)) return false;
    while (stepsDone < position)
        if (!Redo(show)) return false;
    return true;
}

EditStepSummary EditableDocument::StepSummary(std::size_t index) const {
    EditStepSummary summary;
    if (index >= steps.size()) return summary;
    const EditStepRecord& step = steps[index];
    summary.kind = step.kind;
    std::uint64_t written = 0;
    std::uint64_t removed = 0;
    std::set<std::uint64_t> overwritten; // both digits of a byte overwrite it twice
    for (const EditRecord& record : step.records) {
        if (record.type == EditRecord::Type::Delete)
            removed += record.count;
        else if (record.type == EditRecord::Type::Insert)
            written += record.count;
        else
            overwritten.insert(record.offset);
    }
    written += overwritten.size();
    if (!step.records.empty()) summary.offset = step.records.front().offset;
    // A replacement both removes and writes, so the larger side is shown: 10 bytes replaced by 4
    // give a length of 10, not 14.
    summary.length = std::max(written, removed);
    return summary;
}

} // namespace ztr
