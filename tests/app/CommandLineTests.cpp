#include "app/CommandLine.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(InitialPathFromCommandLine(nullptr), std::nullopt);
}

TEST(CommandLine, CompareOpensTheFirstFileAndComparesItWithTheSecond) {
    struct Case {
        const wchar_t* line;
        std::optional<std::wstring> open;
        std::optional<std::wstring> compareWith;
    };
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
        EXPECT_EQ(InitialPathFromCommandLine(c.line), c.open);
    }
}

} // namespace
} // namespace ztr
