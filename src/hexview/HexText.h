#pragma once
// The clipboard's text form of bytes, "00 AB FF", in both directions.

#include <cstddef>
#include <cstdint>

namespace ztr {

// Units of clipboard text per byte: two digits and a space (the last space becomes the terminator).
inline constexpr std::size_t kHexTextUnitsPerByte = 3;

// Writes count × 3 units: two upper-case digits and a space per byte.
void FormatHexBytes(const std::uint8_t* bytes, std::size_t count, wchar_t* out);

enum class HexScanResult {
    NeedMore, // the stretch ended before the terminator
    Complete, // a valid terminator was reached
    Invalid,
};

// Where a scan stands between stretches of the same text.
struct HexScanState {
    std::uint64_t count = 0; // bytes recognised so far
    bool pendingDigit = false;
    std::uint8_t high = 0;
};

// Scans `length` units of pasted text, going on from `state`. Digits of either case, two per byte,
// with spaces, tabs, CR or LF allowed between bytes only; the text ends at the first NUL, which must
// not leave a dangling digit and must follow at least one byte. With `out`, each byte is stored at
// out[count]; more than `capacity` bytes is invalid.
HexScanResult ScanHexText(const wchar_t* units, std::size_t length, HexScanState& state, std::uint8_t* out = nullptr,
                          std::uint64_t capacity = 0);

} // namespace ztr
