// Command ids: the menu item ids, accelerator targets and WM_COMMAND values of the main window.
#pragma once

#include <cassert>
#include <cstdint>

namespace ztr {

using CommandId = std::uint32_t;

// A family of consecutive ids: member index is base + index.
struct CommandRange {
    CommandId base;
    CommandId count_;
    constexpr CommandId operator()(CommandId index) const {
        // The assert works only in builds without NDEBUG. Past it, index 3 of EncodingFavorite
        // would quietly give 1203, an id outside the family. A negative index converts to a huge
        // unsigned value, so it fails the check too.
        assert(index < count_);
        return base + index;
    }
};

namespace commands {

// Covers 4000 to 4015. Ranges and single ids share one number space, so a range that grows must
// not run into another id: the favorites take 1200 to 1202 and the languages 1300 to 1315.
inline constexpr CommandRange FileRecent{4000, 16};
inline constexpr CommandRange EncodingFavorite{1200, 3};
inline constexpr CommandRange Language{1300, 16}; // 1300 is the system language

// Each single id is used once and lies between 1001 and 1100, below every range. WM_COMMAND
// carries the id in 16 bits, so a new one must also stay under 65536.
inline constexpr CommandId FileOpen = 1001;
inline constexpr CommandId FileSave = 1002;
inline constexpr CommandId FileClose = 1003;
inline constexpr CommandId EditReadOnly = 1004;
inline constexpr CommandId ViewFind = 1005;
inline constexpr CommandId ViewGoTo = 1006;
inline constexpr CommandId ViewEncodingAscii = 1007;       // first of the encoding items, 1007 + encoding id
inline constexpr CommandId ViewEncodingWindows1253 = 1021; // last of the consecutive encoding items
// Stands apart from the run that ends at 1021, because 1022 is already another command; a test for
// 1007 to 1021 misses this item.
inline constexpr CommandId ViewEncodingWindows1252 = 1100;
inline constexpr CommandId ViewEncodingAddFavorite = 1022;
inline constexpr CommandId ViewEncodingRemoveFavorite = 1023;
inline constexpr CommandId ViewEncodingClearFavorites = 1024;
// Indexes 0 to 3 fill 1025 to 1028, so a fifth theme would land on ViewZoomOut.
inline constexpr CommandId ViewThemeLight = 1025; // 1025 + theme index
inline constexpr CommandId ViewThemeBlack = 1028;
inline constexpr CommandId ViewZoomOut = 1029;
inline constexpr CommandId ViewZoomIn = 1030;
inline constexpr CommandId ViewZoomReset = 1031;
inline constexpr CommandId SettingsFont = 1032;
inline constexpr CommandId SettingsAnalysisDataInspector = 1033;
inline constexpr CommandId SettingsAnalysisStructView = 1034;
inline constexpr CommandId FileExit = 1035;
inline constexpr CommandId HelpAbout = 1036;
inline constexpr CommandId EditUndo = 1037;
inline constexpr CommandId EditRedo = 1038;
inline constexpr CommandId ViewEditHistory = 1039;
inline constexpr CommandId FileSaveAs = 1040;
inline constexpr CommandId EditCut = 1041;
inline constexpr CommandId EditCopy = 1042;
inline constexpr CommandId EditPaste = 1043;
inline constexpr CommandId EditDelete = 1044;
inline constexpr CommandId EditSelectAll = 1045;
inline constexpr CommandId BookmarkAdd = 1046;
inline constexpr CommandId BookmarkList = 1047;
inline constexpr CommandId BookmarkClear = 1048;
inline constexpr CommandId ToolsChecksums = 1060;
// Formats 0 to 3 fill 1061 to 1064; a fifth would take the id of ViewReplace.
inline constexpr CommandId EditCopyAsCArray = 1061; // the copy-as formats, 1061 + CopyAsFormat
inline constexpr CommandId EditCopyAsPythonBytes = 1062;
inline constexpr CommandId EditCopyAsBase64 = 1063;
inline constexpr CommandId EditCopyAsHexString = 1064;
inline constexpr CommandId ViewReplace = 1065;
inline constexpr CommandId ToolsStrings = 1066;
inline constexpr CommandId ViewFindNext = 1080;
inline constexpr CommandId ViewFindPrevious = 1081;
inline constexpr CommandId ViewHighlightChanges = 1082;
inline constexpr CommandId ViewOverview = 1095;
inline constexpr CommandId FileCompare = 1096;

} // namespace commands
} // namespace ztr
