/*
 * Checks fonts by their results: the pixels GDI produces and the LOGFONT a control reports back.
 * The parameterized test takes the font from CreateSystemUiFont, rebuilds it at two weights, draws
 * three characters of a script through DrawCharacter and compares the bitmaps, so it needs no
 * reference images. The separate list test compares face names with the system's message font and
 * then reads the font out of a real list box.
 */
#include "ui/SystemUiFont.h"
#include "ui/ListPanel.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace ztr {
namespace {

// The pixels of one character drawn black on white in font, in a fixed cell.
std::vector<std::uint32_t> DrawCharacter(HFONT font, wchar_t character) {
    constexpr int kSize = 48;
    std::vector<std::uint32_t> pixels;
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return pixels;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kSize;
    // A negative height makes the bitmap top-down. Each pixel takes 32 bits, so rows have no
    // padding and the cell is exactly 48 * 48 = 2304 values.
    info.bmiHeader.biHeight = -kSize;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr) {
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        HGDIOBJ oldFont = SelectObject(dc, font);
        RECT cell{0, 0, kSize, kSize};
        FillRect(dc, &cell, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        TextOutW(dc, 4, 4, &character, 1);
        // GDI may batch drawing calls, so the batch is flushed before the bits are read directly.
        GdiFlush();
        const auto* p = static_cast<const std::uint32_t*>(bits);
        // The copy is taken here because the bits belong to the bitmap and go away with
        // DeleteObject. Any earlier failure returns an empty vector; two of those compare equal,
        // so failed drawing cannot pass for distinct glyphs.
        pixels.assign(p, p + kSize * kSize);
        // The old objects go back first, since a bitmap should not be deleted while it is selected
        // into a DC.
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
    return pixels;
}

// A script the UI font lacks is drawn from a linked font: distinct characters give distinct pictures,
// where a missing glyph would draw the same box for each of them.
struct ScriptCase {
    const char* name;
    std::wstring characters;
    bool wineMayLackLinks = false; // a script whose linked glyphs this Wine has been seen not to draw
};

class UiFontScripts : public ::testing::TestWithParam<ScriptCase> {};

// Wine's ntdll exports wine_get_version and the one in Windows does not.
bool RunsUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST_P(UiFontScripts, CharactersOfTheScriptAreDrawnAsThemselves) {
    for (const int weight : {FW_NORMAL, FW_BOLD}) {
        UniqueFont font = CreateSystemUiFont(12, 96);
        ASSERT_TRUE(font);
        LOGFONTW description{};
        ASSERT_NE(GetObjectW(font.Get(), sizeof(description), &description), 0);
        description.lfWeight = weight;
        UniqueFont weighted(CreateFontIndirectW(&description));
        ASSERT_TRUE(weighted);
        std::vector<std::vector<std::uint32_t>> pictures;
        for (wchar_t c : GetParam().characters) pictures.push_back(DrawCharacter(weighted.Get(), c));
        // Guards the indexing below: each case must supply exactly three UTF-16 units, one per
        // character.
        ASSERT_EQ(pictures.size(), 3u);
        // The skip returns from the whole test, so a match at normal weight leaves bold untried.
        if (pictures[0] == pictures[1] && GetParam().wineMayLackLinks && RunsUnderWine())
            GTEST_SKIP() << "this Wine draws no " << GetParam().name
                         << " from the fonts linked to the UI face (Windows does)";
        EXPECT_NE(pictures[0], pictures[1]) << GetParam().name << " at weight " << weight << " draws boxes";
        EXPECT_NE(pictures[1], pictures[2]) << GetParam().name << " at weight " << weight << " draws boxes";
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, UiFontScripts,
                         ::testing::Values(ScriptCase{"Japanese", L"\x69cb\x9020\x4f53"},
                                           ScriptCase{"Korean", L"\xd30c\xc77c\xbcf4"},
                                           ScriptCase{"Chinese", L"\x6587\x4ef6\x7f16"},
                                           ScriptCase{"Thai", L"\x0e01\x0e02\x0e04", true},
                                           ScriptCase{"Devanagari", L"\x0915\x0916\x0917"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The panels ask for the system's UI face, not a family of their own.
TEST(UiFont, ListsUseTheSystemMessageFace) {
    NONCLIENTMETRICSW metrics{};
    // The call requires the structure's size to be filled in beforehand.
    metrics.cbSize = sizeof(metrics);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0));
    EXPECT_EQ(SystemUiFaceName(), std::wstring(metrics.lfMessageFont.lfFaceName));

    HWND list = CreateWindowExW(0, L"LISTBOX", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    UniqueFont font;
    ASSERT_TRUE(ApplyListFont(list, font, 144, false));
    LOGFONTW used{};
    ASSERT_NE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)), sizeof(used), &used), 0);
    EXPECT_EQ(std::wstring(used.lfFaceName), std::wstring(metrics.lfMessageFont.lfFaceName));
    // 9 * 144 / 72 = 18, negative because LOGFONT then means character height and not cell height.
    EXPECT_EQ(used.lfHeight, -MulDiv(9, 144, 72));
    DestroyWindow(list);
}

} // namespace
} // namespace ztr
