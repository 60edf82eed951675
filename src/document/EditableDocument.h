#pragma once

#include "document/FileViewModel.h"
#include "document/IEditableDocument.h"
#include "document/SaveProgress.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ztr {

struct FileSwap;

// The open file with the user's edits applied, merged on every read; the file itself is never copied.
// Edits are keyed by file offset: runs inserted before a file byte, deleted ranges and overwritten bytes.
class EditableDocument : public IEditableDocument {
public:
    struct DeletedRange {
        std::uint64_t begin = 0;
        std::uint64_t end = 0; // exclusive
        friend bool operator==(const DeletedRange&, const DeletedRange&) = default;
    };

    EditableDocument() = default;
    EditableDocument(const EditableDocument&) = delete;
    EditableDocument& operator=(const EditableDocument&) = delete;

    bool IsOpen() const override;
    std::uint64_t Size() const override;
    std::wstring Path() const override;
    ByteBlock Read(std::uint64_t offset, std::uint64_t count) const override;

    bool OverwriteByte(std::uint64_t offset, std::uint8_t value) override;
    bool InsertByte(std::uint64_t offset, std::uint8_t value) override;
    bool InsertBytes(std::uint64_t offset, const std::vector<std::uint8_t>& bytes) override;
    bool DeleteByte(std::uint64_t offset) override;
    bool DeleteRange(std::uint64_t offset, std::uint64_t count) override;
    bool ReplaceRange(std::uint64_t offset, std::uint64_t count, const std::vector<std::uint8_t>& bytes) override;
    bool IsModified() const override;
    std::uint64_t EditedSize() const override;

    // On failure the document, its file and its edits stay exactly as they were.
    bool Open(const std::wstring& path);
    bool Reload();
    void Close();
    // True once for each new state of the file on disk that differs from the state at open.
    bool PollExternalChange();

    // Streams the edited content into a temporary file beside the destination and swaps it into place,
    // refusing when another program changed the file. On failure the edits stay and LastError() says why.
    bool Save(const SaveProgress& progress = {});
    bool SaveAs(const std::wstring& path, const SaveProgress& progress = {});

    const std::wstring& LastError() const { return lastError; }
    bool ExternalChangeDetected() const { return externalChangeDetected; }
    const FileViewModel& Source() const { return source; }

    // Read-only views of the edit structures, for tests and the save engine.
    const std::map<std::uint64_t, std::vector<std::uint8_t>>& Insertions() const { return insertions; }
    const std::vector<DeletedRange>& DeletedRanges() const { return deletedRanges; }
    std::size_t OverwriteCount() const { return overwrites.size(); }

protected:
    void SetLastError(std::wstring text) { lastError = std::move(text); }
    void SetExternalChangeDetected(bool detected) { externalChangeDetected = detected; }
    // After a successful save: forget the edits and show the new file.
    void AdoptSource(FileViewModel& saved);
    // The engine shared by Save and SaveAs; `destination` is absolute.
    bool WriteDocument(const std::wstring& destination, const SaveProgress& progress);
    bool WriteDocument(const std::wstring& destination, const SaveProgress& progress, const FileSwap& swap);

private:
    struct ResolvedPosition {
        bool inInsertion = false;
        std::uint64_t key = 0;
        std::uint64_t index = 0;
        bool valid = false;
    };
    // One entry per run, in key order: where the run starts in the edited document.
    struct RunIndexEntry {
        std::uint64_t key = 0;
        std::uint64_t editedStart = 0;
        std::uint64_t length = 0;
        std::uint64_t lengthBefore = 0; // total length of the runs before this one
    };

    std::uint64_t FileSize() const { return source.Size(); }
    std::uint64_t DeletedBefore(std::uint64_t fileOffset) const;
    std::uint64_t CountDeleted(std::uint64_t lo, std::uint64_t hi) const;
    std::uint64_t NthSurvivor(std::uint64_t rank) const;
    ResolvedPosition Resolve(std::uint64_t offset) const;
    void AddDeletedRange(std::uint64_t lo, std::uint64_t hi);
    void ApplyOverwrites(std::uint64_t fileOffset, std::vector<std::uint8_t>& chunk, std::size_t from) const;
    void EraseRunBytes(std::map<std::uint64_t, std::vector<std::uint8_t>>::iterator run, std::uint64_t from,
                       std::uint64_t to);
    void AdjustRunIndex(std::uint64_t key, std::int64_t delta);
    void ClearEdits();
    void InvalidateIndexes() const { indexesValid = false; }
    void RebuildIndexes() const;
    bool WriteEditedContent(HANDLE out, std::uint64_t total, const SaveProgress& progress) const;
    bool RefuseAsChanged();

    FileViewModel source;
    std::map<std::uint64_t, std::vector<std::uint8_t>> insertions;
    std::vector<DeletedRange> deletedRanges;
    // Ordered so that the overwrites of a chunk are found by range, whatever their number.
    std::map<std::uint64_t, std::uint8_t> overwrites;
    std::wstring lastError;
    bool externalChangeDetected = false;
    FileIdentity lastNotifiedIdentity;
    bool externalChangeNotified = false;

    std::uint64_t insertedTotal = 0;
    std::uint64_t deletedTotal = 0;
    // Derived from insertions and deletedRanges, rebuilt on the first lookup after a structural edit.
    mutable bool indexesValid = true;
    mutable std::vector<std::uint64_t> deletedPrefix; // deletedPrefix[i]: deleted bytes in ranges before i
    mutable std::vector<RunIndexEntry> runIndex;
};

} // namespace ztr
