#pragma once

#include "structpattern/StructEvalRequest.h"
#include "structpattern/StructPatternFile.h"
#include "structpattern/StructValueOptions.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ztr {

// "4D 5A 90 00": n bytes in memory order.
std::wstring FormatHexBytes(const std::uint8_t* bytes, std::size_t n);

// "0x" + upper-case digits, zero-padded to two per byte of size.
std::wstring FormatHexInteger(std::uint64_t value, std::uint64_t size);

// The first size bytes as an unsigned number in the byte order; wider than 8 bytes, a byte dump.
std::wstring FormatUnsignedValue(const std::uint8_t* bytes, std::uint64_t size, ByteOrder order, NumericBase base);

// A character array as a C string literal: printable ASCII as it is, other bytes as \0 \t \n \r or
// \xNN, quotes and backslashes escaped. The NUL padding after the text is left out; beyond 64 bytes
// the text is cut and "..." follows the closing quote. No bytes at all give noBytesText.
std::wstring FormatCharText(const std::uint8_t* bytes, std::uint64_t length, const std::wstring& noBytesText);

// True for the single-byte character types, judged by the member's own type name.
bool IsCharTypeName(const std::wstring& normalizedType);

// The value text of one row whose bytes start at offset o from the entry struct.
std::wstring FormatRowValue(const LayoutRow& row, std::uint64_t o, const StructEvalRequest& request);

} // namespace ztr
