#pragma once

#include "structpattern/ParseState.h"

#include <string>

namespace ztr {

// Parses every top-level declaration of state.tokens; stops at the first error, kept in state.error.
bool ParsePattern(ParseState& state);

// False for names beginning with "uint" or "unsigned" and for float, double and void.
bool IsSignedTypeName(const std::wstring& normalized);

} // namespace ztr
