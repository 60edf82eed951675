// Starts Zantor.exe from beside the test executable and finds and closes its main window and dialogs.
#pragma once

#include "base/UniqueHandle.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ztr::test {

std::wstring ProgramPath(); // Zantor.exe in this executable's directory

class ProgramProcess {
public:
    // arguments is appended to the quoted program path as it stands.
    bool Start(const std::wstring& arguments);
    // The process's visible main window, waiting up to timeoutMs.
    HWND WaitForMainWindow(DWORD timeoutMs) const;
    // Exit code, or nothing when the process did not end in time.
    bool WaitForExit(DWORD timeoutMs, DWORD& exitCode) const;
    void Terminate();
    // A dialog box ("#32770", message boxes and common dialogs) of the process, waiting up to timeoutMs;
    // or a visible top-level window of another class.
    HWND WaitForDialog(DWORD timeoutMs, const wchar_t* className = L"#32770") const;
    DWORD Id() const { return processId; }
    HANDLE Handle() const { return process.Get(); }

private:
    UniqueHandle process;
    DWORD processId = 0;
};

std::wstring WindowTitle(HWND window);

// Whether condition came true within timeoutMs, looking every 50 ms.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs);
// Presses a key with the modifiers held, as the keyboard would, to whichever window has the focus.
void Press(WORD key, bool ctrl = false, bool shift = false);

} // namespace ztr::test
