#pragma once

#include "compare/DiffRange.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ztr {

// Which of the two compared files an offset belongs to.
enum class DiffSide : std::uint8_t { A = 0, B = 1 };

inline std::uint64_t StartOn(const DiffRange& r, DiffSide side) { return side == DiffSide::A ? r.offsetA : r.offsetB; }
inline std::uint64_t LengthOn(const DiffRange& r, DiffSide side) {
    return side == DiffSide::A ? r.lengthA : r.lengthB;
}
inline DiffSide OtherSide(DiffSide side) { return side == DiffSide::A ? DiffSide::B : DiffSide::A; }

// Where the byte at `offset` of one file stands in the other, through the ranges (in file order): past
// a difference the equal bytes line up again; inside one, the same distance into the other side's part,
// held to its last byte. An offset before every range is the same offset.
std::uint64_t CounterpartOffset(std::span<const DiffRange> ranges, DiffSide side, std::uint64_t offset);

// The first range that starts at or after `from` on that side, and the last one that starts before it.
std::optional<std::size_t> NextDifference(std::span<const DiffRange> ranges, DiffSide side, std::uint64_t from);
std::optional<std::size_t> PreviousDifference(std::span<const DiffRange> ranges, DiffSide side, std::uint64_t before);

// The words of the differences list in the window's language.
struct DiffListTexts {
    std::array<std::wstring, 4> headers; // offset in the first file, in the second, length, kind
    std::array<std::wstring, 3> kinds;   // changed, inserted, deleted (DiffKind order)
};

// One cell of the list: offsets in hexadecimal (`digits` wide), the length in bytes of each side ("4"
// when both have it, "4 / 0" otherwise), the kind's word.
std::wstring DiffCell(const DiffRange& range, int column, const DiffListTexts& texts, unsigned digits);
// 8 hexadecimal digits, 16 once an offset of either file reaches 4 GiB.
unsigned DiffOffsetDigits(std::uint64_t sizeA, std::uint64_t sizeB);
// The headers and then a line per range, cells separated by tabs, lines ended by CR LF.
std::wstring DifferencesText(std::span<const DiffRange> ranges, const DiffListTexts& texts, unsigned digits);

} // namespace ztr
