#pragma once

#include "structpattern/StructEvalRequest.h"
#include "structpattern/StructPatternFile.h"

#include <string>
#include <vector>

namespace ztr {

// One line of the struct view.
struct StructDisplayRow {
    std::wstring name;
    std::wstring offset;
    std::wstring value;
    std::wstring size;
};

// Lays the entry struct over the request's bytes; pure, runs on any thread, never fails.
std::vector<StructDisplayRow> EvaluateStruct(const StructEvalRequest& request);

// The directive summary behind the Info button.
std::wstring FormatStructInfo(const StructPatternFile& pattern);

} // namespace ztr
