#pragma once
// A visible top-level window that stands in for the main window: it records what the tool
// windows post to it.

#include <windows.h>

#include <string>
#include <vector>

namespace ztr::test {

struct PostedMessage {
    UINT message = 0;
    WPARAM wParam = 0;
};

class OwnerWindow {
public:
    OwnerWindow(int x = 700, int y = 100, int width = 600, int height = 500);
    ~OwnerWindow();
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;

    HWND Window() const { return window; }
    void Pump();
    int Count(UINT message) const;
    const PostedMessage* Last(UINT message) const;
    void Clear() { messages.clear(); }

    std::vector<PostedMessage> messages;

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND window = nullptr;
};

// Drains the calling thread's queue.
void PumpThread();
std::wstring ClipboardText();
void ClearClipboard();
LPARAM ClientPoint(int x, int y);

} // namespace ztr::test
