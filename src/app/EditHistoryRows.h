// The texts of the edit history list: row 0 is the file as opened, row i the i-th step.
#pragma once

#include "document/EditStep.h"

#include <string>

namespace ztr {

inline constexpr int kEditHistoryColumnCount = 3;

// Column 0 the kind, 1 the offset in hexadecimal, 2 the length in bytes; the row of the file as
// opened has only its name.
std::wstring EditHistoryCell(const EditStepSummary* step, int column);
const char* EditKindKey(EditKind kind);

} // namespace ztr
