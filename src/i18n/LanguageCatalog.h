#pragma once
// The fixed list of user-interface languages and the rules that map a language setting or a
// Windows language tag onto it. Pure functions, no window code.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ztr {

struct LanguageEntry {
    const wchar_t* tag;      // file name stem of resources\strings\<tag>.txt
    const wchar_t* menuName; // fixed native name shown in the language menu
};

inline constexpr std::size_t kLanguageCount = 15;
// The pseudo-language that follows the Windows display language.
inline constexpr wchar_t kSystemLanguage[] = L"system";
inline constexpr wchar_t kFallbackLanguage[] = L"en-US";

// In menu order (index i has command id 1301 + i).
const std::array<LanguageEntry, kLanguageCount>& LanguageCatalog();

// The catalogue tag equal to tag ignoring case, else the first entry with the same primary subtag.
std::optional<std::wstring> MatchLanguage(std::wstring_view tag);
// A catalogue tag or "system"; also maps the legacy values "English" and "Japanese".
std::wstring NormalizeLanguage(std::wstring_view text);
// The first of the preferred tags (in order) that matches the catalogue; "en-US" when none does.
std::wstring MatchPreferredLanguage(const std::vector<std::wstring>& preferred);

} // namespace ztr
