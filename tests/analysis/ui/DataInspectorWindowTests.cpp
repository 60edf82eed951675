// The data inspector window under a real display: the twelve rows it draws for given bytes,
// selection and copy, the label column drag and its place beside the main window.

#include "Clipboard.h"
#include "OwnerWindow.h"
#include "ScreenCapture.h"

#include "analysis/ui/DataInspectorLayout.h"
#include "analysis/ui/DataInspectorPanel.h"
#include "analysis/ui/DataInspectorWindow.h"
#include "analysis/InspectorRows.h"
#include "analysis/InspectorValues.h"
#include "base/WindowMessages.h"
#include "i18n/StringTable.h"
#include "ui/TextRasterizer.h"
#include "ui/ThemeColours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ztr {
namespace {

using test::ClientPoint;
using test::OwnerWindow;

// Changes the key state table of the calling thread, which GetKeyState reads; the high bit means
// the key is down. Each press must be paired with a release, or later key messages would be
// handled as if Ctrl were still held.
void HoldControl(bool down) {
    BYTE keys[256]{};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

// COLORREF keeps red in its lowest byte, while the frame's pixels have it above green and blue
// under an opaque alpha. RGB(0x12, 0x34, 0x56) is 0x00563412 as a COLORREF and becomes 0xFF123456.
std::uint32_t Argb(COLORREF c) {
    return 0xFF000000u | std::uint32_t{GetRValue(c)} << 16 | std::uint32_t{GetGValue(c)} << 8 | GetBValue(c);
}

// The values come out in row order, so an index into the result is a row number. Rows without a
// value give an empty string.
std::vector<std::wstring> DrawnValues(const DataInspectorWindow& window) {
    std::vector<std::wstring> out;
    for (const InspectorDrawnText& t : window.DrawnTexts())
        if (t.role == InspectorTextRole::Value) out.push_back(t.text);
    return out;
}

TEST(DataInspectorLayout, LabelColumnRowsAndTextRectangles) {
    struct Case {
        float wanted, width, expected;
    };
    // The column is at least 112 wide and otherwise leaves 160 for the values: 400 in 500 is cut
    // to 340. In a width of 250 that rule would give 90, and the minimum of 112 wins.
    for (const Case c :
         {Case{112, 500, 112}, Case{50, 500, 112}, Case{300, 500, 300}, Case{400, 500, 340}, Case{200, 250, 112}}) {
        EXPECT_FLOAT_EQ(InspectorLabelColumn(c.wanted, c.width), c.expected) << c.wanted << " in " << c.width;
    }
    // A point 6.5 to the right of the divider still takes hold of it, one 7 away does not.
    EXPECT_TRUE(InspectorOnDivider(118.5f, 112));
    EXPECT_FALSE(InspectorOnDivider(119.0f, 112));
    // The header is 38 high and each row 36, so row 0 starts at y = 38 and row 11 covers 434 to
    // 469. Above the header's end, below the last row, in the label column or at the right edge
    // there is no row, which is -1.
    EXPECT_EQ(InspectorRowAt(200, 38, 112, 500, 12), 0);
    EXPECT_EQ(InspectorRowAt(200, 37, 112, 500, 12), -1);
    EXPECT_EQ(InspectorRowAt(100, 60, 112, 500, 12), -1); // the label column
    EXPECT_EQ(InspectorRowAt(200, 38 + 36 * 11 + 35, 112, 500, 12), 11);
    EXPECT_EQ(InspectorRowAt(200, 38 + 36 * 12, 112, 500, 12), -1);
    EXPECT_EQ(InspectorRowAt(500, 60, 112, 500, 12), -1);

    // The texts are the two headings followed by a label and a value for each row, so row r has
    // its label at 2 + 2r and its value at 3 + 2r.
    const auto texts = InspectorTextLayout(L"Type", L"Value", {L"a", L"b"}, {L"1"}, 120, 400);
    ASSERT_EQ(texts.size(), 6u);
    // Each cell has a margin of 12 at both sides: the value cell runs from 120 + 12 to 400 - 12,
    // and the label ends at 120 - 12 = 108.
    EXPECT_FLOAT_EQ(texts[1].rect.left, 132);
    EXPECT_FLOAT_EQ(texts[1].rect.right, 388);
    EXPECT_EQ(texts[4].text, L"b");
    EXPECT_FLOAT_EQ(texts[4].rect.top, 74);
    EXPECT_FLOAT_EQ(texts[4].rect.right, 108);
    EXPECT_EQ(texts[5].text, L""); // fewer values than rows
}

class DataInspectorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(owner.Window(), nullptr);
        ASSERT_TRUE(inspector.Create(owner.Window(), GetModuleHandleW(nullptr), LoadInspectorLabels(), Theme::Light));
        inspector.PositionBeside(owner.Window());
        // Handles the messages that creating and placing the window left behind, so each test
        // starts from a settled window.
        owner.Pump();
    }
    // The numbers go into the messages as client pixels, which equal DIPs only at 96 DPI. At
    // another DPI the caller has to scale them, as the 192 DPI test does.
    void Click(int xDip, int yDip) {
        SendMessageW(inspector.Window(), WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(xDip, yDip));
        SendMessageW(inspector.Window(), WM_LBUTTONUP, 0, ClientPoint(xDip, yDip));
        owner.Pump();
    }

    // The owner is declared first so that it outlives the inspector, which is destroyed before it.
    OwnerWindow owner{300, 100, 600, 700};
    DataInspectorWindow inspector;
};

TEST_F(DataInspectorWindowTest, DrawsTheTwelveRowsForTheBytesAtTheCaret) {
    wchar_t name[64]{};
    GetClassNameW(inspector.Window(), name, 64);
    EXPECT_STREQ(name, kDataInspectorClassName);
    ASSERT_EQ(inspector.Dpi(), 96u) << "the drawn coordinates below are in pixels at 96 DPI";

    InspectorRequest request;
    request.offset = 0;
    request.bytes = {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48};
    const std::wstring unavailable = LookupText(kInspectorUnavailableKey);
    const auto values = ComputeInspectorValues(request, unavailable);
    inspector.SetValues(values);
    // Paints at once if SetValues left anything invalid, so the texts and the paint count below
    // belong to these values.
    UpdateWindow(inspector.Window());

    const auto texts = inspector.DrawnTexts();
    // Two headings, then a label and a value for every row, including rows that lie below the
    // window's edge.
    ASSERT_EQ(texts.size(), 2 + 2 * kInspectorRowCount);
    EXPECT_EQ(texts[0].text, LookupText(kInspectorNameColumnKey));
    EXPECT_EQ(texts[1].text, LookupText(kInspectorValueColumnKey));
    for (std::size_t r = 0; r < kInspectorRowCount; ++r) {
        EXPECT_EQ(texts[2 + 2 * r].text, LookupText(InspectorRowLabelKey(r, true))) << r;
        EXPECT_EQ(texts[3 + 2 * r].text, values[r]) << r;
        EXPECT_FLOAT_EQ(texts[3 + 2 * r].rect.top, 38.0f + 36.0f * r);
    }
    // The first byte, 0x41, is 0100_0001 and 65. The bytes 41 42 make 0x4241 (16961) in
    // little-endian order and 0x4142 (16706) in big-endian order.
    EXPECT_EQ(values[0], L"0b0100_0001");
    EXPECT_EQ(values[1], L"0x41 / 65");
    EXPECT_EQ(values[2], L"0x4241 / 16961");
    EXPECT_EQ(values[3], L"0x4142 / 16706");
    EXPECT_GT(inspector.CompletedPaints(), 0) << "no paint was presented";

    // Fewer than twelve values leave the other cells empty.
    inspector.SetValues({L"x"});
    const auto few = DrawnValues(inspector);
    ASSERT_EQ(few.size(), kInspectorRowCount);
    EXPECT_EQ(few[0], L"x");
    EXPECT_EQ(few[11], L"");
}

TEST_F(DataInspectorWindowTest, ClickingSelectsValuesAndCopyTakesExactlyTheShownText) {
    // A request without bytes stands for no open document, and every row then shows the same
    // placeholder text.
    InspectorRequest noDocument;
    const std::wstring unavailable = LookupText(kInspectorUnavailableKey);
    inspector.SetValues(ComputeInspectorValues(noDocument, unavailable));
    for (const std::wstring& v : DrawnValues(inspector)) EXPECT_EQ(v, unavailable);

    const int l = static_cast<int>(inspector.EffectiveLabelColumn());
    // Clicks are placed relative to the divider because its position depends on the width of the
    // labels. Row 4 starts at 38 + 36 * 4 = 182.
    Click(l + 40, 38 + 36 * 4 + 10);
    EXPECT_EQ(inspector.SelectedRow(), 4);
    EXPECT_EQ(GetFocus(), inspector.Window());
    test::ClearClipboard();
    // WM_KEYDOWN carries only the C, so the window has to find Ctrl in the key state. It is
    // released right after the message so that nothing later sees it.
    HoldControl(true);
    SendMessageW(inspector.Window(), WM_KEYDOWN, 'C', 0);
    HoldControl(false);
    // The placeholder is copied like any other shown text.
    EXPECT_EQ(test::ClipboardText(), unavailable);

    InspectorRequest request;
    request.bytes = {0xFF, 0x00, 0x10, 0x20};
    const auto values = ComputeInspectorValues(request, unavailable);
    inspector.SetValues(values);
    EXPECT_EQ(inspector.SelectedRow(), 4); // a new caret keeps the selected row
    // The copied text is that of the new values, not the one shown when the row was clicked.
    SendMessageW(inspector.Window(), WM_COPY, 0, 0);
    EXPECT_EQ(test::ClipboardText(), values[4]);

    // While a long operation pumps messages copying does nothing.
    bool busy = true;
    inspector.SetBusyQuery([&] { return busy; });
    test::ClearClipboard();
    SendMessageW(inspector.Window(), WM_COPY, 0, 0);
    EXPECT_EQ(test::ClipboardText(), L"");
    // Cleared so that the last copy in this test comes back empty because of the missing selection
    // and not because of a busy state.
    busy = false;

    // A shorter list pulls the selection onto its last row.
    inspector.SetValues({L"a", L"b"});
    // Row 4 no longer exists in a list of two, so the selection moves to index 1.
    EXPECT_EQ(inspector.SelectedRow(), 1);
    inspector.SetValues(values);

    Click(30, 38 + 36 * 2 + 10); // a label clears the selection
    EXPECT_EQ(inspector.SelectedRow(), -1);
    test::ClearClipboard();
    SendMessageW(inspector.Window(), WM_COPY, 0, 0);
    EXPECT_EQ(test::ClipboardText(), L"");
}

TEST_F(DataInspectorWindowTest, HitTestingFollowsTheWindowDpi) {
    RECT rect{};
    GetWindowRect(inspector.Window(), &rect);
    // The message carries the new DPI in both halves of wParam and a suggested window rectangle in
    // lParam. Passing the present rectangle keeps the size in pixels, so the width in DIPs is
    // halved.
    SendMessageW(inspector.Window(), WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&rect));
    ASSERT_EQ(inspector.Dpi(), 192u);
    RECT client{};
    GetClientRect(inspector.Window(), &client);
    EXPECT_FLOAT_EQ(inspector.ClientWidthDips(), client.right / 2.0f);
    const int l = static_cast<int>(inspector.EffectiveLabelColumn());
    // Row 3 has its click point at 38 + 108 + 10 = 156 DIPs, which is 312 pixels.
    Click(2 * (l + 20), 2 * (38 + 36 * 3 + 10)); // pixels are twice the DIPs
    EXPECT_EQ(inspector.SelectedRow(), 3);
    RedrawWindow(inspector.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_GT(inspector.CompletedPaints(), 0);
}

TEST_F(DataInspectorWindowTest, LabelColumnDragKeepsBothColumnsUsable) {
    const float w = inspector.ClientWidthDips();
    const int l = static_cast<int>(inspector.EffectiveLabelColumn());
    // Three pixels beside the divider is still close enough to take hold of it.
    SendMessageW(inspector.Window(), WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(l + 3, 200));
    // With the capture held, moves outside the client area, like the one to x = 5000, still reach
    // the window.
    EXPECT_EQ(GetCapture(), inspector.Window());
    SendMessageW(inspector.Window(), WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(5000, 200));
    // However far the drag goes, 160 is left for the values, and in the other direction the labels
    // keep their 112.
    EXPECT_FLOAT_EQ(inspector.LabelColumnWidth(), w - 160);
    SendMessageW(inspector.Window(), WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(3, 200));
    EXPECT_FLOAT_EQ(inspector.LabelColumnWidth(), 112);
    SendMessageW(inspector.Window(), WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(200, 200));
    SendMessageW(inspector.Window(), WM_LBUTTONUP, 0, ClientPoint(200, 200));
    EXPECT_NE(GetCapture(), inspector.Window());
    // The divider goes to the pointer itself: the drag began at l + 3, yet x = 200 gives exactly
    // 200.
    EXPECT_FLOAT_EQ(inspector.EffectiveLabelColumn(), 200);
    EXPECT_EQ(inspector.SelectedRow(), -1); // the drag did not select anything
}

TEST_F(DataInspectorWindowTest, SitsRightOfTheMainWindowAndAsksTheOwnerToClose) {
    RECT mainRect{}, rect{};
    GetWindowRect(owner.Window(), &mainRect);
    GetWindowRect(inspector.Window(), &rect);
    // One pixel stays free between the two windows, and the inspector takes over the top and
    // bottom of the main window.
    EXPECT_EQ(rect.left, mainRect.right + 1);
    EXPECT_EQ(rect.right - rect.left, inspector.WindowWidth());
    EXPECT_EQ(rect.top, mainRect.top);
    EXPECT_EQ(rect.bottom, mainRect.bottom);
    EXPECT_TRUE(IsWindowVisible(inspector.Window()));
    EXPECT_EQ(GetWindow(inspector.Window(), GW_OWNER), owner.Window());

    // Closing does not destroy the window. It only notifies the owner, which decides what happens,
    // so the handle must still be valid afterwards.
    SendMessageW(inspector.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    owner.Pump();
    EXPECT_TRUE(IsWindow(inspector.Window()));
    EXPECT_EQ(owner.Count(WM_APP_INSPECTOR_CLOSED), 1);

    // Creating again only refreshes labels and theme.
    HWND before = inspector.Window();
    InspectorLabels labels = LoadInspectorLabels();
    labels.title = L"Renamed";
    ASSERT_TRUE(inspector.Create(owner.Window(), GetModuleHandleW(nullptr), labels, Theme::Black));
    // The same handle shows that the second Create reused the window, so its place and its owner
    // are kept as well.
    EXPECT_EQ(inspector.Window(), before);
    EXPECT_EQ(inspector.CurrentTheme(), Theme::Black);
    wchar_t caption[64]{};
    GetWindowTextW(inspector.Window(), caption, 64);
    EXPECT_STREQ(caption, L"Renamed");

    ShowWindow(owner.Window(), SW_MINIMIZE);
    owner.Pump();
    // The checks below mean nothing if the owner did not really minimize.
    if (!IsIconic(owner.Window())) GTEST_SKIP() << "this display cannot minimize windows";
    inspector.PositionBeside(owner.Window());
    // PositionBeside also decides whether the inspector is seen: it hides beside a minimized owner
    // and is shown again by the next call after the restore.
    EXPECT_FALSE(IsWindowVisible(inspector.Window()));
    ShowWindow(owner.Window(), SW_RESTORE);
    owner.Pump();
    inspector.PositionBeside(owner.Window());
    EXPECT_TRUE(IsWindowVisible(inspector.Window()));

    inspector.Destroy();
    EXPECT_EQ(inspector.Window(), nullptr);
    EXPECT_EQ(inspector.LabelColumnWidth(), 112.0f);
}

// Every theme: the header band, the grid rules, the selected value cell and text centred in its cell.
TEST_F(DataInspectorWindowTest, PaintsHeaderGridSelectionAndTextInEachTheme) {
    ASSERT_EQ(inspector.Dpi(), 96u) << "the coordinates below are in pixels at 96 DPI";
    // Every row gets the same text, so the row whose pixels are examined below is sure to have
    // some ink.
    inspector.SetValues(std::vector<std::wstring>(kInspectorRowCount, L"Value"));
    const int l = static_cast<int>(inspector.EffectiveLabelColumn());
    Click(l + 40, 38 + 36 + 10);
    ASSERT_EQ(inspector.SelectedRow(), 1);
    RECT client{};
    GetClientRect(inspector.Window(), &client);
    const int w = client.right;
    const int h = client.bottom;
    for (const std::uint32_t theme : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(theme);
        inspector.SetTheme(ThemeFromIndex(theme));
        const int paints = inspector.CompletedPaints();
        RedrawWindow(inspector.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        // One redraw must give exactly one presented paint. Otherwise the frame read below could
        // still be the one of the theme before.
        ASSERT_EQ(inspector.CompletedPaints(), paints + 1);
        const FrameBuffer& frame = inspector.Frame();
        ASSERT_EQ(frame.Width(), w);
        ASSERT_EQ(frame.Height(), h);
        const PanelPalette palette = PanelPaletteFor(ThemeFromIndex(theme));
        const std::uint32_t background = Argb(palette.background);
        const std::uint32_t grid = Argb(palette.grid);
        // The sample points lie 3 pixels from an edge, inside the margin of 12 where no text is
        // drawn, so each has a single flat colour.
        EXPECT_EQ(frame.At(3, 3), Argb(palette.header));
        EXPECT_EQ(frame.At(w - 3, 37), Argb(palette.header));
        EXPECT_EQ(frame.At(3, 38), grid);    // under the header
        EXPECT_EQ(frame.At(l, 20), grid);    // the divider through the header
        EXPECT_EQ(frame.At(l, h - 3), grid); // and below the last row
        EXPECT_EQ(frame.At(l - 1, h - 3), background);
        EXPECT_EQ(frame.At(l + 1, h - 3), background);
        // The rule below a row is the last pixel line of that row: 38 + 36 - 1 = 73.
        EXPECT_EQ(frame.At(w - 3, 38 + 36 - 1), grid); // under the first row
        // Row 1 covers y = 74 to 109, so y = 92 is its middle, clear of the rules.
        EXPECT_EQ(frame.At(w - 3, 38 + 36 + 18), Argb(palette.selection));
        EXPECT_EQ(frame.At(l, 38 + 36 + 18), grid);       // the divider crosses the selection
        EXPECT_EQ(frame.At(3, 38 + 36 + 18), background); // its label stays plain
        EXPECT_EQ(frame.At(w - 3, 38 + 36 * 3 + 18), background);
        EXPECT_EQ(frame.At(w - 3, 38 + 36 * kInspectorBasicRowCount + 18), background);

        // The text of the third row's value: in the text colour, away from the cell's top and bottom.
        const int top = 38 + 36 * 2;
        // first and last start outside the row, at 36 and -1, so that the first inked pixel sets
        // both.
        int inked = 0, textColoured = 0, first = 36, last = -1;
        for (int y = top; y < top + 36; ++y)
            for (int x = l + 1; x < w; ++x) {
                const std::uint32_t p = frame.At(x, y);
                // What is neither background nor grid is ink. Smoothed glyph edges blend text and
                // background, which is why the text colour is looked for with a tolerance.
                if (p == background || p == grid) continue;
                ++inked;
                first = std::min(first, y - top);
                last = std::max(last, y - top);
                textColoured += test::ColourNear(p, Argb(palette.text), 0x3F) ? 1 : 0; // within a quarter
            }
        EXPECT_GT(inked, 20);
        EXPECT_GT(textColoured, 0) << "no pixel near the text colour";
        EXPECT_GE(first, 8) << "text not centred in its row";
        EXPECT_LE(last, 36 - 8) << "text not centred in its row";
    }
}

// The label column fits the longest label, and no label is drawn over the margin before the value column.
TEST_F(DataInspectorWindowTest, LongLabelsStayInsideTheirCells) {
    inspector.SetValues(std::vector<std::wstring>(kInspectorRowCount, L"v"));
    const int l = static_cast<int>(inspector.EffectiveLabelColumn());
    RedrawWindow(inspector.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const FrameBuffer& frame = inspector.Frame();
    ASSERT_TRUE(frame.Valid());
    // Taken 3 pixels into a label cell, left of its text and clear of the rules, so it is the
    // plain background.
    const std::uint32_t background = frame.At(3, 38 + 36 * 2 + 3);
    int inked = 0;
    // Rows whose sampled lines would lie below the frame are left out, since At must stay inside
    // it.
    for (int row = 0; row < static_cast<int>(kInspectorRowCount) && 38 + 36 * row + 30 <= frame.Height(); ++row) {
        const int top = 38 + 36 * row;
        for (int y = top + 6; y < top + 30; ++y)
            for (int x = l - 11; x < l - 1; ++x) inked += frame.At(x, y) != background ? 1 : 0;
    }
    EXPECT_EQ(inked, 0) << "label text drawn past its cell";
    EXPECT_GT(inspector.FittedLabelColumn(), kInspectorMinLabelColumn); // "UInt16 (little-endian)" needs more
    // Nobody has dragged the divider here, so the column in use is the fitted one.
    EXPECT_FLOAT_EQ(inspector.EffectiveLabelColumn(), inspector.FittedLabelColumn());
}

// In every language each label fits its cell whole ("Символ UTF-8", "Символ UTF-16 LE" stay apart).
TEST_F(DataInspectorWindowTest, LabelColumnFitsTheLongestLabelOfEachLanguage) {
    for (const wchar_t* language : {L"en-US", L"de-DE", L"ru-RU", L"ja-JP", L"pl-PL"}) {
        SetStringTableLanguage(language);
        const InspectorLabels labels = LoadInspectorLabels();
        // The window already exists, so this call only brings in the new labels, and the column
        // has to be fitted to them again.
        ASSERT_TRUE(inspector.Create(owner.Window(), GetModuleHandleW(nullptr), labels, Theme::CoolSlate));
        // A separate rasterizer with the same font, size and DPI measures the labels independently
        // of the window's own fitting.
        TextRasterizer measure;
        ASSERT_TRUE(measure.SetStyle(TextStyle{L"Segoe UI", kInspectorTextSize, false, false}, inspector.Dpi()));
        // A margin of 12 on either side leaves the column width less 24 for the text: a column of
        // 150 has room for 126. The half DIP added below allows for rounding.
        const float cellRight = inspector.EffectiveLabelColumn() - 12.0f;
        for (const std::wstring& label : labels.rows)
            EXPECT_LE(12.0f + measure.MeasureWidth(label), cellRight + 0.5f)
                << std::string(language, language + wcslen(language)) << " label " << label.size();
    }
    // The language is shared by the whole process, so it is set back for the tests that follow.
    SetStringTableLanguage(L"system");
}

// Before the main window's first frame the inspector's width is found without DirectWrite, so that the layout can
// keep its room; the window it becomes must fit in that room, or it would widen and push the main window.
TEST_F(DataInspectorWindowTest, TheWidthKeptBeforeItExistsFitsTheWindowItBecomes) {
    for (const wchar_t* language : {L"en-US", L"de-DE", L"ru-RU", L"be-BY", L"hu-HU", L"ja-JP", L"zh-CN"}) {
        SCOPED_TRACE(std::string(language, language + wcslen(language)));
        SetStringTableLanguage(language);
        const InspectorLabels labels = LoadInspectorLabels();
        DataInspectorWindow fresh;
        // No window exists yet whose DPI could be asked, so the owner's is used.
        fresh.FitWidthBeforeCreate(labels, WindowDpi(owner.Window()));
        const int kept = fresh.WindowWidth();
        // What DirectWrite measures once a window exists.
        DataInspectorWindow measured;
        // This window never had a width kept for it, so it shows what the measurement alone asks
        // for.
        ASSERT_TRUE(measured.Create(owner.Window(), GetModuleHandleW(nullptr), labels, Theme::Light));
        ASSERT_TRUE(fresh.Create(owner.Window(), GetModuleHandleW(nullptr), labels, Theme::Light));
        // Creating the window must not change the width that was kept. That width may exceed the
        // measured one by at most 4: if the texts need 400, anything from 400 to 404 passes.
        EXPECT_EQ(fresh.WindowWidth(), kept) << "the window grew after it was created";
        EXPECT_GE(kept, measured.WindowWidth());
        EXPECT_LE(kept, measured.WindowWidth() + 4) << "far wider than its texts";
        EXPECT_GE(fresh.EffectiveLabelColumn() + 0.5f, measured.EffectiveLabelColumn());
        fresh.Destroy();
        measured.Destroy();
    }
    SetStringTableLanguage(L"system");
}

// Values change as the caret moves; the texts kept for drawing do not grow with them.
TEST_F(DataInspectorWindowTest, KeptTextsStayBoundedWhileValuesChange) {
    constexpr int kSteps = 120;
    std::size_t most = 0;
    for (int step = 0; step < kSteps; ++step) {
        std::vector<std::wstring> values;
        // The number differs at every step and, with fewer than a hundred rows, in every row, so
        // no text can be reused from an earlier step.
        for (std::size_t r = 0; r < kInspectorRowCount; ++r)
            values.push_back(L"0x" + std::to_wstring(step * 100 + static_cast<int>(r)));
        inspector.SetValues(values);
        UpdateWindow(inspector.Window());
        // The highest count is recorded, because a cache that is emptied from time to time could
        // look small at the end.
        most = std::max(most, inspector.CachedTexts());
    }
    EXPECT_GT(most, kInspectorRowCount) << "nothing kept between paints";
    // The limit is a third of all texts set: 120 / 3 = 40 for each row.
    EXPECT_LT(most, kSteps * kInspectorRowCount / 3);
}

// What a person sees: the screen under the client area holds the header, the background and text.
TEST_F(DataInspectorWindowTest, ReachesTheScreen) {
    InspectorRequest request;
    request.bytes = {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48};
    inspector.SetValues(ComputeInspectorValues(request, LookupText(kInspectorUnavailableKey)));
    // Raised above other windows, since the capture reads whatever is on the screen at that place.
    // The flags leave position and size alone.
    SetWindowPos(inspector.Window(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    RedrawWindow(inspector.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    owner.Pump();
    // GDI may hold drawing calls back in a batch. This sends them out before the screen is read.
    GdiFlush();

    RECT client{};
    GetClientRect(inspector.Window(), &client);
    // Two points are mapped, the corners of the rectangle, so client becomes a rectangle in screen
    // coordinates.
    MapWindowPoints(inspector.Window(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    ASSERT_GT(client.right - client.left, 300);
    ASSERT_GT(client.bottom - client.top, 38 + 36 * static_cast<int>(kInspectorBasicRowCount));
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT shown{};
    // Pixels outside the screen cannot be captured, so the client area has to lie on it
    // completely.
    IntersectRect(&shown, &client, &screen);
    ASSERT_EQ(shown.right - shown.left, client.right - client.left) << "the inspector lies off the screen";
    ASSERT_EQ(shown.bottom - shown.top, client.bottom - client.top) << "the inspector lies off the screen";
    const test::Image shot = test::CaptureScreen(client);
    ASSERT_FALSE(shot.Empty()) << "the screen cannot be captured";

    const PanelPalette palette = PanelPaletteFor(inspector.CurrentTheme());
    EXPECT_EQ(shot.At(3, 3), test::Rgb(palette.header)) << std::hex << shot.At(3, 3);
    EXPECT_EQ(shot.At(3, 38 + 36 * 2 + 3), test::Rgb(palette.background)) << std::hex << shot.At(3, 38 + 36 * 2 + 3);
    // A tolerance of 0 counts exact matches only, and doubling the count compares it with half of
    // the pixels without a division.
    EXPECT_GT(test::CountNear(shot, test::Rgb(palette.background), 0) * 2, shot.pixels.size())
        << "the background covers less than half of the client";
    // The flat areas use just a few colours; the many shades come from the smoothed edges of the
    // glyphs.
    EXPECT_GT(test::DistinctColours(shot), 8u) << "no text reached the screen";

    // Exactly the composed frame, pixel for pixel.
    const test::Image frame = test::ImageOfFrame(inspector.Frame());
    ASSERT_EQ(frame.width, shot.width);
    // The frame may be taller than the client area, so only the part the capture covers is
    // compared.
    ASSERT_GE(frame.height, shot.height);
    int differing = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) differing += shot.At(x, y) != frame.At(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

// More rows than the window is tall: the wheel and the scroll bar move them, clicks hit the rows shown,
// and a new value repaints its own cell only, not at all while it is scrolled away.
TEST_F(DataInspectorWindowTest, ScrollsTheRowsAndRepaintsOnlyChangedValues) {
    ASSERT_EQ(inspector.Dpi(), 96u) << "the coordinates below are in pixels at 96 DPI";
    std::vector<std::wstring> values(kInspectorRowCount, L"v");
    inspector.SetValues(values);
    UpdateWindow(inspector.Window());
    RECT client{};
    GetClientRect(inspector.Window(), &client);
    const int visible = InspectorVisibleRows(static_cast<float>(client.bottom));
    ASSERT_LT(visible, static_cast<int>(kInspectorRowCount)) << "the window shows every row; nothing to scroll";
    EXPECT_EQ(inspector.FirstRow(), 0);

    // The wheel delta is the signed high word of wParam, so the cast keeps the bits of the
    // negative value. One full notch towards the user moves three rows down.
    SendMessageW(inspector.Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(inspector.FirstRow(), 3);
    SendMessageW(inspector.Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, 30), 0); // a partial notch: one row
    // 30 is a quarter of a notch and positive, which goes up: from row 3 to row 2.
    EXPECT_EQ(inspector.FirstRow(), 2);
    SendMessageW(inspector.Window(), WM_VSCROLL, SB_BOTTOM, 0);
    // The furthest scroll position has the last row at the bottom of the window, with no empty
    // space below it.
    const int last = static_cast<int>(kInspectorRowCount) - visible;
    EXPECT_EQ(inspector.FirstRow(), last);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(inspector.Window(), SB_VERT, &info));
    EXPECT_EQ(info.nPos, last);
    // The range ends at the index of the last row. Windows limits the position to nMax - nPage +
    // 1, which is the row count less the visible rows and so equals last.
    EXPECT_EQ(info.nMax, static_cast<int>(kInspectorRowCount) - 1);
    EXPECT_EQ(info.nPage, static_cast<UINT>(visible));
    SendMessageW(inspector.Window(), WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(inspector.FirstRow(), last) << "scrolled past the last row";

    const int l = static_cast<int>(inspector.EffectiveLabelColumn());
    Click(l + 20, 38 + 36 * 1 + 10);
    // The click hits the second row on display, and the scroll position has to be added to get the
    // real row.
    EXPECT_EQ(inspector.SelectedRow(), last + 1);
    // The last row is drawn in full inside the window.
    const auto texts = inspector.DrawnTexts();
    EXPECT_LE(texts.back().rect.bottom, static_cast<float>(client.bottom));
    EXPECT_GE(texts.back().rect.top, 38.0f);

    // Up and Down walk the selection and keep it in view.
    SendMessageW(inspector.Window(), WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(inspector.FirstRow(), 0);
    // Selects the lowest row that is fully shown, so the next step down must scroll.
    Click(l + 20, 38 + 36 * (visible - 1) + 10);
    ASSERT_EQ(inspector.SelectedRow(), visible - 1);
    SendMessageW(inspector.Window(), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(inspector.SelectedRow(), visible);
    EXPECT_EQ(inspector.FirstRow(), 1);
    SendMessageW(inspector.Window(), WM_KEYDOWN, VK_UP, 0);
    SendMessageW(inspector.Window(), WM_KEYDOWN, VK_UP, 0);
    // Two steps up from row visible end at visible - 2, which is still on display, so the first
    // row stays at 1.
    EXPECT_EQ(inspector.SelectedRow(), visible - 2);
    EXPECT_EQ(inspector.FirstRow(), 1);
    SendMessageW(inspector.Window(), WM_VSCROLL, SB_TOP, 0);
    // Nothing may be left invalid here, because the update rectangle read next has to come from
    // SetValues alone.
    UpdateWindow(inspector.Window());

    values[2] = L"w";
    inspector.SetValues(values);
    RECT dirty{};
    ASSERT_TRUE(GetUpdateRect(inspector.Window(), &dirty, FALSE));
    // Only the value cell of row 2 is invalid: from the divider to the right edge and from 38 + 72
    // = 110 to 38 + 108 = 146.
    EXPECT_EQ(dirty.left, l);
    EXPECT_EQ(dirty.top, 38 + 36 * 2);
    EXPECT_EQ(dirty.right, client.right);
    EXPECT_EQ(dirty.bottom, 38 + 36 * 3);
    // Validates the window again so that the checks for an empty update region start clean.
    UpdateWindow(inspector.Window());
    values[kInspectorRowCount - 1] = L"w"; // out of view
    inspector.SetValues(values);
    EXPECT_FALSE(GetUpdateRect(inspector.Window(), &dirty, FALSE));
    inspector.SetValues(values); // nothing new
    EXPECT_FALSE(GetUpdateRect(inspector.Window(), &dirty, FALSE));
}

// A new number costs no rasterising once its digits have been drawn: values are put together from the
// sprites of their characters, and only text beyond ASCII is rasterised whole.
TEST_F(DataInspectorWindowTest, NumbersAreDrawnFromTheSpritesOfTheirCharacters) {
    // Holds every character a number can need here, digits, hex letters, signs and separators, so
    // their sprites all exist after one paint.
    std::vector<std::wstring> values(kInspectorRowCount, L"0x0123456789 / -ABCDEF.e+");
    inspector.SetValues(values);
    RedrawWindow(inspector.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The baseline: what is kept once these characters, the labels and the headings have been
    // drawn.
    const std::size_t kept = inspector.CachedTexts();
    for (int move = 0; move < 20; ++move) {
        // A different number for every row and move; row 1 of move 1, for example, shows 1000003 +
        // 7919 = 1007922.
        for (std::size_t r = 0; r < values.size(); ++r) values[r] = std::to_wstring(move * 1000003 + r * 7919);
        inspector.SetValues(values);
        UpdateWindow(inspector.Window());
    }
    EXPECT_EQ(inspector.CachedTexts(), kept) << "new numbers were rasterised whole";
    values[0] = L"\u00E9 (U+00E9)";
    inspector.SetValues(values);
    UpdateWindow(inspector.Window());
    // The one value with a character beyond ASCII adds one entry, as it is kept whole.
    EXPECT_EQ(inspector.CachedTexts(), kept + 1);
}

// The editor over a value: what the owner's handlers see, a refusal keeping it open, Escape and a
// focus loss closing it without writing.
TEST_F(DataInspectorWindowTest, EditsAValueInPlaceThroughTheOwnersHandlers) {
    std::vector<std::pair<int, std::wstring>> commits;
    // Captured by reference, so the test can switch the owner from refusing to accepting while the
    // editor is open.
    bool accept = false;
    InspectorEditHandlers handlers;
    // The owner gives the text the editor starts with, or nothing to refuse the row.
    handlers.begin = [](int row) -> std::optional<std::wstring> {
        if (row == 9) return std::nullopt; // a row the owner does not edit
        return L"12";
    };
    // Every attempt is recorded, refused ones too. The return value decides whether the editor
    // closes.
    handlers.commit = [&](int row, const std::wstring& text) {
        commits.emplace_back(row, text);
        return accept;
    };
    inspector.SetEditHandlers(handlers);
    inspector.SetValues(std::vector<std::wstring>(kInspectorRowCount, L"12"));
    const int l = static_cast<int>(inspector.EffectiveLabelColumn());

    // A refused row must not leave an editor control behind.
    EXPECT_FALSE(inspector.BeginEdit(9));
    EXPECT_EQ(inspector.EditControl(), nullptr);

    Click(l + 20, 38 + 36 * 2 + 10);
    // Enter opens the editor on the selected row, which the click before has just set to 2.
    SendMessageW(inspector.Window(), WM_KEYDOWN, VK_RETURN, 0);
    HWND edit = inspector.EditControl();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(inspector.EditingRow(), 2);
    EXPECT_EQ(GetFocus(), edit);
    RECT cell{};
    GetWindowRect(edit, &cell);
    // Brings both corners from screen to client coordinates, so the editor can be compared with
    // the cell of row 2, y = 110 to 146.
    MapWindowPoints(nullptr, inspector.Window(), reinterpret_cast<POINT*>(&cell), 2);
    EXPECT_GE(cell.left, l);
    EXPECT_GE(cell.top, 38 + 36 * 2);
    EXPECT_LE(cell.bottom, 38 + 36 * 3);
    // WM_CHAR is sent because these messages pass no loop that would translate key presses into
    // characters.
    for (wchar_t c : std::wstring(L"0x7F")) SendMessageW(edit, WM_CHAR, c, 1);
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0], std::make_pair(2, std::wstring(L"0x7F"))) << "typing replaced the selected start text";
    EXPECT_EQ(inspector.EditControl(), edit) << "a refused value closed the editor";
    accept = true;
    // The text was not touched after the refusal, so the same Enter succeeds now that the owner
    // accepts.
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(commits.size(), 2u);
    EXPECT_EQ(inspector.EditControl(), nullptr);
    EXPECT_FALSE(IsWindow(edit));

    // Escape writes nothing; nor does the focus leaving the editor.
    SendMessageW(inspector.Window(), WM_KEYDOWN, VK_F2, 0);
    ASSERT_NE(inspector.EditControl(), nullptr);
    SendMessageW(inspector.EditControl(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(inspector.EditControl(), nullptr);
    const int l2 = static_cast<int>(inspector.EffectiveLabelColumn());
    // In a double-click this message takes the place of the second button-down, and the button-up
    // after it completes the click.
    SendMessageW(inspector.Window(), WM_LBUTTONDBLCLK, MK_LBUTTON, ClientPoint(l2 + 20, 38 + 36 * 4 + 10));
    SendMessageW(inspector.Window(), WM_LBUTTONUP, 0, ClientPoint(l2 + 20, 38 + 36 * 4 + 10));
    ASSERT_EQ(inspector.EditingRow(), 4) << "a double-click opened no editor";
    // Moving the focus to the owner is what closes the editor; the pump then handles whatever that
    // left in the queue.
    SetFocus(owner.Window());
    owner.Pump();
    EXPECT_EQ(inspector.EditControl(), nullptr);
    // Still the two attempts from before, so neither Escape nor the loss of focus reached the
    // commit handler.
    EXPECT_EQ(commits.size(), 2u);
}

TEST(DataInspectorPanel, SwitchingSavesOnlyChangesAndValuesReachTheWindow) {
    OwnerWindow owner{300, 100, 600, 600};
    // The callbacks below capture these by reference, so they are declared before the panel and
    // outlive it.
    std::vector<bool> saved;
    int requests = 0;
    DataInspectorHost host;
    host.mainWindow = owner.Window();
    host.instance = GetModuleHandleW(nullptr);
    host.theme = [] { return Theme::DarkBlue; };
    host.requestValues = [&] { ++requests; };
    host.visibilityChanged = [&](bool on) { saved.push_back(on); };
    DataInspectorPanel panel(host);

    // Starting up visible restores a saved setting, so nothing is saved again, but the new window
    // needs its values and asks for them once.
    panel.Initialize(true);
    ASSERT_NE(panel.Window().Window(), nullptr);
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(panel.Window().CurrentTheme(), Theme::DarkBlue);
    panel.ApplyValues(std::vector<std::wstring>(kInspectorRowCount, L"7"));
    EXPECT_EQ(DrawnValues(panel.Window())[11], L"7");

    SendMessageW(panel.Window().Window(), WM_CLOSE, 0, 0);
    owner.Pump();
    ASSERT_EQ(owner.Count(WM_APP_INSPECTOR_CLOSED), 1);
    // The test passes the notice on by hand, as the main window would. This is what destroys the
    // window and saves the change.
    panel.OnInspectorClosed();
    EXPECT_EQ(panel.Window().Window(), nullptr);
    // Already switched off, so this second notice must not save another change.
    panel.OnInspectorClosed();
    panel.ApplyValues({L"late"}); // a result after switching off is dropped
    EXPECT_EQ(panel.Window().Window(), nullptr);
    panel.SetInspectorVisible(true);
    EXPECT_NE(panel.Window().Window(), nullptr);
    // One false from the first close and one true from switching on again; start-up and the
    // repeated close added nothing.
    EXPECT_EQ(saved, (std::vector<bool>{false, true}));
    // One request from start-up and one from switching on again.
    EXPECT_EQ(requests, 2);
}

} // namespace
} // namespace ztr
