#include "settings/SettingsText.h"

#include "i18n/LanguageCatalog.h"
#include "settings/SettingsJson.h"
#include "settings/Utf8Text.h"

#include <charconv>
#include <cmath>

namespace ztr {
namespace {

const char* Bool(bool value) { return value ? "true" : "false"; }

std::string Quoted(std::wstring_view text) { return '"' + EscapeJsonBytes(WideToUtf8(text)) + '"'; }

std::string JoinRecentFiles(const std::vector<std::wstring>& files) {
    std::string text;
    for (const std::wstring& file : files) {
        if (!text.empty()) text += ", ";
        text += Quoted(file);
    }
    return text;
}

std::string JoinHistory(const std::vector<SearchHistoryEntry>& history) {
    std::string text;
    for (const SearchHistoryEntry& entry : history) {
        if (!text.empty()) text += ", ";
        text += "{\"kind\": " + Quoted(entry.kind) + ", \"query\": " + Quoted(entry.query) + "}";
    }
    return text;
}

EncodingSettingObject ReadEncodingObject(std::string_view text) {
    EncodingSettingObject object;
    const std::optional<std::size_t> brace = LookupObject(text, "encoding");
    if (!brace) return object;
    object.present = true;
    object.kind = LookupString(text, "kind", *brace);
    object.common = LookupString(text, "common", *brace);
    if (const std::optional<std::size_t> charset = LookupObject(text, "charset", *brace)) {
        object.charsetLanguage = LookupString(text, "language", *charset).value_or("");
        object.charsetCode = LookupString(text, "code", *charset).value_or("");
    }
    return object;
}

void ApplyFont(std::string_view text, AppSettings& settings) {
    // The font members are searched from the "font" key itself.
    const std::optional<std::size_t> afterKey = FindQuotedKey(text, "font");
    if (!afterKey) return;
    const std::size_t from = *afterKey;
    if (const auto family = LookupString(text, "family", from); family && !family->empty()) {
        settings.fontFamily = Utf8ToWide(*family);
    }
    if (const auto size = LookupNumber(text, "size", from); size && *size > 0.0f) settings.fontSize = *size;
    if (const auto bold = LookupBool(text, "bold", from)) settings.fontBold = *bold;
    if (const auto italic = LookupBool(text, "italic", from)) settings.fontItalic = *italic;
}

void ApplyAnalysis(std::string_view text, AppSettings& settings) {
    const std::optional<std::size_t> analysis = LookupObject(text, "analysis");
    if (!analysis) return;
    if (const auto inspector = LookupObject(text, "dataInspector", *analysis)) {
        if (const auto visible = LookupBool(text, "visible", *inspector)) settings.dataInspectorVisible = *visible;
    }
    if (const auto structView = LookupObject(text, "structView", *analysis)) {
        if (const auto visible = LookupBool(text, "visible", *structView)) settings.structViewVisible = *visible;
        if (const auto format = LookupString(text, "byteArrayFormat", *structView)) {
            settings.byteArrayFormat = *format == "ascii" ? 1 : 0;
        }
        if (const auto endian = LookupString(text, "endian", *structView)) settings.endian = *endian == "big" ? 1 : 0;
        if (const auto base = LookupString(text, "numericBase", *structView)) {
            settings.numericBase = *base == "dec" ? 1 : 0;
        }
    }
}

} // namespace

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
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(size), std::chars_format::general, 6);
    if (error != std::errc()) return "12";
    return std::string(buffer, end);
}

std::string FormatSettingsText(const AppSettings& settings) {
    const std::string language = WideToUtf8(NormalizeLanguage(settings.language));
    std::string text;
    text.reserve(1024);
    text += "{\r\n";
    text += "  \"appVersion\": " + Quoted(settings.appVersion) + ",\r\n";
    text += "  \"encoding\": {\r\n";
    text += FormatEncodingSettingMembers(settings.encoding);
    text += "  },\r\n";
    text += "  \"encodingFavorites\": [" + FormatEncodingFavorites(settings.encodingFavorites) + "],\r\n";
    text += std::string("  \"theme\": \"") + ThemeName(settings.theme) + "\",\r\n";
    text += "  \"language\": \"" + language + "\",\r\n";
    text += std::string("  \"highlightChanges\": ") + Bool(settings.highlightChanges) + ",\r\n";
    text += "  \"font\": {\r\n";
    text += "    \"family\": " + Quoted(settings.fontFamily) + ",\r\n";
    text += "    \"size\": " + FormatFontSize(settings.fontSize) + ",\r\n";
    text += std::string("    \"bold\": ") + Bool(settings.fontBold) + ",\r\n";
    text += std::string("    \"italic\": ") + Bool(settings.fontItalic) + "\r\n";
    text += "  },\r\n";
    text += "  \"analysis\": {\r\n";
    text += "    \"dataInspector\": {\r\n";
    text += std::string("      \"visible\": ") + Bool(settings.dataInspectorVisible) + "\r\n";
    text += "    },\r\n";
    text += "    \"structView\": {\r\n";
    text += std::string("      \"visible\": ") + Bool(settings.structViewVisible) + ",\r\n";
    text +=
        std::string("      \"byteArrayFormat\": \"") + (settings.byteArrayFormat == 1 ? "ascii" : "hex") + "\",\r\n";
    text += std::string("      \"endian\": \"") + (settings.endian == 1 ? "big" : "little") + "\",\r\n";
    text += std::string("      \"numericBase\": \"") + (settings.numericBase == 1 ? "dec" : "hex") + "\"\r\n";
    text += "    }\r\n";
    text += "  },\r\n";
    text += "  \"recentFiles\": [" + JoinRecentFiles(settings.recentFiles) + "],\r\n";
    text += "  \"searchHistory\": [" + JoinHistory(settings.searchHistory) + "],\r\n";
    text += "  \"search\": {\r\n";
    text += std::string("    \"matchCase\": ") + Bool(settings.searchMatchCase) + ",\r\n";
    text += std::string("    \"wrapAround\": ") + Bool(settings.searchWrapAround) + "\r\n";
    text += "  }\r\n";
    text += "}\r\n";
    return text;
}

void ApplySettingsText(std::string_view text, AppSettings& settings) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    if (const std::optional<EncodingId> encoding = ParseEncodingSetting(ReadEncodingObject(text))) {
        settings.encoding = *encoding;
    }
    if (const auto version = LookupString(text, "appVersion"); version && !version->empty()) {
        settings.appVersion = Utf8ToWide(*version);
    }
    if (const auto theme = LookupString(text, "theme"); theme && !theme->empty()) {
        settings.theme = ParseThemeName(*theme);
    }
    // Top level only: the charset form of "encoding" has a "language" member of its own.
    if (const auto language = LookupTopLevelString(text, "language"); language && !language->empty()) {
        settings.language = NormalizeLanguage(Utf8ToWide(*language));
    }

    if (const auto highlight = LookupBool(text, "highlightChanges")) settings.highlightChanges = *highlight;

    settings.recentFiles.clear();
    for (const std::string& file : LookupStringArray(text, "recentFiles")) {
        if (settings.recentFiles.size() == kMaxRecentFiles) break;
        settings.recentFiles.push_back(Utf8ToWide(file));
    }

    settings.searchHistory.clear();
    for (const std::string_view object : LookupObjectArray(text, "searchHistory")) {
        if (settings.searchHistory.size() == kMaxSearchHistory) break;
        const std::optional<std::string> kind = LookupString(object, "kind");
        const std::optional<std::string> query = LookupString(object, "query");
        if (!kind || !query) continue;
        settings.searchHistory.push_back({Utf8ToWide(*kind), Utf8ToWide(*query)});
    }

    if (const std::optional<std::size_t> search = LookupObject(text, "search")) {
        if (const auto matchCase = LookupBool(text, "matchCase", *search)) settings.searchMatchCase = *matchCase;
        if (const auto wrap = LookupBool(text, "wrapAround", *search)) settings.searchWrapAround = *wrap;
    }

    settings.encodingFavorites = ParseEncodingFavorites(LookupLiteralStringArray(text, "encodingFavorites"));

    ApplyFont(text, settings);
    ApplyAnalysis(text, settings);
}

} // namespace ztr
