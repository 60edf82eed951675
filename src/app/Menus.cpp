#include "app/Menus.h"

#include "app/Accelerators.h"
#include "app/CommandId.h"
#include "app/MenuMnemonics.h"
#include "app/RecentFiles.h"
#include "i18n/LanguageCatalog.h"
#include "i18n/StringTable.h"

#include <array>
#include <initializer_list>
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
        if (info.hSubMenu != nullptr) ApplyAccessKeys(info.hSubMenu);
        MenuLabel label;
        label.text = text;
        const std::wstring name = label.text.substr(0, label.text.find(L'\t'));
        if (auto hint = Hints().find(name); hint != Hints().end()) label.hint = hint->second;
        labels.push_back(std::move(label));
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
    if (AppendMenuW(parent, MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Get()), label.c_str())) popup.Release();
}

void AddRecentItems(HMENU menu, const std::vector<std::wstring>& recent, std::size_t first, std::size_t count) {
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

void AddCopyAsItems(HMENU menu) {
    AddItem(menu, EditCopyAsCArray, "menu.edit.copy_as.c_array");
    AddItem(menu, EditCopyAsPythonBytes, "menu.edit.copy_as.python_bytes");
    AddItem(menu, EditCopyAsBase64, "menu.edit.copy_as.base64");
    AddItem(menu, EditCopyAsHexString, "menu.edit.copy_as.hex_string");
}

struct RegionalMenu {
    const char* key;
    std::initializer_list<EncodingId> encodings;
};

} // namespace

std::wstring ShortLanguageName(const std::wstring& tag) {
    for (const LanguageEntry& entry : LanguageCatalog()) {
        if (tag == entry.tag) {
            std::wstring name = entry.menuName;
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
    enum Popup {
        File,
        Edit,
        View,
        Bookmark,
        Settings,
        Tools,
        Help,
        Zoom,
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
        LanguageMenu,
        Analysis,
        CopyAs,
        PopupCount
    };
    Hints().clear();
    UniqueMenu bar(CreateMenu());
    if (!bar) return {};
    std::array<UniqueMenu, PopupCount> popups;
    for (UniqueMenu& popup : popups) {
        popup.Reset(CreatePopupMenu());
        if (!popup) return {};
    }
    auto menu = [&popups](Popup p) { return popups[p].Get(); };

    // File
    AddItem(menu(File), FileOpen, "menu.file.open");
    AddItem(menu(File), FileSave, "menu.file.save");
    AddItem(menu(File), FileSaveAs, "menu.file.save_as");
    AddItem(menu(File), FileClose, "menu.file.close");
    const std::size_t recentCount = state.recentFiles ? UsableRecentCount(*state.recentFiles) : 0;
    if (recentCount > 0) {
        AddSeparator(menu(File));
        AddRecentItems(menu(File), *state.recentFiles, 0, recentCount);
    }
    AddSeparator(menu(File));
    AddItem(menu(File), FileExit, "menu.file.exit");

    // Edit
    AddItem(menu(Edit), EditUndo, "menu.edit.undo");
    AddItem(menu(Edit), EditRedo, "menu.edit.redo");
    AddSeparator(menu(Edit));
    AddItem(menu(Edit), EditCut, "menu.edit.cut");
    AddItem(menu(Edit), EditCopy, "menu.edit.copy");
    AddCopyAsItems(menu(CopyAs));
    AddPopup(menu(Edit), popups[CopyAs], LookupText("menu.edit.copy_as"));
    AddItem(menu(Edit), EditPaste, "menu.edit.paste");
    AddItem(menu(Edit), EditDelete, "menu.edit.delete");
    AddItem(menu(Edit), EditSelectAll, "menu.edit.select_all");
    AddSeparator(menu(Edit));
    AddItem(menu(Edit), EditReadOnly, "menu.edit.readonly");

    // View, with the zoom popup
    AddItem(menu(Zoom), ViewZoomOut, "menu.view.zoom.out");
    AddItem(menu(Zoom), ViewZoomIn, "menu.view.zoom.in");
    AddSeparator(menu(Zoom));
    AddItem(menu(Zoom), ViewZoomReset, "menu.view.zoom.reset");
    AddItem(menu(View), ViewFind, "menu.view.find");
    AddItem(menu(View), ViewFindNext, "menu.view.find_next");
    AddItem(menu(View), ViewFindPrevious, "menu.view.find_previous");
    AddItem(menu(View), ViewReplace, "menu.view.replace");
    AddItem(menu(View), ViewEditHistory, "menu.view.edit_history");
    AddItem(menu(View), ViewGoTo, "menu.view.goto");
    AddSeparator(menu(View));
    AddItem(menu(View), ViewHighlightChanges, "menu.view.highlight_changes");
    AddPopup(menu(View), popups[Zoom], Label("menu.view.zoom"));

    // Bookmarks
    AddItem(menu(Bookmark), BookmarkAdd, "bookmark.add");
    AddItem(menu(Bookmark), BookmarkList, "bookmark.list");
    AddItem(menu(Bookmark), BookmarkClear, "bookmark.clear");

    // Encoding popup: favourites, the favourite commands, the common encodings, regional popups.
    const std::size_t favoriteCount = state.favorites ? std::min(state.favorites->size(), kMaxEncodingFavorites) : 0;
    for (std::size_t i = 0; i < favoriteCount; ++i) {
        AddItem(menu(Encoding), EncodingFavorite(static_cast<CommandId>(i)),
                EncodingFavoriteLabel((*state.favorites)[i]));
    }
    AddSeparator(menu(Encoding));
    AddItem(menu(Favorite), ViewEncodingAddFavorite, "menu.view.encoding.favorite.add_current");
    AddItem(menu(Favorite), ViewEncodingRemoveFavorite, "menu.view.encoding.favorite.remove_current");
    AddItem(menu(Favorite), ViewEncodingClearFavorites, "menu.view.encoding.favorite.clear");
    AddPopup(menu(Encoding), popups[Favorite], Label("menu.view.encoding.favorite"));
    AddSeparator(menu(Encoding));
    for (EncodingId id : {EncodingId::Ascii, EncodingId::Utf8, EncodingId::Utf16Le, EncodingId::Utf16Be}) {
        AddItem(menu(Encoding), EncodingMenuCommandId(id), EncodingMenuKey(id).c_str());
    }
    AddSeparator(menu(Encoding));
    const RegionalMenu regional[] = {
        {"menu.view.encoding.japanese", {EncodingId::ShiftJis}},
        {"menu.view.encoding.korean", {EncodingId::Windows949, EncodingId::EucKr}},
        {"menu.view.encoding.chinese", {EncodingId::Big5, EncodingId::Gbk}},
        {"menu.view.encoding.thai", {EncodingId::Tis620}},
        {"menu.view.encoding.vietnamese", {EncodingId::Windows1258}},
        {"menu.view.encoding.indic", {EncodingId::IsciiDevanagari}},
        {"menu.view.encoding.eastern_european", {EncodingId::Windows1250}},
        {"menu.view.encoding.cyrillic", {EncodingId::Windows1251}},
        {"menu.view.encoding.greek", {EncodingId::Windows1253}},
        {"menu.view.encoding.western", {EncodingId::Windows1252}},
    };
    for (int r = 0; r < static_cast<int>(std::size(regional)); ++r) {
        UniqueMenu& popup = popups[Japanese + r];
        for (EncodingId id : regional[r].encodings) {
            AddItem(popup.Get(), EncodingMenuCommandId(id), EncodingMenuKey(id).c_str());
        }
        AddPopup(menu(Encoding), popup, Label(regional[r].key));
    }

    // Theme, language and analysis popups
    const char* const themeKeys[] = {"menu.view.theme.light", "menu.view.theme.coolslate", "menu.view.theme.darkblue",
                                     "menu.view.theme.black"};
    for (CommandId t = 0; t < 4; ++t) AddItem(menu(Theme), ViewThemeLight + t, themeKeys[t]);
    AddItem(menu(LanguageMenu), Language(0),
            SystemLanguageLabel(Label("menu.view.language.system"), state.language, state.systemLanguageTag));
    const auto& languages = LanguageCatalog();
    for (CommandId i = 0; i < languages.size(); ++i) {
        AddItem(menu(LanguageMenu), Language(i + 1), languages[i].menuName);
    }
    AddItem(menu(Analysis), SettingsAnalysisDataInspector, "menu.settings.analysis.data_inspector");
    AddItem(menu(Analysis), SettingsAnalysisStructView, "menu.settings.analysis.struct_view");

    AddPopup(menu(Settings), popups[Encoding], Label("menu.view.encoding"));
    AddPopup(menu(Settings), popups[Theme], Label("menu.view.theme"));
    AddPopup(menu(Settings), popups[LanguageMenu], Label("menu.view.language"));
    AddPopup(menu(Settings), popups[Analysis], Label("menu.settings.analysis"));
    AddSeparator(menu(Settings));
    AddItem(menu(Settings), SettingsFont, "menu.settings.font");

    AddItem(menu(Tools), ToolsChecksums, "menu.tools.checksums");

    AddItem(menu(Help), HelpAbout, "menu.help.about");

    const std::pair<Popup, const char*> topLevel[] = {
        {File, "menu.file"},         {Edit, "menu.edit"},   {View, "menu.view"}, {Bookmark, "bookmark.menu"},
        {Settings, "menu.settings"}, {Tools, "menu.tools"}, {Help, "menu.help"}};
    for (const auto& [popup, key] : topLevel) AddPopup(bar.Get(), popups[popup], Label(key));
    ApplyAccessKeys(bar.Get());

    RefreshMenuStates(bar.Get(), registry);
    return bar;
}

UniqueMenu BuildEditContextMenu(const CommandRegistry& registry) {
    Hints().clear();
    UniqueMenu popup(CreatePopupMenu());
    if (!popup) return {};
    HMENU menu = popup.Get();
    AddItem(menu, EditUndo, "menu.edit.undo");
    AddItem(menu, EditRedo, "menu.edit.redo");
    AddSeparator(menu);
    AddItem(menu, EditCut, "menu.edit.cut");
    AddItem(menu, EditCopy, "menu.edit.copy");
    if (UniqueMenu copyAs(CreatePopupMenu()); copyAs) {
        AddCopyAsItems(copyAs.Get());
        AddPopup(menu, copyAs, LookupText("menu.edit.copy_as"));
    }
    AddItem(menu, EditPaste, "menu.edit.paste");
    AddItem(menu, EditDelete, "menu.edit.delete");
    AddItem(menu, EditSelectAll, "menu.edit.select_all");
    AddSeparator(menu);
    AddItem(menu, EditReadOnly, "menu.edit.readonly");
    ApplyAccessKeys(menu);
    RefreshMenuStates(menu, registry);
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
            EnableMenuItem(menu, position, MF_BYPOSITION | (registry.StandardAllows() ? MF_ENABLED : MF_GRAYED));
            continue;
        }
        const CommandId id = info.wID;
        EnableMenuItem(menu, position, MF_BYPOSITION | (registry.IsEnabled(id) ? MF_ENABLED : MF_GRAYED));
        CheckMenuItem(menu, position, MF_BYPOSITION | (registry.IsChecked(id) ? MF_CHECKED : MF_UNCHECKED));
    }
}

} // namespace ztr
