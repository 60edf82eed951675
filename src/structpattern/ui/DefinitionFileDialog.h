#pragma once

#include <windows.h>

#include <string>

namespace ztr {

// The system open dialog for a struct pattern file; false when the user cancels.
// The current directory is left alone so relative paths elsewhere keep their meaning.
bool ShowDefinitionOpenDialog(HWND owner, std::wstring& path);

} // namespace ztr
