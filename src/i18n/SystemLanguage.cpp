/*
 * Reads the user's preferred UI languages from Windows and lets the catalogue matcher choose one,
 * keeping nothing between calls.
 */
#include "i18n/SystemLanguage.h"

#include "i18n/LanguageCatalog.h"

#include <windows.h>

#include <algorithm>

namespace ztr {

std::vector<std::wstring> PreferredUiLanguages() {
    ULONG count = 0;
    ULONG length = 0;
    // With no buffer the call only reports the length needed, counted in characters including the
    // closing NULs.
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &length) || length == 0) return {};
    std::wstring buffer(length, L'\0');
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, buffer.data(), &length)) return {};
    buffer.resize(std::min<std::size_t>(length, buffer.size()));

    // A double-NUL-terminated list of tags.
    std::vector<std::wstring> tags;
    std::size_t start = 0;
    while (start < buffer.size()) {
        const std::size_t end = buffer.find(L'\0', start);
        const std::size_t stop = end == std::wstring::npos ? buffer.size() : end;
        // An empty tag is the end of the list: "de", NUL, "en", NUL, NUL stops at index 6.
        if (stop == start) break;
        tags.emplace_back(buffer, start, stop - start);
        start = stop + 1;
    }
    return tags;
}

std::wstring ResolveSystemLanguage() { return MatchPreferredLanguage(PreferredUiLanguages()); }

} // namespace ztr
