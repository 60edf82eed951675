// Zantor.exe started as a separate process under the test display, driven from outside.
#include "ProcessDriver.h"
#include "ScreenCapability.h"

#include "TempDir.h"
#include "i18n/StringTable.h"

#include <gtest/gtest.h>

namespace ztr {
namespace {

HWND FindHexView(HWND main) {
    return FindWindowExW(main, nullptr, L"Zantor.HexView", nullptr);
}

class EndToEnd : public ::testing::Test {
protected:
    void TearDown() override { program.Terminate(); }

    void CloseAndExpectExitZero(HWND window) {
        ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
        DWORD exitCode = 1234;
        ASSERT_TRUE(program.WaitForExit(15000, exitCode)) << "Zantor did not end after WM_CLOSE";
        EXPECT_EQ(exitCode, 0u);
    }

    std::wstring MakeSample(const std::wstring& name) {
        std::wstring path = dir.File(name);
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7));
        EXPECT_TRUE(test::WriteFileBytes(path, bytes));
        return path;
    }

    test::TempDir dir;
    test::ProgramProcess program;
};

TEST_F(EndToEnd, ShowsFileInTitleThenClosesWithExitCodeZero) {
    std::wstring path = MakeSample(L"e2e sample.bin");
    ASSERT_TRUE(program.Start(L"\"" + path + L"\"")) << GetLastError();
    HWND window = program.WaitForMainWindow(30000);
    ASSERT_NE(window, nullptr) << "no visible Zantor.MainWindow";
    EXPECT_EQ(test::WindowTitle(window), LookupText("app.title") + L" - e2e sample.bin");
    EXPECT_NE(FindHexView(window), nullptr);
    CloseAndExpectExitZero(window);
}

TEST_F(EndToEnd, ScreenshotOfTheHexViewIsNotBlank) {
    if (!test::Direct2DChildWindowsReachScreen()) {
        GTEST_SKIP() << "Direct2D output of child windows does not reach the screen here (Wine renders it "
                        "off-screen); tools/screenshot.sh captures it from X instead";
    }
    std::wstring path = MakeSample(L"e2e shot.bin");
    ASSERT_TRUE(program.Start(L"\"" + path + L"\""));
    HWND window = program.WaitForMainWindow(30000);
    ASSERT_NE(window, nullptr);
    HWND view = FindHexView(window);
    ASSERT_NE(view, nullptr);
    Sleep(500); // let the first frame reach the screen
    test::Capture shot = test::CaptureWindow(view);
    ASSERT_GT(shot.width, 0);
    std::size_t colours = test::DistinctColours(shot);
    if (colours < 8) test::WriteBmp(test::CaptureWindow(window), dir.File(L"blank.bmp"));
    EXPECT_GE(colours, 8u) << "the hex view looks blank";
    CloseAndExpectExitZero(window);
}

TEST_F(EndToEnd, EmptyArgumentStartsWithoutDocument) {
    ASSERT_TRUE(program.Start(L"\"\" ignored-second-argument.bin"));
    HWND window = program.WaitForMainWindow(30000);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(test::WindowTitle(window), LookupText("app.title"));
    CloseAndExpectExitZero(window);
}

} // namespace
} // namespace ztr
