/*
 * Walks the command table's key bindings to build the window's accelerator table, and looks up
 * single rows of it to spell a command's first key for display.
 */
#include "app/Accelerators.h"

#include "app/CommandTable.h"
#include "i18n/StringTable.h"

#include <vector>

namespace ztr {
namespace {

bool HasCtrl(KeyModifiers m) { return m == KeyModifiers::Ctrl || m == KeyModifiers::CtrlShift; }
bool HasShift(KeyModifiers m) { return m == KeyModifiers::Shift || m == KeyModifiers::CtrlShift; }

BYTE AcceleratorFlags(KeyModifiers m) {
    // FVIRTKEY makes the key count as a virtual-key code; without it the value would be matched as
    // a character.
    return static_cast<BYTE>(FVIRTKEY | (HasCtrl(m) ? FCONTROL : 0) | (HasShift(m) ? FSHIFT : 0));
}

std::wstring KeyName(std::uint16_t key) {
    // VK_F5 is 0x74 and VK_F1 0x70, so the difference plus 1 gives "F5".
    if (key >= VK_F1 && key <= VK_F24) return L"F" + std::to_wstring(key - VK_F1 + 1);
    if (key == VK_OEM_PLUS) return L"+";
    if (key == VK_OEM_MINUS) return L"-";
    if (key == VK_DELETE) return LookupText("key.delete");
    // Letters and digits have their ASCII codes as virtual keys: 0x53 becomes "S".
    return std::wstring(1, static_cast<wchar_t>(key));
}

} // namespace

UniqueAccelerator CreateAppAccelerators() {
    std::vector<ACCEL> table;
    for (const CommandRow& row : AppCommandRows()) {
        for (const KeyBinding& binding : row.keys) {
            if (binding.key == 0 || binding.route != KeyRoute::Accelerator) continue;
            table.push_back({AcceleratorFlags(binding.modifiers), binding.key, static_cast<WORD>(row.id)});
        }
    }
    return UniqueAccelerator(CreateAcceleratorTableW(table.data(), static_cast<int>(table.size())));
}

std::wstring CommandKeyText(CommandId id) {
    const CommandRow* row = FindCommandRow(id);
    // The route is not checked, so keys kept out of the accelerator table still get a text.
    if (row == nullptr || row->count != 1 || row->keys[0].key == 0) return {};
    const KeyBinding& key = row->keys[0];
    std::wstring text;
    if (HasCtrl(key.modifiers)) text += LookupText("key.ctrl") + L"+";
    if (HasShift(key.modifiers)) text += LookupText("key.shift") + L"+";
    return text + KeyName(key.key);
}

} // namespace ztr
