// Number, offset and byte-count texts for the user's locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ztr {

// Upper-case hexadecimal without prefix, left-padded with zeros to width digits (never cut).
std::wstring FormatHexOffset(std::uint64_t value, unsigned width);
// A decimal number string ("1234567" or "1024.5") grouped with the locale's separators; the
// locale "system" is the user default. The digits come back unchanged when the locale has no data.
std::wstring FormatNumber(const std::wstring& locale, const std::wstring& digits, int fractionDigits);
// The plural category of a whole count in a language (a catalogue tag): what picks the word "byte".
enum class PluralForm { One, Few, Many, Other };
PluralForm PluralFormFor(std::wstring_view language, std::uint64_t count);
// "status.bytes.one", "status.bytes.few", "status.bytes.many" or "status.bytes.other".
const char* ByteWordKey(PluralForm form);

// "3 bytes": the grouped count and byteWord, the word for that count.
std::wstring FormatBytes(std::uint64_t count, const std::wstring& locale, const std::wstring& byteWord);
// "1,536 bytes (1.5 KB)": the exact count, and from 1024 on a rounded size in KB, MB or GB.
std::wstring FormatByteCount(std::uint64_t count, const std::wstring& locale, const std::wstring& byteWord);
// Both with the word of the current language, in the plural form the count takes.
std::wstring FormatBytes(std::uint64_t count, const std::wstring& locale);
std::wstring FormatByteCount(std::uint64_t count, const std::wstring& locale);
// The grouping of LOCALE_SGROUPING ("3;0", "3;2;0", "3") as NUMBERFMTW wants it (3, 32, 30).
unsigned GroupingFromLocaleString(const std::wstring& grouping);

} // namespace ztr
