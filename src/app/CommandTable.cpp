#include "app/CommandTable.h"

#include "encoding/EncodingCatalog.h"
#include "i18n/LanguageCatalog.h"

// Lower folders name the ids they use; they must agree with the table.
static_assert(ztr::kEncodingMenuCommandBase == ztr::commands::ViewEncodingAscii);
static_assert(ztr::kWindows1252MenuCommand == ztr::commands::ViewEncodingWindows1252);

namespace ztr {
namespace {

std::vector<CommandEntry> MakeCommandList() {
    using namespace commands;
    std::vector<CommandEntry> list;
    for (CommandId i = 0; i < FileRecent.count_; ++i)
        list.push_back({FileRecent(i), L"FileRecent" + std::to_wstring(i)});
    for (CommandId i = 0; i < EncodingFavorite.count_; ++i)
        list.push_back({EncodingFavorite(i), L"EncodingFavorite" + std::to_wstring(i)});
    list.push_back({Language(0), L"LanguageSystem"});
    for (CommandId i = 0; i < kLanguageCount; ++i)
        list.push_back({Language(i + 1), L"Language" + std::to_wstring(i + 1)});
    static const wchar_t* const kEncodingNames[] = {
        L"ViewEncodingAscii",
        L"ViewEncodingUtf8",
        L"ViewEncodingUtf16Le",
        L"ViewEncodingUtf16Be",
        L"ViewEncodingJapaneseShiftJis",
        L"ViewEncodingKoreanWindows949",
        L"ViewEncodingKoreanEucKr",
        L"ViewEncodingChineseBig5",
        L"ViewEncodingChineseGbk",
        L"ViewEncodingThaiTis620",
        L"ViewEncodingVietnameseWindows1258",
        L"ViewEncodingIndicIsciiDevanagari",
        L"ViewEncodingEasternEuropeanWindows1250",
        L"ViewEncodingCyrillicWindows1251",
        L"ViewEncodingGreekWindows1253",
    };
    list.insert(list.end(), {
                                {FileOpen, L"FileOpen"},
                                {FileSave, L"FileSave"},
                                {FileClose, L"FileClose"},
                                {FileSaveAs, L"FileSaveAs"},
                                {EditUndo, L"EditUndo"},
                                {EditRedo, L"EditRedo"},
                                {EditCut, L"EditCut"},
                                {EditCopy, L"EditCopy"},
                                {EditPaste, L"EditPaste"},
                                {EditDelete, L"EditDelete"},
                                {EditSelectAll, L"EditSelectAll"},
                                {BookmarkAdd, L"BookmarkAdd"},
                                {BookmarkList, L"BookmarkList"},
                                {BookmarkClear, L"BookmarkClear"},
                                {EditReadOnly, L"EditReadOnly"},
                                {ViewFind, L"ViewFind"},
                                {ViewGoTo, L"ViewGoTo"},
                                {ViewFindNext, L"ViewFindNext"},
                                {ViewFindPrevious, L"ViewFindPrevious"},
                                {ViewHighlightChanges, L"ViewHighlightChanges"},
                                {ViewEditHistory, L"ViewEditHistory"},
                            });
    for (CommandId k = 0; k < std::size(kEncodingNames); ++k)
        list.push_back({ViewEncodingAscii + k, kEncodingNames[k]});
    list.push_back({ViewEncodingWindows1252, L"ViewEncodingWesternWindows1252"});
    list.insert(list.end(), {
                                {ViewEncodingAddFavorite, L"ViewEncodingAddFavorite"},
                                {ViewEncodingRemoveFavorite, L"ViewEncodingRemoveFavorite"},
                                {ViewEncodingClearFavorites, L"ViewEncodingClearFavorites"},
                                {ViewThemeLight, L"ViewThemeLight"},
                                {ViewThemeLight + 1, L"ViewThemeCoolSlate"},
                                {ViewThemeLight + 2, L"ViewThemeDarkBlue"},
                                {ViewThemeLight + 3, L"ViewThemeBlack"},
                                {ViewZoomOut, L"ViewZoomOut"},
                                {ViewZoomIn, L"ViewZoomIn"},
                                {ViewZoomReset, L"ViewZoomReset"},
                                {SettingsFont, L"SettingsFont"},
                                {SettingsAnalysisDataInspector, L"SettingsAnalysisDataInspector"},
                                {SettingsAnalysisStructView, L"SettingsAnalysisStructView"},
                                {FileExit, L"FileExit"},
                                {HelpAbout, L"HelpAbout"},
                            });
    // Tools and the further edit commands, after the original table.
    list.insert(list.end(), {
                                {ToolsChecksums, L"ToolsChecksums"},
                                {EditCopyAsCArray, L"EditCopyAsCArray"},
                                {EditCopyAsPythonBytes, L"EditCopyAsPythonBytes"},
                                {EditCopyAsBase64, L"EditCopyAsBase64"},
                                {EditCopyAsHexString, L"EditCopyAsHexString"},
                                {ViewReplace, L"ViewReplace"},
                            });
    return list;
}

bool IsRegistered(CommandId id) {
    using namespace commands;
    if (id >= FileRecent.base && id < FileRecent.base + FileRecent.count_) return true;
    if (id >= EncodingFavorite.base && id < EncodingFavorite.base + EncodingFavorite.count_) return true;
    if (id >= Language.base && id < Language.base + Language.count_) return true;
    // The edit history is never registered.
    if (id >= FileOpen && id <= ViewEncodingWindows1253) return true;
    if (id == ViewEncodingWindows1252) return true;
    if (id >= ViewEncodingAddFavorite && id <= EditRedo) return true;
    if (id >= ToolsChecksums && id <= ViewReplace) return true;
    if (id == ViewFindNext || id == ViewFindPrevious || id == ViewHighlightChanges || id == ViewEditHistory)
        return true;
    return id >= FileSaveAs && id <= BookmarkClear;
}

} // namespace

const std::vector<CommandEntry>& AppCommandList() {
    static const std::vector<CommandEntry> list = MakeCommandList();
    return list;
}

bool StandardCommandRule(const CommandState& s) { return !s.saving && !s.clipboardBusy; }

bool CommandEnabled(CommandId id, const CommandState& s) {
    using namespace commands;
    if (!IsRegistered(id) || !StandardCommandRule(s)) return false;
    if (id >= FileRecent.base && id < FileRecent.base + FileRecent.count_) return id - FileRecent.base < s.recentCount;
    if (id >= EncodingFavorite.base && id < EncodingFavorite.base + EncodingFavorite.count_)
        return id - EncodingFavorite.base < s.favoriteCount;
    switch (id) {
    case FileSave:
    case FileClose:
    case FileSaveAs:
        return s.documentOpen;
    case EditCut:
        return s.editable && s.documentOpen && s.hasSelection;
    case EditCopy:
    case EditCopyAsCArray:
    case EditCopyAsPythonBytes:
    case EditCopyAsBase64:
    case EditCopyAsHexString:
        return s.documentOpen && s.hasSelection;
    case EditPaste:
        return s.editable && s.documentOpen && s.clipboardHasText;
    case EditDelete:
        return s.canDelete;
    case ViewFindNext:
    case ViewFindPrevious:
    case ViewEditHistory:
        return !s.searching && s.documentOpen;
    case EditUndo:
        return !s.searching && s.canUndo;
    case EditRedo:
        return !s.searching && s.canRedo;
    case EditSelectAll:
        return !s.searching && s.documentOpen && s.size > 0;
    case BookmarkAdd:
        return !s.searching && s.documentOpen && s.size > 0 && (s.hasSelection || s.caret < s.size);
    case ToolsChecksums:
        return !s.searching && s.documentOpen;
    case BookmarkList:
        return !s.searching;
    case BookmarkClear:
        return !s.searching && s.bookmarkCount > 0;
    case ViewEncodingAddFavorite:
        return !s.currentIsFavorite && s.favoriteCount < 3;
    case ViewEncodingRemoveFavorite:
        return s.currentIsFavorite;
    case ViewEncodingClearFavorites:
        return s.favoriteCount > 0;
    default:
        return true;
    }
}

bool CommandChecked(CommandId id, const CommandState& s) {
    using namespace commands;
    if (id >= EncodingFavorite.base && id < EncodingFavorite.base + EncodingFavorite.count_) {
        const std::size_t i = id - EncodingFavorite.base;
        return i < s.favorites.size() && s.favorites[i] == s.encoding;
    }
    if (id == Language(0)) return s.language == kSystemLanguage;
    if (id > Language(0) && id < Language.base + Language.count_) {
        const std::size_t i = id - Language(1);
        return i < LanguageCatalog().size() && s.language == LanguageCatalog()[i].tag;
    }
    if ((id >= ViewEncodingAscii && id <= ViewEncodingWindows1253) || id == ViewEncodingWindows1252)
        return EncodingMenuCommandId(s.encoding) == id;
    if (id >= ViewThemeLight && id <= ViewThemeBlack) return id - ViewThemeLight == s.themeIndex;
    switch (id) {
    case EditReadOnly:
        return !s.editable;
    case SettingsAnalysisDataInspector:
        return s.dataInspectorVisible;
    case SettingsAnalysisStructView:
        return s.structViewVisible;
    case BookmarkList:
        return s.bookmarkListVisible;
    case ViewHighlightChanges:
        return s.highlightChanges;
    case ViewEditHistory:
        return s.editHistoryVisible;
    default:
        return false;
    }
}

} // namespace ztr
