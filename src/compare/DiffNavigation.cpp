/*
 * Carries offsets from one compared file to the other, finds neighbouring differences and turns
 * them into text. The lookups binary search the ranges by their start on the asked side, so the
 * list must be sorted by start on that side. DifferencesText builds its table from the same
 * DiffCell that yields single cells.
 */
#include "compare/DiffNavigation.h"

#include <algorithm>
#include <cwchar>

namespace ztr {

std::uint64_t CounterpartOffset(std::span<const DiffRange> ranges, DiffSide side, std::uint64_t offset) {
    const DiffSide other = OtherSide(side);
    // The last range that starts at or before the offset decides.
    const auto after = std::upper_bound(ranges.begin(), ranges.end(), offset, [side](std::uint64_t value, const DiffRange& r) {
        return value < StartOn(r, side);
    });
    if (after == ranges.begin()) return offset;
    const DiffRange& r = *std::prev(after);
    const std::uint64_t start = StartOn(r, side);
    const std::uint64_t end = start + LengthOn(r, side);
    // Past the range, the distance from its end carries over. With A at 100 for 4 bytes and B at
    // 100 for 2, offset 110 of A gives 100 + 2 + 6 = 108. A range empty on this side ends where it
    // starts, so it also lands here.
    if (offset >= end) return StartOn(r, other) + LengthOn(r, other) + (offset - end);
    const std::uint64_t otherLength = LengthOn(r, other);
    // For the same range, offset 103 of A is 3 bytes in, held to 1, and gives 101. An empty other
    // side yields its start; without the zero, 0 - 1 would wrap.
    return StartOn(r, other) + std::min(offset - start, otherLength == 0 ? 0 : otherLength - 1);
}

std::optional<std::size_t> NextDifference(std::span<const DiffRange> ranges, DiffSide side, std::uint64_t from) {
    const auto it = std::lower_bound(ranges.begin(), ranges.end(), from, [side](const DiffRange& r, std::uint64_t value) {
        return StartOn(r, side) < value;
    });
    if (it == ranges.end()) return std::nullopt;
    return static_cast<std::size_t>(it - ranges.begin());
}

std::optional<std::size_t> PreviousDifference(std::span<const DiffRange> ranges, DiffSide side, std::uint64_t before) {
    const auto it = std::lower_bound(ranges.begin(), ranges.end(), before, [side](const DiffRange& r, std::uint64_t value) {
        return StartOn(r, side) < value;
    });
    if (it == ranges.begin()) return std::nullopt;
    // The range just before the first one that starts at or after `before`.
    return static_cast<std::size_t>(it - ranges.begin()) - 1;
}

namespace {

std::wstring Hex(std::uint64_t value, unsigned digits) {
    // A 64-bit value takes at most 16 digits, so 24 holds it and the terminator while `digits`
    // stays below 24.
    wchar_t text[24];
    std::swprintf(text, 24, L"%0*llX", static_cast<int>(digits), static_cast<unsigned long long>(value));
    return text;
}

} // namespace

unsigned DiffOffsetDigits(std::uint64_t sizeA, std::uint64_t sizeB) {
    // A file of exactly 4 GiB already gets 16: an inserted range can start at its end,
    // 0x100000000, which has nine digits.
    return std::max(sizeA, sizeB) >= (std::uint64_t{1} << 32) ? 16 : 8;
}

std::wstring DiffCell(const DiffRange& range, int column, const DiffListTexts& texts, unsigned digits) {
    switch (column) {
    case 0: return Hex(range.offsetA, digits);
    case 1: return Hex(range.offsetB, digits);
    case 2:
        if (range.lengthA == range.lengthB) return std::to_wstring(range.lengthA);
        return std::to_wstring(range.lengthA) + L" / " + std::to_wstring(range.lengthB);
    default: return texts.kinds[static_cast<std::size_t>(range.kind)];
    }
}

std::wstring DifferencesText(std::span<const DiffRange> ranges, const DiffListTexts& texts, unsigned digits) {
    std::wstring text = texts.headers[0] + L'\t' + texts.headers[1] + L'\t' + texts.headers[2] + L'\t' +
                        texts.headers[3] + L"\r\n";
    for (const DiffRange& range : ranges) {
        for (int column = 0; column < 4; ++column) {
            text += DiffCell(range, column, texts, digits);
            text += column == 3 ? L"\r\n" : L"\t";
        }
    }
    return text;
}

} // namespace ztr
