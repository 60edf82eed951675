#pragma once

#include "document/ByteBlock.h"

#include <cstdint>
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
};

} // namespace ztr
