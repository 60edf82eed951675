#pragma once
// The fixed catalogue of text encodings: identifiers, names, settings forms and favourites.
// Pure functions, no window code: the settings file, menus and status bar all build on these.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ztr {

enum class EncodingId : std::uint32_t {
    Ascii = 0,
    Utf8 = 1,
    Utf16Le = 2,
    Utf16Be = 3,
    ShiftJis = 4,
    Windows949 = 5,
    EucKr = 6,
    Big5 = 7,
    Gbk = 8,
    Tis620 = 9,
    Windows1258 = 10,
    IsciiDevanagari = 11,
    Windows1250 = 12,
    Windows1251 = 13,
    Windows1253 = 14,
    Windows1252 = 15,
};

inline constexpr std::uint32_t kEncodingCount = 16;

// How an encoding's bytes make characters: the decoder, the text column and the search take their way
// from this rather than from lists of ids.
enum class EncodingFamily : std::uint8_t {
    Ascii,
    Utf8,
    Utf16Le,
    Utf16Be,
    ShiftJis,
    DoubleByte,     // lead and trail bytes told apart by a table (Windows-949, EUC-KR, Big5, GBK)
    CombiningMarks, // single bytes, marks joining the character before them (Thai, Vietnamese, Windows-125x)
    Iscii,
};
inline constexpr std::size_t kMaxEncodingFavorites = 3;

// True for the catalogue entries.
bool IsKnownEncoding(EncodingId id);

// "ASCII", "UTF-8", ...; any id outside the catalogue displays as "ASCII".
std::wstring EncodingDisplayName(EncodingId id);
// Language group key of the settings file ("japanese", ...); empty for 0-3 and unknown ids.
std::string EncodingLanguageKey(EncodingId id);
// Code name of the charset form ("cp932", ...); empty for 0-3 and unknown ids.
std::string EncodingCodeName(EncodingId id);
// Common name of ids 0-3 ("ascii", "utf8", "utf16le", "utf16be"); empty otherwise.
std::string EncodingCommonName(EncodingId id);
// Name written for a favourite: the common name for 0-3, else the code name.
std::string EncodingSettingsName(EncodingId id);
// Code page of the conversions (65001, 932, ...); 0 when the entry has none.
std::uint32_t EncodingCodePage(EncodingId id);
// Ascii for an id outside the catalogue.
EncodingFamily FamilyOf(EncodingId id);

// Menu text keys: "menu.view.encoding.shiftjis" for an entry, and for a language group key
// ("eastern-european") the submenu key "menu.view.encoding.eastern_european". Empty when unknown.
std::string EncodingMenuKey(EncodingId id);
std::string EncodingLanguageMenuKey(std::string_view languageKey);
// The menu command of encoding 0; ids 1 to 14 follow in id order, Windows-1252 came later and has its own
// (the shell's command table agrees).
inline constexpr std::uint32_t kEncodingMenuCommandBase = 1007;
inline constexpr std::uint32_t kWindows1252MenuCommand = 1100;
// Command id of an entry's menu item; 0 for an id outside the catalogue.
std::uint32_t EncodingMenuCommandId(EncodingId id);
bool EncodingHasCommand(EncodingId id);
// Label of a favourite entry of the encoding menu: black star, space, display name.
std::wstring EncodingFavoriteLabel(EncodingId id);

// ASCII letters and digits of text, lower-cased; everything else dropped ("Shift_JIS" -> "shiftjis").
std::string NormalizeEncodingToken(std::string_view text);
// The entry whose aliases hold the normalised text; anything unknown (and "") gives Ascii.
EncodingId ParseEncodingName(std::string_view text);

// The members of the settings file's "encoding" object, as located by the settings reader
// (UTF-8 strings after unescaping). An absent optional means the member was not found.
struct EncodingSettingObject {
    bool present = false;              // the settings text has an "encoding" object
    std::optional<std::string> kind;   // string member "kind"
    std::optional<std::string> common; // string member "common"
    std::string charsetLanguage;       // "charset"."language"; empty when missing
    std::string charsetCode;           // "charset"."code"; empty when missing
};

// No value means: keep the encoding held so far.
std::optional<EncodingId> ParseEncodingSetting(const EncodingSettingObject& object);

// The lines inside the "encoding" object as the settings file writes them, each indented by four
// spaces and ended with CR LF: the caller writes "  \"encoding\": {" before and "  }," after.
std::string FormatEncodingSettingMembers(EncodingId id);

// Favourites as read from the "encodingFavorites" array: unknown names become Ascii, repeats are
// dropped and only the first three distinct entries remain.
std::vector<EncodingId> ParseEncodingFavorites(const std::vector<std::string>& names);
// The text between the brackets of "encodingFavorites": quoted settings names joined by ", ".
std::string FormatEncodingFavorites(const std::vector<EncodingId>& favorites);

bool IsEncodingFavorite(const std::vector<EncodingId>& favorites, EncodingId id);
bool CanAddEncodingFavorite(const std::vector<EncodingId>& favorites, EncodingId current);
bool CanRemoveEncodingFavorite(const std::vector<EncodingId>& favorites, EncodingId current);
bool CanClearEncodingFavorites(const std::vector<EncodingId>& favorites);
// Each returns false and leaves the list unchanged when its command would be disabled.
bool AddEncodingFavorite(std::vector<EncodingId>& favorites, EncodingId current);
bool RemoveEncodingFavorite(std::vector<EncodingId>& favorites, EncodingId current);
bool ClearEncodingFavorites(std::vector<EncodingId>& favorites);

} // namespace ztr
