/*
 * Holds the table of supported encodings and answers questions about names, code pages, menu keys
 * and settings from it. Lookups by id go through Entry, which gives null outside the table, and
 * each accessor turns that into its own fallback. Lookups by name first normalise the text and
 * then search the alias list. The favourites functions keep no state: they work on a list owned by
 * the caller, and the Can functions state the conditions under which the matching edits succeed.
 */
#include "encoding/EncodingCatalog.h"

#include <algorithm>
#include <array>

namespace ztr {

namespace {

// Strings that do not apply are empty, not null: the accessors build std::string from them and
// EncodingSettingsName reads their first character.
struct CatalogEntry {
    const wchar_t* displayName;
    const char* commonName;  // ids 0-3
    const char* codeName;    // ids 4 and up
    // Written to the settings with its hyphen, as in "eastern-european"; kLanguageGroups holds the
    // same key normalised, "easterneuropean".
    const char* languageKey; // ids 4 and up
    const char* menuSuffix;
    // 0 where the entry has no code page, as for ASCII and both UTF-16 forms.
    std::uint32_t codePage;
    bool hasCommand;
    EncodingFamily family;
};

// Rows are indexed by the numeric EncodingId, so their order must follow the enum: Windows-1253
// (14) stands before Windows-1252 (15). A missing row would still compile, but would leave null
// strings at the end of the array.
constexpr std::array<CatalogEntry, kEncodingCount> kCatalog = {{
    {L"ASCII", "ascii", "", "", "ascii", 0, true, EncodingFamily::Ascii},
    {L"UTF-8", "utf8", "", "", "utf8", 65001, true, EncodingFamily::Utf8},
    {L"UTF-16 LE", "utf16le", "", "", "utf16le", 0, true, EncodingFamily::Utf16Le},
    {L"UTF-16 BE", "utf16be", "", "", "utf16be", 0, true, EncodingFamily::Utf16Be},
    {L"Shift_JIS", "", "cp932", "japanese", "shiftjis", 932, true, EncodingFamily::ShiftJis},
    {L"Windows-949", "", "cp949", "korean", "windows949", 949, true, EncodingFamily::DoubleByte},
    {L"EUC-KR", "", "euc-kr", "korean", "euckr", 51949, true, EncodingFamily::DoubleByte},
    {L"Big5", "", "big5", "chinese", "big5", 950, true, EncodingFamily::DoubleByte},
    {L"GBK", "", "gbk", "chinese", "gbk", 936, true, EncodingFamily::DoubleByte},
    {L"TIS-620", "", "tis-620", "thai", "tis620", 874, true, EncodingFamily::CombiningMarks},
    {L"Windows-1258", "", "windows-1258", "vietnamese", "windows1258", 1258, true, EncodingFamily::CombiningMarks},
    {L"ISCII (Devanagari)", "", "iscii-devanagari", "indic", "iscii_devanagari", 57002, true, EncodingFamily::Iscii},
    {L"Windows-1250", "", "windows-1250", "eastern-european", "windows1250", 1250, true, EncodingFamily::CombiningMarks},
    {L"Windows-1251", "", "windows-1251", "cyrillic", "windows1251", 1251, true, EncodingFamily::CombiningMarks},
    {L"Windows-1253", "", "windows-1253", "greek", "windows1253", 1253, true, EncodingFamily::CombiningMarks},
    {L"Windows-1252", "", "windows-1252", "western", "windows1252", 1252, true, EncodingFamily::CombiningMarks},
}};

// Names are compared exactly with normalised text, so they must be lower-case letters and digits;
// one with a hyphen could not match. The normalised common or code name of each entry other than
// ASCII has to be here, or a setting written by this code would not be read back.
struct Alias {
    const char* name;
    EncodingId id;
};

// Normalised names accepted by ParseEncodingName; "ascii" falls through to the default.
constexpr Alias kAliases[] = {
    {"utf8", EncodingId::Utf8},
    {"utf16le", EncodingId::Utf16Le},
    {"utf16be", EncodingId::Utf16Be},
    {"cp932", EncodingId::ShiftJis},
    {"windows31j", EncodingId::ShiftJis},
    {"shiftjis", EncodingId::ShiftJis},
    {"sjis", EncodingId::ShiftJis},
    {"cp949", EncodingId::Windows949},
    {"windows949", EncodingId::Windows949},
    {"windows31k", EncodingId::Windows949},
    {"euckr", EncodingId::EucKr},
    {"big5", EncodingId::Big5},
    {"gbk", EncodingId::Gbk},
    {"cp936", EncodingId::Gbk},
    {"tis620", EncodingId::Tis620},
    {"iso885911", EncodingId::Tis620},
    {"cp874", EncodingId::Tis620},
    {"windows874", EncodingId::Tis620},
    {"windows1258", EncodingId::Windows1258},
    {"cp1258", EncodingId::Windows1258},
    {"isciidevanagari", EncodingId::IsciiDevanagari},
    {"iscii91devanagari", EncodingId::IsciiDevanagari},
    {"iscii", EncodingId::IsciiDevanagari},
    {"windows1250", EncodingId::Windows1250},
    {"cp1250", EncodingId::Windows1250},
    {"windows1251", EncodingId::Windows1251},
    {"cp1251", EncodingId::Windows1251},
    {"windows1253", EncodingId::Windows1253},
    {"cp1253", EncodingId::Windows1253},
    {"windows1252", EncodingId::Windows1252},
    {"cp1252", EncodingId::Windows1252},
};

// Normalised language group keys of the charset form, each paired with the entries it may hold.
struct LanguageGroup {
    const char* language;
    EncodingId first;
    EncodingId last;
};

// The ranges are inclusive and rely on the ids of a group being adjacent: korean covers 5 to 6,
// chinese 7 to 8.
constexpr LanguageGroup kLanguageGroups[] = {
    {"japanese", EncodingId::ShiftJis, EncodingId::ShiftJis},
    {"korean", EncodingId::Windows949, EncodingId::EucKr},
    {"chinese", EncodingId::Big5, EncodingId::Gbk},
    {"thai", EncodingId::Tis620, EncodingId::Tis620},
    {"vietnamese", EncodingId::Windows1258, EncodingId::Windows1258},
    {"indic", EncodingId::IsciiDevanagari, EncodingId::IsciiDevanagari},
    {"easterneuropean", EncodingId::Windows1250, EncodingId::Windows1250},
    {"cyrillic", EncodingId::Windows1251, EncodingId::Windows1251},
    {"greek", EncodingId::Windows1253, EncodingId::Windows1253},
    {"western", EncodingId::Windows1252, EncodingId::Windows1252},
};

// An id may be a cast integer, so the range is checked here: 15 gives the last row, 16 gives null.
// Callers must handle the null.
const CatalogEntry* Entry(EncodingId id) {
    const auto index = static_cast<std::uint32_t>(id);
    return index < kEncodingCount ? &kCatalog[index] : nullptr;
}

std::optional<EncodingId> FindAlias(std::string_view normalised) {
    for (const Alias& alias : kAliases) {
        if (normalised == alias.name) return alias.id;
    }
    return std::nullopt;
}

// Fixed ASCII ranges keep the result independent of the locale; bytes from 0x80 up, and so every
// byte of a non-ASCII UTF-8 character, are refused.
bool IsAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

bool IsKnownEncoding(EncodingId id) { return Entry(id) != nullptr; }

std::wstring EncodingDisplayName(EncodingId id) {
    const CatalogEntry* entry = Entry(id);
    return entry ? entry->displayName : L"ASCII";
}

std::string EncodingLanguageKey(EncodingId id) {
    const CatalogEntry* entry = Entry(id);
    return entry ? entry->languageKey : "";
}

std::string EncodingCodeName(EncodingId id) {
    const CatalogEntry* entry = Entry(id);
    return entry ? entry->codeName : "";
}

std::string EncodingCommonName(EncodingId id) {
    const CatalogEntry* entry = Entry(id);
    return entry ? entry->commonName : "";
}

std::string EncodingSettingsName(EncodingId id) {
    const CatalogEntry* entry = Entry(id);
    if (!entry) return "";
    return *entry->commonName ? entry->commonName : entry->codeName;
}

std::uint32_t EncodingCodePage(EncodingId id) {
    const CatalogEntry* entry = Entry(id);
    return entry ? entry->codePage : 0;
}

EncodingFamily FamilyOf(EncodingId id) {
    const CatalogEntry* entry = Entry(id);
    return entry ? entry->family : EncodingFamily::Ascii;
}

std::string EncodingMenuKey(EncodingId id) {
    const CatalogEntry* entry = Entry(id);
    return entry ? std::string("menu.view.encoding.") + entry->menuSuffix : std::string();
}

std::string EncodingLanguageMenuKey(std::string_view languageKey) {
    for (const CatalogEntry& entry : kCatalog) {
        // Entries 0 to 3 have an empty key; without the first test an empty languageKey would
        // match them and give a bare prefix.
        if (*entry.languageKey && languageKey == entry.languageKey) {
            std::string key = "menu.view.encoding.";
            key += languageKey;
            std::replace(key.begin(), key.end(), '-', '_');
            return key;
        }
    }
    return "";
}

std::uint32_t EncodingMenuCommandId(EncodingId id) {
    // Must come before the sum, which would give 1007 + 15 = 1022 for this id.
    if (id == EncodingId::Windows1252) return kWindows1252MenuCommand;
    return IsKnownEncoding(id) ? kEncodingMenuCommandBase + static_cast<std::uint32_t>(id) : 0;
}

// The flag is set in every row, so at present only an id outside the catalogue gives false.
bool EncodingHasCommand(EncodingId id) {
    const CatalogEntry* entry = Entry(id);
    return entry && entry->hasCommand;
}

std::wstring EncodingFavoriteLabel(EncodingId id) { return L"\u2605 " + EncodingDisplayName(id); }

std::string NormalizeEncodingToken(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char ch : text) {
        // The cast keeps bytes above 0x7F from turning negative where char is signed. "ISCII
        // (Devanagari)" comes out as "isciidevanagari".
        const auto c = static_cast<unsigned char>(ch);
        if (!IsAsciiAlnum(c)) continue;
        result.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c));
    }
    return result;
}

// The caller cannot tell "ascii" from a misspelt name here; ParseEncodingSetting calls FindAlias
// directly for its charset code to keep that difference.
EncodingId ParseEncodingName(std::string_view text) {
    return FindAlias(NormalizeEncodingToken(text)).value_or(EncodingId::Ascii);
}

std::optional<EncodingId> ParseEncodingSetting(const EncodingSettingObject& object) {
    if (!object.present || !object.kind) return std::nullopt;
    const std::string kind = NormalizeEncodingToken(*object.kind);
    if (kind == "common") {
        if (!object.common) return std::nullopt;
        // All aliases are accepted, not just those of ids 0 to 3: "cp932" gives ShiftJis. An
        // unknown name gives Ascii, while an unknown charset code below gives no value.
        return ParseEncodingName(*object.common);
    }
    if (kind != "charset") return std::nullopt;

    const std::string language = NormalizeEncodingToken(object.charsetLanguage);
    const std::optional<EncodingId> code = FindAlias(NormalizeEncodingToken(object.charsetCode));
    if (!code) return std::nullopt;
    for (const LanguageGroup& group : kLanguageGroups) {
        if (language != group.language) continue;
        if (*code >= group.first && *code <= group.last) return code;
        // Each language occurs once in the table, so a code outside its range ends the search.
        // "korean" with "big5" stops here, as 7 is not within 5 to 6.
        return std::nullopt;
    }
    return std::nullopt;
}

std::string FormatEncodingSettingMembers(EncodingId id) {
    const std::string common = EncodingCommonName(id);
    // An id outside the catalogue is written as common "ascii". The names go in without JSON
    // escaping, which holds as long as the catalogue strings contain no quotes or backslashes.
    if (!IsKnownEncoding(id) || !common.empty()) {
        return "    \"kind\": \"common\",\r\n    \"common\": \"" + (common.empty() ? std::string("ascii") : common) +
               "\"\r\n";
    }
    return "    \"kind\": \"charset\",\r\n"
           "    \"charset\": {\r\n"
           "      \"language\": \"" +
           EncodingLanguageKey(id) +
           "\",\r\n"
           "      \"code\": \"" +
           EncodingCodeName(id) +
           "\"\r\n"
           "    }\r\n";
}

std::vector<EncodingId> ParseEncodingFavorites(const std::vector<std::string>& names) {
    std::vector<EncodingId> favorites;
    for (const std::string& name : names) {
        const EncodingId id = ParseEncodingName(name);
        if (!IsEncodingFavorite(favorites, id)) favorites.push_back(id);
    }
    // Cut after repeats are dropped, so a repeat does not use up a place: "utf8", "UTF-8", "nope",
    // "cp932", "gbk" gives Utf8, Ascii, ShiftJis, Gbk and then loses Gbk.
    if (favorites.size() > kMaxEncodingFavorites) favorites.resize(kMaxEncodingFavorites);
    return favorites;
}

std::string FormatEncodingFavorites(const std::vector<EncodingId>& favorites) {
    std::string text;
    for (EncodingId id : favorites) {
        if (!text.empty()) text += ", ";
        const std::string name = EncodingSettingsName(id);
        // The conditional yields a std::string, which makes the + a joining of text; with a plain
        // char pointer it would be pointer arithmetic.
        text += '"' + (name.empty() ? std::string("ascii") : name) + '"';
    }
    return text;
}

bool IsEncodingFavorite(const std::vector<EncodingId>& favorites, EncodingId id) {
    return std::find(favorites.begin(), favorites.end(), id) != favorites.end();
}

// AddEncodingFavorite relies on this test for both the limit and the absence of repeats; adding to
// the list by another way would bypass them.
bool CanAddEncodingFavorite(const std::vector<EncodingId>& favorites, EncodingId current) {
    return favorites.size() < kMaxEncodingFavorites && !IsEncodingFavorite(favorites, current);
}

bool CanRemoveEncodingFavorite(const std::vector<EncodingId>& favorites, EncodingId current) {
    return IsEncodingFavorite(favorites, current);
}

bool CanClearEncodingFavorites(const std::vector<EncodingId>& favorites) { return !favorites.empty(); }

bool AddEncodingFavorite(std::vector<EncodingId>& favorites, EncodingId current) {
    if (!CanAddEncodingFavorite(favorites, current)) return false;
    favorites.push_back(current);
    return true;
}

bool RemoveEncodingFavorite(std::vector<EncodingId>& favorites, EncodingId current) {
    const auto it = std::find(favorites.begin(), favorites.end(), current);
    if (it == favorites.end()) return false;
    // Erases a single element and keeps the order of the rest, which suffices because parsing and
    // adding let no repeats in.
    favorites.erase(it);
    return true;
}

bool ClearEncodingFavorites(std::vector<EncodingId>& favorites) {
    if (favorites.empty()) return false;
    favorites.clear();
    return true;
}

} // namespace ztr
