#pragma once
// Turns a search text into the bytes of an encoding.

#include "encoding/EncodingCatalog.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ztr {

// No value when the text is empty or the encoding cannot hold it exactly: the bytes produced
// always decode back to the text, so a search never looks for substituted characters.
std::optional<std::vector<std::uint8_t>> EncodeText(std::wstring_view text, EncodingId encoding);

} // namespace ztr
