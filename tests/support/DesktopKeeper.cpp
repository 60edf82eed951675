// Idles on the desktop for a whole test run under Wine; tools/test.sh starts it. Wine closes the desktop a
// second after the last program on it ends, and the next program then starts the desktop process afresh,
// which inherits that program's output and holds it open a second longer: ctest waits for it every time.
// Its argument names a file that it creates once the desktop is up, so the tests start only after that.
#include "base/UniqueHandle.h"

#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    // Asking for the desktop window starts the desktop process now, before any test can start it.
    if (GetDesktopWindow() == nullptr) return 1;
    // A message-only window is enough to keep the desktop; the loop answers whatever is sent to it.
    if (CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr) == nullptr)
        return 1;
    if (argc > 1) {
        ztr::UniqueHandle ready(CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        if (!ready) return 1;
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
