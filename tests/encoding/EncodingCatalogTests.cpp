/*
 * Checks the catalog of sixteen encodings: the names, menu keys, code pages and command numbers of
 * its entries, and the parsing that leads from a name back to an entry. Settings are tested as
 * parsed objects, which the helpers Common and Charset build in their two forms, and as the text
 * written for them. Lenient and strict lookups are told apart: an unknown plain name falls back to
 * ASCII, while a malformed settings object gives no value. The favorites tests run a single list
 * through a sequence of changes, so their order matters.
 */
#include "encoding/EncodingCatalog.h"

#include <gtest/gtest.h>

namespace ztr {
namespace {

// Builds a setting of the plain form, leaving the charset fields at their defaults. Tests that
// need a broken object start from this complete one and take a part away.
EncodingSettingObject Common(const char* common) {
    EncodingSettingObject object;
    object.present = true;
    object.kind = "common";
    object.common = common;
    return object;
}

// Builds a setting of the language and code form, with the common name left unset. The kind is a
// parameter so that tests can also pass other spellings or an unknown kind.
EncodingSettingObject Charset(const char* kind, const char* language, const char* code) {
    EncodingSettingObject object;
    object.present = true;
    object.kind = kind;
    object.charsetLanguage = language;
    object.charsetCode = code;
    return object;
}

TEST(EncodingCatalog, NamesOfEveryEntry) {
    struct Row {
        EncodingId id;
        const wchar_t* display;
        const char* settingsName;
        const char* language;
        const char* menuKey;
        std::uint32_t codePage;
    };
    // The language is empty for the four entries that have no charset form. A code page of 0 marks
    // ASCII and the two UTF-16 entries, while UTF-8 has 65001.
    const Row rows[] = {
        {EncodingId::Ascii, L"ASCII", "ascii", "", "menu.view.encoding.ascii", 0},
        {EncodingId::Utf8, L"UTF-8", "utf8", "", "menu.view.encoding.utf8", 65001},
        {EncodingId::Utf16Le, L"UTF-16 LE", "utf16le", "", "menu.view.encoding.utf16le", 0},
        {EncodingId::Utf16Be, L"UTF-16 BE", "utf16be", "", "menu.view.encoding.utf16be", 0},
        {EncodingId::ShiftJis, L"Shift_JIS", "cp932", "japanese", "menu.view.encoding.shiftjis", 932},
        {EncodingId::Windows949, L"Windows-949", "cp949", "korean", "menu.view.encoding.windows949", 949},
        {EncodingId::EucKr, L"EUC-KR", "euc-kr", "korean", "menu.view.encoding.euckr", 51949},
        {EncodingId::Big5, L"Big5", "big5", "chinese", "menu.view.encoding.big5", 950},
        {EncodingId::Gbk, L"GBK", "gbk", "chinese", "menu.view.encoding.gbk", 936},
        {EncodingId::Tis620, L"TIS-620", "tis-620", "thai", "menu.view.encoding.tis620", 874},
        {EncodingId::Windows1258, L"Windows-1258", "windows-1258", "vietnamese", "menu.view.encoding.windows1258",
         1258},
        {EncodingId::IsciiDevanagari, L"ISCII (Devanagari)", "iscii-devanagari", "indic",
         "menu.view.encoding.iscii_devanagari", 57002},
        {EncodingId::Windows1250, L"Windows-1250", "windows-1250", "eastern-european", "menu.view.encoding.windows1250",
         1250},
        {EncodingId::Windows1251, L"Windows-1251", "windows-1251", "cyrillic", "menu.view.encoding.windows1251", 1251},
        {EncodingId::Windows1253, L"Windows-1253", "windows-1253", "greek", "menu.view.encoding.windows1253", 1253},
        {EncodingId::Windows1252, L"Windows-1252", "windows-1252", "western", "menu.view.encoding.windows1252", 1252},
    };
    for (const Row& row : rows) {
        // The enum value itself enters two expectations below. Values 0 to 3 have an empty code
        // name, and later ones reuse the settings name. The menu command is 1007 plus the value,
        // so 14 gives 1021, except that 15 gives 1100. Reordering the enum would break both.
        const auto n = static_cast<std::uint32_t>(row.id);
        SCOPED_TRACE(n);
        EXPECT_EQ(EncodingDisplayName(row.id), row.display);
        EXPECT_EQ(EncodingSettingsName(row.id), row.settingsName);
        EXPECT_EQ(EncodingLanguageKey(row.id), row.language);
        EXPECT_EQ(EncodingCodeName(row.id), n < 4 ? "" : row.settingsName);
        EXPECT_EQ(EncodingMenuKey(row.id), row.menuKey);
        EXPECT_EQ(EncodingCodePage(row.id), row.codePage);
        // Windows-1252 came after the fifteen: its command could not follow theirs.
        EXPECT_EQ(EncodingMenuCommandId(row.id), n == 15 ? 1100u : 1007 + n);
        EXPECT_TRUE(EncodingHasCommand(row.id));
        // Every settings name reads back as its own entry.
        EXPECT_EQ(ParseEncodingName(row.settingsName), row.id);
    }
    // 16 is the first value past the catalog. Its display name falls back to ASCII, but the
    // language and code are empty and it has no command, so the display name alone does not show
    // that an entry exists.
    const auto outside = static_cast<EncodingId>(16);
    EXPECT_EQ(EncodingDisplayName(outside), L"ASCII");
    EXPECT_EQ(EncodingLanguageKey(outside), "");
    EXPECT_EQ(EncodingCodeName(outside), "");
    EXPECT_FALSE(EncodingHasCommand(outside));
    EXPECT_EQ(EncodingFavoriteLabel(EncodingId::Big5), L"\u2605 Big5");
    // Menu keys use an underscore where the language key has a hyphen. An unknown language gives
    // an empty key, not one built from its name.
    EXPECT_EQ(EncodingLanguageMenuKey("eastern-european"), "menu.view.encoding.eastern_european");
    EXPECT_EQ(EncodingLanguageMenuKey("indic"), "menu.view.encoding.indic");
    EXPECT_EQ(EncodingLanguageMenuKey("klingon"), "");
}

TEST(EncodingCatalog, NormalizeAndParseNames) {
    // Normalizing lowers the case and drops punctuation and spaces, so different spellings of one
    // name meet in the same token.
    EXPECT_EQ(NormalizeEncodingToken("Shift_JIS"), "shiftjis");
    EXPECT_EQ(NormalizeEncodingToken("ISO-8859-11"), "iso885911");
    EXPECT_EQ(NormalizeEncodingToken("Eastern-European"), "easterneuropean");
    EXPECT_EQ(NormalizeEncodingToken("\xC3\xA9u c-k r"), "uckr"); // non-ASCII bytes are dropped

    // Names are matched after normalizing: "utf-16 LE" becomes "utf16le". Several aliases may lead
    // to one entry, as ISO-8859-11 and windows-874 both do for TIS-620. Unknown names and the
    // empty string give ASCII, so a result of ASCII does not prove that the name was recognized.
    const std::pair<const char*, EncodingId> cases[] = {
        {"UTF-8", EncodingId::Utf8},
        {"utf-16 LE", EncodingId::Utf16Le},
        {"Windows-31J", EncodingId::ShiftJis},
        {"SJIS", EncodingId::ShiftJis},
        {"windows-31k", EncodingId::Windows949},
        {"EUC_KR", EncodingId::EucKr},
        {"CP936", EncodingId::Gbk},
        {"ISO-8859-11", EncodingId::Tis620},
        {"windows-874", EncodingId::Tis620},
        {"CP1258", EncodingId::Windows1258},
        {"ISCII-91 Devanagari", EncodingId::IsciiDevanagari},
        {"cp1250", EncodingId::Windows1250},
        {"latin1", EncodingId::Ascii},
        {"", EncodingId::Ascii},
        {"ascii", EncodingId::Ascii},
        {"utf-32", EncodingId::Ascii},
    };
    for (const auto& [name, id] : cases) EXPECT_EQ(ParseEncodingName(name), id) << name;
}

TEST(EncodingCatalog, ReadsEncodingSetting) {
    // The two forms treat bad input differently. An unknown common name still yields ASCII, but in
    // the charset form the code must belong to the stated language: cp932 is a Japanese code, so
    // under "chinese" it gives no value. The kind and the language are compared in normalized
    // form, which lets "Char-Set" and "Eastern-European" through.
    const struct {
        EncodingSettingObject object;
        std::optional<EncodingId> expected;
    } cases[] = {
        {Common("Shift_JIS"), EncodingId::ShiftJis},
        {Common("latin1"), EncodingId::Ascii},
        {Common("iscii"), EncodingId::IsciiDevanagari}, // common accepts charset aliases too
        {Charset("Char-Set", "Japanese", "Windows-31J"), EncodingId::ShiftJis},
        {Charset("charset", "chinese", "cp932"), std::nullopt},
        {Charset("charset", "korean", "windows-31k"), EncodingId::Windows949},
        {Charset("charset", "korean", "EUC-KR"), EncodingId::EucKr},
        {Charset("charset", "Eastern-European", "cp1250"), EncodingId::Windows1250},
        {Charset("charset", "", "utf8"), std::nullopt}, // no charset form for 0-3
        {Charset("charset", "japanese", ""), std::nullopt},
        {Charset("other", "japanese", "sjis"), std::nullopt},
    };
    for (const auto& c : cases) {
        // The kind and common name are optional and may be unset, hence the empty defaults in the
        // message.
        EXPECT_EQ(ParseEncodingSetting(c.object), c.expected)
            << c.object.kind.value_or("") << " " << c.object.common.value_or("") << " " << c.object.charsetLanguage
            << "/" << c.object.charsetCode;
    }

    // Each of the three objects below starts complete and loses one part, so that part alone
    // accounts for the missing result.
    EncodingSettingObject noKind = Common("utf8");
    noKind.kind.reset();
    EXPECT_EQ(ParseEncodingSetting(noKind), std::nullopt);
    EncodingSettingObject noCommon = Common("utf8");
    noCommon.common.reset();
    EXPECT_EQ(ParseEncodingSetting(noCommon), std::nullopt);
    EncodingSettingObject absent = Common("utf8");
    // The kind and name are still filled in here, but an object not marked present is ignored
    // regardless of them.
    absent.present = false;
    EXPECT_EQ(ParseEncodingSetting(absent), std::nullopt);
}

TEST(EncodingCatalog, WritesEncodingSettingThatReadsBack) {
    // The output holds just the members, indented and with CRLF line ends. The surrounding braces
    // are not part of it.
    EXPECT_EQ(FormatEncodingSettingMembers(EncodingId::Utf16Be),
              "    \"kind\": \"common\",\r\n    \"common\": \"utf16be\"\r\n");
    EXPECT_EQ(FormatEncodingSettingMembers(EncodingId::Windows1251),
              "    \"kind\": \"charset\",\r\n    \"charset\": {\r\n      \"language\": \"cyrillic\",\r\n"
              "      \"code\": \"windows-1251\"\r\n    }\r\n");
    // Each entry is rebuilt from its catalog names, not by parsing the text checked above. Values
    // 0 to 3 must use the common form because they have no language or code; the rest use the
    // charset form.
    for (std::uint32_t n = 0; n < kEncodingCount; ++n) {
        const auto id = static_cast<EncodingId>(n);
        const EncodingSettingObject object =
            n < 4 ? Common(EncodingCommonName(id).c_str())
                  : Charset("charset", EncodingLanguageKey(id).c_str(), EncodingCodeName(id).c_str());
        EXPECT_EQ(ParseEncodingSetting(object), id) << n;
    }
}

TEST(EncodingCatalog, Favorites) {
    // The second spelling of UTF-8 is dropped as a duplicate and takes no place. The next two
    // names fill the list to three, and big5 is cut off.
    EXPECT_EQ(ParseEncodingFavorites({"utf8", "UTF-8", "cp949", "sjis", "big5"}),
              (std::vector{EncodingId::Utf8, EncodingId::Windows949, EncodingId::ShiftJis}));
    // The unknown name does not add an entry of its own beside the ASCII that was asked for.
    EXPECT_EQ(ParseEncodingFavorites({"klingon", "ascii"}), (std::vector{EncodingId::Ascii}));
    EXPECT_TRUE(ParseEncodingFavorites({}).empty());
    // The names are quoted and joined by a comma and a space, without brackets, so an empty list
    // gives an empty string.
    EXPECT_EQ(FormatEncodingFavorites({EncodingId::Utf8, EncodingId::EucKr}), "\"utf8\", \"euc-kr\"");
    EXPECT_EQ(FormatEncodingFavorites({}), "");

    std::vector<EncodingId> list;
    // An empty list has nothing to clear or remove, and the calls report this with false.
    EXPECT_FALSE(CanClearEncodingFavorites(list));
    EXPECT_FALSE(RemoveEncodingFavorite(list, EncodingId::Gbk));
    // The result tells whether the list changed: the first call adds the entry, and repeating it
    // returns false.
    EXPECT_TRUE(AddEncodingFavorite(list, EncodingId::Gbk));
    EXPECT_FALSE(AddEncodingFavorite(list, EncodingId::Gbk)); // already there
    EXPECT_TRUE(AddEncodingFavorite(list, EncodingId::Utf8));
    EXPECT_TRUE(AddEncodingFavorite(list, EncodingId::Big5));
    EXPECT_FALSE(CanAddEncodingFavorite(list, EncodingId::Tis620)); // full, even for a new entry
    EXPECT_FALSE(AddEncodingFavorite(list, EncodingId::Tis620));
    // Entries stay in the order they were added, and the refused calls have left no trace.
    EXPECT_EQ(list, (std::vector{EncodingId::Gbk, EncodingId::Utf8, EncodingId::Big5}));
    EXPECT_TRUE(CanRemoveEncodingFavorite(list, EncodingId::Utf8));
    // Removing the middle entry closes the gap and keeps the order of the other two.
    EXPECT_TRUE(RemoveEncodingFavorite(list, EncodingId::Utf8));
    EXPECT_EQ(list, (std::vector{EncodingId::Gbk, EncodingId::Big5}));
    EXPECT_TRUE(ClearEncodingFavorites(list));
    EXPECT_TRUE(list.empty());
}

} // namespace
} // namespace ztr
