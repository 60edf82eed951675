/*
 * Turns the settings record into the JSON text of the settings file and reads such text back into
 * a record. Writing joins the text by hand in a fixed order; reading parses it into a tree and
 * picks members through small typed helpers that give nothing for a missing or mistyped value.
 * Reading works on the caller's record in place, so the values it starts with decide what most
 * missing keys end up as. The two directions share key names and value words only by convention,
 * so a change to one needs its match in the other.
 */
#include "settings/SettingsText.h"

#include "i18n/LanguageCatalog.h"
#include "settings/SettingsJson.h"
#include "settings/Utf8Text.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace ztr {
namespace {

const char* BoolText(bool value) { return value ? "true" : "false"; }

// Adds the surrounding quotes itself, so callers must not put any around the result.
std::string Quoted(std::wstring_view text) { return '"' + EscapeJsonBytes(WideToUtf8(text)) + '"'; }

std::string JoinRecentFiles(const std::vector<std::wstring>& files) {
    std::string text;
    for (const std::wstring& file : files) {
        // Empty text means no item yet, since even an empty path adds its two quotes.
        if (!text.empty()) text += ", ";
        text += Quoted(file);
    }
    return text;
}

// Gives the objects without the array brackets, which the caller adds. That lets
// FormatSettingsText pass a list of one entry to get a plain object.
std::string JoinHistory(const std::vector<SearchHistoryEntry>& history) {
    std::string text;
    for (const SearchHistoryEntry& entry : history) {
        if (!text.empty()) text += ", ";
        text += "{\"kind\": " + Quoted(entry.kind) + ", \"query\": " + Quoted(entry.query) + "}";
    }
    return text;
}

using Json = nlohmann::json;

// The member `key` of an object, or nothing; keys are found as keys, never as text elsewhere.
const Json* Member(const Json& object, const char* key) {
    // Lets callers pass any value, for example a number found among the items of searchHistory.
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    // The pointer leads into the tree and is good only while the root lives unchanged.
    return found == object.end() ? nullptr : &*found;
}

const Json* Object(const Json& object, const char* key) {
    const Json* member = Member(object, key);
    return member != nullptr && member->is_object() ? member : nullptr;
}

std::optional<std::string> String(const Json& object, const char* key) {
    const Json* member = Member(object, key);
    // The type is tested first because get throws on a value of another type.
    if (member == nullptr || !member->is_string()) return std::nullopt;
    return member->get<std::string>();
}

std::optional<bool> Bool(const Json& object, const char* key) {
    const Json* member = Member(object, key);
    if (member == nullptr || !member->is_boolean()) return std::nullopt;
    return member->get<bool>();
}

// A number that a float holds; anything else gives nothing.
std::optional<float> Number(const Json& object, const char* key) {
    const Json* member = Member(object, key);
    if (member == nullptr || !member->is_number()) return std::nullopt;
    // Checked as a double before narrowing, because converting a value outside the range of float
    // is undefined. 1e39, for example, is a finite double but above the float maximum of about
    // 3.4e38, so it gives nothing.
    const double value = member->get<double>();
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(value);
}

// The strings of an array member; other items are skipped.
std::vector<std::string> Strings(const Json& object, const char* key) {
    std::vector<std::string> items;
    const Json* member = Member(object, key);
    if (member == nullptr || !member->is_array()) return items;
    for (const Json& item : *member)
        if (item.is_string()) items.push_back(item.get<std::string>());
    return items;
}

EncodingSettingObject ReadEncodingObject(const Json& root) {
    EncodingSettingObject object;
    const Json* encoding = Object(root, "encoding");
    if (encoding == nullptr) return object;
    // Tells an encoding object without usable members from no object at all. Inside it, kind and
    // common stay absent when missing, while the two charset values become empty strings.
    object.present = true;
    object.kind = String(*encoding, "kind");
    object.common = String(*encoding, "common");
    if (const Json* charset = Object(*encoding, "charset")) {
        object.charsetLanguage = String(*charset, "language").value_or("");
        object.charsetCode = String(*charset, "code").value_or("");
    }
    return object;
}

void ApplyFont(const Json& root, AppSettings& settings) {
    const Json* font = Object(root, "font");
    if (font == nullptr) return;
    // An empty family or a size of zero or less counts as missing, so the record keeps the font
    // value it had.
    if (const auto family = String(*font, "family"); family && !family->empty()) {
        settings.fontFamily = Utf8ToWide(*family);
    }
    if (const auto size = Number(*font, "size"); size && *size > 0.0f) settings.fontSize = *size;
    if (const auto bold = Bool(*font, "bold")) settings.fontBold = *bold;
    if (const auto italic = Bool(*font, "italic")) settings.fontItalic = *italic;
}

void ApplyAnalysis(const Json& root, AppSettings& settings) {
    const Json* analysis = Object(root, "analysis");
    if (analysis == nullptr) return;
    if (const Json* inspector = Object(*analysis, "dataInspector")) {
        if (const auto visible = Bool(*inspector, "visible")) settings.dataInspectorVisible = *visible;
    }
    if (const Json* structView = Object(*analysis, "structView")) {
        if (const auto visible = Bool(*structView, "visible")) settings.structViewVisible = *visible;
        // Any string sets the field: exactly "ascii" gives Ascii, and everything else, "ASCII"
        // included, gives Hex. Only a missing or non-string value keeps the old setting. The two
        // members below work alike, with "big" and "dec" as the exact words.
        if (const auto format = String(*structView, "byteArrayFormat")) {
            settings.byteArrayFormat = *format == "ascii" ? ByteArrayFormat::Ascii : ByteArrayFormat::Hex;
        }
        if (const auto endian = String(*structView, "endian"))
            settings.endian = *endian == "big" ? ByteOrder::Big : ByteOrder::Little;
        if (const auto base = String(*structView, "numericBase"))
            settings.numericBase = *base == "dec" ? NumericBase::Decimal : NumericBase::Hex;
    }
    if (const Json* overview = Object(*analysis, "overview")) {
        if (const auto visible = Bool(*overview, "visible")) settings.overviewVisible = *visible;
    }
    if (const Json* strings = Object(*analysis, "strings")) {
        if (const auto visible = Bool(*strings, "visible")) settings.stringsVisible = *visible;
    }
}

} // namespace

// Index 1 goes through the default case, as any unknown index does. ParseThemeName must mirror
// these numbers: 7 is written as "CoolSlate" and comes back as 1.
const char* ThemeName(std::uint32_t theme) {
    switch (theme) {
    case 0:
        return "Light";
    case 2:
        return "DarkBlue";
    case 3:
        return "Black";
    default:
        return "CoolSlate";
    }
}

std::uint32_t ParseThemeName(std::string_view name) {
    if (name == "Light") return 0;
    if (name == "DarkBlue") return 2;
    if (name == "Black") return 3;
    return 1;
}

std::string FormatFontSize(float size) {
    // Anything but a positive finite size would make the file invalid JSON or unreadable.
    if (!std::isfinite(size) || size <= 0.0f) size = kDefaultFontSize;
    char buffer[32];
    // Six digits hide the noise of widening: 10.1f is about 10.1000004 as a double and still comes
    // out as 10.1. to_chars ignores the locale, so the decimal separator is the dot that JSON
    // needs.
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(size), std::chars_format::general, 6);
    if (error != std::errc()) return "12";
    return std::string(buffer, end);
}

std::string FormatSettingsText(const AppSettings& settings) {
    const std::string language = WideToUtf8(NormalizeLanguage(settings.language));
    std::string text;
    text.reserve(1024);
    // The opening ends inside the version string, after its first quote, so the next line adds
    // only the closing one. RemoveStaleSettingsTempFiles and RestoreSettingsFromTempFile recognise
    // settings text by this opening, so appVersion has to stay the first member.
    text += kSettingsTextOpening;
    text += EscapeJsonBytes(WideToUtf8(settings.appVersion)) + "\",\r\n";
    text += "  \"encoding\": {\r\n";
    text += FormatEncodingSettingMembers(settings.encoding);
    text += "  },\r\n";
    text += "  \"encodingFavorites\": [" + FormatEncodingFavorites(settings.encodingFavorites) + "],\r\n";
    text += std::string("  \"theme\": \"") + ThemeName(settings.theme) + "\",\r\n";
    text += "  \"language\": \"" + language + "\",\r\n";
    text += std::string("  \"highlightChanges\": ") + BoolText(settings.highlightChanges) + ",\r\n";
    text += "  \"font\": {\r\n";
    text += "    \"family\": " + Quoted(settings.fontFamily) + ",\r\n";
    text += "    \"size\": " + FormatFontSize(settings.fontSize) + ",\r\n";
    text += std::string("    \"bold\": ") + BoolText(settings.fontBold) + ",\r\n";
    text += std::string("    \"italic\": ") + BoolText(settings.fontItalic) + "\r\n";
    text += "  },\r\n";
    text += "  \"analysis\": {\r\n";
    text += "    \"dataInspector\": {\r\n";
    text += std::string("      \"visible\": ") + BoolText(settings.dataInspectorVisible) + "\r\n";
    text += "    },\r\n";
    text += "    \"structView\": {\r\n";
    text += std::string("      \"visible\": ") + BoolText(settings.structViewVisible) + ",\r\n";
    text +=
        std::string("      \"byteArrayFormat\": \"") + (settings.byteArrayFormat == ByteArrayFormat::Ascii ? "ascii" : "hex") + "\",\r\n";
    text += std::string("      \"endian\": \"") + (settings.endian == ByteOrder::Big ? "big" : "little") + "\",\r\n";
    text += std::string("      \"numericBase\": \"") + (settings.numericBase == NumericBase::Decimal ? "dec" : "hex") + "\"\r\n";
    text += "    },\r\n";
    text += "    \"overview\": {\r\n";
    text += std::string("      \"visible\": ") + BoolText(settings.overviewVisible) + "\r\n";
    text += "    },\r\n";
    text += "    \"strings\": {\r\n";
    text += std::string("      \"visible\": ") + BoolText(settings.stringsVisible) + "\r\n";
    text += "    }\r\n";
    text += "  },\r\n";
    text += "  \"recentFiles\": [" + JoinRecentFiles(settings.recentFiles) + "],\r\n";
    text += "  \"searchHistory\": [" + JoinHistory(settings.searchHistory) + "],\r\n";
    text += "  \"search\": {\r\n";
    text += std::string("    \"matchCase\": ") + BoolText(settings.searchMatchCase) + ",\r\n";
    // Ends without a comma or line break, since it may or may not be the last member. The optional
    // members below bring their own leading comma, and the line break after them serves both
    // cases.
    text += std::string("    \"wrapAround\": ") + BoolText(settings.searchWrapAround);
    // Written once the replace dialog has been left with something in it.
    if (!settings.replaceFind.query.empty() || !settings.replaceWith.query.empty()) {
        text += ",\r\n    \"replaceFind\": " + JoinHistory({settings.replaceFind});
        text += ",\r\n    \"replaceWith\": " + JoinHistory({settings.replaceWith});
    }
    text += "\r\n";
    text += "  }\r\n";
    text += "}\r\n";
    return text;
}

std::optional<nlohmann::json> ParseSettingsJson(std::string_view text) {
    // substr shortens the range for texts of fewer than three bytes, so those simply fail the
    // comparison.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // The false turns exceptions off: text that does not parse gives a discarded value, which the
    // next line tests. That test also refuses valid JSON of another kind, such as [] or 12.
    Json root = Json::parse(RepairJsonText(text), nullptr, false);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    return root;
}

void ApplySettingsJson(const nlohmann::json& root, AppSettings& settings) {
    // Called even when the file has no encoding object; the record keeps its encoding when the
    // parser gives nothing.
    if (const std::optional<EncodingId> encoding = ParseEncodingSetting(ReadEncodingObject(root))) {
        settings.encoding = *encoding;
    }
    if (const auto version = String(root, "appVersion"); version && !version->empty()) {
        settings.appVersion = Utf8ToWide(*version);
    }
    // A non-empty name that is not known still sets the theme, to index 1; only a missing, empty
    // or mistyped one keeps it.
    if (const auto theme = String(root, "theme"); theme && !theme->empty()) settings.theme = ParseThemeName(*theme);
    if (const auto language = String(root, "language"); language && !language->empty()) {
        settings.language = NormalizeLanguage(Utf8ToWide(*language));
    }

    if (const auto highlight = Bool(root, "highlightChanges")) settings.highlightChanges = *highlight;

    // Cleared before the lookup, so a missing or mistyped list ends up empty instead of keeping
    // the old items. Items past kMaxRecentFiles are dropped from the end.
    settings.recentFiles.clear();
    for (const std::string& file : Strings(root, "recentFiles")) {
        if (settings.recentFiles.size() == kMaxRecentFiles) break;
        settings.recentFiles.push_back(Utf8ToWide(file));
    }

    settings.searchHistory.clear();
    if (const Json* history = Member(root, "searchHistory"); history != nullptr && history->is_array()) {
        for (const Json& entry : *history) {
            // Compares the entries kept so far, so items skipped for lacking kind or query do not
            // use up the limit.
            if (settings.searchHistory.size() == kMaxSearchHistory) break;
            const std::optional<std::string> kind = String(entry, "kind");
            const std::optional<std::string> query = String(entry, "query");
            if (!kind || !query) continue;
            settings.searchHistory.push_back({Utf8ToWide(*kind), Utf8ToWide(*query)});
        }
    }

    if (const Json* search = Object(root, "search")) {
        if (const auto matchCase = Bool(*search, "matchCase")) settings.searchMatchCase = *matchCase;
        if (const auto wrap = Bool(*search, "wrapAround")) settings.searchWrapAround = *wrap;
        // The pairs hold pointers to the record's fields, so assigning through field changes
        // settings although the pair itself is a copy.
        for (auto [key, field] : {std::pair{"replaceFind", &settings.replaceFind},
                                  std::pair{"replaceWith", &settings.replaceWith}}) {
            const Json* entry = Object(*search, key);
            if (entry == nullptr) continue;
            const std::optional<std::string> kind = String(*entry, "kind");
            const std::optional<std::string> query = String(*entry, "query");
            // Stricter than the history above, which accepts any kind string: here another kind
            // leaves the field as it was. An empty query is accepted.
            if (kind && query && (*kind == "hex" || *kind == "text")) *field = {Utf8ToWide(*kind), Utf8ToWide(*query)};
        }
    }

    // Assigned without a test, so a missing key passes an empty list on to ParseEncodingFavorites.
    settings.encodingFavorites = ParseEncodingFavorites(Strings(root, "encodingFavorites"));

    ApplyFont(root, settings);
    ApplyAnalysis(root, settings);
}

bool ApplySettingsText(std::string_view text, AppSettings& settings) {
    const std::optional<Json> root = ParseSettingsJson(text);
    if (!root) return false;
    ApplySettingsJson(*root, settings);
    return true;
}

} // namespace ztr
