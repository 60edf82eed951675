#pragma once
// Where the docked bookmark list goes: directly below the main window, both inside the work area.

#include <windows.h>

namespace ztr {

struct DockedPlacement {
    RECT mainWindow{};   // the main window, shortened or moved when it had to make room
    RECT listWindow{};
    POINT offset{};      // of the list's top-left corner from the main window's
    bool mainWindowChanged = false;
};

// mainWindow is the (restored) main window rectangle, workArea that of its monitor.
DockedPlacement ComputeDockedPlacement(const RECT& mainWindow, const RECT& workArea, UINT dpi);

} // namespace ztr
