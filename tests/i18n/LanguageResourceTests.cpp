// The shipped language files against the keys the program looks up.
#include "TextKeys.h"

#include "encoding/EncodingCatalog.h"
#include "i18n/EmbeddedTexts.h"
#include "i18n/LanguageCatalog.h"
#include "i18n/LanguageFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace ztr {
namespace {

namespace fs = std::filesystem;

const std::set<std::string>& KnownKeys() {
    static const std::set<std::string> keys(test::kTextKeys.begin(), test::kTextKeys.end());
    return keys;
}

TEST(LanguageResourceTest, KeyListHasNoRepeats) { EXPECT_EQ(KnownKeys().size(), test::kTextKeys.size()); }

TEST(LanguageResourceTest, EveryLanguageFileHoldsExactlyTheKnownKeys) {
    for (const LanguageEntry& language : LanguageCatalog()) {
        SCOPED_TRACE(testing::Message() << "language " << fs::path(language.tag).string());
        const fs::path file = fs::path(L"resources") / L"strings" / (std::wstring(language.tag) + L".txt");
        std::wstring text;
        ASSERT_TRUE(ReadLanguageFile(file.wstring(), text)) << "missing " << file.string();

        std::map<std::string, int> seen;
        for (const LanguageFileEntry& entry : ParseLanguageEntries(text)) {
            ++seen[entry.key];
            EXPECT_TRUE(KnownKeys().count(entry.key)) << "unknown key " << entry.key;
            EXPECT_FALSE(entry.text.empty()) << "empty text for " << entry.key;
            EXPECT_EQ(entry.text.find(L'\uFFFD'), std::wstring::npos) << "malformed UTF-8 in " << entry.key;
        }
        for (const auto& [key, count] : seen) EXPECT_EQ(count, 1) << "repeated key " << key;
        for (const std::string& key : KnownKeys()) EXPECT_TRUE(seen.count(key)) << "missing key " << key;
    }
}

TEST(LanguageResourceTest, TheBuiltInTextsAreTheShippedEnglishFile) {
    std::wstring shipped;
    ASSERT_TRUE(ReadLanguageFile((fs::path(L"resources") / L"strings" / L"en-US.txt").wstring(), shipped));
    EXPECT_EQ(DecodeLanguageFileBytes(std::string(EmbeddedFallbackTexts())), shipped);
}

TEST(LanguageResourceTest, EncodingMenuKeysAreKnown) {
    for (std::uint32_t id = 0; id < kEncodingCount; ++id) {
        const EncodingId encoding = static_cast<EncodingId>(id);
        EXPECT_TRUE(KnownKeys().count(EncodingMenuKey(encoding))) << EncodingMenuKey(encoding);
        const std::string group = EncodingLanguageKey(encoding);
        if (!group.empty()) {
            EXPECT_TRUE(KnownKeys().count(EncodingLanguageMenuKey(group))) << EncodingLanguageMenuKey(group);
        }
    }
}

TEST(LanguageResourceTest, EveryDottedKeyInTheSourcesIsKnown) {
    const fs::path sources = fs::path(ZTR_SOURCE_DIR) / "src";
    std::error_code error;
    if (!fs::is_directory(sources, error)) GTEST_SKIP() << "source tree not reachable from here: " << sources.string();

    // A complete quoted key: a known first component and at least one more, no trailing dot.
    const std::regex key(
        "\"((about|app|bookmark|confirm|dialog|error|inspector|menu|status|structview)(\\.[a-z0-9_]+)+)\"");
    std::size_t found = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(sources, error)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        const std::string text = content.str();
        for (std::sregex_iterator it(text.begin(), text.end(), key), end; it != end; ++it) {
            ++found;
            EXPECT_TRUE(KnownKeys().count((*it)[1].str()))
                << "unknown key " << (*it)[1].str() << " in " << entry.path().string();
        }
    }
    EXPECT_GT(found, 0u) << "no key found: the scan itself is broken";
}

} // namespace
} // namespace ztr
