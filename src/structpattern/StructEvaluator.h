#pragma once

#include "structpattern/StructEvalRequest.h"
#include "structpattern/StructPatternFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ztr {

// One line of the struct view.
struct StructDisplayRow {
    std::wstring name;
    std::wstring offset;
    std::wstring value;
    std::wstring size;
    // The field's bytes in the document: where they start and how many the row stands for
    // (a flexible array: as many as are shown); 0 for a row that stands for no bytes.
    std::uint64_t byteOffset = 0;
    std::uint64_t byteCount = 0;
};

// The words of the Info text in the user's language. An empty label falls back to the directive's
// own name as a pattern file writes it.
struct StructInfoLabels {
    std::wstring entry;
    std::wstring implicitEntry; // after the entry name when no @entry chose it
    std::wstring packed;        // after a member alignment of 0
    std::array<std::wstring, 8> directives; // in the order of kTypeSizeDirectives
};

// Lays the entry struct over the request's bytes; pure, runs on any thread, never fails.
std::vector<StructDisplayRow> EvaluateStruct(const StructEvalRequest& request);

// The directive summary behind the Info button: one "label (@directive): value" line each.
std::wstring FormatStructInfo(const StructPatternFile& pattern, const StructInfoLabels& labels = {});

} // namespace ztr
