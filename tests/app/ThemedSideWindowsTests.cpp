// The theme command recolours the lists and edit boxes of the side windows that are open, and those opened
// later start in it.
#include "app/AppWindow.h"
#include "app/CommandId.h"

#include "MessagePump.h"
#include "ScreenCapture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ztr {
namespace {

using namespace commands;
using test::PumpPending;

class ThemedSideWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<AppWindow>();
        app->UseSettingsFile(dir.File(L"zantor.settings.json"));
    }
    void TearDown() override {
        app.reset();
        PumpPending();
    }
    void Run(CommandId id) {
        SendMessageW(app->MainWindow(), WM_COMMAND, id, 0);
        PumpPending();
    }
    // A file with two strings in it, opened, with a bookmark, the bookmark list, the edit history and the
    // strings window open.
    void OpenEverything() {
        const std::wstring path = dir.File(L"themed.bin");
        std::vector<std::uint8_t> bytes(256, 0);
        for (const auto& [at, text] : {std::pair{4, "first string"}, std::pair{80, "second string"}})
            std::copy(text, text + std::strlen(text), bytes.begin() + at);
        ASSERT_TRUE(test::WriteFileBytes(path, bytes));
        ASSERT_TRUE(app->Initialize(GetModuleHandleW(nullptr), path));
        Run(BookmarkAdd); // shows the list
        if (!IsWindowVisible(app->Bookmarks().Window())) Run(commands::BookmarkList);
        Run(ViewEditHistory);
        Run(ToolsStrings);
        ASSERT_TRUE(test::PumpUntil([&] { return !app->Strings().Running(); }));
        ASSERT_TRUE(IsWindowVisible(app->Bookmarks().Window()));
        ASSERT_TRUE(IsWindowVisible(app->EditHistory().Window()));
        ASSERT_TRUE(IsWindowVisible(app->Strings().Window()));
    }
    std::vector<HWND> Lists() const {
        return {app->Bookmarks().ListView(), app->EditHistory().List(), app->Strings().List()};
    }

    test::TempDir dir;
    std::unique_ptr<AppWindow> app;
};

COLORREF FieldOf(Theme theme) {
    return theme == Theme::Light ? GetSysColor(COLOR_WINDOW) : PanelPaletteFor(theme).background;
}

// The client area of control on the screen, below a list's header.
RECT FieldOnScreen(HWND control) {
    RECT rect{};
    GetClientRect(control, &rect);
    if (HWND header = ListView_GetHeader(control); header != nullptr && IsWindowVisible(header)) {
        RECT headerRect{};
        GetWindowRect(header, &headerRect);
        rect.top += headerRect.bottom - headerRect.top;
    }
    MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The colour the screen shows inside control, near its bottom left where no row or text reaches.
std::uint32_t ShownBackground(HWND control) {
    RedrawWindow(GetParent(control), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    GdiFlush();
    test::PumpFor(50);
    const test::Image shot = test::CaptureScreen(FieldOnScreen(control));
    if (shot.Empty()) return 0xFFFFFFFFu;
    return shot.At(3, shot.height - 3);
}

TEST_F(ThemedSideWindowsTest, ThemeCommandRecoloursEveryOpenList) {
    OpenEverything();
    for (CommandId t : {2, 0, 3, 1}) {
        const Theme theme = ThemeFromIndex(t);
        SCOPED_TRACE(t);
        Run(ViewThemeLight + t);
        for (HWND list : Lists()) {
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(ListView_GetBkColor(list), FieldOf(theme));
            EXPECT_EQ(ListView_GetTextBkColor(list), FieldOf(theme));
            EXPECT_TRUE(test::ColourNear(ShownBackground(list), test::Rgb(FieldOf(theme)), 2));
        }
        // The filter box is empty: its inside shows the field colour.
        EXPECT_TRUE(test::ColourNear(ShownBackground(app->Strings().FilterBox()), test::Rgb(FieldOf(theme)), 2));
    }
}

TEST_F(ThemedSideWindowsTest, WindowsOpenedAfterTheSwitchStartInTheTheme) {
    const std::wstring path = dir.File(L"late.bin");
    ASSERT_TRUE(test::WriteFileBytes(path, std::vector<std::uint8_t>(64, 0x41)));
    ASSERT_TRUE(app->Initialize(GetModuleHandleW(nullptr), path));
    Run(ViewThemeLight + 3);
    Run(BookmarkAdd);
    if (!IsWindowVisible(app->Bookmarks().Window())) Run(commands::BookmarkList);
    Run(ViewEditHistory);
    Run(ToolsStrings);
    for (HWND list : Lists()) {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(ListView_GetBkColor(list), FieldOf(Theme::Black));
        EXPECT_EQ(ListView_GetTextColor(list), PanelPaletteFor(Theme::Black).text);
    }
}

// The dark theme with every list open, as the screen shows it: no list, header or edit box keeps the light
// theme's white. The picture is kept beside the test program (screenshots/dark-side-windows.png) to look at.
TEST_F(ThemedSideWindowsTest, DarkScreenShowsNoWhiteField) {
    OpenEverything();
    Run(ViewThemeLight + 2);
    ListView_SetItemState(app->Strings().List(), 1, LVIS_SELECTED, LVIS_SELECTED);
    RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    test::PumpFor(300);
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const test::Image shot = test::CaptureScreen(screen);
    ASSERT_FALSE(shot.Empty()) << "the screen cannot be captured";
    std::vector<HWND> fields = Lists();
    fields.push_back(app->Strings().FilterBox());
    for (HWND field : fields) {
        RECT rect{}; // headers included
        GetClientRect(field, &rect);
        MapWindowPoints(field, nullptr, reinterpret_cast<POINT*>(&rect), 2);
        EXPECT_EQ(test::CountNear(shot, rect, test::Rgb(GetSysColor(COLOR_WINDOW)), 2), 0u);
    }
    wchar_t exe[MAX_PATH]{};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring folder(exe);
    folder.resize(folder.find_last_of(L"\\/") + 1);
    folder += L"screenshots";
    CreateDirectoryW(folder.c_str(), nullptr);
    EXPECT_TRUE(test::WritePng(shot, folder + L"\\dark-side-windows.png"));
}

} // namespace
} // namespace ztr
