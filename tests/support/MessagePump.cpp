#include "MessagePump.h"

#include <algorithm>

namespace ztr::test {
namespace {

constexpr DWORD kPendingLimitMs = 2000;

bool Take(MSG& message, const PumpOptions& options) {
    if (!options.skipPaint) return PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE;
    return PeekMessageW(&message, nullptr, 0, WM_PAINT - 1, PM_REMOVE) ||
           PeekMessageW(&message, nullptr, WM_PAINT + 1, 0xFFFFFFFF, PM_REMOVE);
}

// Dispatches one message if there is one; the exit code of a WM_QUIT is kept in quit.
bool DispatchOne(const PumpOptions& options, std::optional<int>& quit) {
    MSG message{};
    if (!Take(message, options)) return false;
    if (message.message == WM_QUIT) {
        quit = static_cast<int>(message.wParam);
        return true;
    }
    TranslateMessage(&message);
    if (options.dispatch)
        options.dispatch(message);
    else
        DispatchMessageW(&message);
    return true;
}

// Sleeps until a message arrives or the time is up; a paint left queued must not wake it at once.
void WaitForMessages(DWORD milliseconds, const PumpOptions& options) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds,
                              options.skipPaint ? QS_ALLINPUT & ~QS_PAINT : QS_ALLINPUT);
}

} // namespace

std::optional<int> PumpPending(const PumpOptions& options) {
    std::optional<int> quit;
    const ULONGLONG deadline = GetTickCount64() + kPendingLimitMs;
    while (GetTickCount64() < deadline && DispatchOne(options, quit)) {}
    return quit;
}

void PumpFor(DWORD milliseconds, const PumpOptions& options) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    std::optional<int> quit = PumpPending(options);
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        if (!DispatchOne(options, quit)) WaitForMessages(static_cast<DWORD>(end - now), options);
    }
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs, const PumpOptions& options) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        PumpPending(options);
        if (condition()) return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return false;
        // Short: the condition may be met by another thread without a message to wake us.
        WaitForMessages(static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 5)), options);
    }
}

} // namespace ztr::test
