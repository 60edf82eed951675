// The real main window with every side window open: the windows' rectangles never meet, whatever opens,
// closes or moves.
#include "app/AppWindow.h"
#include "app/CommandId.h"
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

} // namespace
} // namespace ztr
