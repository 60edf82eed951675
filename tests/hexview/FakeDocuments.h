#pragma once
// Small documents for driving the view model without files.

#include "document/IEditableDocument.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace ztr::test {

// Any size, every byte zero: for geometry far beyond what a test can write to disk.
class SizedDocument : public IReadOnlyDocument {
public:
    explicit SizedDocument(std::uint64_t size) : size(size) {}
    bool IsOpen() const override { return true; }
    std::uint64_t Size() const override { return size; }
    std::wstring Path() const override { return L"sized"; }
    ByteBlock Read(std::uint64_t offset, std::uint64_t count) const override
    {
        ByteBlock block;
        block.offset = offset;
        // Memory is taken for the bytes returned, not for the claimed size. The test also keeps
        // size - offset from wrapping: with size 100, a read of 16 at 96 gives 4 bytes.
        if (offset < size)
            block.bytes.assign(static_cast<std::size_t>(std::min(count, size - offset)), 0);
        return block;
    }

private:
    std::uint64_t size;
};

class MemoryDocument : public IEditableDocument {
public:
    explicit MemoryDocument(std::vector<std::uint8_t> initial = {}) : bytes(std::move(initial)) {}
    bool IsOpen() const override { return true; }
    std::uint64_t Size() const override { return bytes.size(); }
    std::wstring Path() const override { return L"memory"; }
    ByteBlock Read(std::uint64_t offset, std::uint64_t count) const override
    {
        ByteBlock block;
        block.offset = offset;
        if (offset < bytes.size()) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, bytes.size() - offset));
            block.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                               bytes.begin() + static_cast<std::ptrdiff_t>(offset + n));
        }
        return block;
    }
    bool OverwriteByte(std::uint64_t offset, std::uint8_t value) override
    {
        if (failEdits || offset >= bytes.size())
            return false;
        bytes[static_cast<std::size_t>(offset)] = value;
        modified = true;
        return true;
    }
    bool InsertByte(std::uint64_t offset, std::uint8_t value) override { return InsertBytes(offset, {value}); }
    bool InsertBytes(std::uint64_t offset, const std::vector<std::uint8_t>& more) override
    {
        // Unlike an overwrite, an insert may sit exactly at the end, where it appends.
        if (failEdits || offset > bytes.size())
            return false;
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(offset), more.begin(), more.end());
        modified = true;
        return true;
    }
    bool DeleteByte(std::uint64_t offset) override { return DeleteRange(offset, 1); }
    bool DeleteRange(std::uint64_t offset, std::uint64_t count) override
    {
        // Comparing count with what is left avoids offset + count, which could wrap. With 8 bytes,
        // deleting 3 at offset 6 is refused because 2 are left.
        if (failEdits || count == 0 || offset >= bytes.size() || count > bytes.size() - offset)
            return false;
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                    bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
        modified = true;
        return true;
    }
    bool ReplaceRange(std::uint64_t, std::uint64_t, const std::vector<std::uint8_t>&) override { return false; }
    bool IsModified() const override { return modified; }
    std::uint64_t EditedSize() const override { return bytes.size(); }

    std::vector<std::uint8_t> bytes;
    // While set, overwrites, inserts and deletes return false; reads go on as usual.
    bool failEdits = false;

private:
    bool modified = false;
};

} // namespace ztr::test
