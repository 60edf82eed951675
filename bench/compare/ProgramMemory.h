// Zantor.exe itself comparing two files: its memory with the first file open and no compare, beside its
// memory while its compare window compares them in each mode.
#pragma once

#include <string>

namespace ztr::bench {

// `program` is Zantor.exe; it runs from a copy with its own portable settings, so that the user's settings
// neither change what is measured nor are changed by it.
void ProgramCompareMemory(const std::wstring& program, const std::wstring& pathA, const std::wstring& pathB);

} // namespace ztr::bench
