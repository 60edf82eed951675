// The one message loop of the UI thread.
#pragma once

#include <windows.h>

namespace ztr {

class AppWindow;

// Routes one message: Tab inside the bookmark list goes to dialog navigation, then the accelerators,
// then translation and dispatch.
void RouteMessage(AppWindow& app, MSG& message);
// Runs until WM_QUIT and returns its wParam.
int RunMessageLoop(AppWindow& app);

} // namespace ztr
