// The offset syntax of the go-to command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ztr {

// Hexadecimal, with an optional 0x or 0X prefix and surrounding spaces, tabs, CR and LF.
// No value for anything else: no digits, more than 64 bits, signs, inner spaces, trailing text.
std::optional<std::uint64_t> ParseGoToOffset(const std::wstring& text);

} // namespace ztr
