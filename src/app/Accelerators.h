// The five Ctrl accelerators of the main window.
#pragma once

#include "app/Win32Handles.h"

namespace ztr {

UniqueAccelerator CreateAppAccelerators();

} // namespace ztr
