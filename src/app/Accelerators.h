// The five Ctrl accelerators of the main window.
#pragma once

#include "base/UserHandles.h"

namespace ztr {

UniqueAccelerator CreateAppAccelerators();

} // namespace ztr
