// The main window's menu bar and the hex view's context menu, built from scratch each time from
// the current state: labels from the language file, enabled states from the command registry.
#pragma once

#include "app/CommandRegistry.h"
#include "base/UserHandles.h"
#include "encoding/EncodingCatalog.h"
#include "ui/ThemeColours.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ztr {

// Everything the menu bar shows besides the enabled states.
struct MenuState {
    const std::vector<std::wstring>* recentFiles = nullptr;
    const std::vector<EncodingId>* favorites = nullptr;
    EncodingId currentEncoding = EncodingId::Ascii;
    Theme theme = Theme::Light;
    bool editable = false;
    std::wstring language;          // normalised setting: a catalogue tag or "system"
    std::wstring systemLanguageTag; // what "system" resolves to now
    bool dataInspectorVisible = false;
    bool structViewVisible = false;
    bool bookmarkListVisible = false;
    bool highlightChanges = true;
    bool editHistoryVisible = false;
    bool greyPopups = false; // a save or clipboard operation runs
};

// Top-level positions other code addresses.
inline constexpr int kEditMenuIndex = 1;
inline constexpr int kBookmarkMenuIndex = 3;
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
UniqueMenu BuildEditContextMenu(const CommandRegistry& commands, bool editable);

} // namespace ztr
