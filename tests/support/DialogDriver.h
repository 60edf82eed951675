// Drives a modal dialog from a thread timer: the dialog's own loop dispatches the ticks.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace ztr::test {

class TimerScript {
public:
    using Step = std::function<bool()>; // true when the step is done and the next may run

    explicit TimerScript(std::vector<Step> steps, DWORD timeoutMs = 15000);
    ~TimerScript();
    TimerScript(const TimerScript&) = delete;
    TimerScript& operator=(const TimerScript&) = delete;

    bool Finished() const { return next >= steps.size(); }
    bool TimedOut() const { return timedOut; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    std::vector<Step> steps;
    std::size_t next = 0;
    ULONGLONG deadline = 0;
    bool timedOut = false;
    UINT_PTR timer = 0;
};

HWND FindDialog(const wchar_t* className);
// The system message box currently shown, if any.
HWND FindMessageBox();
// The message of a message box, of this process or another.
std::wstring MessageBoxText(HWND box);
std::wstring TextOf(HWND window);

} // namespace ztr::test
