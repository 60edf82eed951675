#include "app/MessageLoop.h"

#include "app/AppWindow.h"

namespace ztr {

void RouteMessage(AppWindow& app, MSG& message) {
    HWND bookmarkList = app.BookmarkListWindow();
    if (bookmarkList != nullptr && message.message == WM_KEYDOWN && message.wParam == VK_TAB &&
        (message.hwnd == bookmarkList || IsChild(bookmarkList, message.hwnd))) {
        if (IsDialogMessageW(bookmarkList, &message)) return;
    }
    // Keys typed into the inspector's value editor are its own, not the main window's shortcuts.
    const DataInspectorPanel* inspector = app.Inspector();
    const bool inspectorEditing =
        inspector != nullptr && inspector->Window().EditControl() != nullptr && message.hwnd == inspector->Window().EditControl();
    // The compare window's keys are its own and its views'; the main window's shortcuts act on the main view.
    HWND compare = app.Comparison().Window();
    const bool inCompare = compare != nullptr && (message.hwnd == compare || IsChild(compare, message.hwnd));
    HACCEL accelerators = app.Accelerators();
    if (!inspectorEditing && !inCompare && accelerators != nullptr && app.MainWindow() != nullptr &&
        TranslateAcceleratorW(app.MainWindow(), accelerators, &message)) {
        return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

int RunMessageLoop(AppWindow& app) {
    MSG message{};
    BOOL result;
    while ((result = GetMessageW(&message, nullptr, 0, 0)) != 0) {
        if (result == -1) return -1;
        RouteMessage(app, message);
    }
    return static_cast<int>(message.wParam);
}

} // namespace ztr
