// The fallback fonts are attached to a text format only when a text might need them: what a rasteriser draws
// must not depend on the order in which it was asked.
#include "ui/TextRasterizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ztr {
namespace {

const TextStyle kMono{L"Consolas", 16.0f, false, false};

bool SameSprite(const TextSprite& a, const TextSprite& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height &&
           a.coverage == b.coverage;
}

// Texts a font lacks, rasterised first by a fresh rasteriser and after plain ASCII by another.
TEST(TextRasterizerFallback, TextsAfterPlainAsciiDrawAsTheyDoFirst) {
    const std::vector<std::wstring> samples = {L"\u4E2D", L"\u3042\u3044", L"\uD55C", L"\u00E9t\u00E9", L"\u2592"};
    for (const std::wstring& sample : samples) {
        TextRasterizer first;
        ASSERT_TRUE(first.SetStyle(kMono, 96));
        const TextSprite fresh = first.Sprite(sample);

        TextRasterizer later;
        ASSERT_TRUE(later.SetStyle(kMono, 96));
        EXPECT_GT(later.MeasureWidth(L"0"), 0.0f);
        EXPECT_FALSE(later.Sprite(L"4D 5A").Empty());
        const TextSprite after = later.Sprite(sample);
        EXPECT_FALSE(after.Empty()) << "U+" << std::hex << static_cast<unsigned>(sample[0]);
        EXPECT_TRUE(SameSprite(fresh, after)) << "U+" << std::hex << static_cast<unsigned>(sample[0]);
        // Measuring the text lays it out with the fallback too: as wide as the first rasteriser finds it.
        EXPECT_FLOAT_EQ(first.MeasureWidth(sample), later.MeasureWidth(sample));
    }
}

// A face that is not installed draws from the fallback at once, so that even its digits are not blank.
TEST(TextRasterizerFallback, AMissingFaceStillMeasuresAndDrawsDigits) {
    TextRasterizer text;
    ASSERT_TRUE(text.SetStyle(TextStyle{L"Zantor No Such Face", 16.0f, false, false}, 96));
    EXPECT_GT(text.MeasureWidth(L"0"), 0.0f);
    EXPECT_FALSE(text.Sprite(L"0123").Empty());
}

} // namespace
} // namespace ztr
