#pragma once

#include <windows.h>

#include <string>

namespace ztr {

// Replaces the clipboard with Unicode text; an empty text leaves it untouched and returns false.
bool PutClipboardText(HWND owner, const std::wstring& text);

} // namespace ztr
