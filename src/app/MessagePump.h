// Keeps windows alive while the UI thread runs a long operation (save, clipboard transfer, search).
#pragma once

#include <functional>

namespace ztr {

// How the pump reaches a running clipboard transfer: whether one runs, and a request to cancel it
// (ignored by the transfer once it can no longer be cancelled). Either may be empty.
struct ClipboardCancelHook {
    std::function<bool()> running;
    std::function<void()> requestCancel;
};

// Dispatches every queued message once, without accelerator translation. A WM_QUIT is posted
// again for the main loop and ends the pumping (and asks a running transfer to cancel); Escape
// while a transfer runs asks it to cancel and is consumed. False when a WM_QUIT was met.
bool PumpPendingMessages(const ClipboardCancelHook& clipboard = {});

} // namespace ztr
