// SetWindowTheme of uxtheme.dll, loaded with the first themed control rather than at process start.
#pragma once

#include <windows.h>

namespace ztr {

// S_OK when the control took the theme; E_NOTIMPL when the library is missing.
HRESULT SetControlTheme(HWND control, const wchar_t* subAppName, const wchar_t* subIdList);

} // namespace ztr
