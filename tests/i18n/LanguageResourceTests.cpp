// The shipped language files: the keys the sources use against the English file, and every other
// language against the English file.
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

// The path is relative, so these tests depend on being run from a directory that holds
// "resources".
fs::path LanguageFilePath(const std::wstring& tag) { return fs::path(L"resources") / L"strings" / (tag + L".txt"); }

// The keys of the English file, which every other language must hold too.
const std::set<std::string>& KnownKeys() {
    // Filled at the first call and shared by the tests after it. If the English file cannot be
    // read the set stays empty, which is why callers check its size before they rely on it.
    static const std::set<std::string> keys = [] {
        std::set<std::string> found;
        std::wstring text;
        if (ReadLanguageFile(LanguageFilePath(kFallbackLanguage).wstring(), text))
            for (const LanguageFileEntry& entry : ParseLanguageEntries(text)) found.insert(entry.key);
        return found;
    }();
    return keys;
}

TEST(LanguageResourceTest, TheEnglishFileHoldsKeys) { EXPECT_GT(KnownKeys().size(), 100u); }

TEST(LanguageResourceTest, EveryLanguageFileHoldsExactlyTheEnglishKeys) {
    // With an empty key set, each key of each language would be reported as unknown, hiding the
    // real cause.
    ASSERT_FALSE(KnownKeys().empty());
    for (const LanguageEntry& language : LanguageCatalog()) {
        SCOPED_TRACE(testing::Message() << "language " << fs::path(language.tag).string());
        const fs::path file = LanguageFilePath(language.tag);
        std::wstring text;
        ASSERT_TRUE(ReadLanguageFile(file.wstring(), text)) << "missing " << file.string();

        std::map<std::string, int> seen;
        // Goes through the entries, not the map, because the map keeps just the first text of a
        // repeated key and the count below could not exceed one.
        for (const LanguageFileEntry& entry : ParseLanguageEntries(text)) {
            ++seen[entry.key];
            EXPECT_TRUE(KnownKeys().count(entry.key)) << "key not in the English file: " << entry.key;
            EXPECT_FALSE(entry.text.empty()) << "empty text for " << entry.key;
            // The decoder puts U+FFFD in place of malformed bytes, so finding it in a text points
            // to a badly encoded file.
            EXPECT_EQ(entry.text.find(L'\uFFFD'), std::wstring::npos) << "malformed UTF-8 in " << entry.key;
        }
        for (const auto& [key, count] : seen) EXPECT_EQ(count, 1) << "repeated key " << key;
        for (const std::string& key : KnownKeys()) EXPECT_TRUE(seen.count(key)) << "missing key " << key;
    }
}

TEST(LanguageResourceTest, TheBuiltInTextsAreTheShippedEnglishFile) {
    std::wstring shipped;
    ASSERT_TRUE(ReadLanguageFile((fs::path(L"resources") / L"strings" / L"en-US.txt").wstring(), shipped));
    // Both sides are whole decoded files, so a difference in a comment or in spacing fails as well
    // as one in a text. After a change to en-US.txt the built-in copy has to follow.
    EXPECT_EQ(DecodeLanguageFileBytes(std::string(EmbeddedFallbackTexts())), shipped);
}

TEST(LanguageResourceTest, EncodingMenuKeysAreKnown) {
    // The cast relies on the encoding ids running without gaps from 0 to kEncodingCount - 1.
    for (std::uint32_t id = 0; id < kEncodingCount; ++id) {
        const EncodingId encoding = static_cast<EncodingId>(id);
        EXPECT_TRUE(KnownKeys().count(EncodingMenuKey(encoding))) << EncodingMenuKey(encoding);
        const std::string group = EncodingLanguageKey(encoding);
        // An encoding with an empty group has no group key to look for.
        if (!group.empty()) {
            EXPECT_TRUE(KnownKeys().count(EncodingLanguageMenuKey(group))) << EncodingLanguageMenuKey(group);
        }
    }
}

// Every key the sources name, as a complete quoted literal: the texts they look up, the command table's
// menu texts. A key is a dotted literal whose first part begins some key of the English file.
TEST(LanguageResourceTest, EveryDottedKeyInTheSourcesIsKnown) {
    const fs::path sources = fs::path(ZTR_SOURCE_DIR) / "src";
    std::error_code error;
    // The source path is fixed when the tests are built, so a run on another machine may not find
    // it and skips.
    if (!fs::is_directory(sources, error)) GTEST_SKIP() << "source tree not reachable from here: " << sources.string();

    std::set<std::string> firstParts;
    // "menu.file.open" gives "menu". These first parts separate text keys from other dotted
    // literals.
    for (const std::string& key : KnownKeys()) firstParts.insert(key.substr(0, key.find('.')));
    ASSERT_GT(firstParts.size(), 3u);
    // For "menu.file.open" group 1 is "menu" and group 2 is ".file.open". Both quotes must be
    // there, so a fragment that ends in a dot, to be completed at run time, is not taken for a
    // key.
    const std::regex literal("\"([a-z][a-z0-9_]*)((\\.[a-z0-9_]+)+)\"");
    std::size_t found = 0;
    // If the directory cannot be opened, the error code form gives an empty loop, and the count at
    // the end reports it.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(sources, error)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        const std::string text = content.str();
        for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
            // A file name such as "kernel32.dll" also fits the pattern; it is passed over unless
            // its first part begins a key.
            if (!firstParts.count((*it)[1].str())) continue;
            const std::string key = (*it)[1].str() + (*it)[2].str();
            ++found;
            EXPECT_TRUE(KnownKeys().count(key)) << "key not in the English file: " << key << " in "
                                                << entry.path().string();
        }
    }
    // The menus alone name more than a hundred.
    EXPECT_GT(found, 100u) << "too few keys found: the scan itself is broken";
}

} // namespace
} // namespace ztr
