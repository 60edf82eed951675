/*
 * Checks that a list view, an edit box and a label take the colours of the chosen theme, both in
 * what the controls report and in pixels read from the screen. ThemedPanel builds a real window
 * around a ThemedControls object, passes its messages through the object's filter and captures a
 * control after a forced repaint. ExpectedFor supplies the colours to compare with, taken from the
 * panel palette or, for Light, from the system. The pixel checks need a desktop that can be
 * captured.
 */
#include "ui/ThemedControls.h"

#include "MessagePump.h"
#include "ScreenCapture.h"
#include "ui/ListPanel.h"
#include "ui/WindowBase.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <array>
#include <string>

namespace ztr {
namespace {

using test::Image;
using test::Rgb;

constexpr wchar_t kPanelClass[] = L"Zantor.Tests.ThemedPanel";
constexpr int kRows = 4;
// Must not be 0: the list test looks at the row just above for one that is not highlighted.
constexpr int kSelectedRow = 1;

// A side window as the program makes them: a list view, an edit box and a label on the window's face.
class ThemedPanel : public WindowBase<ThemedPanel> {
public:
    // The window goes while themed and cell still exist, since members are destroyed after this
    // body; messages sent during DestroyWindow can still use them.
    ~ThemedPanel() {
        if (window != nullptr) DestroyWindow(window);
    }

    bool Create(Theme theme) {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        if (!RegisterListPanelClass(&Procedure, instance, kPanelClass, nullptr)) return false;
        // Topmost, so that ordinary windows do not cover what is captured. The result is only
        // compared with null; the calls below use the base class's window member.
        if (CreateWindowExW(WS_EX_TOPMOST, kPanelClass, L"themed", WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN, 60, 60,
                            420, 320, nullptr, nullptr, instance, this) == nullptr)
            return false;
        const int widths[] = {120, 260};
        list = CreatePanelList(window, instance, 1, widths, 96);
        edit = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 200,
                               24, window, nullptr, instance, nullptr);
        label = CreateWindowExW(0, WC_STATICW, L"", WS_CHILD | WS_VISIBLE | SS_LEFT, 220, 10, 180, 24, window,
                                nullptr, instance, nullptr);
        if (list == nullptr || edit == nullptr || label == nullptr) return false;
        MoveWindow(list, 10, 44, 400, 230, FALSE);
        for (int column = 0; column < 2; ++column) {
            wchar_t title[] = L"MMMM";
            LVCOLUMNW header{};
            // The mask names the text alone, so the column widths given at creation stay. Wide
            // capital letters leave enough pixels in the full text colour for the header test to
            // count.
            header.mask = LVCF_TEXT;
            header.pszText = title;
            ListView_SetColumn(list, column, &header);
        }
        // A row count is set and no items are inserted; the texts are supplied by OnNotify when
        // the list asks.
        ListView_SetItemCountEx(list, kRows, 0);
        ListView_SetItemState(list, kSelectedRow, LVIS_SELECTED, LVIS_SELECTED);
        // Here the theme is set before the controls are attached.
        // SwitchingTheThemeRepaintsTheControls covers the change on a panel that is already
        // attached and shown.
        themed.SetTheme(theme);
        themed.Attach(window, {list});
        ShowWindow(window, SW_SHOWNOACTIVATE);
        return true;
    }

    // Paints everything now and reads what the screen shows of control.
    Image Capture(HWND control) const {
        // RDW_UPDATENOW has the painting done before the call returns. The flush then empties this
        // thread's GDI batch, and the pumping gives the result time to reach the screen.
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        GdiFlush();
        test::PumpFor(50);
        RECT rect{};
        // The whole window, borders included, so a point in the image counts from the outer corner
        // and not from the client area.
        GetWindowRect(control, &rect);
        return test::CaptureScreen(rect);
    }

    ThemedControls themed;
    HWND list = nullptr;
    HWND edit = nullptr;
    HWND label = nullptr;

private:
    friend class WindowBase<ThemedPanel>;
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        // The themed controls get the first look at the message, and their answer is passed on as
        // it is.
        return themed.Filter(message, wParam, lParam);
    }
    std::optional<LRESULT> OnNotify(const NMHDR& header) {
        if (header.code != LVN_GETDISPINFOW) return std::nullopt;
        // NMHDR is the first member of NMLVDISPINFOW, so the cast holds once the code is known to
        // be LVN_GETDISPINFOW. The const is dropped because the answer is written into the same
        // structure.
        auto& info = *reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header));
        if ((info.item.mask & LVIF_TEXT) != 0 && info.item.iSubItem == 0) {
            // The list reads the text after this handler has returned, so it lives in a member,
            // where the next request replaces it. Item 1 gives "Row 1 MMMMMMMM"; the second column
            // gets no text.
            cell = L"Row " + std::to_wstring(info.item.iItem) + L" MMMMMMMM";
            info.item.pszText = cell.data();
        }
        return 0;
    }
    std::wstring cell;
};

// What each theme is meant to show, from the palettes the panels paint with (or the system's for Light).
struct Expected {
    Theme theme;
    COLORREF field;
    COLORREF text;
    COLORREF face;
    COLORREF selection;
    COLORREF header;
};

// The themed palettes have no separate face colour: the window's face and the column headers are
// both expected in palette.header.
Expected ExpectedFor(Theme theme) {
    if (theme == Theme::Light)
        return {theme, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_BTNFACE),
                GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_BTNFACE)};
    const PanelPalette palette = PanelPaletteFor(theme);
    return {theme, palette.background, palette.text, palette.header, palette.selection, palette.header};
}

constexpr std::array kThemes{Theme::Light, Theme::CoolSlate, Theme::DarkBlue, Theme::Black};

// The weights add up to 1000, so the result runs from 0 for black to 255 for white; pure red gives
// 299 * 255 / 1000 = 76.
int Luminance(COLORREF c) { return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000; }

// A pixel as RRGGBB, for the failure messages.
std::string Hex(std::uint32_t rgb) {
    char text[16];
    snprintf(text, sizeof(text), "%06X", static_cast<unsigned>(rgb));
    return text;
}

TEST(ThemedControls, TextStandsOutOfEveryFieldAndSelection) {
    for (Theme theme : kThemes) {
        const ControlColours c = ControlColoursFor(theme);
        SCOPED_TRACE(static_cast<int>(theme));
        // The difference is taken without its sign because text may be darker or lighter than its
        // field, depending on the theme.
        EXPECT_GT(std::abs(Luminance(c.text) - Luminance(c.field)), 120);
        EXPECT_GT(std::abs(Luminance(c.selectionText) - Luminance(c.selection)), 100);
        EXPECT_NE(c.selection, c.field) << "a selected row must look selected";
        EXPECT_EQ(c.system, theme == Theme::Light);
    }
    // A value outside the known themes must fall back to Light and not read past a table or give
    // arbitrary colours.
    EXPECT_EQ(ControlColoursFor(static_cast<Theme>(9)).field, ControlColoursFor(Theme::Light).field);
}

TEST(ThemedControls, ListTakesTheThemesColours) {
    for (Theme theme : kThemes) {
        SCOPED_TRACE(static_cast<int>(theme));
        ThemedPanel panel;
        ASSERT_TRUE(panel.Create(theme));
        const Expected want = ExpectedFor(theme);
        // First what the list reports about itself, then what is on the screen: a control can hold
        // the right colours and still be drawn with others.
        EXPECT_EQ(ListView_GetBkColor(panel.list), want.field);
        EXPECT_EQ(ListView_GetTextBkColor(panel.list), want.field);
        EXPECT_EQ(ListView_GetTextColor(panel.list), want.text);

        const Image shot = panel.Capture(panel.list);
        ASSERT_FALSE(shot.Empty()) << "the screen cannot be captured";
        // Below the last row: the list's own background.
        const std::uint32_t below = shot.At(shot.width / 2, shot.height - 12);
        EXPECT_TRUE(test::ColourNear(below, Rgb(want.field), 2)) << Hex(below);
        if (theme == Theme::Light) continue; // the system draws its own selection
        RECT row{};
        ASSERT_TRUE(ListView_GetItemRect(panel.list, kSelectedRow, &row, LVIR_BOUNDS));
        POINT origin{0, 0};
        // Item rectangles count from the list's client area, the capture from its outer corner.
        // The client origin in screen coordinates minus that corner gives the shift: with a border
        // 2 pixels wide, dx and dy are 2.
        MapWindowPoints(panel.list, nullptr, &origin, 1);
        RECT listRect{};
        GetWindowRect(panel.list, &listRect);
        const int dx = origin.x - listRect.left;
        const int dy = origin.y - listRect.top;
        const RECT selected{row.left + dx, row.top + dy, row.right + dx, row.bottom + dy};
        // Near the right end the row lies in the second column, which has no text, so the sample
        // meets the fill and not a letter.
        const std::uint32_t rowEnd = shot.At(selected.right - 20, (selected.top + selected.bottom) / 2);
        EXPECT_TRUE(test::ColourNear(rowEnd, Rgb(want.selection), 2)) << "selected row shows " << Hex(rowEnd);
        // The edges of smoothed letters blend into the background, so a wide tolerance and a small
        // minimum count stand in for an exact match.
        EXPECT_GT(test::CountNear(shot, selected, Rgb(want.text), 40), 10u) << "no text drawn in the theme's colour";
        // One row height further up: if the selected row spans 20 to 40, this is 0 to 20, the row
        // before it.
        const RECT plain{row.left + dx, row.top + dy - (row.bottom - row.top), row.right + dx, row.top + dy};
        EXPECT_EQ(test::CountNear(shot, plain, Rgb(want.selection), 2), 0u) << "an unselected row is highlighted";
    }
}

// The column headers: the theme's band with its text, right of the last column too.
TEST(ThemedControls, ListHeaderTakesTheThemesBand) {
    for (Theme theme : {Theme::CoolSlate, Theme::DarkBlue, Theme::Black}) {
        SCOPED_TRACE(static_cast<int>(theme));
        ThemedPanel panel;
        ASSERT_TRUE(panel.Create(theme));
        const Expected want = ExpectedFor(theme);
        HWND header = ListView_GetHeader(panel.list);
        ASSERT_NE(header, nullptr);
        const Image shot = panel.Capture(header);
        ASSERT_FALSE(shot.Empty()) << "the screen cannot be captured";
        // The columns are 120 and 260 wide and end at 380 in a list 400 wide, so a point 6 pixels
        // from the right edge has no column under it.
        const std::uint32_t pastLast = shot.At(shot.width - 6, shot.height / 2);
        EXPECT_TRUE(test::ColourNear(pastLast, Rgb(want.header), 2)) << "right of the columns: " << Hex(pastLast);
        // Stops at 110, short of the first column's width of 120, to keep the divider and the
        // second title out of the counts.
        const RECT first{0, 0, 110, shot.height};
        EXPECT_GT(test::CountNear(shot, first, Rgb(want.header), 2), 200u) << "the first column's header";
        EXPECT_GT(test::CountNear(shot, first, Rgb(want.text), 40), 10u) << "its title in the theme's text colour";
    }
}

TEST(ThemedControls, EditBoxAndLabelTakeTheThemesColours) {
    for (Theme theme : kThemes) {
        SCOPED_TRACE(static_cast<int>(theme));
        ThemedPanel panel;
        ASSERT_TRUE(panel.Create(theme));
        const Expected want = ExpectedFor(theme);
        const Image edit = panel.Capture(panel.edit);
        ASSERT_FALSE(edit.Empty()) << "the screen cannot be captured";
        // The edit box and the label are created with empty text, so their centres show plain
        // background.
        const std::uint32_t inside = edit.At(edit.width / 2, edit.height / 2);
        EXPECT_TRUE(test::ColourNear(inside, Rgb(want.field), 2)) << "edit box shows " << Hex(inside);
        const Image label = panel.Capture(panel.label);
        const std::uint32_t face = label.At(label.width / 2, label.height / 2);
        EXPECT_TRUE(test::ColourNear(face, Rgb(want.face), 2)) << "label shows " << Hex(face);

        // The colours the edit box is given, as it asks for them.
        HDC dc = GetDC(panel.edit);
        // Sends the panel the message an edit box sends its parent before it paints. The handler
        // sets the colours in the device context and returns the background brush, so both are
        // read back before the context is released.
        const auto brush = SendMessageW(panel.Window(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                        reinterpret_cast<LPARAM>(panel.edit));
        if (theme != Theme::Light) {
            EXPECT_EQ(GetTextColor(dc), want.text);
            EXPECT_EQ(GetBkColor(dc), want.field);
            EXPECT_NE(brush, 0);
        }
        ReleaseDC(panel.edit, dc);
    }
}

TEST(ThemedControls, SwitchingTheThemeRepaintsTheControls) {
    ThemedPanel panel;
    ASSERT_TRUE(panel.Create(Theme::Black));
    // Starting from Black, this order goes from a dark theme to the system's colours, back to
    // palettes, and to Light once more, so colours left over from the theme before would show.
    const std::array order{Theme::Light, Theme::DarkBlue, Theme::CoolSlate, Theme::Light, Theme::Black};
    for (Theme theme : order) {
        SCOPED_TRACE(static_cast<int>(theme));
        // The same window is kept throughout; SetTheme alone has to update the attached controls.
        panel.themed.SetTheme(theme);
        EXPECT_EQ(panel.themed.Current(), theme);
        const Expected want = ExpectedFor(theme);
        EXPECT_EQ(ListView_GetBkColor(panel.list), want.field);
        EXPECT_EQ(ListView_GetTextColor(panel.list), want.text);
        const Image list = panel.Capture(panel.list);
        const Image edit = panel.Capture(panel.edit);
        ASSERT_FALSE(list.Empty() || edit.Empty()) << "the screen cannot be captured";
        const std::uint32_t below = list.At(list.width / 2, list.height - 12);
        const std::uint32_t inside = edit.At(edit.width / 2, edit.height / 2);
        EXPECT_TRUE(test::ColourNear(below, Rgb(want.field), 2)) << "list shows " << Hex(below);
        EXPECT_TRUE(test::ColourNear(inside, Rgb(want.field), 2)) << "edit box shows " << Hex(inside);
    }
}

TEST(ThemedControls, ThemeSetBeforeTheWindowExistsIsKept) {
    // This object has no window attached; its Current() value is what the panel is then created
    // with.
    ThemedControls themed;
    themed.SetTheme(Theme::DarkBlue); // the window is made later, when it is first shown
    ThemedPanel panel;
    ASSERT_TRUE(panel.Create(themed.Current()));
    EXPECT_EQ(ListView_GetBkColor(panel.list), PanelPaletteFor(Theme::DarkBlue).background);
    panel.themed.SetTheme(static_cast<Theme>(7)); // an index no theme has: the light theme
    EXPECT_EQ(panel.themed.Current(), Theme::Light);
    // The list of the panel already on show must follow the fallback too, not just the value
    // Current() returns.
    EXPECT_EQ(ListView_GetBkColor(panel.list), GetSysColor(COLOR_WINDOW));
}

} // namespace
} // namespace ztr
