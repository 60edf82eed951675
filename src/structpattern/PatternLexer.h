#pragma once

#include "structpattern/PatternToken.h"

#include <string>
#include <vector>

namespace ztr {

// Cuts pattern text into tokens ending with one End token. On failure returns no tokens and sets the error.
std::vector<PatternToken> TokenizePattern(const std::wstring& text, std::wstring& error);

} // namespace ztr
