#pragma once
// Character classification shared by the decoders and the text column.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ztr {

// At least one unit is not a control character (an empty text is not visible).
bool IsVisibleText(std::wstring_view text);
// The first unit is a non-spacing mark or a combining diacritic (accented letters and spacing
// accents are not); pass both units of a surrogate pair.
bool IsNonSpacing(std::wstring_view units);
// Combining blocks, variation selectors and the zero width joiner.
bool IsCombiningCodePoint(std::uint32_t codePoint);
// How many leading units form one Devanagari cluster (0 when the text starts with a sign).
std::size_t DevanagariClusterLength(std::wstring_view units);

} // namespace ztr
