#pragma once
// Display texts of a decoded character: a name for blanks and line breaks, then its code
// points or its bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ztr {

// "A (U+0041)", "Space (U+0020)", "e\u0301 (U+0065 U+0301)"; text starting with a broken
// surrogate is returned unchanged.
std::wstring DescribeCharacter(std::wstring_view text);

// "A (41)", "TAB (09)": the display form and the first byteCount bytes in hexadecimal.
std::wstring DescribeEncodedCharacter(std::wstring_view text, std::span<const std::uint8_t> bytes,
                                      std::size_t byteCount);

} // namespace ztr
