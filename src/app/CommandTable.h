// The commands of the main window as one table: each row gives a command its id, name, menu text and
// place, default keys, enable and check rules and action. Menus, accelerators, the key texts in the
// menus and the command registry are all made from it. The rules read only a CommandState, so they can
// be checked against any state directly.
#pragma once

#include "app/Activity.h"
#include "app/CommandId.h"
#include "encoding/EncodingCatalog.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ztr {

class AppWindow;

// What the enable rules look at, captured from the application at the moment of asking.
struct CommandState {
    Activity activity = Activity::Idle; // what runs now: save, search, clipboard transfer, …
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

// The menus of the menu bar and their submenus.
enum class Popup : std::uint8_t {
    Bar, // the menu bar itself
    File,
    Edit,
    CopyAs,
    View,
    Zoom,
    Bookmark,
    Settings,
    Encoding,
    Favorite,
    Japanese,
    Korean,
    Chinese,
    Thai,
    Vietnamese,
    Indic,
    EasternEuropean,
    Cyrillic,
    Greek,
    Western,
    Theme,
    Language,
    Analysis,
    Tools,
    Help,
};

// Whether a separator comes before an item (only when the row shows at least one item).
enum class Gap : std::uint8_t { None, Before };

// Where the labels of a row's items come from.
enum class ItemSource : std::uint8_t {
    Text,          // one item, labelled by its text key
    RecentFiles,   // one item per usable recent file, "N path", the rest in a "more" submenu
    Favorites,     // one item per encoding favourite
    Languages,     // the system language (labelled by the text key) and then the catalogue's languages
    Encodings,     // member k for encoding k, with the catalogue's command id and text; the common ones
                   // in the row's menu, the others in the submenu of their region
};

enum class KeyModifiers : std::uint8_t { None, Ctrl, Shift, CtrlShift };

// Accelerator: translated by the main window's table. View: the hex view handles the key itself, so the
// key is only shown in the menu.
enum class KeyRoute : std::uint8_t { Accelerator, View };

struct KeyBinding {
    KeyModifiers modifiers = KeyModifiers::None;
    std::uint16_t key = 0; // a virtual key; 0: no binding
    KeyRoute route = KeyRoute::Accelerator;
};

// A rule of a command; index is the member's place in its family (0 for a single command).
using CommandRule = bool (*)(const CommandState& state, std::uint32_t index);
using CommandAction = void (*)(AppWindow& app, std::uint32_t index);

struct CommandRow {
    CommandId id = 0;         // the first id of a family
    const wchar_t* name = L""; // a family's members are numbered: name + index
    const char* text = nullptr;
    Popup menu = Popup::Bar;
    Gap gap = Gap::None;
    std::array<KeyBinding, 3> keys{}; // the first is the one shown beside the menu item
    CommandRule enabled = nullptr;    // none: only the standard rule
    CommandRule checked = nullptr;    // none: never checked
    CommandAction action = nullptr;
    CommandId count = 1; // members of the family
    ItemSource items = ItemSource::Text;
    const wchar_t* firstName = nullptr;          // the name of member 0, when it is not name + "0"
    const wchar_t* const* memberNames = nullptr; // the members' names, when they are not numbered
};

// A submenu: where it hangs and after which command of its parent (0: before the parent's commands).
struct PopupRow {
    Popup popup;
    Popup parent;
    const char* text;
    CommandId after = 0;
    Gap gap = Gap::None;
};

// Every command, in the order of their menus.
std::span<const CommandRow> AppCommandRows();
// Every submenu; siblings anchored at the same place appear in this order.
std::span<const PopupRow> AppPopupRows();

// The row of a command and the member's index in it; null for unknown ids.
const CommandRow* FindCommandRow(CommandId id, std::uint32_t* index = nullptr);
// The id and the name a member of a row is registered and stored under.
CommandId CommandMemberId(const CommandRow& row, std::uint32_t index);
std::wstring CommandName(const CommandRow& row, std::uint32_t index);

struct CommandEntry {
    CommandId id;
    std::wstring name;
};

// Every command the main window registers: the id ranges (recent files, favourites, languages) first,
// then the other commands in table order.
const std::vector<CommandEntry>& AppCommandList();

// The standard rule: the running activity lets commands run (see Allows in Activity.h).
bool StandardCommandRule(const CommandState& state);
// The enable rule of a registered command; false for ids that are not registered.
bool CommandEnabled(CommandId id, const CommandState& state);
// Whether the command's menu item carries a check mark now; false for commands that never do.
bool CommandChecked(CommandId id, const CommandState& state);

} // namespace ztr
