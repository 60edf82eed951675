#pragma once

#include "document/IReadOnlyDocument.h"

#include <cstdint>
#include <vector>

namespace ztr {

// Every operation returns false and leaves the document unchanged when it cannot be done.
// Offsets are edited offsets: positions in the document as the user sees it.
class IEditableDocument : public IReadOnlyDocument {
public:
    virtual bool OverwriteByte(std::uint64_t offset, std::uint8_t value) = 0;
    virtual bool InsertByte(std::uint64_t offset, std::uint8_t value) = 0;
    virtual bool InsertBytes(std::uint64_t offset, const std::vector<std::uint8_t>& bytes) = 0;
    virtual bool DeleteByte(std::uint64_t offset) = 0;
    virtual bool DeleteRange(std::uint64_t offset, std::uint64_t count) = 0;
    virtual bool ReplaceRange(std::uint64_t offset, std::uint64_t count, const std::vector<std::uint8_t>& bytes) = 0;
    virtual bool IsModified() const = 0;
    virtual std::uint64_t EditedSize() const = 0;
};

} // namespace ztr
