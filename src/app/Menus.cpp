/*
 * Turns the command and popup tables into Win32 menus. FillPopup and AddSubmenus call each other
 * to descend the popup tree: rows become items through AddRowItems, and popups anchored after a
 * row are filled before they are attached. A popup that cannot be created there makes the whole
 * build return an empty menu. Labels go in without access keys, while Label records their fallback
 * texts in a shared static map; Finish then reads that map to assign the keys and sets the enabled
 * and checked states. Each builder clears the map first, so builds must not overlap.
 */
#include "app/Menus.h"

#include "app/Accelerators.h"
#include "app/CommandTable.h"
#include "app/MenuMnemonics.h"
#include "app/RecentFiles.h"
#include "i18n/LanguageCatalog.h"
#include "i18n/StringTable.h"

#include <algorithm>
#include <utility>
#include <unordered_map>

namespace ztr {
namespace {

using namespace commands;

// The English label of each label shown, for the access keys of scripts without letters.
std::unordered_map<std::wstring, std::wstring>& Hints() {
    static std::unordered_map<std::wstring, std::wstring> hints;
    return hints;
}

std::wstring Label(const char* key) {
    std::wstring text = LookupText(key);
    // Keyed by the label as shown, because ApplyAccessKeys later has only the menu's own text to
    // look up. If two keys share one translation, the later hint replaces the earlier.
    Hints()[text] = LookupFallbackText(key);
    return text;
}

// The item's state is set afterwards, for the whole menu at once.
void AddItem(HMENU menu, CommandId id, const std::wstring& label) {
    const std::wstring keys = CommandKeyText(id);
    AppendMenuW(menu, MF_STRING, id, (keys.empty() ? label : label + L"\t" + keys).c_str());
}

void AddItem(HMENU menu, CommandId id, const char* key) { AddItem(menu, id, Label(key)); }

// Gives every item of the menu and its popups an access key, unique among its siblings.
void ApplyAccessKeys(HMENU menu) {
    const int count = GetMenuItemCount(menu);
    std::vector<MenuLabel> labels;
    std::vector<UINT> positions;
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU;
        wchar_t text[1024] = {};
        info.dwTypeData = text;
        info.cch = static_cast<UINT>(std::size(text));
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info) || (info.fType & MFT_SEPARATOR) != 0) continue;
        // A popup's items are keyed in their own recursive call, so a letter used inside it stays
        // free among the items here.
        if (info.hSubMenu != nullptr) ApplyAccessKeys(info.hSubMenu);
        MenuLabel label;
        label.text = text;
        // Hints were stored without the shortcut text, so everything from the tab on is cut for
        // the lookup. Items that never went through Label, such as recent paths, keep an empty
        // hint.
        const std::wstring name = label.text.substr(0, label.text.find(L'\t'));
        if (auto hint = Hints().find(name); hint != Hints().end()) label.hint = hint->second;
        labels.push_back(std::move(label));
        // Separators are skipped, so indices into labels drift from menu positions: with a
        // separator at position 2, the label at index 2 belongs to position 3.
        positions.push_back(static_cast<UINT>(i));
    }
    const std::vector<std::wstring> keyed = AssignMnemonics(labels);
    for (std::size_t k = 0; k < keyed.size(); ++k) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STRING;
        info.dwTypeData = const_cast<wchar_t*>(keyed[k].c_str());
        SetMenuItemInfoW(menu, positions[k], TRUE, &info);
    }
}

void AddSeparator(HMENU menu) { AppendMenuW(menu, MF_SEPARATOR, 0, nullptr); }

// Hands the popup to its parent, which destroys it from then on.
void AddPopup(HMENU parent, UniqueMenu& popup, const std::wstring& label) {
    // Ownership is given up only after the append succeeds; otherwise the UniqueMenu still holds
    // the popup and destroys it.
    if (AppendMenuW(parent, MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Get()), label.c_str())) popup.Release();
}

void AddRecentItems(HMENU menu, const std::vector<std::wstring>& recent, std::size_t first, std::size_t count) {
    // With 16 entries and a batch of 8, indices 0 to 7 land here and the recursive call puts 8 to
    // 15, numbered 9 to 16, in the nested popup; there end equals count and the recursion stops.
    const std::size_t end = std::min(count, first + kRecentBatch);
    for (std::size_t i = first; i < end; ++i) {
        AddItem(menu, FileRecent(static_cast<CommandId>(i)), std::to_wstring(i + 1) + L" " + recent[i]);
    }
    if (end < count) {
        UniqueMenu more(CreatePopupMenu());
        if (!more) return;
        AddRecentItems(more.Get(), recent, end, count);
        AddPopup(menu, more, Label("menu.file.more_recent"));
    }
}

bool FillPopup(HMENU menu, Popup popup, const MenuState& state);

// The submenu an encoding's item sits in: the row's menu, or the submenu of the encoding's region.
Popup EncodingPopup(const CommandRow& row, EncodingId encoding) {
    const std::string region = EncodingLanguageKey(encoding);
    if (region.empty()) return row.menu;
    for (const PopupRow& popup : AppPopupRows())
        if (popup.parent == row.menu && EncodingLanguageMenuKey(region) == popup.text) return popup.popup;
    return row.menu;
}

void AddEncodingItems(HMENU menu, Popup popup, const CommandRow& row) {
    bool first = true;
    for (std::uint32_t k = 0; k < row.count; ++k) {
        const auto encoding = static_cast<EncodingId>(k);
        if (EncodingPopup(row, encoding) != popup) continue;
        // std::exchange clears first at the first matching encoding, so at most one separator is
        // added, and only in the row's own menu; region submenus start without one.
        if (std::exchange(first, false) && popup == row.menu && row.gap == Gap::Before) AddSeparator(menu);
        AddItem(menu, CommandMemberId(row, k), EncodingMenuKey(encoding).c_str());
    }
}

// The items of one row in popup: one for a command, none or several for a family.
void AddRowItems(HMENU menu, Popup popup, const CommandRow& row, const MenuState& state) {
    const auto gap = [&] {
        if (row.gap == Gap::Before) AddSeparator(menu);
    };
    switch (row.items) {
    case ItemSource::Encodings:
        AddEncodingItems(menu, popup, row);
        return;
    case ItemSource::Text:
        gap();
        AddItem(menu, row.id, row.text);
        return;
    case ItemSource::RecentFiles: {
        const std::size_t count = state.recentFiles ? UsableRecentCount(*state.recentFiles) : 0;
        if (count == 0) return;
        gap();
        AddRecentItems(menu, *state.recentFiles, 0, count);
        return;
    }
    case ItemSource::Favorites: {
        const std::size_t count = state.favorites ? std::min(state.favorites->size(), kMaxEncodingFavorites) : 0;
        if (count == 0) return;
        gap();
        for (std::size_t i = 0; i < count; ++i)
            AddItem(menu, row.id + static_cast<CommandId>(i), EncodingFavoriteLabel((*state.favorites)[i]));
        return;
    }
    case ItemSource::Languages:
        gap();
        // The system item takes row.id and catalogue entry i takes row.id + 1 + i, so the row's id
        // range must hold one more id than the catalogue has entries.
        AddItem(menu, row.id, SystemLanguageLabel(Label(row.text), state.language, state.systemLanguageTag));
        for (CommandId i = 0; i < LanguageCatalog().size(); ++i)
            AddItem(menu, row.id + 1 + i, LanguageCatalog()[i].menuName);
        return;
    }
}

// The submenus of parent that the table anchors after the command `after` (0: before the commands).
bool AddSubmenus(HMENU parent, Popup parentPopup, CommandId after, const MenuState& state) {
    for (const PopupRow& row : AppPopupRows()) {
        if (row.parent != parentPopup || row.after != after) continue;
        UniqueMenu popup(CreatePopupMenu());
        if (!popup || !FillPopup(popup.Get(), row.popup, state)) return false;
        if (row.gap == Gap::Before) AddSeparator(parent);
        AddPopup(parent, popup, Label(row.text));
    }
    return true;
}

bool FillPopup(HMENU menu, Popup popup, const MenuState& state) {
    if (!AddSubmenus(menu, popup, 0, state)) return false;
    for (const CommandRow& row : AppCommandRows()) {
        // Encoding rows are visited for every popup, since their items may belong in a region's
        // submenu rather than in row.menu; EncodingPopup then picks out those for this one.
        if (row.menu != popup && row.items != ItemSource::Encodings) continue;
        AddRowItems(menu, popup, row, state);
        if (!AddSubmenus(menu, popup, row.id, state)) return false;
    }
    return true;
}

// Access keys and the commands' states, for a menu just filled.
void Finish(HMENU menu, const CommandRegistry& registry) {
    // Must run once per built menu: AssignMnemonics treats each "&" as literal text and would
    // double the markers of a menu already keyed.
    ApplyAccessKeys(menu);
    RefreshMenuStates(menu, registry);
}

} // namespace

std::wstring ShortLanguageName(const std::wstring& tag) {
    for (const LanguageEntry& entry : LanguageCatalog()) {
        if (tag == entry.tag) {
            std::wstring name = entry.menuName;
            // A menu name like "Deutsch (German)" is cut at " (" and gives "Deutsch".
            const auto cut = name.find(L" (");
            return cut == std::wstring::npos ? name : name.substr(0, cut);
        }
    }
    return tag;
}

std::wstring SystemLanguageLabel(const std::wstring& baseLabel, const std::wstring& language,
                                 const std::wstring& systemLanguageTag) {
    if (language != kSystemLanguage) return baseLabel;
    return baseLabel + L" (" + ShortLanguageName(systemLanguageTag) + L")";
}

UniqueMenu BuildMenuBar(const CommandRegistry& registry, const MenuState& state) {
    // The static map outlives a build; without this, labels of an earlier language would stay in
    // it.
    Hints().clear();
    UniqueMenu bar(CreateMenu());
    if (!bar || !AddSubmenus(bar.Get(), Popup::Bar, 0, state)) return {};
    Finish(bar.Get(), registry);
    return bar;
}

UniqueMenu BuildEditContextMenu(const CommandRegistry& registry) {
    Hints().clear();
    UniqueMenu popup(CreatePopupMenu());
    // A default MenuState has null lists, so rows for recent files or favourites add nothing here.
    if (!popup || !FillPopup(popup.Get(), Popup::Edit, MenuState{})) return {};
    Finish(popup.Get(), registry);
    return popup;
}

void RefreshMenuStates(HMENU menu, const CommandRegistry& registry) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        const UINT position = static_cast<UINT>(i);
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU;
        if (!GetMenuItemInfoW(menu, position, TRUE, &info) || (info.fType & MFT_SEPARATOR) != 0) continue;
        if (info.hSubMenu != nullptr) {
            RefreshMenuStates(info.hSubMenu, registry);
            // A popup has no command of its own to ask about, hence the registry-wide check, and
            // it is addressed by position rather than by a command id.
            EnableMenuItem(menu, position, MF_BYPOSITION | (registry.StandardAllows() ? MF_ENABLED : MF_GRAYED));
            continue;
        }
        const CommandId id = info.wID;
        EnableMenuItem(menu, position, MF_BYPOSITION | (registry.IsEnabled(id) ? MF_ENABLED : MF_GRAYED));
        CheckMenuItem(menu, position, MF_BYPOSITION | (registry.IsChecked(id) ? MF_CHECKED : MF_UNCHECKED));
    }
}

} // namespace ztr
