#pragma once

#include <windows.h>

#include <string>

namespace ztr {

// The system's text for a Win32 error code, without trailing line breaks; empty for 0.
std::wstring Win32ErrorText(DWORD code);

} // namespace ztr
