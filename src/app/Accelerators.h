// The keys of the main window's commands, from the command table: the accelerator table and the texts
// shown beside the menu items, so that they cannot disagree.
#pragma once

#include "app/CommandId.h"
#include "base/UserHandles.h"

#include <string>

namespace ztr {

// Every key routed to the main window, in the order of the command table.
UniqueAccelerator CreateAppAccelerators();

// "Ctrl+Shift+S" in the current language's key names: the command's first key; empty when it has none.
std::wstring CommandKeyText(CommandId id);

} // namespace ztr
