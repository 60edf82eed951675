// Idles on the desktop for a whole test run under Wine; tools/test.sh starts it. Wine closes the desktop a
// second after the last program on it ends, and the next program then starts the desktop process afresh,
// which inherits that program's output and holds it open a second longer: ctest waits for it every time.
#include <windows.h>

int main() {
    // A message-only window is enough to keep the desktop; the loop answers whatever is sent to it.
    if (CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr) == nullptr)
        return 1;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
