// Saving: the edited content is streamed into a temporary file beside the destination, which then
// replaces the destination. The source and an existing destination are locked and their identities
// checked before and after writing, so a file that another program changed is never overwritten.
#include "document/EditableDocument.h"
#include "document/FileSwap.h"
#include "document/OpenLocked.h"
#include "base/ChunkPipe.h"
#include "base/FileRename.h"
#include "base/TempFile.h"
#include "base/Win32ErrorText.h"
#include "base/WriteAll.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <span>
#include <system_error>
#include <utility>

namespace ztr {

namespace {

constexpr std::uint64_t kChunk = 1048576;

const wchar_t kNoFileOpen[] = L"No file is open.";
const wchar_t kUnresolvedDestination[] = L"Could not resolve the save destination.";
const wchar_t kChangedByAnotherProgram[] =
    L"The file was changed by another program. Saving was canceled; unsaved edits are retained.";
const wchar_t kSavedButNotReopened[] = L"The file was saved, but it could not be reopened.";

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

// When in doubt the destination counts as gone: that only keeps a temporary file that was not needed.
bool StillExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring KeptTempFileText(DWORD error, const std::wstring& tempPath) {
    std::wstring text = Win32ErrorText(error);
    if (!text.empty()) text += L' ';
    return text + L"The saved content was kept in the temporary file \"" + tempPath + L"\".";
}

} // namespace

bool EditableDocument::Save(const SaveProgress& progress) {
    lastError.clear();
    externalChangeDetected = false;
    sourceMissing = false;
    if (!IsOpen()) {
        lastError = kNoFileOpen;
        return false;
    }
    if (!IsModified()) return true;
    return WriteDocument(Path(), progress);
}

bool EditableDocument::SaveAs(const std::wstring& path, const SaveProgress& progress) {
    lastError.clear();
    externalChangeDetected = false;
    sourceMissing = false;
    if (!IsOpen()) {
        lastError = kNoFileOpen;
        return false;
    }
    std::wstring destination;
    if (!MakeAbsolutePath(path, destination)) {
        lastError = kUnresolvedDestination;
        return false;
    }
    if (SameExistingFile(destination, Path())) return Save(progress);
    // Chosen on purpose, the document's own name is written anew even when the file has vanished.
    return WriteDocument(destination, progress, FileSwap::System(), true);
}

bool EditableDocument::RefuseAsChanged() {
    externalChangeDetected = true;
    lastError = kChangedByAnotherProgram;
    return false;
}

bool EditableDocument::WriteDocument(const std::wstring& destination, const SaveProgress& progress) {
    return WriteDocument(destination, progress, FileSwap::System());
}

bool EditableDocument::WriteDocument(const std::wstring& destination, const SaveProgress& progress,
                                     const FileSwap& swap) {
    return WriteDocument(destination, progress, swap, false);
}

bool EditableDocument::WriteDocument(const std::wstring& destination, const SaveProgress& progress,
                                     const FileSwap& swap, bool recreate) {
    const std::wstring sourcePath = Path();
    const bool ownPath = SamePathText(destination, sourcePath);

    // Lock the source, deny writes to it, and make sure it is still the file the edits were made on.
    UniqueHandle srcLock = OpenLocked(sourcePath);
    UniqueHandle srcRead;
    // Whether the content comes through the document's own handle alone: the name is gone or names
    // another file now, but the handle still reaches the bytes the edits were made on.
    bool fromOwnHandle = false;
    OwnHandleLock ownLock;
    if (srcLock && source.MatchesIdentity(srcLock.Get())) {
        srcRead = OpenDenyingWrites(sourcePath);
        if (!srcRead) {
            lastError = Win32ErrorText(GetLastError());
            return false;
        }
    } else {
        const DWORD error = srcLock ? ERROR_SUCCESS : GetLastError();
        const bool gone = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        if (!srcLock && !gone) {
            lastError = Win32ErrorText(error);
            return false;
        }
        srcLock.Reset();
        if (ownPath && !recreate) {
            sourceMissing = gone;
            return RefuseAsChanged();
        }
        // Written in place by another program, the handle shows other bytes too: that is refused.
        if (!ownLock.Lock(source.Handle())) {
            lastError = Win32ErrorText(GetLastError());
            return false;
        }
        if (!OwnHandleUnchanged(source)) return RefuseAsChanged();
        fromOwnHandle = true;
    }

    // An existing destination is held the same way, and its identity is checked again before the swap.
    const bool sameFile = !fromOwnHandle && SameExistingFile(sourcePath, destination);
    bool destExisted = false;
    UniqueHandle dstLock, dstRead;
    FileIdentity destIdentity;
    if (!sameFile) {
        dstLock = OpenLocked(destination);
        if (!dstLock) {
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
                lastError = Win32ErrorText(error);
                return false;
            }
        } else {
            dstRead = OpenDenyingWrites(destination);
            if (!dstRead || !QueryFileIdentity(dstLock.Get(), destIdentity)) {
                lastError = Win32ErrorText(GetLastError());
                return false;
            }
            destExisted = true;
        }
    }

    const std::uint64_t edited = EditedSize();
    const std::uint64_t total = edited == 0 ? 1 : edited;
    TempFile temp = CreateTempFile(destination);
    if (!temp.ok) {
        lastError = Win32ErrorText(GetLastError());
        return false;
    }
    auto discardTemp = [&temp] {
        temp.handle.Reset();
        DeleteFileW(temp.path.c_str());
    };

    bool written = false;
    try {
        written = WriteEditedContent(temp.handle.Get(), total, progress) && FlushFileBuffers(temp.handle.Get());
    } catch (const std::bad_alloc&) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    if (!written) {
        lastError = Win32ErrorText(GetLastError());
        discardTemp();
        return false;
    }

    UniqueHandle srcCheck;
    if (fromOwnHandle) {
        if (!OwnHandleUnchanged(source)) {
            discardTemp();
            return RefuseAsChanged();
        }
    } else {
        srcCheck = OpenLocked(sourcePath);
        if (!srcCheck || !source.MatchesIdentity(srcCheck.Get())) {
            discardTemp();
            return RefuseAsChanged();
        }
    }
    UniqueHandle dstCheck;
    if (destExisted) {
        dstCheck = OpenLocked(destination);
        FileIdentity now;
        if (!dstCheck || !QueryFileIdentity(dstCheck.Get(), now) || !(now == destIdentity)) {
            discardTemp();
            return RefuseAsChanged();
        }
    }

    // The document lets go of its file for the swap, but the handle is kept until the swap is known to
    // have worked: after a failed swap the edits still need the content they were made on, even when
    // its name is gone.
    FileViewModel previous;
    previous.Swap(source);
    ownLock.Unlock();
    srcRead.Reset();
    dstRead.Reset();
    const bool replacing = sameFile || destExisted;
    const FileIdentity previousIdentity = previous.Identity();
    // Where a handle of ours had to be let go, the source comes back by name, if it is still the same.
    auto restoreSource = [&] {
        if (!previous.IsOpen()) {
            FileViewModel reopened;
            if (reopened.Open(sourcePath) && reopened.Identity() == previousIdentity) previous.Swap(reopened);
        }
        source.Swap(previous);
    };

    // The new content takes the name in one rename: the name always shows the old or the new file.
    bool placed = false;
    if (replacing) CopyFileMetadata(sameFile ? srcLock.Get() : dstLock.Get(), temp.handle.Get());
    if (!temp.Keep()) {
        lastError = Win32ErrorText(GetLastError());
        discardTemp();
        restoreSource();
        return false;
    }
    if (swap.rename) {
        placed = swap.rename(temp.handle.Get(), destination, replacing);
        if (!placed && replacing && GetLastError() == ERROR_ACCESS_DENIED) {
            // Some systems refuse to rename over a file that is open, our own handles included. The
            // checks are done: let go of them and try again.
            srcLock.Reset();
            srcCheck.Reset();
            dstLock.Reset();
            dstCheck.Reset();
            if (sameFile) previous.Close();
            placed = swap.rename(temp.handle.Get(), destination, replacing);
        }
    }
    temp.handle.Reset();

    DWORD replaceError = 0;
    if (!placed && replacing) {
        placed = swap.replace(destination, temp.path);
        if (!placed) replaceError = GetLastError();
    }
    if (!placed) {
        DWORD flags = MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH;
        if (replacing) flags |= MOVEFILE_REPLACE_EXISTING;
        if (!swap.move(temp.path, destination, flags)) {
            const DWORD moveError = GetLastError();
            // A replace that got halfway may have removed the destination: the temporary file is then
            // the only complete copy and must survive, named so that the user can recover it.
            const bool onlyCopy = replaceError == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
                                  replaceError == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 ||
                                  (replacing && !StillExists(destination));
            if (onlyCopy) {
                lastError = KeptTempFileText(replaceError != 0 ? replaceError : moveError, temp.path);
            } else {
                lastError = Win32ErrorText(moveError);
                DeleteFileW(temp.path.c_str());
            }
            restoreSource();
            return false;
        }
    }

    // The content is on disk under the destination's name; the edits are part of it now.
    ClearEdits();
    previous.Close();
    srcLock.Reset();
    srcCheck.Reset();
    dstLock.Reset();
    dstCheck.Reset();
    FileViewModel saved;
    if (!saved.Open(destination)) {
        const std::wstring reason = Win32ErrorText(GetLastError());
        lastError = kSavedButNotReopened;
        if (!reason.empty()) lastError += L' ' + reason;
        return false;
    }
    AdoptSource(saved);
    return true;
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
                       if (WriteAll(out, chunk.data(), chunk.size())) return true;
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
