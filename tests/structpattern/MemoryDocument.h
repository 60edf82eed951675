/*
 * Serves a byte vector through the IReadOnlyDocument interface. Read clips each request to the
 * content and to readableEnd, while Size keeps reporting the full length, so a lowered readableEnd
 * looks like a partly unreadable document.
 */
#pragma once
// A document held in memory; reads can be made to stop short, as they do on a failing disk.

#include "document/IReadOnlyDocument.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ztr::test {

class MemoryDocument : public IReadOnlyDocument {
public:
    explicit MemoryDocument(std::vector<std::uint8_t> content, bool open = true)
        : bytes(std::move(content)), isOpen(open) {}
    bool IsOpen() const override { return isOpen; }
    std::uint64_t Size() const override { return bytes.size(); }
    std::wstring Path() const override { return L"memory"; }
    ByteBlock Read(std::uint64_t offset, std::uint64_t count) const override {
        ByteBlock block;
        block.offset = offset;
        // Counts bytes requested, not bytes delivered, even when nothing can be read.
        readBytes += count;
        const std::uint64_t end = std::min<std::uint64_t>(bytes.size(), readableEnd);
        if (offset >= end) return block;
        // With end 10, offset 8 and count 5 this gives 2. Subtracting avoids the overflow that
        // offset + count could cause.
        const std::uint64_t n = std::min<std::uint64_t>(count, end - offset);
        block.bytes.assign(bytes.begin() + offset, bytes.begin() + offset + n);
        return block;
    }

    std::vector<std::uint8_t> bytes;
    bool isOpen;
    std::uint64_t readableEnd = ~0ull;
    mutable std::uint64_t readBytes = 0;
};

} // namespace ztr::test
