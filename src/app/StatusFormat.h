// Number formatting for the status bar.
#pragma once

#include <cstdint>
#include <string>

namespace ztr {

// Upper-case hexadecimal without prefix, left-padded with zeros to width digits (never cut).
std::wstring FormatHexOffset(std::uint64_t value, unsigned width);

} // namespace ztr
