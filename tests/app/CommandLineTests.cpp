/*
 * Table-driven checks of how the command line is turned into the files to open at start-up. Each
 * row pairs a whole line, program name included, with the result expected from
 * InitialPathFromCommandLine or StartupFilesFromCommandLine. The last test looks one level lower,
 * at SplitCommandLine, and takes its expected values from the system's own CommandLineToArgvW at
 * run time.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

namespace ztr {
namespace {

TEST(CommandLine, TakesOnlyANonEmptyFirstArgument) {
    struct Case {
        const wchar_t* line;
        std::optional<std::wstring> expected;
    };
    const Case cases[] = {
        {L"Zantor.exe", std::nullopt},
        {L"Zantor.exe \"\"", std::nullopt},
        {L"Zantor.exe \"\" C:\\second.bin", std::nullopt},
        {L"Zantor.exe C:\\data.bin", L"C:\\data.bin"},
        {L"\"C:\\Program Files\\Zantor\\Zantor.exe\" \"C:\\my files\\a b.bin\" C:\\ignored.bin",
         L"C:\\my files\\a b.bin"},
        {L"Zantor.exe /help", L"/help"}, // there are no options: anything is a path
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InitialPathFromCommandLine(c.line), c.expected) << testing::PrintToString(std::wstring(c.line));
    }
    // Null stands outside the table because the loop's failure message builds a std::wstring from
    // the line, which needs a real string.
    EXPECT_EQ(InitialPathFromCommandLine(nullptr), std::nullopt);
}

TEST(CommandLine, CompareOpensTheFirstFileAndComparesItWithTheSecond) {
    struct Case {
        const wchar_t* line;
        std::optional<std::wstring> open;
        std::optional<std::wstring> compareWith;
    };
    // Arguments keep their positions: in --compare "" b.bin the empty first file means nothing is
    // opened, and b.bin does not move up into its place.
    const Case cases[] = {
        {L"Zantor.exe --compare a.bin b.bin", L"a.bin", L"b.bin"},
        {L"Zantor.exe --compare \"C:\\my files\\a.bin\" \"C:\\b b.bin\" extra", L"C:\\my files\\a.bin", L"C:\\b b.bin"},
        {L"Zantor.exe --compare a.bin", L"a.bin", std::nullopt}, // nothing to compare with: opened alone
        {L"Zantor.exe --compare a.bin \"\"", L"a.bin", std::nullopt},
        {L"Zantor.exe --compare", std::nullopt, std::nullopt},
        {L"Zantor.exe --compare \"\" b.bin", std::nullopt, std::nullopt},
        {L"Zantor.exe a.bin --compare b.bin", L"a.bin", std::nullopt}, // only first
        {L"Zantor.exe --COMPARE b.bin", L"--COMPARE", std::nullopt},     // the option is spelt one way
    };
    for (const Case& c : cases) {
        const StartupFiles files = StartupFilesFromCommandLine(c.line);
        EXPECT_EQ(files.open, c.open) << testing::PrintToString(std::wstring(c.line));
        EXPECT_EQ(files.compareWith, c.compareWith) << testing::PrintToString(std::wstring(c.line));
        // The single-path function must understand --compare as well: for --compare a.bin b.bin it
        // gives a.bin, not the option.
        EXPECT_EQ(InitialPathFromCommandLine(c.line), c.open);
    }
}

// The program splits its command line itself, so that start-up need not load the shell: the same arguments as the
// shell's own split, quotes, backslashes and blanks included.
TEST(CommandLine, SplitsLikeTheShell) {
    const wchar_t* const lines[] = {
        L"", // the program's own path
        L"Zantor.exe",
        L"Zantor.exe a.bin",
        L"\"C:\\Program Files\\Zantor\\Zantor.exe\" \"C:\\my files\\a b.bin\" tail",
        L"\"C:\\Program Files\\Zantor\\Zantor.exe\"next \t  a\tb  ",
        L"\"unclosed program name",
        L" starts with a blank",
        L"p \"\"",
        L"p \"\" \"\" x",
        L"p a\\\\b c\\ d\\\\",
        L"p \"a\\\\\" b",
        L"p \"a\\\"b\" c",
        L"p a\\\\\\\"b",
        L"p \"C:\\dir with space\\\\\" next",
        L"p \"a\"\"b\" c",
        L"p \"a\"\"\"b\" c",
        L"p a\"\"\"\"b",
        L"p \"\"\"\"\"\"",
        L"p half\"quoted part\"rest x",
        L"p \"unclosed argument with blanks",
        L"p \u00e9t\u00e9 \u65e5\u672c.bin",
    };
    for (const wchar_t* line : lines) {
        int count = 0;
        LPWSTR* argv = CommandLineToArgvW(line, &count);
        ASSERT_NE(argv, nullptr);
        // The strings are copied before LocalFree, since argv and the text it points to share one
        // allocation.
        const std::vector<std::wstring> shell(argv, argv + count);
        LocalFree(argv);
        EXPECT_EQ(SplitCommandLine(line), shell) << testing::PrintToString(std::wstring(line));
    }
}

} // namespace
} // namespace ztr
