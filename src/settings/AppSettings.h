#pragma once
// The persistent preferences, as one plain record.

#include "encoding/EncodingCatalog.h"
#include "settings/ValueFormats.h"

#include "ZantorVersion.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ztr {

// Written into every settings file so that other versions know who wrote it last.
inline constexpr wchar_t kAppVersion[] = ZTR_VERSION_LABEL_W;
inline constexpr std::size_t kMaxRecentFiles = 16;
inline constexpr std::size_t kMaxSearchHistory = 16;

inline constexpr wchar_t kDefaultFontFamily[] = L"Consolas";
inline constexpr float kDefaultFontSize = 12.0f;

struct SearchHistoryEntry {
    std::wstring kind; // "text" or "hex"
    std::wstring query;

    bool operator==(const SearchHistoryEntry&) const = default;
};

struct AppSettings {
    bool dataInspectorVisible = true;
    bool structViewVisible = false;
    bool overviewVisible = false; // reopened over the first document opened
    bool stringsVisible = false;
    ByteArrayFormat byteArrayFormat = ByteArrayFormat::Ascii; // character arrays as text
    ByteOrder endian = ByteOrder::Little;
    NumericBase numericBase = NumericBase::Hex;
    std::wstring appVersion;
    EncodingId encoding = EncodingId::Ascii;
    std::vector<EncodingId> encodingFavorites;
    std::uint32_t theme = 1; // 0 Light, 1 CoolSlate, 2 DarkBlue, 3 Black
    std::wstring language = L"system";
    std::wstring fontFamily = kDefaultFontFamily;
    float fontSize = kDefaultFontSize;
    bool fontBold = false;
    bool fontItalic = false;
    bool highlightChanges = true;                  // bytes that differ from the file drawn in their own colour
    std::vector<std::wstring> recentFiles;         // most recent first
    std::vector<SearchHistoryEntry> searchHistory; // most recent first
    bool searchMatchCase = true;                   // text search compares case
    bool searchWrapAround = false;                 // a search that reaches an end goes on from the other
    // What the replace dialog was left with (kind and text of the query and of the replacement).
    SearchHistoryEntry replaceFind{L"hex", L""};
    SearchHistoryEntry replaceWith{L"hex", L""};

    bool operator==(const AppSettings&) const = default;
};

} // namespace ztr
