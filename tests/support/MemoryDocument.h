#pragma once
// Documents held in memory, so that readers and editors are driven without files.

#include "document/IEditableDocument.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ztr::test {

// Every byte is public: tests set the content and look at the result of edits directly.
// Edits follow the rules of the real document (all or nothing, offsets in range, nothing while closed);
// Read and ReadInto return what lies in [offset, offset + count), shorter at the end and empty past it.
class MemoryDocument : public IEditableDocument {
public:
    explicit MemoryDocument(std::vector<std::uint8_t> content = {}, bool open = true)
        : bytes(std::move(content)), open(open) {}

    bool IsOpen() const override { return open; }
    std::uint64_t Size() const override { return bytes.size(); }
    std::wstring Path() const override { return L"memory"; }
    ByteBlock Read(std::uint64_t offset, std::uint64_t count) const override {
        ++reads;
        bytesAsked += count;
        ByteBlock block;
        block.offset = offset;
        const std::uint64_t n = Readable(offset, count);
        if (n == 0) return block;
        block.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                           bytes.begin() + static_cast<std::ptrdiff_t>(offset + n));
        return block;
    }
    std::size_t ReadInto(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        ++reads;
        bytesAsked += out.size();
        const std::size_t n = static_cast<std::size_t>(Readable(offset, out.size()));
        if (n != 0) std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), n, out.begin());
        return n;
    }

    bool OverwriteByte(std::uint64_t offset, std::uint8_t value) override {
        if (!CanEdit() || offset >= bytes.size()) return false;
        bytes[static_cast<std::size_t>(offset)] = value;
        modified = true;
        return true;
    }
    bool InsertByte(std::uint64_t offset, std::uint8_t value) override { return InsertBytes(offset, {value}); }
    bool InsertBytes(std::uint64_t offset, const std::vector<std::uint8_t>& more) override {
        if (!CanEdit() || offset > bytes.size()) return false;
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(offset), more.begin(), more.end());
        modified = modified || !more.empty();
        return true;
    }
    bool DeleteByte(std::uint64_t offset) override { return offset < bytes.size() && DeleteRange(offset, 1); }
    bool DeleteRange(std::uint64_t offset, std::uint64_t count) override {
        if (!CanEdit() || offset > bytes.size() || count > bytes.size() - offset) return false;
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                    bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
        modified = modified || count != 0;
        return true;
    }
    bool ReplaceRange(std::uint64_t offset, std::uint64_t count, const std::vector<std::uint8_t>& with) override {
        if (!CanEdit() || offset > bytes.size() || count > bytes.size() - offset) return false;
        const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(offset);
        bytes.insert(bytes.erase(first, first + static_cast<std::ptrdiff_t>(count)), with.begin(), with.end());
        modified = modified || count != 0 || !with.empty();
        return true;
    }
    // Stays true once an edit changed something, as a document keeps its edits until saved.
    bool IsModified() const override { return modified; }
    std::uint64_t EditedSize() const override { return open ? bytes.size() : 0; }

    std::vector<std::uint8_t> bytes;
    bool open = true;
    // Every edit is refused, as on a document that cannot take more.
    bool failEdits = false;
    // A read that starts below this offset comes back empty.
    std::uint64_t failReadsBefore = 0;
    // Reads stop short here, as they do on a failing disk.
    std::uint64_t readableEnd = ~0ull;
    // What was asked of Read: calls and the sum of their counts.
    mutable std::uint64_t reads = 0;
    mutable std::uint64_t bytesAsked = 0;

private:
    bool CanEdit() const { return open && !failEdits; }
    std::uint64_t Readable(std::uint64_t offset, std::uint64_t count) const {
        const std::uint64_t end = std::min<std::uint64_t>(bytes.size(), readableEnd);
        if (offset >= end || offset < failReadsBefore) return 0;
        return std::min<std::uint64_t>(count, end - offset);
    }
    bool modified = false;
};

// Any size, every byte zero: for geometry far beyond what a test can hold in memory or write to disk.
class SizedDocument : public IReadOnlyDocument {
public:
    explicit SizedDocument(std::uint64_t size) : size(size) {}
    bool IsOpen() const override { return true; }
    std::uint64_t Size() const override { return size; }
    std::wstring Path() const override { return L"sized"; }
    ByteBlock Read(std::uint64_t offset, std::uint64_t count) const override {
        ByteBlock block;
        block.offset = offset;
        if (offset < size) block.bytes.assign(static_cast<std::size_t>(std::min(count, size - offset)), 0);
        return block;
    }
    std::size_t ReadInto(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        if (offset >= size) return 0;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size - offset));
        std::fill_n(out.begin(), n, std::uint8_t{0});
        return n;
    }

private:
    std::uint64_t size;
};

} // namespace ztr::test
