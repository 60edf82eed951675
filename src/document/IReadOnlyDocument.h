#pragma once

#include "document/ByteBlock.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace ztr {

// The byte source every reader uses, with or without edits behind it.
class IReadOnlyDocument {
public:
    virtual ~IReadOnlyDocument() = default;
    virtual bool IsOpen() const = 0;
    virtual std::uint64_t Size() const = 0;
    virtual std::wstring Path() const = 0;
    virtual ByteBlock Read(std::uint64_t offset, std::uint64_t count) const = 0;

    // Fills the front of `out` with the bytes from `offset` and returns how many it wrote: fewer than
    // out.size() at the end of the document or after a failed read, 0 past the end. Bulk readers use it
    // with a buffer they keep, so that nothing is allocated per block. Sources that can fill a caller's
    // buffer directly override it; this fallback copies from Read.
    virtual std::size_t ReadInto(std::uint64_t offset, std::span<std::uint8_t> out) const {
        if (out.empty()) return 0;
        const ByteBlock block = Read(offset, out.size());
        const std::size_t n = std::min(block.bytes.size(), out.size());
        if (n != 0) std::memcpy(out.data(), block.bytes.data(), n);
        return n;
    }
};

} // namespace ztr
