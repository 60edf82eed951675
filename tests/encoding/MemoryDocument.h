#pragma once
// An in-memory byte source for the text column tests, optionally failing reads past a limit.

#include "document/IReadOnlyDocument.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace ztr::test {

class MemoryDocument : public IReadOnlyDocument {
public:
    explicit MemoryDocument(std::vector<std::uint8_t> content) : bytes(std::move(content)) {}

    bool IsOpen() const override { return true; }
    std::uint64_t Size() const override { return bytes.size(); }
    std::wstring Path() const override { return L"memory"; }
    ByteBlock Read(std::uint64_t offset, std::uint64_t count) const override {
        ++reads;
        bytesRead += count;
        ByteBlock block{offset, {}};
        if (offset >= bytes.size()) return block;
        std::uint64_t end = std::min<std::uint64_t>(offset + count, bytes.size());
        if (offset < failBefore) return block;  // a read that touches the failing area gives nothing
        block.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                           bytes.begin() + static_cast<std::ptrdiff_t>(end));
        return block;
    }

    const std::vector<std::uint8_t>& Bytes() const { return bytes; }
    // Reads starting below this offset come back empty.
    void FailReadsBefore(std::uint64_t offset) { failBefore = offset; }

    mutable std::uint64_t reads = 0;
    mutable std::uint64_t bytesRead = 0;

private:
    std::vector<std::uint8_t> bytes;
    std::uint64_t failBefore = 0;
};

} // namespace ztr::test
