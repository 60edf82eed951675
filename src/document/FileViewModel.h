#pragma once

#include "document/FileIdentity.h"
#include "document/IReadOnlyDocument.h"
#include "base/UniqueHandle.h"

#include <cstdint>
#include <string>

namespace ztr {

// Read-only view of one file on disk. Nothing is cached or mapped: every read goes to the file, so
// opening costs the same for any size. Size and identity are those of the moment of opening.
class FileViewModel : public IReadOnlyDocument {
public:
    FileViewModel() = default;
    FileViewModel(const FileViewModel&) = delete;
    FileViewModel& operator=(const FileViewModel&) = delete;

    bool Open(const std::wstring& path);
    void Close();

    bool IsOpen() const override;
    std::uint64_t Size() const override;
    std::wstring Path() const override;
    ByteBlock Read(std::uint64_t offset, std::uint64_t count) const override;
    // Moves the handle's file pointer: one thread reads at a time.
    std::size_t ReadInto(std::uint64_t offset, std::span<std::uint8_t> out) const override;

    // True only when the identity of `other` (any handle) equals the one captured at open.
    bool MatchesIdentity(HANDLE other) const;
    const FileIdentity& Identity() const { return identity; }
    HANDLE Handle() const { return handle.Get(); }

    void Swap(FileViewModel& other) noexcept;

private:
    UniqueHandle handle;
    std::uint64_t size = 0;
    FileIdentity identity;
    std::wstring path;
};

// GetFullPathNameW with a buffer grown until the result fits; false for an empty path or a failure.
bool MakeAbsolutePath(const std::wstring& path, std::wstring& absolute);

} // namespace ztr
