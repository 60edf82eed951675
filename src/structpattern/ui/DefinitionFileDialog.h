#pragma once

#include <windows.h>

#include <string>

namespace ztr {

// The shipped example patterns, "examples\patterns" beside the program; empty when that folder is
// missing so that the dialog falls back to its own choice.
std::wstring ExamplePatternDirectory(const std::wstring& programDirectory);

// The system open dialog for a struct pattern file; false when the user cancels.
// The current directory is left alone so relative paths elsewhere keep their meaning.
bool ShowDefinitionOpenDialog(HWND owner, std::wstring& path);

} // namespace ztr
