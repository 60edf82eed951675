// The main window's menu bar and the hex view's context menu, built from scratch each time from
// the command table and the current state: labels from the language file, enabled and checked states
// from the command registry.
#pragma once

#include "app/CommandRegistry.h"
#include "base/UserHandles.h"
#include "encoding/EncodingCatalog.h"
#include "ui/ThemeColours.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ztr {

// Which items the menu bar holds and how they read; their states come from the registry.
struct MenuState {
    const std::vector<std::wstring>* recentFiles = nullptr;
    const std::vector<EncodingId>* favorites = nullptr;
    std::wstring language;          // normalised setting: a catalogue tag or "system"
    std::wstring systemLanguageTag; // what "system" resolves to now
};

// Entries shown directly in the file menu; the rest go into a "more" popup.
inline constexpr std::size_t kRecentBatch = 8;

// The native name of a language without its parenthesised English name; the tag when unknown.
std::wstring ShortLanguageName(const std::wstring& tag);
// Label of the system language item: with the resolved language appended when it is chosen.
std::wstring SystemLanguageLabel(const std::wstring& baseLabel, const std::wstring& language,
                                 const std::wstring& systemLanguageTag);

// A complete menu bar; empty when a menu could not be created (nothing is leaked).
UniqueMenu BuildMenuBar(const CommandRegistry& commands, const MenuState& state);
// The edit popup of the hex view.
UniqueMenu BuildEditContextMenu(const CommandRegistry& commands);
// Gives every item of the menu and of its submenus the enabled and checked state its command has
// now; a submenu opens whenever commands may run at all.
void RefreshMenuStates(HMENU menu, const CommandRegistry& commands);

} // namespace ztr
