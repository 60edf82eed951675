// The commands of the main window as data: their ids, names, registration order and enable rules.
// No window code, so the rules can be checked against any state directly.
#pragma once

#include "app/CommandId.h"
#include "encoding/EncodingCatalog.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ztr {

// What the enable rules look at, captured from the application at the moment of asking.
struct CommandState {
    bool saving = false;        // a save is in progress
    bool clipboardBusy = false; // the hex view runs a copy, cut or paste
    bool searching = false;
    bool documentOpen = false;
    std::uint64_t size = 0;
    std::uint64_t caret = 0;
    bool editable = false;
    bool hasSelection = false;
    bool canDelete = false; // the hex view can delete at the caret or selection
    bool canUndo = false;   // editable, and the document has a step to undo
    bool canRedo = false;
    bool clipboardHasText = false;
    std::size_t recentCount = 0;
    std::size_t favoriteCount = 0;
    bool currentIsFavorite = false;
    std::size_t bookmarkCount = 0;

    // What the check marks show.
    EncodingId encoding = EncodingId::Ascii;
    std::vector<EncodingId> favorites; // at most three
    std::uint32_t themeIndex = 0;
    std::wstring language; // the normalised setting: a catalogue tag or "system"
    bool dataInspectorVisible = false;
    bool structViewVisible = false;
    bool bookmarkListVisible = false;
    bool highlightChanges = false;
    bool editHistoryVisible = false;
};

struct CommandEntry {
    CommandId id;
    std::wstring name;
};

// Every command the main window registers, in registration order.
const std::vector<CommandEntry>& AppCommandList();

// The standard rule: no save in progress and no clipboard operation running.
bool StandardCommandRule(const CommandState& state);
// The enable rule of a registered command; false for ids that are not registered.
bool CommandEnabled(CommandId id, const CommandState& state);
// Whether the command's menu item carries a check mark now; false for commands that never do.
bool CommandChecked(CommandId id, const CommandState& state);

} // namespace ztr
