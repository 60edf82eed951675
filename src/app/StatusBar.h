// The owner-drawn two-line status bar: the status line on top; below, the message area and the
// right-aligned selection and file size fields.
#pragma once

#include "ui/ThemeColours.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace ztr {

struct StatusBarContent {
    std::wstring statusLine;
    std::wstring messageLine;
    std::wstring selectionText;
    std::wstring fileSizeText;
    bool transientMessage = false; // the message area turns red
};

// Paints the whole item; leaveGripRoom when the size grip is shown (not maximised).
void DrawStatusBar(const DRAWITEMSTRUCT& item, const StatusBarContent& content, Theme theme, UINT dpi,
                   bool leaveGripRoom);
// Colours the margins the owner draw does not cover and repaints at once.
void SetStatusBarBackground(HWND statusBar, Theme theme);

} // namespace ztr
