#pragma once
// A visible top-level window that stands in for the main window: it owns dialogs and tool windows and
// records the messages they post to it.

#include <windows.h>

#include <vector>

namespace ztr::test {

struct PostedMessage {
    UINT message = 0;
    WPARAM wParam = 0;
};

class OwnerWindow {
public:
    OwnerWindow(int x = 40, int y = 40, int width = 800, int height = 600);
    ~OwnerWindow();
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;

    HWND Window() const { return window; }
    // Dispatches what is queued, so that posted requests reach the list.
    void Pump();
    int Count(UINT message) const;
    const PostedMessage* Last(UINT message) const;
    void Clear() { messages.clear(); }

    // WM_APP and above, up to the registered messages, in the order they came.
    std::vector<PostedMessage> messages;

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND window = nullptr;
};

// The lParam of a mouse message at a client point.
LPARAM ClientPoint(int x, int y);

} // namespace ztr::test
