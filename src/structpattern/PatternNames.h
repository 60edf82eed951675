#pragma once

#include <string>

namespace ztr {

// Canonical form for comparing keywords, directive names and type names: trimmed, inner whitespace runs
// collapsed to one space, lower case.
std::wstring NormalizePatternName(const std::wstring& name);

} // namespace ztr
