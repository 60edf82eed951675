/*
 * Builds random but repeatable AppSettings records for round-trip tests. RandomAppSettings draws
 * the fields one after another from the caller's generator and takes its text from
 * RandomSettingsString, which advances the same generator. The order of the draws matters: adding
 * or moving one changes the values that follow it for a given seed.
 */
#pragma once
// Random settings records whose every field survives the file exactly.

#include "i18n/LanguageCatalog.h"
#include "settings/AppSettings.h"

#include <random>
#include <string>

namespace ztr::test {

inline std::wstring RandomSettingsString(std::mt19937& random, bool allowEmpty) {
    // Characters that stress escaping and the tolerant reader, plus BMP and non-BMP text.
    static const std::wstring kPool =
        L"abcXYZ019 \"\\/[]{}:,.#=\t\r\n\b\f\x01\x1F\x7F\u00E9\u00FF\u0416\u65E5\u200B\uFFFD";
    std::uniform_int_distribution<int> length(allowEmpty ? 0 : 1, 24);
    // The upper bound is inclusive, so four choices lie past the pool's last index and select the
    // special pieces below. Some of these add several units, so 24 picks can give a text longer
    // than 24.
    std::uniform_int_distribution<std::size_t> pick(0, kPool.size() + 3);
    std::wstring text;
    for (int i = length(random); i > 0; --i) {
        const std::size_t choice = pick(random);
        if (choice < kPool.size()) {
            text.push_back(kPool[choice]);
        } else if (choice == kPool.size()) {
            text += L"\U0001F600"; // a surrogate pair
        } else if (choice == kPool.size() + 1) {
            text += L"\U0010FFFF";
        } else if (choice == kPool.size() + 2) {
            // Pushed as a single character, because appending a literal would stop at the null and
            // add nothing.
            text.push_back(L'\0');
        } else {
            text += L"\"query\": \"";
        }
    }
    return text;
}

inline AppSettings RandomAppSettings(std::mt19937& random) {
    auto chance = [&random] { return std::uniform_int_distribution<int>(0, 1)(random) == 1; };
    auto below = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };

    AppSettings s;
    s.dataInspectorVisible = chance();
    s.structViewVisible = chance();
    s.overviewVisible = chance();
    s.stringsVisible = chance();
    s.byteArrayFormat = below(2) == 1 ? ByteArrayFormat::Ascii : ByteArrayFormat::Hex;
    s.endian = below(2) == 1 ? ByteOrder::Big : ByteOrder::Little;
    s.numericBase = below(2) == 1 ? NumericBase::Decimal : NumericBase::Hex;
    s.appVersion = RandomSettingsString(random, false);
    s.encoding = static_cast<EncodingId>(below(static_cast<int>(kEncodingCount)));
    for (int i = below(4); i > 0; --i) {
        const auto id = static_cast<EncodingId>(below(static_cast<int>(kEncodingCount)));
        // A repeated id is dropped, not redrawn, so three draws may leave fewer than three
        // favourites.
        if (!IsEncodingFavorite(s.encodingFavorites, id)) s.encodingFavorites.push_back(id);
    }
    s.theme = static_cast<std::uint32_t>(below(4));
    // One value past the catalog's last index stands for the system language.
    const int language = below(static_cast<int>(kLanguageCount) + 1);
    s.language = language == static_cast<int>(kLanguageCount) ? std::wstring(kSystemLanguage)
                                                              : std::wstring(LanguageCatalog()[language].tag);
    s.fontFamily = RandomSettingsString(random, false);
    // Gives 0.25 to 100 in quarter steps, which a float holds exactly; zero is left out because it
    // reads back as the default size.
    s.fontSize = static_cast<float>(1 + below(400)) * 0.25f;
    s.fontBold = chance();
    s.fontItalic = chance();
    for (int i = below(17); i > 0; --i) s.recentFiles.push_back(RandomSettingsString(random, true));
    for (int i = below(17); i > 0; --i) {
        const int kind = below(3);
        s.searchHistory.push_back({kind == 0   ? L"text"
                                   : kind == 1 ? L"hex"
                                               : RandomSettingsString(random, true),
                                   RandomSettingsString(random, true)});
    }
    return s;
}

} // namespace ztr::test
