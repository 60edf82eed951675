/*
 * Drives the real program from a test: starts the executable that sits beside the test binary,
 * finds its windows, sends it keystrokes and waits for it to exit. Start must succeed first,
 * because it stores the process handle and process ID that the other ProgramProcess methods rely
 * on. Window searches poll until a deadline and match on process ID as well as class name, so
 * another running copy of the program is not picked up.
 */
#include "ProcessDriver.h"

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

namespace ztr::test {

namespace {

INPUT KeyInput(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

} // namespace

// Takes the folder of the running test binary, so the result does not depend on the current
// directory.
std::wstring ProgramPath() {
    std::vector<wchar_t> buffer(32768);
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    std::filesystem::path self(std::wstring(buffer.data(), length));
    return (self.parent_path() / L"Zantor.exe").wstring();
}

bool ProgramProcess::Start(const std::wstring& arguments) {
    std::wstring program = ProgramPath();
    // The quotes keep a path with spaces together as the first argument.
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    // CreateProcessW may write to its command line buffer, so it gets a mutable, null-terminated
    // copy.
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    writable.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
        return false;
    }
    // Only the process handle is needed later; the thread handle would otherwise leak.
    CloseHandle(info.hThread);
    process.Reset(info.hProcess);
    processId = info.dwProcessId;
    return true;
}

namespace {

struct FindState {
    DWORD processId;
    HWND found;
};

// Returning TRUE moves on to the next top-level window; FALSE ends the enumeration once a match is
// stored.
BOOL CALLBACK FindMainWindow(HWND window, LPARAM param) {
    auto* state = reinterpret_cast<FindState*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != state->processId || !IsWindowVisible(window)) return TRUE;
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring(name) != L"Zantor.MainWindow") return TRUE;
    state->found = window;
    return FALSE;
}

} // namespace

HWND ProgramProcess::WaitForMainWindow(DWORD timeoutMs) const {
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (GetTickCount64() < deadline) {
        FindState state{processId, nullptr};
        EnumWindows(&FindMainWindow, reinterpret_cast<LPARAM>(&state));
        if (state.found != nullptr) return state.found;
        // Serves as the 50 ms pause between searches and also ends the wait early if the program
        // has already exited.
        if (WaitForSingleObject(process.Get(), 50) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
}

// On a timeout exitCode is left untouched, so read it only after a true result.
bool ProgramProcess::WaitForExit(DWORD timeoutMs, DWORD& exitCode) const {
    if (WaitForSingleObject(process.Get(), timeoutMs) != WAIT_OBJECT_0) return false;
    return GetExitCodeProcess(process.Get(), &exitCode) != FALSE;
}

namespace {

struct DialogSearch {
    DWORD processId;
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM param) {
    auto* state = reinterpret_cast<DialogSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (pid == state->processId && IsWindowVisible(window) && std::wstring(className) == state->className) {
        state->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

HWND ProgramProcess::WaitForDialog(DWORD timeoutMs, const wchar_t* className) const {
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (GetTickCount64() < deadline) {
        DialogSearch state{processId, className, nullptr};
        EnumWindows(&FindDialog, reinterpret_cast<LPARAM>(&state));
        if (state.found != nullptr) return state.found;
        Sleep(50);
    }
    return nullptr;
}

void ProgramProcess::Terminate() {
    if (process) {
        TerminateProcess(process.Get(), 1);
        // TerminateProcess returns before the process is gone, so wait up to five seconds for it
        // to end.
        WaitForSingleObject(process.Get(), 5000);
    }
}

std::wstring WindowTitle(HWND window) {
    wchar_t title[512] = {};
    GetWindowTextW(window, title, 512);
    return title;
}

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (GetTickCount64() < deadline) {
        if (condition()) return true;
        Sleep(50);
    }
    // One last check after the deadline; with a timeout of 0 it is the only one.
    return condition();
}

// Modifiers go down before the key and come up after it in reverse order. Ctrl+Shift+S gives six
// events: Ctrl, Shift and S down, then S, Shift and Ctrl up.
void Press(WORD key, bool ctrl, bool shift) {
    std::vector<INPUT> inputs;
    if (ctrl) inputs.push_back(KeyInput(VK_CONTROL, false));
    if (shift) inputs.push_back(KeyInput(VK_SHIFT, false));
    inputs.push_back(KeyInput(key, false));
    inputs.push_back(KeyInput(key, true));
    if (shift) inputs.push_back(KeyInput(VK_SHIFT, true));
    if (ctrl) inputs.push_back(KeyInput(VK_CONTROL, true));
    // Sent as one batch, so other keyboard input cannot slip in between the events. They go to
    // whichever window has the keyboard focus.
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    Sleep(30);
}

} // namespace ztr::test
