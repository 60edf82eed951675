// The one font of the program's own dialogs.
#pragma once

#include <windows.h>

#include <string>

namespace ztr {

// The system's message font (created once, never deleted), or DEFAULT_GUI_FONT when that fails.
HFONT GetDialogFont();
// Sets the dialog font on the window and on every child control.
void ApplyDialogFont(HWND window);
// Width in pixels of a text in the dialog font.
int DialogTextWidth(HWND window, const std::wstring& text);

} // namespace ztr
