#pragma once
// Text helpers for the settings file's JSON. All text is UTF-8.

#include <string>
#include <string_view>

namespace ztr {

// Escapes UTF-8 bytes for a JSON string (control bytes, quote, backslash); other bytes pass.
std::string EscapeJsonBytes(std::string_view bytes);

// The text with malformed UTF-8 and unpaired surrogate escapes such as \ud800 turned into U+FFFD, so
// that a strict parser reads what a tolerant one would.
std::string RepairJsonText(std::string_view text);

} // namespace ztr
