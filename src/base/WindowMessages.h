// Private window messages. Every one is sent or posted to the main window (the hex view's
// parent or the handle a worker was given); the main window procedure is the only receiver.
// Values WM_APP + 6 to + 9 and + 18 to + 20 are unused.
#pragma once

#include <windows.h>

namespace ztr {

// Caret, selection, font or content of the hex view changed. wParam 0, lParam 0.
inline constexpr UINT WM_APP_VIEW_CHANGED = WM_APP + 1;
// An edit was attempted on a read-only document. wParam 0, lParam 0.
inline constexpr UINT WM_APP_READONLY_BLOCKED = WM_APP + 2;
// Refresh the status bar (sent after a zoom change). wParam 0, lParam 0.
inline constexpr UINT WM_APP_REFRESH_STATUS = WM_APP + 3;
// Sent synchronously. wParam: the hex view window; lParam: POINT* in screen coordinates.
inline constexpr UINT WM_APP_EDIT_CONTEXT_MENU = WM_APP + 4;
// Posted by the compare worker: a buffer is free or the compare ended; the receiver calls
// CompareWorker::Service. wParam 0, lParam 0.
inline constexpr UINT WM_APP_COMPARE_SERVICE = WM_APP + 5;
// Posted by the inspector worker. lParam: heap result record, owned by the receiver.
inline constexpr UINT WM_APP_INSPECTOR_RESULT = WM_APP + 10;
// The user closed the data inspector window.
inline constexpr UINT WM_APP_INSPECTOR_CLOSED = WM_APP + 11;
// The user closed the struct view window.
inline constexpr UINT WM_APP_STRUCT_VIEW_CLOSED = WM_APP + 12;
inline constexpr UINT WM_APP_STRUCT_CHOOSE_DEFINITION = WM_APP + 13;
// Posted by the struct worker. lParam: heap result record owned by the receiver, or null when
// the evaluation ran out of memory (then wParam is the request number).
inline constexpr UINT WM_APP_STRUCT_RESULT = WM_APP + 14;
inline constexpr UINT WM_APP_STRUCT_UNLOAD_DEFINITION = WM_APP + 15;
inline constexpr UINT WM_APP_STRUCT_RELOAD_DEFINITION = WM_APP + 16;
// wParam: 1 byte arrays as hex, 2 as text, 3 little-endian, 4 big-endian, 5 hexadecimal
// numbers, 6 decimal numbers.
inline constexpr UINT WM_APP_STRUCT_VIEW_OPTION = WM_APP + 17;
// An overwrite could not be applied. wParam non-zero: the document is empty; 0: caret at end.
inline constexpr UINT WM_APP_OVERWRITE_BLOCKED = WM_APP + 21;
// A paste was refused. wParam: one of the reasons below.
inline constexpr UINT WM_APP_PASTE_BLOCKED = WM_APP + 22;
inline constexpr WPARAM kPasteSizeMismatch = 1; // overwrite: the size differs from the selection
inline constexpr WPARAM kPastePastEnd = 2;      // overwrite: the bytes would run past the end
inline constexpr WPARAM kPasteNotHex = 3;       // hex column: the text is not hexadecimal byte pairs
inline constexpr WPARAM kPasteUnencodable = 4;  // text column: a character the encoding cannot hold
// Sent by a measuring program: returns when the hex view first reached the screen, as a FILETIME
// (100 ns since 1601, system time), or 0 before that. wParam 0, lParam 0.
inline constexpr UINT WM_APP_FIRST_FRAME_TIME = WM_APP + 23;
// A character typed in the text column has no bytes in the current encoding. wParam 0, lParam 0.
inline constexpr UINT WM_APP_UNENCODABLE = WM_APP + 30;

} // namespace ztr
