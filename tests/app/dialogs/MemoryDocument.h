// A read-only document held in memory.
#pragma once

#include "document/IReadOnlyDocument.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ztr::test {

// The byte vector is public, so a test can change the content directly, and Size and Read follow
// at once.
class MemoryDocument : public IReadOnlyDocument {
public:
    explicit MemoryDocument(std::vector<std::uint8_t> content = {}) : bytes(std::move(content)) {}
    bool IsOpen() const override { return true; }
    std::uint64_t Size() const override { return bytes.size(); }
    std::wstring Path() const override { return L"memory"; }
    ByteBlock Read(std::uint64_t offset, std::uint64_t count) const override
    {
        ByteBlock block;
        block.offset = offset;
        // At or past the end the block keeps the requested offset and stays empty. The check also
        // keeps the subtraction below from wrapping: with 10 bytes, reading 5 at offset 8 gives 2.
        if (offset < bytes.size()) {
            const auto n = std::min<std::uint64_t>(count, bytes.size() - offset);
            block.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                               bytes.begin() + static_cast<std::ptrdiff_t>(offset + n));
        }
        return block;
    }
    std::vector<std::uint8_t> bytes;
};

} // namespace ztr::test
