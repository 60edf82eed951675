/*
 * Checks how loosely written language names and tags are brought to one of the catalogue's own
 * tags. Normalising gives a catalogue tag or "system", while matching gives a tag or no value.
 * Choosing from a list of preferences takes the first one that matches and ends at en-US when none
 * does.
 */
#include "i18n/LanguageCatalog.h"
#include "i18n/SystemLanguage.h"

#include <gtest/gtest.h>

#include <set>

namespace ztr {
namespace {

TEST(LanguageCatalogTest, FifteenDistinctTagsInMenuOrder) {
    const auto& catalog = LanguageCatalog();
    std::set<std::wstring> tags;
    for (const LanguageEntry& entry : catalog) tags.insert(entry.tag);
    // A set drops duplicates, so a repeated tag would leave fewer than kLanguageCount.
    EXPECT_EQ(tags.size(), kLanguageCount);
    EXPECT_STREQ(catalog[0].tag, L"en-US");
    EXPECT_STREQ(catalog[1].tag, L"ja-JP");
    EXPECT_STREQ(catalog[8].menuName, L"\uD55C\uAD6D\uC5B4 (Korea)");
    EXPECT_STREQ(catalog[14].tag, L"zh-TW");
}

struct NormalizeCase {
    const wchar_t* input;
    const wchar_t* expected;
};

TEST(LanguageCatalogTest, NormalizeLanguageTable) {
    // zh-TW is matched whole, but zh-HK shares only its primary subtag and lands on zh-CN. An
    // underscore does not separate subtags and leading space is not trimmed, so both of those
    // inputs end as "system".
    const NormalizeCase cases[] = {
        {L"", L"system"},        {L"system", L"system"}, {L"SyStEm", L"system"}, {L"Japanese", L"ja-JP"},
        {L"JAPANESE", L"ja-JP"}, {L"english", L"en-US"}, {L"xx-YY", L"system"},  {L"de", L"de-DE"},
        {L"en-GB", L"en-US"},    {L"zh-HK", L"zh-CN"},   {L"zh-TW", L"zh-TW"},   {L"ZH-tw", L"zh-TW"},
        {L"pt-PT", L"pt-BR"},    {L"ja", L"ja-JP"},      {L"uk-UA", L"uk-UA"},   {L"be", L"be-BY"},
        {L"en_US", L"system"},   {L" de-DE", L"system"}, {L"-", L"system"},
    };
    for (const NormalizeCase& c : cases) EXPECT_EQ(NormalizeLanguage(c.input), c.expected) << "input: " << c.input;
}

TEST(LanguageCatalogTest, MatchLanguagePrefersExactTagOverPrimarySubtag) {
    EXPECT_EQ(MatchLanguage(L"zh-tw"), L"zh-TW");
    EXPECT_EQ(MatchLanguage(L"zh"), L"zh-CN");
    EXPECT_EQ(MatchLanguage(L"fr-CA"), L"fr-FR");
    EXPECT_FALSE(MatchLanguage(L"nl-NL").has_value());
    EXPECT_FALSE(MatchLanguage(L"").has_value());
}

TEST(LanguageCatalogTest, PreferredLanguagesTakeTheFirstThatMatches) {
    EXPECT_EQ(MatchPreferredLanguage({L"fr-CA", L"en-US"}), L"fr-FR");
    EXPECT_EQ(MatchPreferredLanguage({L"nl-NL", L"ko-KR"}), L"ko-KR");
    EXPECT_EQ(MatchPreferredLanguage({L"nl-NL", L"sv-SE"}), L"en-US");
    EXPECT_EQ(MatchPreferredLanguage({}), L"en-US");
}

TEST(LanguageCatalogTest, SystemLanguageIsACatalogueTag) {
    const std::wstring tag = ResolveSystemLanguage();
    // A catalogue tag matches itself. A tag outside the catalogue such as fr-CA would come back as
    // fr-FR and fail here.
    EXPECT_EQ(MatchLanguage(tag), tag);
}

} // namespace
} // namespace ztr
