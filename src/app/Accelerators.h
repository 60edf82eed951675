// The keys of the main window's commands: the accelerator table and the texts shown in the menus,
// both from one table so that they cannot disagree.
#pragma once

#include "app/CommandId.h"
#include "base/UserHandles.h"

#include <string>
#include <vector>

namespace ztr {

struct CommandKey {
    CommandId id;
    BYTE modifiers;   // FCONTROL, FSHIFT
    WORD key;         // a virtual key
    bool accelerator; // false: the hex view handles the key itself; only shown in the menu
    bool shown;       // the text of the command's menu item (the first shown key of an id)
};

const std::vector<CommandKey>& AppCommandKeys();

UniqueAccelerator CreateAppAccelerators();

// "Ctrl+Shift+S" in the current language's key names; empty when the command has no key.
std::wstring CommandKeyText(CommandId id);

} // namespace ztr
