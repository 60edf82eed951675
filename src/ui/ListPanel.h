// What the side windows that show one list view share: the list's font at the window's DPI and the list
// filling the client area.
#pragma once

#include "base/GdiObjects.h"

#include <windows.h>

#include <cstddef>
#include <optional>
#include <span>

namespace ztr {

// Loads the list view class and registers the panel's window class: arrow cursor, button-face background, icon.
bool RegisterListPanelClass(WNDPROC procedure, HINSTANCE instance, const wchar_t* className, HICON icon);

// The panel's list: a virtual report view with full-row selection, one column per width (at 96 DPI, scaled to
// dpi), the headers empty until set. Null when it could not be made.
HWND CreatePanelList(HWND parent, HINSTANCE instance, int id, std::span<const int> widths, UINT dpi);

// Gives list the panels' font (the system's UI font at 9 pt) for dpi and keeps it in font. When no font could be made the
// list keeps the one it has, which therefore lives on; false then.
bool ApplyListFont(HWND list, UniqueFont& font, UINT dpi, bool redraw);

// The row a notice from list chooses, as every list of ours lets the user choose one: a double-click on it, or
// Enter on the selected row; nothing for any other notice.
std::optional<std::size_t> ChosenListRow(const NMHDR& header, HWND list);

// Moves child over the client area of window, margin pixels in from every edge.
void FillClientArea(HWND window, HWND child, int margin);

} // namespace ztr
