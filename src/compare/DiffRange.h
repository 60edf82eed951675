#pragma once

#include <cstdint>

namespace ztr {

// What a stretch of difference is, seen from the first file: bytes only the second file has are
// inserted, bytes only the first file has are deleted.
enum class DiffKind : std::uint8_t { Changed, Inserted, Deleted };

// One stretch that differs, with where it lies in each file. An inserted range has no length in the
// first file, a deleted one none in the second; a changed one may differ in length between them.
struct DiffRange {
    std::uint64_t offsetA = 0;
    std::uint64_t lengthA = 0;
    std::uint64_t offsetB = 0;
    std::uint64_t lengthB = 0;
    DiffKind kind = DiffKind::Changed;

    std::uint64_t EndA() const { return offsetA + lengthA; }
    std::uint64_t EndB() const { return offsetB + lengthB; }
    friend bool operator==(const DiffRange&, const DiffRange&) = default;
};

inline DiffKind KindOf(std::uint64_t lengthA, std::uint64_t lengthB) {
    if (lengthA == 0) return DiffKind::Inserted;
    if (lengthB == 0) return DiffKind::Deleted;
    return DiffKind::Changed;
}

inline DiffRange MakeDiffRange(std::uint64_t offsetA, std::uint64_t lengthA, std::uint64_t offsetB,
                               std::uint64_t lengthB) {
    return DiffRange{offsetA, lengthA, offsetB, lengthB, KindOf(lengthA, lengthB)};
}

} // namespace ztr
