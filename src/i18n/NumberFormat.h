// Number, offset and byte-count texts for the user's locale.
#pragma once

#include <cstdint>
#include <string>

namespace ztr {

// Upper-case hexadecimal without prefix, left-padded with zeros to width digits (never cut).
std::wstring FormatHexOffset(std::uint64_t value, unsigned width);
// A decimal number string ("1234567" or "1024.5") grouped with the locale's separators; the
// locale "system" is the user default. The digits come back unchanged when the locale has no data.
std::wstring FormatNumber(const std::wstring& locale, const std::wstring& digits, int fractionDigits);
// "1,536 byte (1.5 KB)": the exact count, and from 1024 on a rounded size in KB, MB or GB.
std::wstring FormatByteCount(std::uint64_t count, const std::wstring& locale);
// The grouping of LOCALE_SGROUPING ("3;0", "3;2;0", "3") as NUMBERFMTW wants it (3, 32, 30).
unsigned GroupingFromLocaleString(const std::wstring& grouping);

} // namespace ztr
