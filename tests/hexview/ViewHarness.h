#pragma once
// A visible top-level test window with a hex view inside it; records what the view tells its parent.

#include "hexview/HexView.h"

#include "MessagePump.h"

#include <windows.h>

#include <vector>

namespace ztr::test {

struct ParentMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool sent = false;
    POINT point{}; // copied from lParam for the context menu request
};

class ViewHarness {
public:
    ViewHarness(int width = 700, int height = 480);
    ~ViewHarness();
    ViewHarness(const ViewHarness&) = delete;
    ViewHarness& operator=(const ViewHarness&) = delete;

    bool Ok() const { return parent != nullptr && view.Window() != nullptr; }
    HWND Parent() const { return parent; }
    HWND ViewWindow() const { return view.Window(); }

    // Dispatches whatever is queued, so that posted notifications reach the parent.
    void Pump();
    void PumpFor(DWORD milliseconds);
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void Key(UINT virtualKey, bool shift = false, bool ctrl = false);
    void Char(wchar_t character);
    // Client point of the middle of a cell on screen.
    POINT Cell(int rowOnScreen, int column, bool textColumn = false) const;

    int Count(UINT message) const;
    const ParentMessage* Last(UINT message) const;
    void ClearMessages() { messages.clear(); }

    HexView view;
    std::vector<ParentMessage> messages;

private:
    static LRESULT CALLBACK ParentProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    PumpOptions Options();
    HWND parent = nullptr;
    bool dispatchingPosted = false;
};

LPARAM PointLParam(POINT p);

} // namespace ztr::test
