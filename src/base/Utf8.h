#pragma once

#include <cstddef>
#include <cstdint>

namespace ztr {

// One code point of well-formed UTF-8 at data[0] (no overlong forms, no surrogates, nothing above
// U+10FFFF); its length in bytes, 0 for a malformed or cut sequence. Inline: searches call it per byte.
inline std::size_t DecodeUtf8(const std::uint8_t* data, std::size_t available, char32_t& out) {
    if (available == 0) return 0;
    const std::uint8_t b0 = data[0];
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    std::size_t length;
    char32_t value;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        value = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        value = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        value = b0 & 0x07;
    } else {
        return 0;
    }
    if (available < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((data[i] & 0xC0) != 0x80) return 0;
        value = value << 6 | (data[i] & 0x3F);
    }
    if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
        (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    out = value;
    return length;
}

} // namespace ztr
