/*
 * Presents a file together with uncommitted edits as one run of bytes. Inserted runs, deleted
 * ranges and overwritten bytes are kept apart, each keyed by file offset, so the file bytes
 * themselves are left alone. A read turns an edited offset into a file offset or a place inside a
 * run, then walks runs and ranges forward from there and lays the overwrites over what it took
 * from the file. An edit changes those structures and the two totals, brings the run index into
 * line or marks it invalid, and leaves a record in the undo step. Resolve() rebuilds an invalid
 * index before using it.
 */
#include "document/EditableDocument.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <utility>

namespace ztr {

namespace {
// The most file bytes WalkEdited() asks for in one step; longer stretches take several.
constexpr std::uint64_t kChunk = 1048576;
// Compared in ClearEdits() with the sum of runs, overwrites and undo steps, not with bytes: one
// huge run counts as a single entry.
constexpr std::size_t kFreeAsideEntries = 65536;
// Fewer overwrites than this are looked up in the map per chunk: their walk costs little.
constexpr std::size_t kSnapshotMinimum = 16384;
// Reads up to half this size gather their file bytes in one read of the file.
constexpr std::size_t kGatherBytes = 4096;
} // namespace

bool EditableDocument::IsOpen() const { return source.IsOpen(); }

std::uint64_t EditableDocument::Size() const { return EditedSize(); }

std::wstring EditableDocument::Path() const { return source.Path(); }

// Judged by what is stored, not by whether edits took place: overwriting a byte and then putting
// the file's value back leaves no entry and counts as unmodified, while deleting a byte and
// inserting the same value still counts as modified.
bool EditableDocument::IsModified() const {
    return !insertions.empty() || !deletedRanges.empty() || !overwrites.empty();
}

// The totals are kept up to date by each edit, so this costs the same however many edits there
// are. With a file of 100 bytes, 5 inserted and 10 deleted, the result is 95.
std::uint64_t EditableDocument::EditedSize() const {
    if (!IsOpen()) return 0;
    return FileSize() + insertedTotal - deletedTotal;
}

// ---- indexes -------------------------------------------------------------------------------------

void EditableDocument::RebuildIndexes() const {
    EditsChanged();
    indexesValid = true;

    runIndex.Clear();
    // Inserted bytes in all runs with a smaller key; the map is in key order, so a running sum is
    // enough.
    std::uint64_t before = 0;
    for (const auto& [key, run] : insertions) {
        // A run starts after the undeleted file bytes below its key and the runs before it: key
        // 100 with 10 deleted bytes below and 4 bytes inserted earlier starts at 100 - 10 + 4 =
        // 94. The entry points at the map's own vector, which stays in place while other runs come
        // and go, but not once its own node is erased.
        runIndex.Append({.key = key,
                         .editedStart = key - DeletedBefore(key) + before,
                         .length = run.size(),
                         .lengthBefore = before,
                         .bytes = &run});
        before += run.size();
    }
}

// The runs keyed from `lo` to `hi` are indexed again; every later run moves by what the edit added and
// took away, which the run index applies per block. So an edit costs the same however many runs follow.
void EditableDocument::RefreshIndexesBetween(std::uint64_t lo, std::uint64_t hi, std::uint64_t insertedWas,
                                             std::uint64_t deletedWas) const {
    // Must run after the maps, the ranges and both totals have changed: it reads their new state
    // and takes the old totals as arguments.
    EditsChanged();
    try {
        indexesValid = true;

        RunIndex::Cursor at = runIndex.LowerBound(lo);
        // Read before the erasure: the inserted bytes of the runs below `lo`, which the edit did
        // not touch. It is the starting sum for the entries put back below.
        std::uint64_t before = runIndex.LengthBefore(at);
        runIndex.EraseThrough(at, hi);
        // Looked up again because erasing entries may have left the earlier cursor out of place.
        at = runIndex.LowerBound(lo);
        // The unsigned difference wraps when the total shrank and the cast brings it back: from 8
        // to 5 gives -3.
        const std::int64_t grown = static_cast<std::int64_t>(insertedTotal - insertedWas);
        const std::int64_t removed = static_cast<std::int64_t>(deletedTotal - deletedWas);
        // Edited starts move by both changes, the inserted bytes before a run only by the first.
        // Deleting 10 file bytes and 3 inserted ones moves later starts by -13 and their inserted
        // count by -3.
        runIndex.ShiftFrom(at, grown - removed, grown);
        // `hi` is included, as in the erasure above, so that a run keyed exactly there is neither
        // lost nor entered twice.
        for (auto run = insertions.lower_bound(lo); run != insertions.end() && run->first <= hi; ++run) {
            at = runIndex.Insert(at, {.key = run->first,
                                      .editedStart = run->first - DeletedBefore(run->first) + before,
                                      .length = run->second.size(),
                                      .lengthBefore = before,
                                      .bytes = &run->second});
            runIndex.Next(at);
            before += run->second.size();
        }
    } catch (const std::bad_alloc&) {
        // The index may be half changed at this point. The edit itself stands, and the next
        // Resolve() builds the index anew from the map.
        indexesValid = false;
    }
}

std::uint64_t EditableDocument::DeletedBefore(std::uint64_t x) const { return deletedRanges.DeletedBefore(x); }

std::uint64_t EditableDocument::CountDeleted(std::uint64_t lo, std::uint64_t hi) const {
    // The span is half open. Without this test a reversed one would make the unsigned difference
    // wrap.
    if (lo >= hi) return 0;
    return DeletedBefore(hi) - DeletedBefore(lo);
}

// Turns an edited offset into a place inside a run or a file offset; an offset at or past the end
// gives a result that is not valid. Example: with one run of 4 bytes at key 100 and nothing
// deleted, offset 102 is byte 2 of the run, and offset 110 is file byte 106.
EditableDocument::ResolvedPosition EditableDocument::Resolve(std::uint64_t offset) const {
    ResolvedPosition pos;
    if (offset >= EditedSize()) return pos;
    if (!indexesValid) RebuildIndexes();

    // Only this run can hold the offset: later ones start behind it, and earlier ones end before
    // this one starts.
    const RunIndex::Cursor at = runIndex.LastStartingAtOrBefore(offset);
    std::uint64_t runBytesBefore = 0;
    if (!runIndex.AtEnd(at)) {
        const RunIndex::Entry run = runIndex.At(at);
        if (offset < run.editedStart + run.length) {
            pos.inInsertion = true;
            pos.key = run.key;
            pos.index = offset - run.editedStart;
            pos.valid = true;
            pos.run = at;
            return pos;
        }
        // The offset lies behind the run, so the run's own bytes count as well, and the walk must
        // go on with the run after it.
        runBytesBefore = run.lengthBefore + run.length;
        pos.run = at;
        runIndex.Next(pos.run);
    }
    // Without the inserted bytes in front, the offset is the rank of the byte among the undeleted
    // file bytes. The search also finds the next deleted range, which spares StartWalk() a second
    // one.
    const std::uint64_t fileOffset = deletedRanges.NthSurvivor(offset - runBytesBefore, &pos.range);
    pos.rangeKnown = true;
    if (fileOffset >= FileSize()) return pos;
    pos.key = fileOffset;
    pos.valid = true;
    return pos;
}

// ---- reading -------------------------------------------------------------------------------------

void EditableDocument::ApplyOverwrites(std::uint64_t fileOffset, std::uint8_t* chunk, std::size_t length,
                                       const OverwriteSnapshot* flat, std::uint8_t* marks,
                                       OverwriteCursor* cursor) const {
    // The snapshot is sorted by offset with its values at the same positions, so a binary search
    // finds the start. Comparing the distance with `length`, rather than the offset with an end,
    // cannot overflow.
    if (flat) {
        const auto begin = flat->offsets.begin(), end = flat->offsets.end();
        for (auto it = std::lower_bound(begin, end, fileOffset); it != end && *it - fileOffset < length; ++it) {
            const std::size_t at = static_cast<std::size_t>(*it - fileOffset);
            chunk[at] = flat->values[static_cast<std::size_t>(it - begin)];
            if (marks) marks[at] = 1;
        }
        return;
    }
    if (overwrites.empty()) return;
    // A sequential reader goes on from where the last chunk stopped and skips the tree search. The
    // cursor may lie behind `fileOffset`, hence the loop that moves it up; it must not lie beyond
    // the first overwrite wanted.
    auto it = cursor && cursor->known ? cursor->at : overwrites.lower_bound(fileOffset);
    while (it != overwrites.end() && it->first < fileOffset) ++it;
    for (; it != overwrites.end() && it->first - fileOffset < length; ++it) {
        const std::size_t at = static_cast<std::size_t>(it->first - fileOffset);
        chunk[at] = it->second;
        if (marks) marks[at] = 1;
    }
    // Holds a map iterator, which dies with its node. That is why ReadEditedMarked() takes up a
    // kept cursor only while editVersion is unchanged.
    if (cursor) *cursor = {it, true};
}

// Walking the map in order is a chain of cache misses, one per node wherever the heap put it: for a
// million overwrites that costs more than the reads of a whole file. Stretches of the key range are
// walked by several threads at once instead, each into its own part, which are then joined.
bool EditableDocument::SnapshotOverwrites(OverwriteSnapshot& flat) const {
    flat.offsets.clear();
    flat.values.clear();
    // False means that no snapshot was made and `flat` is empty; the map itself must then be read.
    if (overwrites.size() < kSnapshotMinimum) return false;
    try {
        // One thread per kSnapshotMinimum entries, at most 8: 40000 overwrites give 2 on a machine
        // with more cores. hardware_concurrency() may return 0, which the clamp turns into 1.
        const std::size_t threads = std::clamp<std::size_t>(
            std::min<std::size_t>(std::thread::hardware_concurrency(), overwrites.size() / kSnapshotMinimum), 1, 8);
        std::vector<OverwriteSnapshot> parts(threads);
        // Plain chars, since each thread writes its own element; the packed bits of
        // std::vector<bool> would share memory between threads.
        std::vector<char> partOk(threads, 0);
        // The 1 makes up for the rounding down: 100 bytes over 3 threads give a span of 34 and
        // parts starting at 0, 34 and 68.
        const std::uint64_t span = FileSize() / threads + 1;
        auto walk = [&](std::size_t k) {
            // An exception that left a thread's function would end the program, so a failed part
            // is reported by its partOk entry staying 0.
            try {
                OverwriteSnapshot& part = parts[k];
                // A quarter above the even share, as overwrites are seldom spread evenly; a fuller
                // part still grows as needed.
                part.offsets.reserve(overwrites.size() / threads * 5 / 4);
                part.values.reserve(part.offsets.capacity());
                const auto last = k + 1 == threads ? overwrites.end() : overwrites.lower_bound(span * (k + 1));
                for (auto it = overwrites.lower_bound(span * k); it != last; ++it) {
                    part.offsets.push_back(it->first);
                    part.values.push_back(it->second);
                }
                partOk[k] = 1;
            } catch (const std::bad_alloc&) {}
        };
        std::vector<std::thread> helpers;
        // With the room set aside beforehand, adding a helper does not have to move the threads
        // already running.
        helpers.reserve(threads - 1);
        std::size_t k = 1;
        try {
            for (; k < threads; ++k) helpers.emplace_back(walk, k);
        } catch (const std::exception&) {}                             // the started ones must still be joined below
        for (std::size_t rest = k; rest < threads; ++rest) walk(rest); // threads that did not start
        walk(0);
        for (std::thread& t : helpers) t.join();
        // One missing part would leave a gap in the offsets, so the whole snapshot is given up.
        // Nothing has been put into `flat` yet.
        if (std::find(partOk.begin(), partOk.end(), 0) != partOk.end()) return false;
        flat.offsets.reserve(overwrites.size());
        flat.values.reserve(overwrites.size());
        // Joined in the order of the key ranges, which keeps the offsets sorted as the binary
        // search in ApplyOverwrites() requires.
        for (const OverwriteSnapshot& part : parts) {
            flat.offsets.insert(flat.offsets.end(), part.offsets.begin(), part.offsets.end());
            flat.values.insert(flat.values.end(), part.values.begin(), part.values.end());
        }
        return true;
    } catch (const std::bad_alloc&) {
        flat.offsets.clear();
        flat.values.clear();
        return false;
    }
}

ByteBlock EditableDocument::Read(std::uint64_t offset, std::uint64_t count) const {
    ByteBlock result;
    result.offset = offset;
    const std::uint64_t size = EditedSize();
    if (offset >= size || count == 0) return result;
    result.bytes.resize(static_cast<std::size_t>(std::min(count, size - offset)));
    // Cut down to what was really read, as the file may deliver less than the edited size
    // promises.
    result.bytes.resize(ReadInto(offset, result.bytes));
    return result;
}

std::size_t EditableDocument::ReadInto(std::uint64_t offset, std::span<std::uint8_t> out) const {
    return ReadEditedMarked(offset, out, nullptr, nullptr);
}

// Reads through the overwrite map, or through `flat` when given (a snapshot of it).
std::size_t EditableDocument::ReadEdited(std::uint64_t offset, std::span<std::uint8_t> out,
                                         const OverwriteSnapshot* flat) const {
    return ReadEditedMarked(offset, out, nullptr, flat);
}

// `changed` gets one entry per byte returned: 1 for inserted or overwritten bytes, 0 for bytes as
// they are in the file. Both results have the same length, also after a short read.
ByteBlock EditableDocument::ReadMarked(std::uint64_t offset, std::uint64_t count,
                                       std::vector<std::uint8_t>& changed) const {
    ByteBlock block;
    block.offset = offset;
    changed.clear();
    const std::uint64_t size = EditedSize();
    if (offset >= size || count == 0) return block;
    const std::size_t n = static_cast<std::size_t>(std::min(count, size - offset));
    block.bytes.resize(n);
    changed.assign(n, 0);
    const std::size_t got = ReadEditedMarked(offset, block.bytes, changed.data(), nullptr);
    block.bytes.resize(got);
    changed.resize(got);
    return block;
}

// All reads end here. `marks` and `flat` may be null; `marks` must have room for as many entries
// as `out`. Returns the number of bytes delivered, 0 at or past the end.
std::size_t EditableDocument::ReadEditedMarked(std::uint64_t offset, std::span<std::uint8_t> out, std::uint8_t* marks,
                                               const OverwriteSnapshot* flat) const {
    const std::uint64_t size = EditedSize();
    if (offset >= size || out.empty()) return 0;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size - offset));
    // A read that starts exactly where the last one ended, with no edit in between, goes on from
    // the kept state instead of resolving its offset again.
    const bool continued = readHint.valid && readHint.version == editVersion && readHint.offset == offset;
    // Without insertions and deletions edited offsets equal file offsets, so one read of the file
    // does and no walk is needed.
    if (insertions.empty() && deletedRanges.empty()) {
        const std::size_t got = source.ReadInto(offset, out.first(n));
        if (marks) std::memset(marks, 0, got);
        OverwriteCursor cursor = continued ? readHint.state.overwrite : OverwriteCursor{};
        ApplyOverwrites(offset, out.data(), got, flat, marks, flat ? nullptr : &cursor);
        // After a short read the state does not stand at the end of the request, so it is not
        // offered for continuing.
        readHint = {.valid = got == n, .version = editVersion, .offset = offset + got, .state = {}};
        readHint.state.overwrite = cursor;
        return got;
    }
    WalkState state;
    if (continued && indexesValid) {
        state = readHint.state;
    } else {
        const ResolvedPosition pos = Resolve(offset);
        if (!pos.valid) return 0;
        state = StartWalk(pos);
    }
    const std::size_t got = WalkEdited(state, out.first(n), marks, flat);
    readHint = {.valid = got == n, .version = editVersion, .offset = offset + got, .state = state};
    return got;
}

// File bytes at `fileOffset`, from the stretch read ahead when it holds them all.
std::size_t EditableDocument::ReadFileBytes(std::uint64_t fileOffset, std::span<std::uint8_t> out,
                                            std::uint8_t* marks, const OverwriteSnapshot* flat,
                                            const FileStretch& ahead, OverwriteCursor& cursor) const {
    std::size_t got = 0;
    // The stretch must hold the whole request. It may be shorter than was asked for, so its real
    // length decides, and otherwise the file is read directly.
    if (ahead.bytes && fileOffset >= ahead.begin && fileOffset - ahead.begin + out.size() <= ahead.length) {
        std::memcpy(out.data(), ahead.bytes + (fileOffset - ahead.begin), out.size());
        got = out.size();
    } else {
        got = source.ReadInto(fileOffset, out);
    }
    // Cleared first, because ApplyOverwrites() sets marks but does not reset them. The stretch
    // holds plain file bytes, so overwrites are laid over the copied bytes as well.
    if (marks) std::memset(marks, 0, got);
    ApplyOverwrites(fileOffset, out.data(), got, flat, marks, flat ? nullptr : &cursor);
    return got;
}

EditableDocument::WalkState EditableDocument::StartWalk(const ResolvedPosition& pos) const {
    WalkState state;
    state.cur = pos.key;
    // A run keyed at a file byte comes before it: when the walk starts at the byte, that run is behind it.
    state.run = pos.run;
    // Nonzero only when the walk starts inside a run: the bytes before this index belong to
    // earlier offsets.
    state.runStart = pos.inInsertion ? pos.index : 0;
    // A place inside a run comes without a range, so it is searched for here: the first range
    // ending after the key, which may also contain it.
    state.del = pos.rangeKnown ? pos.range : deletedRanges.FirstEndingAfter(pos.key);
    return state;
}

// The runs are walked through their index, which lies in blocks of memory, rather than through the
// map's nodes, each a cache miss of its own.
std::size_t EditableDocument::WalkEdited(WalkState& state, std::span<std::uint8_t> out, std::uint8_t* marks,
                                         const OverwriteSnapshot* flat) const {
    // `state` holds the next file offset, run, place in that run and deleted range, and is left
    // where the walk stopped so that a following read can go on. Each turn of the loop does one
    // thing: copy from a run, jump over deleted bytes, or copy file bytes up to the next run or
    // range.
    const std::size_t n = out.size();
    RunIndex::Entry run;
    bool runs = !runIndex.AtEnd(state.run);
    if (runs) run = runIndex.At(state.run);
    std::uint64_t& cur = state.cur;
    const std::uint64_t fileSize = FileSize();
    std::uint8_t scratch[kGatherBytes];
    FileStretch ahead;
    std::size_t filled = 0;
    while (filled < n) {
        // Tested before the end of the file, because bytes appended to the document form a run
        // keyed at the file size.
        if (runs && run.key == cur) {
            const std::vector<std::uint8_t>& bytes = *run.bytes;
            const std::size_t take =
                static_cast<std::size_t>(std::min<std::uint64_t>(n - filled, bytes.size() - state.runStart));
            std::memcpy(out.data() + filled, bytes.data() + state.runStart, take);
            if (marks) std::memset(marks + filled, 1, take);
            filled += take;
            state.runStart += take;
            if (state.runStart < bytes.size()) break; // the read ends inside the run
            // A run used up to its last byte is left at once, even if the read ends here too; the
            // next read then starts with what follows it.
            state.runStart = 0;
            runIndex.Next(state.run);
            runs = !runIndex.AtEnd(state.run);
            if (runs) run = runIndex.At(state.run);
            continue;
        }
        if (cur >= fileSize) break;
        while (state.del != deletedRanges.end() && state.del->end <= cur) ++state.del;
        const DeletedRange* del = state.del != deletedRanges.end() ? &*state.del : nullptr;
        // With range [10, 20) and a run at 15, `cur` goes from 10 to 15, the run is delivered, and
        // then `cur` goes on to 20. Inserted bytes thus survive the deletion of the file bytes
        // around them.
        if (del && del->begin <= cur) {
            // A run may sit inside a deleted range: stop there first.
            cur = runs && run.key < del->end ? run.key : del->end;
            continue;
        }
        // Plain file bytes reach up to the nearest of the file's end, the next run and the next
        // range.
        std::uint64_t next = fileSize;
        if (runs) next = std::min(next, run.key);
        if (del) next = std::min(next, del->begin);
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>({n - filled, kChunk, next - cur}));
        if (want == 0) break;
        // Done at most once per call. With 100 bytes still missing and only 20 before the next
        // break, 264 bytes are read, enough to cover some deleted bytes in between; what lies
        // further on is read from the file directly.
        if (ahead.bytes == nullptr && want < n - filled && n - filled <= kGatherBytes / 2) {
            // More stretches follow within a few bytes: one read of the file serves them all.
            const std::uint64_t length = std::min<std::uint64_t>({kGatherBytes, fileSize - cur, 2 * (n - filled) + 64});
            ahead.begin = cur;
            ahead.length = source.ReadInto(cur, std::span<std::uint8_t>(scratch, static_cast<std::size_t>(length)));
            ahead.bytes = scratch;
        }
        const std::size_t got =
            ReadFileBytes(cur, out.subspan(filled, want), marks ? marks + filled : nullptr, flat, ahead, state.overwrite);
        filled += got;
        cur += got;
        // The file gave less than expected: stop, so that no later bytes end up at the wrong
        // offsets.
        if (got < want) break;
    }
    return filled;
}

// ---- editing -------------------------------------------------------------------------------------

bool EditableDocument::OverwriteCore(std::uint64_t offset, std::uint8_t value, std::uint8_t& before) {
    EditsChanged();
    const ResolvedPosition pos = Resolve(offset);
    if (!pos.valid) return false;
    // Inserted bytes have no file value behind them, so the run itself is changed and no overwrite
    // is entered.
    if (pos.inInsertion) {
        std::uint8_t& byte = insertions[pos.key][static_cast<std::size_t>(pos.index)];
        before = byte;
        byte = value;
        return true;
    }
    const ByteBlock original = source.Read(pos.key, 1);
    if (original.bytes.empty()) return false;
    const auto existing = overwrites.find(pos.key);
    before = existing != overwrites.end() ? existing->second : original.bytes[0];
    // The map holds only bytes that differ from the file. With file byte 0x41 overwritten by 0x42,
    // writing 0x41 again removes the entry and reports 0x42 as the value before.
    if (original.bytes[0] != value)
        overwrites[pos.key] = value;
    else if (existing != overwrites.end())
        overwrites.erase(existing);
    return true;
}

bool EditableDocument::OverwriteByte(std::uint64_t offset, std::uint8_t value) {
    if (!IsOpen() || offset >= EditedSize()) return false;
    RecordScope scope(*this, EditKind::Overwrite);
    if (!scope.Ready()) return false;
    EditRecord record;
    record.type = EditRecord::Type::Overwrite;
    record.offset = offset;
    record.count = 1;
    record.after = value;
    try {
        if (!OverwriteCore(offset, value, record.before)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Added only after the change has succeeded, so that undo does not meet a change that was not
    // made.
    scope.Add(std::move(record));
    return true;
}

bool EditableDocument::InsertByte(std::uint64_t offset, std::uint8_t value) {
    return InsertBytes(offset, std::vector<std::uint8_t>{value});
}

// Inserts a copy of `copy`, or takes the bytes of `move` (left empty on success).
bool EditableDocument::InsertCore(std::uint64_t offset, const std::vector<std::uint8_t>* copy,
                                  std::vector<std::uint8_t>* move) {
    EditsChanged();
    const std::vector<std::uint8_t>& bytes = copy ? *copy : *move;
    // Taken now, since moving the bytes into the map empties the vector that `bytes` refers to.
    const std::uint64_t count = bytes.size();
    // These defaults serve an insertion at the very end of the document: a run keyed at the file
    // size, added to at its end.
    std::uint64_t key = FileSize();
    std::uint64_t index = 0;
    bool atEnd = true;
    if (offset < EditedSize()) {
        const ResolvedPosition pos = Resolve(offset);
        if (!pos.valid) return false;
        key = pos.key;
        // When the offset falls on a file byte, `atEnd` stays true: a run at that key stands
        // before the byte, so the new bytes belong at its end. With "AB" keyed at 100, inserting
        // "C" in front of byte 100 gives "ABC".
        if (pos.inInsertion) {
            index = pos.index;
            atEnd = false;
        }
    }
    const auto found = insertions.find(key);
    try {
        if (found == insertions.end()) {
            if (move)
                insertions.try_emplace(key, std::move(*move));
            else
                insertions.try_emplace(key, bytes);
        } else {
            std::vector<std::uint8_t>& run = found->second;
            const auto where = atEnd ? run.end() : run.begin() + static_cast<std::ptrdiff_t>(index);
            run.insert(where, bytes.begin(), bytes.end());
            // An existing run takes a copy, so the source is emptied here, which also frees its
            // memory, to match the case where it was moved.
            if (move) std::vector<std::uint8_t>().swap(*move);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    insertedTotal += count;
    AdjustRunIndex(key, static_cast<std::int64_t>(count));
    return true;
}

bool EditableDocument::InsertBytes(std::uint64_t offset, const std::vector<std::uint8_t>& bytes) {
    if (!IsOpen() || offset > EditedSize()) return false;
    // Succeeds without leaving an undo step that would do nothing.
    if (bytes.empty()) return true;
    RecordScope scope(*this, EditKind::Insert);
    if (!scope.Ready() || !InsertCore(offset, &bytes, nullptr)) return false;
    EditRecord record;
    record.type = EditRecord::Type::Insert;
    record.offset = offset;
    record.count = bytes.size();
    scope.Add(std::move(record));
    return true;
}

void EditableDocument::AddDeletedRange(std::uint64_t lo, std::uint64_t hi) {
    if (lo >= hi) return;
    // Ranges that merely touch are taken in too, which keeps the list free of neighbours without a
    // gap.
    const auto first = deletedRanges.FirstEndingAtOrAfter(lo);
    auto last = first;
    DeletedRange merged{lo, hi};
    std::uint64_t absorbed = 0;
    while (last != deletedRanges.end() && last->begin <= hi) {
        merged.begin = std::min(merged.begin, last->begin);
        merged.end = std::max(merged.end, last->end);
        absorbed += last->end - last->begin;
        ++last;
    }
    deletedRanges.Replace(first, last, merged); // strong guarantee: nothing changes if it throws
    // Only newly deleted bytes count. Adding [20, 30) between [10, 20) and [30, 40) gives [10, 40)
    // with 20 bytes absorbed, so the total grows by 10.
    deletedTotal += (merged.end - merged.begin) - absorbed;
    InvalidateIndexes();
}

void EditableDocument::EraseRunBytes(std::map<std::uint64_t, std::vector<std::uint8_t>>::iterator run,
                                     std::uint64_t from, std::uint64_t to) {
    EditsChanged();
    if (from >= to) return;
    std::vector<std::uint8_t>& bytes = run->second;
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to));
    insertedTotal -= to - from;
    // Copied before the erasure below, which may destroy the node that `run` points to. Empty runs
    // are not kept, as index entries need a length above 0 for their starts to differ.
    const std::uint64_t key = run->first;
    if (bytes.empty()) insertions.erase(run);
    AdjustRunIndex(key, -static_cast<std::int64_t>(to - from));
}

// Keeps the run index current after a run at `key` grew or shrank by `delta`, so that typing into
// one run does not rebuild the index of all the others.
void EditableDocument::AdjustRunIndex(std::uint64_t key, std::int64_t delta) {
    EditsChanged();
    // An invalid index is rebuilt from the map later, with this change already in it.
    if (!indexesValid) return;
    try {
        RunIndex::Cursor at = runIndex.LowerBound(key);
        // No entry yet means the run is new: it is entered with length 0 and then grown below by
        // `delta`, the same way as one that was there.
        if (runIndex.AtEnd(at) || runIndex.At(at).key != key) {
            const auto run = insertions.find(key);
            if (run == insertions.end()) {
                indexesValid = false; // a run without an entry: the index no longer matches
                return;
            }
            const std::uint64_t before = runIndex.LengthBefore(at);
            at = runIndex.Insert(at, {.key = key,
                                      .editedStart = key - DeletedBefore(key) + before,
                                      .length = 0,
                                      .lengthBefore = before,
                                      .bytes = &run->second});
        }
        const std::uint64_t length = static_cast<std::uint64_t>(static_cast<std::int64_t>(runIndex.At(at).length) + delta);
        runIndex.SetLength(at, length);
        RunIndex::Cursor later = at;
        runIndex.Next(later);
        // Both the edited starts and the inserted bytes before them move, as the number of deleted
        // bytes is the same.
        runIndex.ShiftFrom(later, delta, delta);
        // The run has already left the map, so its entry would point at freed bytes.
        if (length == 0) runIndex.Erase(at);
    } catch (const std::bad_alloc&) {
        indexesValid = false;
    }
}

// Removes [offset, offset + count) and keeps in `record` what was taken away. Everything that can run
// out of memory happens before the structures change.
bool EditableDocument::DeleteCore(std::uint64_t offset, std::uint64_t count, EditRecord& record) {
    // `count` must be at least 1 and the span must lie inside the document; the callers see to
    // both.
    EditsChanged();
    const ResolvedPosition first = Resolve(offset);
    const ResolvedPosition last = Resolve(offset + count - 1);
    if (!first.valid || !last.valid) return false;
    const std::uint64_t lo = first.key;
    // A last byte inside a run leaves the file byte at that key alone, since the run stands before
    // it. Deleting from file byte 98 through byte 1 of a run at 100 gives the range [98, 100) and
    // the run's first 2 bytes. A deletion within one run gives lo == hi and no range.
    const std::uint64_t hi = last.inInsertion ? last.key : last.key + 1;
    const bool indexesWereValid = indexesValid;
    const std::uint64_t insertedWas = insertedTotal, deletedWas = deletedTotal;

    record.rangeAdded = lo < hi;
    record.absorbed.clear();
    record.partRuns.clear();
    try {
        if (record.rangeAdded) {
            // Finds the same ranges as AddDeletedRange() will merge, and keeps them so that they
            // can be put back one by one.
            auto it = deletedRanges.FirstEndingAtOrAfter(lo);
            record.merged = {lo, hi};
            for (; it != deletedRanges.end() && it->begin <= hi; ++it) {
                record.merged.begin = std::min(record.merged.begin, it->begin);
                record.merged.end = std::max(record.merged.end, it->end);
                record.absorbed.push_back(*it);
            }
        }
        for (auto run = insertions.lower_bound(first.key); run != insertions.end() && run->first <= last.key; ++run) {
            const std::uint64_t length = run->second.size();
            std::uint64_t from = 0;
            // If the deletion starts at a file byte, the run at that key lies before it and is
            // spared: `from` equals the length and nothing is taken.
            if (run->first == first.key) from = first.inInsertion ? first.index : length;
            const std::uint64_t to = (run->first == last.key && last.inInsertion) ? last.index + 1 : length;
            // Whole runs need no copy here; the second loop moves their map nodes into the record.
            if (from >= to || (from == 0 && to == length)) continue;
            record.partRuns.push_back(
                {run->first, from,
                 std::vector<std::uint8_t>(run->second.begin() + static_cast<std::ptrdiff_t>(from),
                                           run->second.begin() + static_cast<std::ptrdiff_t>(to))});
        }
        // The last step that may run out of memory and the first that changes the document; on
        // failure it leaves the ranges as they were.
        AddDeletedRange(lo, hi);
    } catch (const std::bad_alloc&) {
        record.absorbed.clear();
        record.partRuns.clear();
        return false;
    }

    // The refresh below puts the index right at once: the runs' own adjustments would count twice.
    InvalidateIndexes();
    for (auto run = insertions.lower_bound(first.key); run != insertions.end() && run->first <= last.key;) {
        const std::uint64_t length = run->second.size();
        std::uint64_t from = 0;
        if (run->first == first.key) from = first.inInsertion ? first.index : length;
        const std::uint64_t to = (run->first == last.key && last.inInsertion) ? last.index + 1 : length;
        // Fetched first, because taking out or erasing the run makes its iterator useless for
        // going on.
        auto next = std::next(run);
        if (from == 0 && to == length && length > 0) {
            insertedTotal -= length;
            // Moving the node needs no new memory and copies no bytes, however long the run is.
            record.wholeRuns.insert(insertions.extract(run));
            InvalidateIndexes();
        } else {
            EraseRunBytes(run, from, to);
        }
        run = next;
    }
    for (auto it = overwrites.lower_bound(lo); it != overwrites.end() && it->first < hi;)
        record.overwritten.insert(overwrites.extract(it++));
    // Ranges and runs changed from `lo` to `hi` only.
    if (indexesWereValid) RefreshIndexesBetween(lo, hi, insertedWas, deletedWas);
    return true;
}

bool EditableDocument::DeleteRecorded(std::uint64_t offset, std::uint64_t count) {
    RecordScope scope(*this, EditKind::Delete);
    if (!scope.Ready()) return false;
    EditRecord record;
    record.type = EditRecord::Type::Delete;
    record.offset = offset;
    record.count = count;
    if (!DeleteCore(offset, count, record)) return false;
    scope.Add(std::move(record));
    return true;
}

bool EditableDocument::DeleteByte(std::uint64_t offset) {
    if (!IsOpen() || offset >= EditedSize()) return false;
    return DeleteRecorded(offset, 1);
}

bool EditableDocument::DeleteRange(std::uint64_t offset, std::uint64_t count) {
    if (!IsOpen()) return false;
    const std::uint64_t size = EditedSize();
    // Written as a subtraction because offset + count could overflow; the first test keeps size -
    // offset from wrapping.
    if (offset > size || count > size - offset) return false;
    if (count == 0) return true;
    return DeleteRecorded(offset, count);
}

// All or nothing: a failed insertion takes back the deletion through its own record.
bool EditableDocument::ReplaceRange(std::uint64_t offset, std::uint64_t count, const std::vector<std::uint8_t>& bytes) {
    return Replace(offset, count, &bytes, nullptr);
}

bool EditableDocument::ReplaceRangeTaking(std::uint64_t offset, std::uint64_t count, std::vector<std::uint8_t>& bytes) {
    return Replace(offset, count, nullptr, &bytes);
}

// InsertBytes that moves `bytes` into a new run (or copies them into an existing one).
bool EditableDocument::InsertTaking(std::uint64_t offset, std::vector<std::uint8_t>& bytes) {
    if (!IsOpen() || offset > EditedSize()) return false;
    if (bytes.empty()) return true;
    // Must be read before InsertCore(), which leaves `bytes` empty.
    const std::uint64_t count = bytes.size();
    RecordScope scope(*this, EditKind::Insert);
    if (!scope.Ready() || !InsertCore(offset, nullptr, &bytes)) return false;
    EditRecord record;
    record.type = EditRecord::Type::Insert;
    record.offset = offset;
    record.count = count;
    scope.Add(std::move(record));
    return true;
}

bool EditableDocument::Replace(std::uint64_t offset, std::uint64_t count, const std::vector<std::uint8_t>* copy,
                               std::vector<std::uint8_t>* take) {
    if (!IsOpen()) return false;
    const std::uint64_t size = EditedSize();
    if (offset > size || count > size - offset) return false;

    OpenStep(EditKind::Replace, nullptr, false);
    // Marks where this call's records begin, so that a failure takes back the deletion and
    // insertion made here and not records the step held before.
    const std::size_t mark = openStep.records.size();
    IEditableDocument& self = *this;
    bool done = false;
    try {
        done =
            self.DeleteRange(offset, count) && (copy ? self.InsertBytes(offset, *copy) : InsertTaking(offset, *take));
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported as an ordinary failure; other exceptions are passed
        // on, but only after the records are rolled back and the step is closed.
        done = false;
    } catch (...) {
        RollBackRecords(mark);
        CloseStep(nullptr);
        throw;
    }
    if (!done) RollBackRecords(mark);
    CloseStep(nullptr);
    return done;
}

// ---- file lifecycle ------------------------------------------------------------------------------

void EditableDocument::ClearEdits() {
    EditsChanged();
    // A million edits take the best part of a second to free, which the user would wait for after a
    // save or before another file opens: large structures are freed on a thread of their own.
    if (insertions.size() + overwrites.size() + steps.size() >= kFreeAsideEntries) {
        struct Doomed {
            decltype(insertions) runs;
            decltype(overwrites) bytes;
            decltype(steps) history;
        };
        try {
            auto doomed = std::make_unique<Doomed>();
            // Swapping leaves the members empty, so clearing them below costs next to nothing. If
            // memory or the thread is not to be had, the same lines below free whatever is still
            // here.
            doomed->runs.swap(insertions);
            doomed->bytes.swap(overwrites);
            doomed->history.swap(steps);
            // Should the thread not start, the lambda and with it the structures are freed right here.
            std::thread([doomed = std::move(doomed)]() mutable { doomed.reset(); }).detach();
        } catch (const std::exception&) {}
    }
    insertions.clear();
    deletedRanges.clear();
    overwrites.clear();
    insertedTotal = 0;
    deletedTotal = 0;
    runIndex.Clear();
    // An empty index matches an empty map, so no rebuild is needed.
    indexesValid = true;
    ClearHistory();
}

bool EditableDocument::Open(const std::wstring& path) {
    // Opened into a separate object first: when that fails, the present file and its edits are
    // still there.
    FileViewModel fresh;
    if (!fresh.Open(path)) return false;
    Close();
    source.Swap(fresh);
    externalChangeNotified = false;
    return true;
}

bool EditableDocument::Reload() {
    if (!IsOpen()) return false;
    // Drops all edits and the history once the file has been opened again. Path() returns its own
    // string, which outlives the Close() inside Open().
    return Open(Path());
}

void EditableDocument::Close() {
    ClearEdits();
    lastError.clear();
    externalChangeDetected = false;
    source.Close();
}

// Takes over an already opened file in place of the present one. The edits are cleared because
// their keys are offsets in the old file; afterwards `saved` holds the closed source.
void EditableDocument::AdoptSource(FileViewModel& saved) {
    ClearEdits();
    lastError.clear();
    externalChangeDetected = false;
    source.Close();
    source.Swap(saved);
    externalChangeNotified = false;
}

// Reports each change once. If the file goes from A to B, the first poll returns true and the next
// false; a change to C is reported again. A return to A clears the memory, so B would then be
// reported anew.
bool EditableDocument::PollExternalChange() {
    if (!IsOpen()) return false;
    // Asks for the attributes only and shares everything, so that other programs can go on
    // reading, writing or deleting the file meanwhile.
    UniqueHandle probe(CreateFileW(source.Path().c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    // A file that cannot be opened, for instance because it was removed, is not reported as
    // changed, and what was last reported is kept.
    if (!probe) return false;
    FileIdentity now;
    if (!QueryFileIdentity(probe.Get(), now)) return false;
    probe.Reset();

    if (now == source.Identity()) {
        externalChangeNotified = false;
        return false;
    }
    if (externalChangeNotified && now == lastNotifiedIdentity) return false;
    lastNotifiedIdentity = now;
    externalChangeNotified = true;
    return true;
}

} // namespace ztr
