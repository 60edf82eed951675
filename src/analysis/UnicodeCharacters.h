#pragma once
// The character at the start of a byte run, read as UTF-8 or UTF-16, as the inspector shows it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ztr {

// Combining marks, variation selectors, skin-tone modifiers and the zero width joiner: code
// points that belong to the character before them.
bool IsExtendingCodePoint(std::uint32_t codePoint);

// The first code point and everything that extends it (joiner sequences included), as UTF-16;
// no value when the first code point is not strict UTF-8 or is U+0000.
std::optional<std::wstring> ExtractUtf8Cluster(std::span<const std::uint8_t> bytes);

// The first character (one unit or a surrogate pair); no value unless the first 32 bytes look
// like UTF-16 text in that byte order, or when the character is U+0000 or a broken surrogate.
std::optional<std::wstring> DecodeUtf16Character(std::span<const std::uint8_t> bytes, bool littleEndian);

} // namespace ztr
