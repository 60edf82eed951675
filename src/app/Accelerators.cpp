#include "app/Accelerators.h"

#include "i18n/StringTable.h"

namespace ztr {

const std::vector<CommandKey>& AppCommandKeys() {
    using namespace commands;
    constexpr BYTE C = FCONTROL;
    constexpr BYTE CS = FCONTROL | FSHIFT;
    static const std::vector<CommandKey> keys = {
        {BookmarkAdd, C, 'B', true, true},
        {EditSelectAll, C, 'A', true, true},
        {ViewFind, C, 'F', true, true},
        {ViewGoTo, C, 'G', true, true},
        {EditReadOnly, C, 'R', true, true},
        {FileOpen, C, 'O', true, true},
        {FileSave, C, 'S', true, true},
        {FileSaveAs, CS, 'S', true, true},
        {FileClose, C, 'W', true, true},
        {EditUndo, C, 'Z', true, true},
        {EditRedo, C, 'Y', true, true},
        {EditRedo, CS, 'Z', true, false},
        {ViewReplace, C, 'H', true, true},
        {ViewFindNext, 0, VK_F3, true, true},
        {ViewFindPrevious, FSHIFT, VK_F3, true, true},
        {ViewZoomIn, C, VK_OEM_PLUS, true, true},
        {ViewZoomIn, CS, VK_OEM_PLUS, true, false}, // "+" is shifted on many layouts
        {ViewZoomIn, C, VK_ADD, true, false},
        {ViewZoomOut, C, VK_OEM_MINUS, true, true},
        {ViewZoomOut, C, VK_SUBTRACT, true, false},
        {ViewZoomReset, C, '0', true, true},
        {ViewZoomReset, C, VK_NUMPAD0, true, false},
        {EditCut, C, 'X', false, true},
        {EditCopy, C, 'C', false, true},
        {EditPaste, C, 'V', false, true},
        {EditDelete, 0, VK_DELETE, false, true},
    };
    return keys;
}

UniqueAccelerator CreateAppAccelerators() {
    std::vector<ACCEL> table;
    for (const CommandKey& key : AppCommandKeys()) {
        if (!key.accelerator) continue;
        table.push_back({static_cast<BYTE>(FVIRTKEY | key.modifiers), key.key, static_cast<WORD>(key.id)});
    }
    return UniqueAccelerator(CreateAcceleratorTableW(table.data(), static_cast<int>(table.size())));
}

std::wstring CommandKeyText(CommandId id) {
    for (const CommandKey& key : AppCommandKeys()) {
        if (key.id != id || !key.shown) continue;
        std::wstring text;
        if (key.modifiers & FCONTROL) text += LookupText("key.ctrl") + L"+";
        if (key.modifiers & FSHIFT) text += LookupText("key.shift") + L"+";
        if (key.key >= VK_F1 && key.key <= VK_F24)
            text += L"F" + std::to_wstring(key.key - VK_F1 + 1);
        else if (key.key == VK_OEM_PLUS)
            text += L"+";
        else if (key.key == VK_OEM_MINUS)
            text += L"-";
        else if (key.key == VK_DELETE)
            text += LookupText("key.delete");
        else
            text += static_cast<wchar_t>(key.key);
        return text;
    }
    return {};
}

} // namespace ztr
