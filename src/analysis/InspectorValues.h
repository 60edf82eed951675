#pragma once
// The twelve value texts of the data inspector; pure, runs on the inspector worker.

#include "analysis/InspectorRequest.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ztr {

// "0x1234 / 4660": hexadecimal padded to 2 * byteCount digits, then decimal.
std::wstring FormatInspectorInteger(std::uint64_t value, unsigned byteCount);

// Exactly kInspectorRowCount texts in row order; a row without enough bytes or without a
// decodable character shows unavailableText.
std::vector<std::wstring> ComputeInspectorValues(const InspectorRequest& request, std::wstring_view unavailableText);

} // namespace ztr
