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

} // namespace
} // namespace ztr
