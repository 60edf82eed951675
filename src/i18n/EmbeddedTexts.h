#pragma once
// The en-US language file as it was when the program was built: the last fallback of every text.

#include <string_view>

namespace ztr {

// The UTF-8 bytes of resources\strings\en-US.txt.
std::string_view EmbeddedFallbackTexts();

} // namespace ztr
