// The common controls, loaded when the first of them is asked for rather than at process start: the library
// registers its classes and brings the theme library when it loads, which the hex view's first frame does not
// need. The manifest's activation context gives version 6, as it does to a static import.
#pragma once

#include <windows.h>

#include <commctrl.h>

namespace ztr {

// InitCommonControlsEx for the given ICC_ classes; false when the library is missing.
bool InitCommonControlClasses(DWORD classes);

// SetWindowSubclass, RemoveWindowSubclass and DefSubclassProc.
bool AddSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data);
bool RemoveSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id);
LRESULT CallNextSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace ztr
