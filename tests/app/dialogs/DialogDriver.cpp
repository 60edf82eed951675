/*
 * Drives modal dialogs from the thread that is blocked in them. A TimerScript sets a thread timer
 * whose ticks are dispatched by whatever message loop is running, the dialog's own included, and
 * runs its steps in order from there. A step returns false to be tried again at the next tick and
 * true to move on. The script must therefore exist before the call that opens the dialog, and one
 * script is active at a time.
 */
#include "DialogDriver.h"

#include <vector>

namespace ztr::test {
namespace {

TimerScript* activeScript = nullptr;

// The dot matters: "ZantorTest.Owner" does not begin with "Zantor.", so the test's owner window
// survives while dialogs and system message boxes are closed.
BOOL CALLBACK CloseThreadWindow(HWND window, LPARAM)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring(name).rfind(L"Zantor.", 0) == 0 || std::wstring(name) == L"#32770")
        PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

struct Finder {
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK FindThreadWindow(HWND window, LPARAM parameter)
{
    auto* finder = reinterpret_cast<Finder*>(parameter);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring(name) == finder->className && IsWindowVisible(window)) {
        finder->found = window;
        return FALSE;
    }
    return TRUE;
}

LRESULT CALLBACK OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

TimerScript::TimerScript(std::vector<Step> list, DWORD timeoutMs) : steps(std::move(list))
{
    deadline = GetTickCount64() + timeoutMs;
    activeScript = this;
    // Without a window the timer gets a new id, which KillTimer needs later.
    timer = SetTimer(nullptr, 0, 30, &TimerScript::Tick);
}

TimerScript::~TimerScript()
{
    KillTimer(nullptr, timer);
    if (activeScript == this)
        activeScript = nullptr;
}

void CALLBACK TimerScript::Tick(HWND, UINT, UINT_PTR, DWORD)
{
    TimerScript* script = activeScript;
    if (script == nullptr)
        return;
    // The limit covers the whole life of the script, finished or not. Once it has passed, no
    // further step runs and each tick closes whatever is open by then.
    if (GetTickCount64() > script->deadline) {
        // Never leave a test hanging in a dialog loop.
        script->timedOut = true;
        EnumThreadWindows(GetCurrentThreadId(), &CloseThreadWindow, 0);
        return;
    }
    // Steps that succeed follow each other within one tick, with no message handled in between.
    while (!script->Finished() && script->steps[script->next]())
        ++script->next;
}

OwnerWindow::OwnerWindow(int width, int height)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &OwnerProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = L"ZantorTest.Owner";
    RegisterClassW(&windowClass);
    window = CreateWindowExW(0, L"ZantorTest.Owner", L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, width, height,
                             nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    PumpFor(20);
}

OwnerWindow::~OwnerWindow()
{
    if (window != nullptr)
        DestroyWindow(window);
}

HWND FindDialog(const wchar_t* className)
{
    Finder finder{className, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &FindThreadWindow, reinterpret_cast<LPARAM>(&finder));
    return finder.found;
}

HWND FindMessageBox()
{
    return FindDialog(L"#32770");
}

std::wstring TextOf(HWND window)
{
    wchar_t buffer[1024] = {};
    GetWindowTextW(window, buffer, 1024);
    return buffer;
}

std::wstring MessageBoxText(HWND box)
{
    // The message text is the static control with id 0xFFFF in system message boxes.
    return TextOf(GetDlgItem(box, 0xFFFF));
}

void PumpFor(DWORD milliseconds)
{
    // The body runs at least once, so even 0 ms handles what is already queued.
    const ULONGLONG end = GetTickCount64() + milliseconds;
    MSG message{};
    do {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(1);
    } while (GetTickCount64() < end);
}

} // namespace ztr::test
