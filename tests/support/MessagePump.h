#pragma once
// This thread's message loop for tests that are not inside a modal loop: posted messages, timers and
// paints reach their windows.

#include <windows.h>

#include <functional>
#include <optional>

namespace ztr::test {

struct PumpOptions {
    // Leaves WM_PAINT queued: under Wine a full paint costs most of a second, and tests that check state
    // draw explicitly when they need pixels.
    bool skipPaint = false;
    // Runs instead of DispatchMessageW (TranslateMessage has been called), for a harness that must know
    // which of its window's messages were posted rather than sent.
    std::function<void(const MSG&)> dispatch;
};

// Dispatches what is queued, with TranslateMessage. Bounded in time: timers that are due again before a
// slow paint ends would keep the queue busy for ever. A WM_QUIT met on the way is taken and its exit code
// returned.
std::optional<int> PumpPending(const PumpOptions& options = {});
// Dispatches what is queued, then whatever arrives during the time.
void PumpFor(DWORD milliseconds, const PumpOptions& options = {});
// Dispatches until condition holds; false when timeoutMs passed first. Long enough by default for a worker
// thread's answer under Wine.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 5000, const PumpOptions& options = {});

} // namespace ztr::test
