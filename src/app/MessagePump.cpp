/*
 * Drains the UI thread's message queue without blocking and stops early at WM_QUIT.
 */
#include "app/MessagePump.h"

#include <windows.h>

namespace ztr {

bool PumpPendingMessages(const ClipboardCancelHook& clipboard) {
    auto transferRunning = [&clipboard] { return clipboard.running && clipboard.running(); };
    auto cancelTransfer = [&clipboard] {
        if (clipboard.requestCancel) clipboard.requestCancel();
    };
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // PM_REMOVE has already taken the WM_QUIT off the queue; unless it is posted again
            // with its exit code, the outer GetMessageW loop would not end.
            PostQuitMessage(static_cast<int>(message.wParam));
            if (transferRunning()) cancelTransfer();
            return false;
        }
        if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE && transferRunning()) {
            cancelTransfer();
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

} // namespace ztr
