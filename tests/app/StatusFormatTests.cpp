#include "app/StatusFormat.h"

#include <gtest/gtest.h>

namespace ztr {
namespace {

TEST(StatusFormat, HexOffsetPadsButNeverCuts) {
    struct Case {
        std::uint64_t value;
        unsigned width;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {0, 8, L"00000000"},           {0, 0, L"0"},
        {0xABCDEF, 8, L"00ABCDEF"},    {0xFFFFFFFF, 8, L"FFFFFFFF"},
        {0x100000000ull, 8, L"100000000"}, {0x100000000ull, 16, L"0000000100000000"},
        {~0ull, 16, L"FFFFFFFFFFFFFFFF"}, {0x1F, 0, L"1F"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatHexOffset(c.value, c.width), c.expected) << c.value;
}

} // namespace
} // namespace ztr
