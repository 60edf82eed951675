#pragma once
// The settings file's JSON, read by tolerant text search rather than a full parser: each key is
// the first occurrence of its quoted name at or after a start position, so unknown keys, missing
// keys and any key order are fine. All text is UTF-8; positions are byte offsets.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ztr {

// Escapes UTF-8 bytes for a JSON string (control bytes, quote, backslash); other bytes pass.
std::string EscapeJsonBytes(std::string_view bytes);

// Position just after the first quoted occurrence of key at or after from.
std::optional<std::size_t> FindQuotedKey(std::string_view text, std::string_view key, std::size_t from = 0);
// The '{' opening the object of key; it must have a matching '}'.
std::optional<std::size_t> LookupObject(std::string_view text, std::string_view key, std::size_t from = 0);
// A string value, escapes decoded.
std::optional<std::string> LookupString(std::string_view text, std::string_view key, std::size_t from = 0);
std::optional<bool> LookupBool(std::string_view text, std::string_view key, std::size_t from = 0);
// A plain decimal number (no exponent) as float; no value when nothing converts or out of range.
std::optional<float> LookupNumber(std::string_view text, std::string_view key, std::size_t from = 0);
// A string member of the outermost object itself, never of a nested one.
std::optional<std::string> LookupTopLevelString(std::string_view text, std::string_view key);
// Every string of the array of key, escapes decoded; empty when the key or array is missing.
std::vector<std::string> LookupStringArray(std::string_view text, std::string_view key);
// Every string of the array of key, each backslash taking the next character literally.
std::vector<std::string> LookupLiteralStringArray(std::string_view text, std::string_view key);
// The text of every object ("{...}") directly inside the array of key.
std::vector<std::string_view> LookupObjectArray(std::string_view text, std::string_view key);

} // namespace ztr
