// Zantor.exe comparing two files, driven from outside with real keys: Ctrl+K and the Open dialog, F6 and
// Shift+F6 through the differences, both views moving together, the difference colour on the screen.
#include "ProcessDriver.h"

#include "ScreenCapture.h"
#include "TempDir.h"
#include "i18n/StringTable.h"
#include "ui/ThemeColours.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ztr {
namespace {

using test::Press;
using test::WaitFor;

constexpr int kLeftViewId = 1; // the compare window's views by their control ids
constexpr int kRightViewId = 2;

std::uint32_t Packed(const RgbaColor& c) {
    return std::uint32_t{ChannelByte(c.r)} << 16 | std::uint32_t{ChannelByte(c.g)} << 8 | ChannelByte(c.b);
}

// A differing byte's cell: the theme's difference colour over its background.
std::uint32_t Tinted(const HexPalette& palette) {
    const std::uint32_t a = ChannelByte(palette.difference.a);
    const auto mix = [&](float over, float under) {
        return (std::uint32_t{ChannelByte(over)} * a + std::uint32_t{ChannelByte(under)} * (255 - a) + 127) / 255;
    };
    return mix(palette.difference.r, palette.background.r) << 16 | mix(palette.difference.g, palette.background.g) << 8 |
           mix(palette.difference.b, palette.background.b);
}

RECT Within(HWND child, const RECT& captured) {
    RECT r{};
    GetWindowRect(child, &r);
    return RECT{r.left - captured.left, r.top - captured.top, r.right - captured.left, r.bottom - captured.top};
}

class CompareEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { SetStringTableLanguage(L"en-US"); }
    void TearDown() override { program.Terminate(); }

    // 32 KiB, with the second file differing in 8 bytes at 0x40, 4 at 0x2000 and 1 at 0x6000.
    void WriteFiles() {
        std::vector<std::uint8_t> a = test::RandomBytes(32768, 11);
        std::vector<std::uint8_t> b = a;
        for (std::size_t i = 0x40; i < 0x48; ++i) b[i] ^= 0xA5;
        for (std::size_t i = 0x2000; i < 0x2004; ++i) b[i] ^= 0xA5;
        b[0x6000] ^= 0xA5;
        pathA = dir.File(L"compare first.bin");
        pathB = dir.File(L"compare second.bin");
        ASSERT_TRUE(test::WriteFileBytes(pathA, a));
        ASSERT_TRUE(test::WriteFileBytes(pathB, b));
    }

    test::TempDir dir;
    test::ProgramProcess program;
    std::wstring pathA, pathB;
};

TEST_F(CompareEndToEnd, CtrlKComparesAndF6WalksTheDifferencesWithBothViewsTogether) {
    WriteFiles();
    ASSERT_TRUE(program.Start(L"\"" + pathA + L"\""));
    HWND main = program.WaitForMainWindow(30000);
    ASSERT_NE(main, nullptr);
    SetForegroundWindow(main);
    WaitFor([&] { return GetForegroundWindow() == main; }, 5000);
    if (GetForegroundWindow() != main) GTEST_SKIP() << "the program could not take the keyboard focus";

    Press('K', true);
    HWND dialog = program.WaitForDialog(15000);
    ASSERT_NE(dialog, nullptr) << "Ctrl+K showed no Open dialog";
    if (!SetDlgItemTextW(dialog, 1148, pathB.c_str())) {
        ASSERT_TRUE(SetDlgItemTextW(dialog, 1152, pathB.c_str()));
    }
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    HWND compare = program.WaitForDialog(15000, L"Zantor.Compare");
    ASSERT_NE(compare, nullptr) << "no compare window";
    // Scroll bars and carets of another process are not readable here: the status line and the screen tell.
    HWND left = GetDlgItem(compare, kLeftViewId);
    HWND right = GetDlgItem(compare, kRightViewId);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    HWND status = FindWindowExW(compare, nullptr, L"Static", nullptr);
    const std::wstring counted = LookupText("compare.count") + L" 3";
    const auto statusSays = [&](const std::wstring& text) {
        for (HWND label = status; label != nullptr; label = FindWindowExW(compare, label, L"Static", nullptr))
            if (test::WindowTitle(label).find(text) != std::wstring::npos) return true;
        return false;
    };
    ASSERT_TRUE(WaitFor([&] { return statusSays(counted); }, 15000)) << "no status with " << counted.c_str();

    // The first difference is on screen in both views in the difference colour of the theme shown.
    RECT shown{};
    GetWindowRect(compare, &shown);
    test::Image screen;
    int theme = -1;
    WaitFor(
        [&] {
            screen = test::CaptureWindow(compare);
            for (int t = 0; t < 4 && !screen.Empty(); ++t) {
                const std::uint32_t tint = Tinted(ThemePalette(ThemeFromIndex(static_cast<std::uint32_t>(t))));
                if (test::CountNear(screen, Within(left, shown), tint, 4) > 40 &&
                    test::CountNear(screen, Within(right, shown), tint, 4) > 40)
                    theme = t;
            }
            return theme >= 0;
        },
        10000);
    if (theme < 0) test::WritePng(screen, dir.File(L"compare.png"));
    ASSERT_GE(theme, 0) << "no difference colour in both views of the screen";
    const HexPalette palette = ThemePalette(ThemeFromIndex(static_cast<std::uint32_t>(theme)));
    EXPECT_GT(test::CountNear(screen, Within(left, shown), Packed(palette.background), 0), 1000u);

    // F6 goes to each difference in turn and both carets to its start; Shift+F6 goes back.
    SetForegroundWindow(compare);
    WaitFor([&] { return GetForegroundWindow() == compare; }, 5000);
    const auto offsets = [&] {
        const std::wstring word = LookupText("compare.offsets") + L" ";
        for (HWND label = status; label != nullptr; label = FindWindowExW(compare, label, L"Static", nullptr)) {
            const std::wstring text = test::WindowTitle(label);
            const std::size_t at = text.find(word);
            if (at != std::wstring::npos) return text.substr(at + word.size());
        }
        return std::wstring();
    };
    for (const wchar_t* expected : {L"00000040 / 00000040", L"00002000 / 00002000", L"00006000 / 00006000"}) {
        Press(VK_F6);
        EXPECT_TRUE(WaitFor([&] { return offsets() == expected; }, 5000)) << "F6: " << offsets().c_str();
    }
    // A caret moved in either view moves the other's (before Shift+F6, whose Shift must not still be down).
    PostMessageW(left, WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_TRUE(WaitFor(
        [&] {
            const std::wstring now = offsets();
            return now.size() == 19 && now.substr(0, 8) != L"00006000" && now.substr(0, 8) == now.substr(11);
        },
        5000))
        << "Page Up in the left view: " << offsets().c_str();
    PostMessageW(right, WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_TRUE(WaitFor([&] { return offsets() == L"00006000 / 00006000"; }, 5000))
        << "Page Down in the right view: " << offsets().c_str();
    Press(VK_F6, false, true);
    EXPECT_TRUE(WaitFor([&] { return offsets() == L"00002000 / 00002000"; }, 5000)) << "Shift+F6: " << offsets().c_str();

    // The scroll bar of one view scrolls both: their offset columns on the screen show the same rows.
    const auto offsetColumn = [&](HWND view) {
        RECT client{};
        GetClientRect(view, &client);
        POINT origin{0, 0};
        ClientToScreen(view, &origin);
        // The offsets of a small file, eight digits, left of the first hex pair.
        return test::CaptureScreen(RECT{origin.x, origin.y, origin.x + 90, origin.y + client.bottom});
    };
    const test::Image before = offsetColumn(left);
    PostMessageW(left, WM_VSCROLL, SB_PAGEDOWN, 0);
    test::Image leftColumn, rightColumn;
    EXPECT_TRUE(WaitFor(
        [&] {
            leftColumn = offsetColumn(left);
            rightColumn = offsetColumn(right);
            return !leftColumn.Empty() && leftColumn.pixels != before.pixels && leftColumn.pixels == rightColumn.pixels;
        },
        5000))
        << "the views' offset columns differ after scrolling the left one";

    EXPECT_GE(test::DistinctColours(leftColumn), 2u) << "no offsets drawn";

    PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD exitCode = 1234;
    ASSERT_TRUE(program.WaitForExit(15000, exitCode));
    EXPECT_EQ(exitCode, 0u);
}

// From the command line: the first file opened and compared with the second at once.
TEST_F(CompareEndToEnd, CompareOnTheCommandLineOpensTheWindow) {
    WriteFiles();
    ASSERT_TRUE(program.Start(L"--compare \"" + pathA + L"\" \"" + pathB + L"\""));
    HWND main = program.WaitForMainWindow(30000);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(WaitFor([&] { return test::WindowTitle(main).find(L"compare first.bin") != std::wstring::npos; }, 10000));
    HWND compare = program.WaitForDialog(15000, L"Zantor.Compare");
    ASSERT_NE(compare, nullptr) << "no compare window";
    const std::wstring counted = LookupText("compare.count") + L" 3";
    EXPECT_TRUE(WaitFor(
        [&] {
            for (HWND label = FindWindowExW(compare, nullptr, L"Static", nullptr); label != nullptr;
                 label = FindWindowExW(compare, label, L"Static", nullptr))
                if (test::WindowTitle(label).find(counted) != std::wstring::npos) return true;
            return false;
        },
        15000));
    PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD exitCode = 1234;
    ASSERT_TRUE(program.WaitForExit(15000, exitCode));
    EXPECT_EQ(exitCode, 0u);
}

} // namespace
} // namespace ztr
