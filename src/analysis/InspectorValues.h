#pragma once
// The value texts of the data inspector; pure, runs on the inspector worker.

#include "analysis/InspectorRequest.h"
#include "analysis/InspectorTypes.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ztr {

// "0x1234 / 4660": hexadecimal padded to 2 * byteCount digits, then decimal.
std::wstring FormatInspectorInteger(std::uint64_t value, unsigned byteCount);

// What a row shows when it has no value, in the current language.
struct InspectorTexts {
    std::wstring unavailable; // no bytes at all, and the first twelve rows without a value
    std::wstring tooFewBytes;
    std::wstring invalidTime;
    std::wstring outOfRange;
    std::wstring length; // the word before a LEB128's length: "300 (length 2)"
};

// Every text the same: how the first twelve rows have always said it.
InspectorTexts UniformInspectorTexts(std::wstring_view unavailableText);

// Exactly kInspectorRowCount texts in row order; a row without enough bytes or without a
// decodable character shows unavailableText.
std::vector<std::wstring> ComputeInspectorValues(const InspectorRequest& request, const InspectorTexts& texts);
std::vector<std::wstring> ComputeInspectorValues(const InspectorRequest& request, std::wstring_view unavailableText);

// The text one typed row shows for the bytes (the request's bytes in its byte order).
std::wstring InspectorTypedValueText(InspectorType type, std::span<const std::uint8_t> bytes, bool littleEndian,
                                     const InspectorTexts& texts);

} // namespace ztr
