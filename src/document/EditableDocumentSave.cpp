// Saving: the edited content is streamed into a temporary file beside the destination, which then
// replaces the destination. The source and an existing destination are locked and their identities
// checked before and after writing, so a file that another program changed is never overwritten.
#include "document/EditableDocument.h"
#include "document/FileSwap.h"
#include "document/OpenLocked.h"
#include "base/ChunkPipe.h"
#include "base/FileRename.h"
#include "base/ScopeExit.h"
#include "base/TempFile.h"
#include "base/Win32ErrorText.h"
#include "base/WriteAll.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

namespace ztr {

namespace {

constexpr std::uint64_t kChunk = 1048576;
// The temporary file is written 64 KiB at a time, as a file copy writes. A Linux host (under Wine)
// caches each write in a block of memory as large as the write; blocks of 1 MiB come from the large
// free blocks that a virtual machine hands back to its host, and touching them again made every other
// 1 GiB save two to four times slower than a copy.
constexpr std::uint32_t kWritePiece = 65536;

const wchar_t kNoFileOpen[] = L"No file is open.";
const wchar_t kUnresolvedDestination[] = L"Could not resolve the save destination.";
const wchar_t kChangedByAnotherProgram[] =
    L"The file was changed by another program. Saving was canceled; unsaved edits are retained.";
const wchar_t kSavedButNotReopened[] = L"The file was saved, but it could not be reopened.";
const wchar_t kReadOnly[] = L"The file is read-only. It was not changed.";

bool SameExistingFile(const std::wstring& a, const std::wstring& b) {
    std::error_code ec;
    const bool same = std::filesystem::equivalent(std::filesystem::path(a), std::filesystem::path(b), ec);
    return !ec && same;
}

UniqueHandle OpenDenyingWrites(const std::wstring& path) {
    return UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The same name as Windows compares names: without regard to case.
bool SamePathText(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// A shared lock over the whole of the document's own handle: while it is held, no other program can
// write into the file (on Windows), named or not.
class OwnHandleLock {
public:
    OwnHandleLock() = default;
    OwnHandleLock(const OwnHandleLock&) = delete;
    OwnHandleLock& operator=(const OwnHandleLock&) = delete;
    ~OwnHandleLock() { Unlock(); }

    bool Lock(HANDLE file) {
        OVERLAPPED at{};
        if (!LockFileEx(file, LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &at)) return false;
        handle = file;
        return true;
    }
    void Unlock() {
        if (handle == nullptr) return;
        OVERLAPPED at{};
        UnlockFileEx(handle, 0, MAXDWORD, MAXDWORD, &at);
        handle = nullptr;
    }

private:
    HANDLE handle = nullptr;
};

// Whether the document's own handle still shows the file the edits were made on. A file whose last
// name is gone may report no volume (Wine does), which is no change of its own.
bool OwnHandleUnchanged(const FileViewModel& source) {
    FileIdentity now;
    if (!QueryFileIdentity(source.Handle(), now)) return false;
    if (now.volumeSerial == 0) now.volumeSerial = source.Identity().volumeSerial;
    return now == source.Identity();
}

// The read-only attribute says that the file is not to be replaced; Windows editors respect it, and a
// replace would take the attribute away with the old file.
bool IsReadOnlyFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Another program holds the file open for writing when a handle that denies writers cannot be had.
bool HeldForWriting(const std::wstring& path) {
    if (OpenDenyingWrites(path)) return false;
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

// The same file object, whatever its size and times now.
bool SameFileObject(HANDLE a, HANDLE b) {
    FileIdentity x, y;
    return QueryFileIdentity(a, x) && QueryFileIdentity(b, y) && x.fileIndex == y.fileIndex &&
           x.volumeSerial == y.volumeSerial;
}

// OpenLocked, or where another program's lock stands in the way, the file without one.
UniqueHandle OpenLockedIfPossible(const std::wstring& path) {
    UniqueHandle file = OpenLocked(path);
    if (file || GetLastError() != ERROR_LOCK_VIOLATION) return file;
    return UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Collects small pieces of content into one buffer, so that single overwritten bytes do not cost a
// write each; pieces as large as the buffer go straight out.
class BufferedWriter {
public:
    BufferedWriter(HANDLE out, std::uint64_t total, const SaveProgress& progress)
        : out(out), total(total), progress(progress) {
        buffer.reserve(static_cast<std::size_t>(kChunk));
    }

    bool Put(const std::uint8_t* data, std::size_t length) {
        if (buffer.size() + length > buffer.capacity() && !Flush()) return false;
        if (length >= buffer.capacity()) return WriteOut(data, length);
        buffer.insert(buffer.end(), data, data + length);
        return true;
    }
    bool Flush() {
        const bool ok = WriteOut(buffer.data(), buffer.size());
        buffer.clear();
        return ok;
    }

private:
    bool WriteOut(const std::uint8_t* data, std::size_t length) {
        if (length == 0) return true;
        if (!WriteAllInPieces(out, data, length, kWritePiece)) return false;
        written += length;
        if (progress) progress(std::min(total, written), total);
        return true;
    }

    HANDLE out;
    std::uint64_t total;
    const SaveProgress& progress;
    std::vector<std::uint8_t> buffer;
    std::uint64_t written = 0;
};

// When in doubt the destination counts as gone: that only keeps a temporary file that was not needed.
bool StillExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring KeptTempFileText(DWORD error, const std::wstring& tempPath) {
    std::wstring text = Win32ErrorText(error);
    if (!text.empty()) text += L' ';
    return text + L"The saved content was kept in the temporary file \"" + tempPath + L"\".";
}

} // namespace

// One save as named steps: lock the source and the destination, write the temporary file, check both
// again, swap the new content in and reopen it. A step that fails ends the save with the reason in the
// document; until the swap, neither the document nor the destination has changed.
class EditableDocument::SaveTransaction {
public:
    SaveTransaction(EditableDocument& document, const std::wstring& destination, const FileSwap& swap, bool recreate,
                    SaveRule rule)
        : doc(document), destination(destination), swap(swap), recreate(recreate),
          accept(rule == SaveRule::AcceptChangedFile), sourcePath(document.Path()),
          ownPath(SamePathText(destination, sourcePath)), overwriteOthers(accept && ownPath) {}

    static void ForgetLastOutcome(EditableDocument& document);
    bool Run(const SaveProgress& progress);

private:
    bool Fail(DWORD error);
    bool LockSource();
    bool LockSourceAsItIsNow();
    bool LockOwnHandleInstead();
    bool LockDestination();
    bool MeasureContent();
    bool WriteTemp(const SaveProgress& progress);
    bool Recheck();
    void LetGoOfSource();
    bool Place();
    bool RenameOver();
    void RestoreSource();
    bool Reopen();

    EditableDocument& doc;
    const std::wstring& destination;
    const FileSwap& swap;
    const bool recreate;
    const bool accept;
    const std::wstring sourcePath;
    const bool ownPath;
    // Another program's file under the document's own name that the user chose to write over is
    // replaced as it is, without the destination's checks.
    const bool overwriteOthers;

    UniqueHandle srcLock;
    UniqueHandle srcRead;
    // Whether the content comes through the document's own handle alone: the name is gone or names
    // another file now, but the handle still reaches the bytes the edits were made on.
    bool fromOwnHandle = false;
    OwnHandleLock ownLock;
    bool sameFile = false;
    bool destExisted = false;
    UniqueHandle dstLock, dstRead;
    FileIdentity destIdentity;
    std::uint64_t readableEnd = 0;
    std::uint64_t leftOut = 0;
    std::uint64_t total = 1;
    TempFile temp;
    UniqueHandle srcCheck;
    UniqueHandle dstCheck;
    FileViewModel previous;
    FileIdentity previousIdentity;
    bool replacing = false;
    // A failed swap may leave the temporary file as the only complete copy.
    bool tempIsOnlyCopy = false;
};

bool EditableDocument::Save(const SaveProgress& progress, SaveRule rule) {
    SaveTransaction::ForgetLastOutcome(*this);
    if (!IsOpen()) {
        lastError = kNoFileOpen;
        return false;
    }
    if (!IsModified()) return true;
    return WriteDocument(Path(), progress, FileSwap::System(), false, rule);
}

bool EditableDocument::SaveAs(const std::wstring& path, const SaveProgress& progress, SaveRule rule) {
    SaveTransaction::ForgetLastOutcome(*this);
    if (!IsOpen()) {
        lastError = kNoFileOpen;
        return false;
    }
    std::wstring destination;
    if (!MakeAbsolutePath(path, destination)) {
        lastError = kUnresolvedDestination;
        return false;
    }
    if (SameExistingFile(destination, Path())) return Save(progress, rule);
    // Chosen on purpose, the document's own name is written anew even when the file has vanished.
    return WriteDocument(destination, progress, FileSwap::System(), true, rule);
}

bool EditableDocument::RefuseAsChanged() {
    externalChangeDetected = true;
    lastError = kChangedByAnotherProgram;
    return false;
}

std::uint64_t EditableDocument::UneditedFileBytesFrom(std::uint64_t fileOffset) const {
    const std::uint64_t size = FileSize();
    if (fileOffset >= size) return 0;
    std::uint64_t count = size - fileOffset;
    for (const DeletedRange& range : deletedRanges) {
        if (range.end <= fileOffset) continue;
        count -= range.end - std::max(range.begin, fileOffset);
    }
    // Overwrites sit only on bytes that are not deleted.
    for (auto it = overwrites.lower_bound(fileOffset); it != overwrites.end() && it->first < size; ++it) --count;
    return count;
}

ChangedFileReport EditableDocument::DescribeChangedFile() const {
    ChangedFileReport report;
    if (!IsOpen()) return report;
    report.changedInPlace = !OwnHandleUnchanged(source);
    report.fileBytes = UneditedFileBytesFrom(0);
    LARGE_INTEGER now{};
    if (GetFileSizeEx(source.Handle(), &now) && static_cast<std::uint64_t>(now.QuadPart) < FileSize())
        report.unreadable = UneditedFileBytesFrom(static_cast<std::uint64_t>(now.QuadPart));
    return report;
}

bool EditableDocument::WriteDocument(const std::wstring& destination, const SaveProgress& progress) {
    return WriteDocument(destination, progress, FileSwap::System());
}

bool EditableDocument::WriteDocument(const std::wstring& destination, const SaveProgress& progress,
                                     const FileSwap& swap) {
    return WriteDocument(destination, progress, swap, false);
}

void EditableDocument::SaveTransaction::ForgetLastOutcome(EditableDocument& document) {
    document.lastError.clear();
    document.externalChangeDetected = false;
    document.sourceMissing = false;
    document.sourceHeldForWriting = false;
    document.destinationReadOnly = false;
    document.leftOutBytes = 0;
}

bool EditableDocument::SaveTransaction::Run(const SaveProgress& progress) {
    // A read-only file is left alone, attribute and all; the edits can still go elsewhere.
    if (IsReadOnlyFile(destination)) {
        doc.destinationReadOnly = true;
        doc.lastError = kReadOnly;
        return false;
    }
    if (!LockSource() || !LockDestination() || !MeasureContent()) return false;
    temp = CreateTempFile(destination);
    if (!temp.ok) return Fail(GetLastError());
    ScopeExit discardTemp([this] {
        temp.handle.Reset();
        DeleteFileW(temp.path.c_str());
    });
    if (!WriteTemp(progress) || !Recheck()) return false;
    LetGoOfSource();
    if (!Place()) {
        if (tempIsOnlyCopy) discardTemp.Release();
        RestoreSource();
        return false;
    }
    discardTemp.Release();
    return Reopen();
}

bool EditableDocument::SaveTransaction::Fail(DWORD error) {
    doc.lastError = Win32ErrorText(error);
    return false;
}

bool EditableDocument::SaveTransaction::LockSource() {
    if (accept) return LockSourceAsItIsNow();
    // Lock the source, deny writes to it, and make sure it is still the file the edits were made on.
    srcLock = OpenLocked(sourcePath);
    if (!srcLock || !doc.source.MatchesIdentity(srcLock.Get())) return LockOwnHandleInstead();
    srcRead = OpenDenyingWrites(sourcePath);
    if (!srcRead) {
        const DWORD error = GetLastError();
        doc.sourceHeldForWriting = error == ERROR_SHARING_VIOLATION;
        return Fail(error);
    }
    sameFile = SameExistingFile(sourcePath, destination);
    return true;
}

// Whatever the name shows now, the content comes through the document's own handle: the file as it is
// now where it was written over, as it was opened where it was replaced. Where another program holds a
// lock, the reads themselves fail and say so.
bool EditableDocument::SaveTransaction::LockSourceAsItIsNow() {
    ownLock.Lock(doc.source.Handle());
    fromOwnHandle = true;
    if (UniqueHandle named = OpenLockedIfPossible(destination);
        named && SameFileObject(named.Get(), doc.source.Handle())) {
        sameFile = true;
        srcLock = std::move(named);
    }
    return true;
}

// The source's name is gone or shows another file: only a new name, or the document's own name written
// anew on purpose, may take the content the handle still reaches.
bool EditableDocument::SaveTransaction::LockOwnHandleInstead() {
    const DWORD error = srcLock ? ERROR_SUCCESS : GetLastError();
    const bool gone = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    if (!srcLock && !gone) return Fail(error);
    if (srcLock) doc.sourceHeldForWriting = HeldForWriting(sourcePath);
    srcLock.Reset();
    if (ownPath && !recreate) {
        doc.sourceMissing = gone;
        return doc.RefuseAsChanged();
    }
    // Written in place by another program, the handle shows other bytes too: that is refused.
    if (!ownLock.Lock(doc.source.Handle())) return Fail(GetLastError());
    if (!OwnHandleUnchanged(doc.source)) return doc.RefuseAsChanged();
    fromOwnHandle = true;
    return true;
}

// An existing destination is held the same way, and its identity is checked again before the swap.
bool EditableDocument::SaveTransaction::LockDestination() {
    if (sameFile) return true;
    dstLock = overwriteOthers ? OpenLockedIfPossible(destination) : OpenLocked(destination);
    if (!dstLock) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || Fail(error);
    }
    dstRead = OpenDenyingWrites(destination);
    const bool heldElsewhere = !dstRead && GetLastError() == ERROR_SHARING_VIOLATION;
    if ((!dstRead && !(overwriteOthers && heldElsewhere)) || !QueryFileIdentity(dstLock.Get(), destIdentity))
        return Fail(GetLastError());
    destExisted = true;
    return true;
}

// A file cut short since it was opened no longer holds every byte the content takes from it: what can be
// read is written, the rest is left out and counted.
bool EditableDocument::SaveTransaction::MeasureContent() {
    readableEnd = doc.FileSize();
    if (accept) {
        LARGE_INTEGER now{};
        if (!GetFileSizeEx(doc.source.Handle(), &now)) return Fail(GetLastError());
        readableEnd = std::min<std::uint64_t>(readableEnd, static_cast<std::uint64_t>(now.QuadPart));
    }
    leftOut = doc.UneditedFileBytesFrom(readableEnd);
    const std::uint64_t edited = doc.EditedSize() - leftOut;
    total = edited == 0 ? 1 : edited;
    return true;
}

bool EditableDocument::SaveTransaction::WriteTemp(const SaveProgress& progress) {
    bool written = false;
    try {
        const HANDLE out = temp.handle.Get();
        written = (readableEnd < doc.FileSize() ? doc.WriteReadableContent(out, readableEnd, total, progress)
                                                : doc.WriteEditedContent(out, total, progress)) &&
                  FlushFileBuffers(out);
    } catch (const std::bad_alloc&) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    return written || Fail(GetLastError());
}

// Both files must still be the ones locked at the start. With the changed file accepted there is
// nothing to compare the source with: the user chose to write over the other program's changes.
bool EditableDocument::SaveTransaction::Recheck() {
    if (!accept && fromOwnHandle) {
        if (!OwnHandleUnchanged(doc.source)) return doc.RefuseAsChanged();
    } else if (!accept) {
        srcCheck = OpenLocked(sourcePath);
        if (!srcCheck || !doc.source.MatchesIdentity(srcCheck.Get())) return doc.RefuseAsChanged();
    }
    if (destExisted && !overwriteOthers) {
        dstCheck = OpenLocked(destination);
        FileIdentity now;
        if (!dstCheck || !QueryFileIdentity(dstCheck.Get(), now) || !(now == destIdentity))
            return doc.RefuseAsChanged();
    }
    return true;
}

// The document lets go of its file for the swap, but the handle is kept until the swap is known to have
// worked: after a failed swap the edits still need the content they were made on, even when its name is
// gone.
void EditableDocument::SaveTransaction::LetGoOfSource() {
    previous.Swap(doc.source);
    ownLock.Unlock();
    srcRead.Reset();
    dstRead.Reset();
    replacing = sameFile || destExisted;
    previousIdentity = previous.Identity();
}

// The new content takes the name in one rename: the name always shows the old or the new file.
bool EditableDocument::SaveTransaction::Place() {
    if (replacing) CopyFileMetadata(sameFile ? srcLock.Get() : dstLock.Get(), temp.handle.Get());
    if (!temp.Keep()) return Fail(GetLastError());
    bool placed = RenameOver();
    temp.handle.Reset();

    DWORD replaceError = 0;
    if (!placed && replacing) {
        placed = swap.replace(destination, temp.path);
        if (!placed) replaceError = GetLastError();
    }
    if (placed) return true;
    DWORD flags = MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH;
    if (replacing) flags |= MOVEFILE_REPLACE_EXISTING;
    if (swap.move(temp.path, destination, flags)) return true;
    const DWORD moveError = GetLastError();
    // A replace that got halfway may have removed the destination: the temporary file is then the only
    // complete copy and must survive, named so that the user can recover it.
    tempIsOnlyCopy = replaceError == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
                     replaceError == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 || (replacing && !StillExists(destination));
    if (tempIsOnlyCopy) {
        doc.lastError = KeptTempFileText(replaceError != 0 ? replaceError : moveError, temp.path);
        return false;
    }
    doc.lastError = Win32ErrorText(moveError);
    // Replacing a file that another program holds open is what failed.
    if (replacing) doc.sourceHeldForWriting = sameFile && HeldForWriting(destination);
    return false;
}

bool EditableDocument::SaveTransaction::RenameOver() {
    if (!swap.rename) return false;
    if (swap.rename(temp.handle.Get(), destination, replacing)) return true;
    if (!replacing || GetLastError() != ERROR_ACCESS_DENIED) return false;
    // Some systems refuse to rename over a file that is open, our own handles included. The checks are
    // done: let go of them and try again.
    srcLock.Reset();
    srcCheck.Reset();
    dstLock.Reset();
    dstCheck.Reset();
    if (sameFile) previous.Close();
    return swap.rename(temp.handle.Get(), destination, replacing);
}

// Where a handle of ours had to be let go, the source comes back by name, if it is still the same.
void EditableDocument::SaveTransaction::RestoreSource() {
    if (!previous.IsOpen()) {
        FileViewModel reopened;
        if (reopened.Open(sourcePath) && reopened.Identity() == previousIdentity) previous.Swap(reopened);
    }
    doc.source.Swap(previous);
}

// The content is on disk under the destination's name; the edits are part of it now.
bool EditableDocument::SaveTransaction::Reopen() {
    doc.leftOutBytes = leftOut;
    doc.ClearEdits();
    previous.Close();
    srcLock.Reset();
    srcCheck.Reset();
    dstLock.Reset();
    dstCheck.Reset();
    FileViewModel saved;
    if (!saved.Open(destination)) {
        const std::wstring reason = Win32ErrorText(GetLastError());
        doc.lastError = kSavedButNotReopened;
        if (!reason.empty()) doc.lastError += L' ' + reason;
        return false;
    }
    doc.AdoptSource(saved);
    return true;
}

bool EditableDocument::WriteDocument(const std::wstring& destination, const SaveProgress& progress,
                                     const FileSwap& swap, bool recreate, SaveRule rule) {
    SaveTransaction save(*this, destination, swap, recreate, rule);
    return save.Run(progress);
}

// The slow walk of the content, piece by piece, for the rare save from a file cut short since it was
// opened: runs and overwrites are written as they are, unedited file bytes only below readableEnd.
// Every read must return all it asked for: a file that shrinks further fails the save.
bool EditableDocument::WriteReadableContent(HANDLE out, std::uint64_t readableEnd, std::uint64_t total,
                                            const SaveProgress& progress) const {
    BufferedWriter writer(out, total, progress);
    std::vector<std::uint8_t> chunk;
    const std::uint64_t size = FileSize();
    auto run = insertions.begin();
    auto deleted = deletedRanges.begin();
    auto overwrite = overwrites.begin();
    std::uint64_t cur = 0;
    for (;;) {
        if (run != insertions.end() && run->first == cur) {
            if (!writer.Put(run->second.data(), run->second.size())) return false;
            ++run;
        }
        while (deleted != deletedRanges.end() && deleted->end <= cur) ++deleted;
        if (cur >= size) break;
        const std::uint64_t nextRun = run != insertions.end() ? run->first : size;
        if (deleted != deletedRanges.end() && deleted->begin <= cur) {
            cur = std::min(deleted->end, nextRun);
            continue;
        }
        while (overwrite != overwrites.end() && overwrite->first < cur) ++overwrite;
        if (overwrite != overwrites.end() && overwrite->first == cur) {
            if (!writer.Put(&overwrite->second, 1)) return false;
            ++overwrite;
            ++cur;
            continue;
        }
        std::uint64_t stretchEnd = std::min(size, nextRun);
        if (deleted != deletedRanges.end()) stretchEnd = std::min(stretchEnd, deleted->begin);
        if (overwrite != overwrites.end()) stretchEnd = std::min(stretchEnd, overwrite->first);
        for (std::uint64_t at = cur; at < std::min(stretchEnd, readableEnd);) {
            const std::uint64_t want = std::min<std::uint64_t>(kChunk, std::min(stretchEnd, readableEnd) - at);
            chunk.resize(static_cast<std::size_t>(want));
            ::SetLastError(ERROR_SUCCESS);
            if (source.ReadInto(at, chunk) != chunk.size()) {
                if (GetLastError() == ERROR_SUCCESS) ::SetLastError(ERROR_HANDLE_EOF);
                return false;
            }
            if (!writer.Put(chunk.data(), chunk.size())) return false;
            at += want;
        }
        cur = stretchEnd;
    }
    return writer.Flush();
}

// The edited content goes through two owned 1 MiB buffers: each is filled with ReadInto (runs, file
// bytes and overwrites merged in place) while a writer thread writes the other, so reading and
// writing overlap and nothing is allocated per chunk. Small runs and stretches share one write.
// Many overwrites are copied flat once at the start, since walking their map node by node per chunk
// costs more than the whole copy; the document does not change while it is being saved.
bool EditableDocument::WriteEditedContent(HANDLE out, std::uint64_t total, const SaveProgress& progress) const {
    const std::uint64_t edited = EditedSize();
    OverwriteSnapshot snapshot;
    const OverwriteSnapshot* flat = SnapshotOverwrites(snapshot) ? &snapshot : nullptr;
    DWORD writeError = ERROR_SUCCESS; // set by the writer thread, read after Finish
    ChunkPipe pipe(static_cast<std::size_t>(kChunk),
                   [out, &writeError](std::span<const std::uint8_t> chunk, std::uint64_t) {
                       if (WriteAllInPieces(out, chunk.data(), chunk.size(), kWritePiece)) return true;
                       writeError = GetLastError();
                       return false;
                   });

    std::uint64_t pos = 0;
    while (pos < edited) {
        const std::span<std::uint8_t> buffer = pipe.Acquire();
        if (buffer.empty()) break; // the writer failed
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), edited - pos));
        ::SetLastError(ERROR_SUCCESS);
        if (ReadEdited(pos, buffer.first(want), flat) != want) {
            DWORD readError = GetLastError();
            if (readError == ERROR_SUCCESS) readError = ERROR_HANDLE_EOF;
            pipe.Finish();
            ::SetLastError(readError);
            return false;
        }
        pipe.Submit(want, pos);
        pos += want;
        if (progress) progress(std::min(total, pipe.Consumed()), total);
    }
    if (!pipe.Finish()) {
        ::SetLastError(writeError == ERROR_SUCCESS ? ERROR_WRITE_FAULT : writeError);
        return false;
    }
    if (progress && edited != 0) progress(std::min(total, edited), total);
    return true;
}

} // namespace ztr
