// Whether what Direct2D draws into a child window can be read back from the screen. Windows does
// this; Wine under Xvfb renders such children into an off-screen surface instead.
#pragma once

namespace ztr::test {

bool Direct2DChildWindowsReachScreen();

} // namespace ztr::test
