#pragma once

#include "structpattern/StructPatternFile.h"

#include <string>

namespace ztr {

// The first layout with exactly this name, or null.
const StructLayout* FindStructLayout(const StructPatternFile& pattern, const std::wstring& name);

// A member holding one nested struct, which the struct view expands into its members.
bool IsSingleNestedStructRow(const LayoutRow& row);

} // namespace ztr
