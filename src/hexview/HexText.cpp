/*
 * Converts bytes to spaced hex text and scans such text back. The scanner classifies units through
 * a table built at compile time and carries its position in HexScanState, so a text may arrive in
 * stretches. It can run without an output buffer just to validate and count, then again from a
 * fresh state to store the bytes.
 */
#include "hexview/HexText.h"

#include <array>

namespace ztr {

namespace {

constexpr wchar_t kDigits[] = L"0123456789ABCDEF";

// Per ASCII unit: 0-15 a digit's value, kSeparator, kTerminator or kOther.
constexpr std::uint8_t kSeparator = 0x10;
constexpr std::uint8_t kTerminator = 0x11;
constexpr std::uint8_t kOther = 0xFF;

// Digits keep their value as class, and the other classes all have bit 0x10 set, so a class below
// 16 means a digit.
constexpr std::array<std::uint8_t, 128> MakeClasses() {
    std::array<std::uint8_t, 128> classes{};
    for (auto& c : classes) c = kOther;
    for (int i = 0; i < 10; ++i) classes['0' + i] = static_cast<std::uint8_t>(i);
    for (int i = 0; i < 6; ++i) {
        classes['A' + i] = static_cast<std::uint8_t>(10 + i);
        classes['a' + i] = static_cast<std::uint8_t>(10 + i);
    }
    classes[' '] = classes['\t'] = classes['\r'] = classes['\n'] = kSeparator;
    classes[0] = kTerminator;
    return classes;
}

constexpr std::array<std::uint8_t, 128> kClasses = MakeClasses();

} // namespace

// 0xAB becomes "AB "; no NUL is written, so ending the text is up to the caller.
void FormatHexBytes(const std::uint8_t* bytes, std::size_t count, wchar_t* out) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t b = bytes[i];
        out[0] = kDigits[b >> 4];
        out[1] = kDigits[b & 0xF];
        out[2] = L' ';
        out += kHexTextUnitsPerByte;
    }
}

HexScanResult ScanHexText(const wchar_t* units, std::size_t length, HexScanState& state, std::uint8_t* out,
                          std::uint64_t capacity) {
    // Locals so that the hot loop keeps them in registers.
    std::uint64_t count = state.count;
    // A stretch may end inside a byte: after "A" the state holds high = 10, and "B" opening the
    // next stretch completes 0xAB.
    bool pending = state.pendingDigit;
    std::uint8_t high = state.high;
    HexScanResult result = HexScanResult::NeedMore;
    for (std::size_t i = 0; i < length; ++i) {
        // Fast path for the text a copy writes: digit, digit, separator.
        if (!pending) {
            while (i + 3 <= length) {
                const unsigned a = static_cast<unsigned>(units[i]);
                const unsigned b = static_cast<unsigned>(units[i + 1]);
                const unsigned c = static_cast<unsigned>(units[i + 2]);
                // The table size is 128, a power of two, so the combined value stays below it
                // exactly when all three units do.
                if ((a | b | c) >= kClasses.size()) break;
                const std::uint8_t ca = kClasses[a];
                const std::uint8_t cb = kClasses[b];
                if ((ca | cb) >= 16 || kClasses[c] != kSeparator) break;
                if (out) {
                    // i still points at the first digit, so the general path reads the pair again
                    // and returns Invalid at the second digit.
                    if (count >= capacity) break; // the general path below reports it
                    out[count] = static_cast<std::uint8_t>((ca << 4) | cb);
                }
                ++count;
                i += 3;
            }
            // The fast path may have used up the stretch, and units[i] would then lie past its
            // end.
            if (i >= length) break;
        }
        const unsigned unit = static_cast<unsigned>(units[i]);
        const std::uint8_t cls = unit < kClasses.size() ? kClasses[unit] : kOther;
        if (cls < 16) {
            if (!pending) {
                high = cls;
                pending = true;
                continue;
            }
            if (out) {
                if (count >= capacity) {
                    result = HexScanResult::Invalid;
                    break;
                }
                out[count] = static_cast<std::uint8_t>((high << 4) | cls);
            }
            ++count;
            pending = false;
        } else if (cls == kSeparator) {
            // A separator may not split a byte: "A B" is invalid, while "ABCD" without one is two
            // bytes.
            if (pending) {
                result = HexScanResult::Invalid;
                break;
            }
        } else if (cls == kTerminator) {
            result = (pending || count == 0) ? HexScanResult::Invalid : HexScanResult::Complete;
            break;
        } else {
            result = HexScanResult::Invalid;
            break;
        }
    }
    state.count = count;
    state.pendingDigit = pending;
    state.high = high;
    return result;
}

} // namespace ztr
