// The real main window with every side window open: the windows' rectangles never meet, whatever opens,
// closes or moves.
#include "app/AppWindow.h"
#include "app/CommandId.h"
#include "base/WindowMessages.h"
#include "i18n/StringTable.h"
#include "ui/SideWindowPlacement.h"

#include "MessagePump.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ztr {
namespace {

using test::PumpPending;
using test::PumpUntil;

std::string Text(const RECT& r) {
    std::ostringstream out;
    out << '(' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << ')';
    return out.str();
}

class SideWindowLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetStringTableBaseDirectory(L"");
        SetStringTableLanguage(L"en-US");
        const std::wstring path = dir.File(L"data.bin");
        ASSERT_TRUE(test::WriteFileBytes(path, std::vector<std::uint8_t>(4096, 0x5A)));
        app.UseSettingsFile(dir.File(L"zantor.settings.json"));
        ASSERT_TRUE(app.Initialize(GetModuleHandleW(nullptr), path));
        PumpPending();
    }
    void TearDown() override { PumpPending(); }

    void Command(CommandId id) {
        SendMessageW(app.MainWindow(), WM_COMMAND, id, 0);
        PumpPending();
    }

    // The visible windows of the program with their names.
    std::vector<std::pair<const char*, HWND>> Shown() {
        std::vector<std::pair<const char*, HWND>> windows{{"main", app.MainWindow()}};
        const std::pair<const char*, HWND> sides[] = {
            {"struct view", app.StructDefinitions()->View().Window()},
            {"inspector", app.Inspector()->Window().Window()},
            {"bookmarks", app.BookmarkListWindow()},
            {"history", app.EditHistory().Window()},
            {"overview", app.Overview().Window()},
            {"strings", app.Strings().Window()},
        };
        for (const auto& side : sides)
            if (side.second != nullptr && IsWindowVisible(side.second)) windows.push_back(side);
        return windows;
    }

    // No two of them intersect, and each lies inside the work area.
    void ExpectApart(std::size_t expectedCount) {
        const auto windows = Shown();
        EXPECT_EQ(windows.size(), expectedCount);
        const RECT work = MonitorWorkArea(app.MainWindow());
        std::vector<RECT> rects;
        for (const auto& [name, window] : windows) {
            RECT r{};
            GetWindowRect(window, &r);
            EXPECT_GE(r.left, work.left) << name << Text(r);
            EXPECT_LE(r.right, work.right) << name << Text(r);
            rects.push_back(r);
        }
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                RECT both{};
                EXPECT_FALSE(IntersectRect(&both, &rects[i], &rects[j]))
                    << windows[i].first << Text(rects[i]) << " and " << windows[j].first << Text(rects[j]);
            }
    }

    static RECT WindowRect(HWND window) {
        RECT r{};
        GetWindowRect(window, &r);
        return r;
    }

    test::TempDir dir;
    AppWindow app;
};

// The struct view takes room from the main window; closed again, it gives it back (at least what it took:
// the main window grows towards the width it opened with).
TEST_F(SideWindowLayoutTest, ClosingASideWindowGivesItsRoomBack) {
    const RECT before = WindowRect(app.MainWindow());
    Command(commands::SettingsAnalysisStructView);
    ASSERT_TRUE(app.StructDefinitions()->Visible());
    const RECT narrowed = WindowRect(app.MainWindow());
    ASSERT_LT(narrowed.right - narrowed.left, before.right - before.left) << Text(narrowed);
    Command(commands::SettingsAnalysisStructView);
    ASSERT_FALSE(app.StructDefinitions()->Visible());
    const RECT after = WindowRect(app.MainWindow());
    EXPECT_GE(after.right - after.left, before.right - before.left)
        << "before " << Text(before) << ", with the struct view " << Text(narrowed) << ", after " << Text(after);
    ExpectApart(2);
}

TEST_F(SideWindowLayoutTest, EverySideWindowOpenAndNoneCoversAnother) {
    ASSERT_TRUE(app.Inspector()->Visible()); // on by default
    ExpectApart(2);
    Command(commands::SettingsAnalysisStructView);
    ASSERT_TRUE(app.StructDefinitions()->Visible());
    ExpectApart(3);
    Command(commands::ViewEditHistory);
    ASSERT_TRUE(app.EditHistory().Shown());
    ExpectApart(4);

    // The first bookmark opens the list: it joins the right column and the main window stays where it is.
    const RECT before = WindowRect(app.MainWindow());
    Command(commands::BookmarkAdd);
    ASSERT_TRUE(app.Bookmarks().Shown());
    ExpectApart(5);
    const RECT after = WindowRect(app.MainWindow());
    EXPECT_EQ(after.left, before.left) << Text(after);
    EXPECT_EQ(after.top, before.top) << Text(after);
    EXPECT_EQ(after.bottom, before.bottom) << Text(after);
    // There is room for a whole row of bytes and text beside them all: the view does not scroll sideways.
    EXPECT_EQ(app.View().Model().MaxScrollX(), 0) << "content " << app.View().Model().ContentWidth() << ", main "
                                                  << Text(after);

    // The inspector closes: the others take its room and still meet nothing.
    Command(commands::SettingsAnalysisDataInspector);
    ASSERT_FALSE(app.Inspector()->Visible());
    ExpectApart(4);
    Command(commands::SettingsAnalysisDataInspector);
    ExpectApart(5);
}

// The overview and the strings list open in the strip along the bottom, under the main window and both columns,
// and no window meets another; the hex view still shows a whole row. Closed, each says so in the settings, and
// the strip's room goes back to the columns.
TEST_F(SideWindowLayoutTest, TheOverviewAndTheStringsListOpenBelowTheOthers) {
    Command(commands::SettingsAnalysisStructView);
    Command(commands::ViewEditHistory);
    Command(commands::BookmarkAdd);
    ExpectApart(5);
    const RECT before = WindowRect(app.MainWindow());
    EXPECT_FALSE(app.Settings().overviewVisible);
    EXPECT_FALSE(app.Settings().stringsVisible);

    Command(commands::ViewOverview);
    ASSERT_TRUE(app.Overview().Shown());
    ExpectApart(6);
    Command(commands::ToolsStrings);
    ASSERT_TRUE(app.Strings().Shown());
    ExpectApart(7);
    EXPECT_TRUE(app.Settings().overviewVisible);
    EXPECT_TRUE(app.Settings().stringsVisible);

    const RECT work = MonitorWorkArea(app.MainWindow());
    const RECT main = WindowRect(app.MainWindow());
    const RECT overview = WindowRect(app.Overview().Window());
    const RECT strings = WindowRect(app.Strings().Window());
    EXPECT_GT(overview.top, main.bottom) << Text(overview) << " main " << Text(main);
    EXPECT_EQ(overview.top, strings.top) << Text(overview) << Text(strings);
    EXPECT_LT(overview.right, strings.left) << Text(overview) << Text(strings);
    EXPECT_EQ(strings.bottom, work.bottom) << Text(strings);
    for (HWND side : {app.Inspector()->Window().Window(), app.StructDefinitions()->View().Window()})
        EXPECT_LT(WindowRect(side).bottom, overview.top) << Text(WindowRect(side));
    EXPECT_EQ(app.View().Model().MaxScrollX(), 0) << "content " << app.View().Model().ContentWidth() << ", main "
                                                  << Text(main);

    // Closed by the user: the layout takes the strip away and the settings remember it closed.
    SendMessageW(app.Overview().Window(), WM_CLOSE, 0, 0);
    PumpPending();
    EXPECT_FALSE(app.Overview().Shown());
    EXPECT_FALSE(app.Settings().overviewVisible);
    ExpectApart(6);
    SendMessageW(app.Strings().Window(), WM_CLOSE, 0, 0);
    PumpPending();
    EXPECT_FALSE(app.Strings().Shown());
    EXPECT_FALSE(app.Settings().stringsVisible);
    ExpectApart(5);
    EXPECT_GT(WindowRect(app.EditHistory().Window()).bottom, overview.top);
    // The main window gets back at least the height it had before the strip opened.
    const RECT after = WindowRect(app.MainWindow());
    EXPECT_GE(after.bottom - after.top, before.bottom - before.top) << Text(after) << " before " << Text(before);
}

// Left open when the program last ended, both open again over the file it starts with, in the strip, and leave
// the focus with the main window.
TEST(SideWindowRestoreTest, TheOverviewAndTheStringsListLeftOpenOpenAgain) {
    SetStringTableBaseDirectory(L"");
    SetStringTableLanguage(L"en-US");
    test::TempDir dir;
    const std::wstring path = dir.File(L"data.bin");
    std::vector<std::uint8_t> bytes(8192, 0);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = i % 64 < 20 ? static_cast<std::uint8_t>('a' + i % 26) : 0;
    ASSERT_TRUE(test::WriteFileBytes(path, bytes));
    const std::string settings = R"({"analysis": {"overview": {"visible": true}, "strings": {"visible": true}}})";
    ASSERT_TRUE(test::WriteFileBytes(dir.File(L"zantor.settings.json"),
                                     std::vector<std::uint8_t>(settings.begin(), settings.end())));
    AppWindow app;
    app.UseSettingsFile(dir.File(L"zantor.settings.json"));
    ASSERT_TRUE(app.Initialize(GetModuleHandleW(nullptr), path));
    PumpPending();
    ASSERT_TRUE(app.Overview().Shown());
    ASSERT_TRUE(app.Strings().Shown());
    EXPECT_TRUE(IsWindowVisible(app.Overview().Window()));
    EXPECT_TRUE(IsWindowVisible(app.Strings().Window()));
    EXPECT_TRUE(PumpUntil([&] { return !app.Strings().Running(); }, 5000));
    EXPECT_EQ(app.Strings().RowCount(), 128u); // one run of 20 letters every 64 bytes
    const RECT main = [&] {
        RECT r{};
        GetWindowRect(app.MainWindow(), &r);
        return r;
    }();
    RECT overview{};
    GetWindowRect(app.Overview().Window(), &overview);
    EXPECT_GT(overview.top, main.bottom) << Text(overview) << " main " << Text(main);
    HWND focus = GetFocus();
    EXPECT_TRUE(focus == app.MainWindow() || IsChild(app.MainWindow(), focus)) << "the focus went elsewhere";
    PumpPending();
}

// The user puts the main window where the right column has no room: it is made narrower, not covered.
TEST_F(SideWindowLayoutTest, AMainWindowMovedToTheEdgeNarrowsForTheSideWindows) {
    Command(commands::SettingsAnalysisStructView);
    const RECT work = MonitorWorkArea(app.MainWindow());
    SetWindowPos(app.MainWindow(), nullptr, work.right - 900, work.top + 20, 880, 600, SWP_NOZORDER | SWP_NOACTIVATE);
    PumpPending();
    ExpectApart(3);
    const RECT main = WindowRect(app.MainWindow());
    EXPECT_LT(main.right - main.left, 880);
    EXPECT_EQ(main.top, work.top + 20);
    EXPECT_EQ(main.bottom, work.top + 620);

    // A change of the work area (a taskbar moved, a monitor added) lays them out again.
    SetWindowPos(app.Inspector()->Window().Window(), nullptr, main.left, main.top, 500, 300,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(app.MainWindow(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    PumpPending();
    ExpectApart(3);
}

// Start-up presents the hex view's frame before it creates the side windows the settings open; they follow at
// the next turn of the message queue, in the places the layout kept for them: the main window does not move.
TEST(SideWindowStartupTest, TheFirstFrameComesBeforeTheSideWindowsWhichAppearInTheirPlaces) {
    SetStringTableBaseDirectory(L"");
    SetStringTableLanguage(L"en-US");
    struct Case {
        const char* name;
        const char* settings;
        bool strip; // the overview and the strings list open too
    };
    const Case cases[] = {
        {"the inspector (the default)", R"({"analysis": {"dataInspector": {"visible": true}}})", false},
        {"every side window of the settings",
         R"({"analysis": {"dataInspector": {"visible": true}, "structView": {"visible": true},)"
         R"( "overview": {"visible": true}, "strings": {"visible": true}}})",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::wstring path = dir.File(L"data.bin");
        ASSERT_TRUE(test::WriteFileBytes(path, std::vector<std::uint8_t>(8192, 0x61)));
        const std::string settings = c.settings;
        ASSERT_TRUE(test::WriteFileBytes(dir.File(L"zantor.settings.json"),
                                         std::vector<std::uint8_t>(settings.begin(), settings.end())));
        AppWindow app;
        app.UseSettingsFile(dir.File(L"zantor.settings.json"));
        ASSERT_TRUE(app.Initialize(GetModuleHandleW(nullptr), path));
        ASSERT_TRUE(app.Inspector()->Visible());
        EXPECT_NE(SendMessageW(app.MainWindow(), WM_APP_FIRST_FRAME_TIME, 0, 0), 0) << "no frame presented yet";
        EXPECT_EQ(app.Inspector()->Window().Window(), nullptr) << "the inspector came before the first frame";
        EXPECT_EQ(app.StructDefinitions()->View().Window(), nullptr);
        EXPECT_EQ(app.Overview().Window(), nullptr);
        EXPECT_EQ(app.Strings().Window(), nullptr);
        const RECT mainBefore = [&] {
            RECT r{};
            GetWindowRect(app.MainWindow(), &r);
            return r;
        }();

        PumpPending();
        HWND inspector = app.Inspector()->Window().Window();
        ASSERT_NE(inspector, nullptr);
        EXPECT_TRUE(IsWindowVisible(inspector));
        EXPECT_EQ(app.StructDefinitions()->View().Window() != nullptr, c.strip);
        EXPECT_EQ(app.Overview().Window() != nullptr, c.strip);
        EXPECT_EQ(app.Strings().Window() != nullptr, c.strip);
        RECT main{}, placed{};
        GetWindowRect(app.MainWindow(), &main);
        GetWindowRect(inspector, &placed);
        EXPECT_TRUE(EqualRect(&main, &mainBefore)) << "the main window moved from " << Text(mainBefore) << " to "
                                                   << Text(main);
        EXPECT_GE(placed.left, main.right) << Text(placed) << " main " << Text(main);
        if (c.strip) {
            RECT overview{};
            GetWindowRect(app.Overview().Window(), &overview);
            EXPECT_GT(overview.top, main.bottom) << Text(overview) << " main " << Text(main);
        }
        // Where the layout put them is where it keeps them.
        SendMessageW(app.MainWindow(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
        PumpPending();
        RECT mainAgain{}, placedAgain{};
        GetWindowRect(app.MainWindow(), &mainAgain);
        GetWindowRect(inspector, &placedAgain);
        EXPECT_TRUE(EqualRect(&mainAgain, &main)) << Text(mainAgain) << " was " << Text(main);
        EXPECT_TRUE(EqualRect(&placedAgain, &placed)) << Text(placedAgain) << " was " << Text(placed);
        PumpPending();
    }
}

} // namespace
} // namespace ztr
