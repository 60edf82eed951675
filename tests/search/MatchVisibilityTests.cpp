#include "DialogDriver.h"
#include "MemoryDocument.h"
#include "MessagePump.h"
#include "OwnerWindow.h"

#include "hexview/HexView.h"
#include "i18n/StringTable.h"
#include "search/ui/MatchVisibility.h"
#include "search/ui/RunSearch.h"
#include "search/ui/SearchDialog.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace ztr {
namespace {

std::string Text(const RECT& r) {
    std::ostringstream out;
    out << '(' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << ')';
    return out.str();
}

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

bool Meet(const RECT& a, const RECT& b) {
    RECT both{};
    return IntersectRect(&both, &a, &b) != FALSE;
}

TEST(DialogRectClearOf, StepsAsideTheLeastAndStaysInTheWorkArea) {
    const RECT work{0, 0, 1920, 1040};
    struct Case {
        const char* name;
        RECT dialog;
        RECT match;
        RECT work;
        RECT expected;
    };
    const Case cases[] = {
        {"not covering: stays", {100, 100, 520, 300}, {100, 400, 900, 420}, work, {100, 100, 520, 300}},
        // A row through the dialog's lower part: going up is the shorter way.
        {"row near its bottom: moves up", {700, 400, 1120, 600}, {200, 560, 1400, 580}, work, {700, 352, 1120, 552}},
        {"row near its top: moves down", {700, 400, 1120, 600}, {200, 420, 1400, 440}, work, {700, 448, 1120, 648}},
        // Below the row would leave the work area: above instead.
        {"no room below", {700, 800, 1120, 1000}, {200, 900, 1400, 920}, work, {700, 692, 1120, 892}},
        // No room above or below a row in a short work area: beside the match, on the nearer side that is free.
        {"beside a short match", {300, 40, 720, 240}, {600, 100, 900, 120}, {0, 0, 1920, 260}, {172, 40, 592, 240}},
        // Left of it the dialog would still cover it once inside the work area: right of it.
        {"beside, kept inside", {300, 40, 720, 240}, {350, 100, 600, 120}, {0, 0, 1920, 260}, {608, 40, 1028, 240}},
        // A match taller than any free place: what covers the least of it.
        {"nowhere free", {100, 100, 500, 500}, {0, 0, 600, 600}, {0, 0, 800, 600}, {400, 100, 800, 500}},
        {"second monitor", {-1200, 400, -780, 600}, {-1700, 560, -500, 580}, {-1920, 0, 0, 1040}, {-1200, 352, -780, 552}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT got = DialogRectClearOf(c.dialog, c.match, c.work, 8);
        EXPECT_TRUE(Same(got, c.expected)) << Text(got);
        EXPECT_EQ(got.right - got.left, c.dialog.right - c.dialog.left);
        EXPECT_EQ(got.bottom - got.top, c.dialog.bottom - c.dialog.top);
        EXPECT_GE(got.left, c.work.left);
        EXPECT_LE(got.right, c.work.right);
        EXPECT_GE(got.top, c.work.top);
        EXPECT_LE(got.bottom, c.work.bottom);
    }
}

// The rectangle of a range is where the view draws it: the first byte's hex cell to the last byte's character
// on one row, both columns whole over several, nothing for rows out of view.
TEST(RangeClientRect, CoversTheRowsAndCellsOfTheRangeThatAreInView) {
    test::MemoryDocument document;
    document.bytes.assign(16 * 100, 0);
    HexViewModel model;
    model.Attach(&document, nullptr);
    model.clientWidthPx = 900;
    model.clientHeightPx = 400;
    const HexMetrics& m = model.metrics; // the defaults: 19-DIP rows, 8-DIP cells
    const auto x = [&](float dips) { return model.ToPixels(dips); };
    const auto y = [&](std::uint64_t row) { return model.ToPixels(m.margin + static_cast<float>(row) * m.rowHeight); };

    RECT r = RangeClientRect(model, 18, 20); // row 1, columns 2..4
    EXPECT_EQ(r.left, x(model.HexStart() + 6 * m.hexCharWidth)) << Text(r);
    EXPECT_EQ(r.right, x(model.TextStart() + 5 * m.textCharWidth) + 1) << Text(r);
    EXPECT_EQ(r.top, y(1));
    EXPECT_EQ(r.bottom, y(2) + 1);

    r = RangeClientRect(model, 40, 18); // either order; rows 1 and 2
    EXPECT_EQ(r.left, x(model.HexStart())) << Text(r);
    EXPECT_EQ(r.right, x(model.TextStart() + 16 * m.textCharWidth) + 1) << Text(r);
    EXPECT_EQ(r.top, y(1));
    EXPECT_EQ(r.bottom, y(3) + 1);

    model.topRow = 10; // rows 10 onwards in view
    EXPECT_TRUE(IsRectEmpty(&(r = RangeClientRect(model, 18, 20)))) << Text(r);
    r = RangeClientRect(model, 100, 16 * 11 + 3); // from above the view into its second row
    EXPECT_EQ(r.top, y(0));
    EXPECT_EQ(r.bottom, y(2) + 1);

    model.dpi = 144;
    r = RangeClientRect(model, 16 * 10, 16 * 10);
    EXPECT_EQ(r.top, model.ToPixels(m.margin));
    EXPECT_EQ(r.left, model.ToPixels(model.HexStart()));
}

// Find Next selects a match that lies under the dialog: afterwards the two do not meet on the screen.
TEST(SearchDialogAndMatch, FindNextMovesTheDialogOffTheSelectedMatch) {
    SetStringTableBaseDirectory(L"");
    SetStringTableLanguage(L"en-US");
    test::OwnerWindow owner;
    HexView view;
    ASSERT_TRUE(view.Create(owner.Window(), GetModuleHandleW(nullptr), 0, 0, 760, 540, 100));
    test::MemoryDocument document;
    document.bytes.assign(16 * 400, 0);
    view.SetDocument(&document);
    AppSettings settings;
    SearchHost host;
    host.document = &document;
    host.view = &view;
    host.settings = &settings;
    host.pumpMessages = [] { test::PumpPending(); };

    RECT before{}, match{}, after{};
    std::uint64_t placed = 0;
    HWND dialog = nullptr;
    test::TimerScript script({
        [&] {
            dialog = test::FindDialog(kSearchDialogClassName);
            if (dialog == nullptr) return false;
            GetWindowRect(dialog, &before);
            // The visible row under the dialog's middle gets the bytes looked for.
            for (std::uint64_t row = 0; row < view.Model().VisibleRows(); ++row) {
                RECT r = RangeClientRect(view.Model(), row * 16 + 6, row * 16 + 8);
                MapWindowPoints(view.Window(), nullptr, reinterpret_cast<POINT*>(&r), 2);
                if ((r.top + r.bottom) / 2 >= (before.top + before.bottom) / 2) {
                    placed = row * 16 + 6;
                    break;
                }
            }
            document.bytes[placed] = 0xDE;
            document.bytes[placed + 1] = 0xAD;
            document.bytes[placed + 2] = 0xBE;
            const SearchDialogState* state = SearchDialogStateOf(dialog);
            SendMessageW(state->queryEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"DE AD BE"));
            PostMessageW(state->queryEdit, WM_KEYDOWN, VK_RETURN, 0);
            return true;
        },
        [&] {
            if (!view.HasSelection()) return false;
            match = RangeClientRect(view.Model(), view.SelectionFirst(), view.SelectionLast());
            MapWindowPoints(view.Window(), nullptr, reinterpret_cast<POINT*>(&match), 2);
            GetWindowRect(dialog, &after);
            PostMessageW(SearchDialogStateOf(dialog)->queryEdit, WM_KEYDOWN, VK_ESCAPE, 0);
            return true;
        },
    });
    ShowSearchDialog(host, owner.Window(), nullptr);
    ASSERT_TRUE(script.Finished());
    ASSERT_NE(placed, 0u);
    EXPECT_EQ(std::min(view.SelectionFirst(), view.SelectionLast()), placed);
    EXPECT_TRUE(Meet(before, match)) << "the match was not under the dialog: " << Text(before) << Text(match);
    EXPECT_FALSE(Meet(after, match)) << Text(after) << " covers " << Text(match);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
}

} // namespace
} // namespace ztr
