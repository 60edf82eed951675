/*
 * Maps language settings and Windows tags onto a fixed list of tags. MatchLanguage does the
 * matching; NormalizeLanguage puts the "system" value and two older names in front of it, and
 * MatchPreferredLanguage applies it to a list of candidates. A match comes back in the catalogue's
 * own spelling, not the caller's, so results can be compared with plain equality.
 */
#include "i18n/LanguageCatalog.h"

namespace ztr {
namespace {

// Folds only A to Z and ignores the locale, which suffices because language tags are ASCII.
wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

std::wstring_view PrimarySubtag(std::wstring_view tag) {
    const std::size_t hyphen = tag.find(L'-');
    return hyphen == std::wstring_view::npos ? tag : tag.substr(0, hyphen);
}

} // namespace

const std::array<LanguageEntry, kLanguageCount>& LanguageCatalog() {
    // The order also decides matches by primary subtag: a bare "zh" gives zh-CN because that entry
    // stands before zh-TW.
    static const std::array<LanguageEntry, kLanguageCount> catalog{{
        {L"en-US", L"English"},
        {L"ja-JP", L"\u65E5\u672C\u8A9E (Japanese)"},
        {L"be-BY", L"\u0411\u0435\u043B\u0430\u0440\u0443\u0441\u043A\u0430\u044F (Belarusian)"},
        {L"de-DE", L"Deutsch (German)"},
        {L"es-ES", L"Espa\u00F1ol (Spanish)"},
        {L"fr-FR", L"Fran\u00E7ais (French)"},
        {L"hu-HU", L"Magyar (Hungarian)"},
        {L"it-IT", L"Italiano (Italian)"},
        {L"ko-KR", L"\uD55C\uAD6D\uC5B4 (Korea)"},
        {L"pl-PL", L"Polski (Polish)"},
        {L"pt-BR", L"Portugu\u00EAs (Portuguese)"},
        {L"ru-RU", L"\u0420\u0443\u0441\u0441\u043A\u0438\u0439 (Russian)"},
        {L"uk-UA", L"\u0423\u043A\u0440\u0430\u0457\u043D\u0441\u044C\u043A\u0430 (Ukrainian)"},
        {L"zh-CN", L"\u7B80\u4F53\u4E2D\u6587 (Simplified Chinese)"},
        {L"zh-TW", L"\u7E41\u9AD4\u4E2D\u6587 (Traditional Chinese)"},
    }};
    return catalog;
}

std::optional<std::wstring> MatchLanguage(std::wstring_view tag) {
    for (const LanguageEntry& entry : LanguageCatalog()) {
        if (EqualsIgnoringCase(entry.tag, tag)) return std::wstring(entry.tag);
    }
    // Starts only after the whole list has failed the exact test; in a single combined pass
    // "zh-TW" would already stop at zh-CN. Here "de-AT" gives de-DE.
    const std::wstring_view primary = PrimarySubtag(tag);
    for (const LanguageEntry& entry : LanguageCatalog()) {
        if (EqualsIgnoringCase(PrimarySubtag(entry.tag), primary)) return std::wstring(entry.tag);
    }
    return std::nullopt;
}

std::wstring NormalizeLanguage(std::wstring_view text) {
    if (text.empty() || EqualsIgnoringCase(text, kSystemLanguage)) return kSystemLanguage;
    // Values written by older versions of the program.
    if (EqualsIgnoringCase(text, L"English")) return L"en-US";
    if (EqualsIgnoringCase(text, L"Japanese")) return L"ja-JP";
    // Unknown text is not an error: it falls back to following the system.
    return MatchLanguage(text).value_or(kSystemLanguage);
}

// The caller's order outranks the catalogue's: "nl-NL" then "fr-CA" gives fr-FR, since the first
// has no entry.
std::wstring MatchPreferredLanguage(const std::vector<std::wstring>& preferred) {
    for (const std::wstring& tag : preferred) {
        if (std::optional<std::wstring> match = MatchLanguage(tag)) return *match;
    }
    return kFallbackLanguage;
}

} // namespace ztr
