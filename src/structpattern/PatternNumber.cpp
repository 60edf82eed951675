/*
 * Converts decimal text to a 64-bit value digit by digit, writing the output only on success.
 */
#include "structpattern/PatternNumber.h"

#include <limits>

namespace ztr {

bool ParsePatternNumber(const std::wstring& text, std::uint64_t& value) {
    if (text.empty()) return false;
    std::uint64_t v = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - L'0');
        // Tests before multiplying: after 1844674407370955161 a final 5 still fits, a 6 does not.
        if (v > (kMax - digit) / 10) return false;
        v = v * 10 + digit;
    }
    value = v;
    return true;
}

} // namespace ztr
