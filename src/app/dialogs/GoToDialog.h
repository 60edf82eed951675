// The go-to offset command.
#pragma once

#include <windows.h>

#include <functional>

namespace ztr {

class HexView;

struct GoToContext {
    HWND owner = nullptr; // the main window
    HINSTANCE instance = nullptr;
    HexView* view = nullptr;
    bool documentOpen = false;
    std::function<void()> updateStatus;
};

// Asks for an offset and moves the caret there. An entry that is no offset inside the document is
// refused in the dialog, which stays open with the entry selected, so that no key meant for it edits.
void ShowGoToDialog(const GoToContext& context);

} // namespace ztr
