// The data inspector window under a real display: the twelve rows it draws for given bytes,
// selection and copy, the label column drag and its place beside the main window.

#include "OwnerWindow.h"

#include "analysis/DataInspectorLayout.h"
#include "analysis/DataInspectorPanel.h"
#include "analysis/DataInspectorWindow.h"
#include "analysis/InspectorRows.h"
#include "analysis/InspectorValues.h"
#include "app/AppMessages.h"
#include "i18n/StringTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ztr {
namespace {

using test::ClientPoint;
using test::OwnerWindow;

void HoldControl(bool down)
{
    BYTE keys[256]{};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

std::vector<std::wstring> DrawnValues(const DataInspectorWindow& window)
{
    std::vector<std::wstring> out;
    for (const InspectorDrawnText& t : window.DrawnTexts())
        if (t.role == InspectorTextRole::Value)
            out.push_back(t.text);
    return out;
}

TEST(DataInspectorLayout, LabelColumnRowsAndTextRectangles)
{
    struct Case { float wanted, width, expected; };
    for (const Case c : {Case{112, 500, 112}, Case{50, 500, 112}, Case{300, 500, 300}, Case{400, 500, 340},
                         Case{200, 250, 112}}) {
        EXPECT_FLOAT_EQ(InspectorLabelColumn(c.wanted, c.width), c.expected) << c.wanted << " in " << c.width;
    }
    EXPECT_TRUE(InspectorOnDivider(118.5f, 112));
    EXPECT_FALSE(InspectorOnDivider(119.0f, 112));
    EXPECT_EQ(InspectorRowAt(200, 38, 112, 500, 12), 0);
    EXPECT_EQ(InspectorRowAt(200, 37, 112, 500, 12), -1);
    EXPECT_EQ(InspectorRowAt(100, 60, 112, 500, 12), -1); // the label column
    EXPECT_EQ(InspectorRowAt(200, 38 + 36 * 11 + 35, 112, 500, 12), 11);
    EXPECT_EQ(InspectorRowAt(200, 38 + 36 * 12, 112, 500, 12), -1);
    EXPECT_EQ(InspectorRowAt(500, 60, 112, 500, 12), -1);

    const auto texts = InspectorTextLayout(L"Type", L"Value", {L"a", L"b"}, {L"1"}, 120, 400);
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_FLOAT_EQ(texts[1].rect.left, 132);
    EXPECT_FLOAT_EQ(texts[1].rect.right, 388);
    EXPECT_EQ(texts[4].text, L"b");
    EXPECT_FLOAT_EQ(texts[4].rect.top, 74);
    EXPECT_FLOAT_EQ(texts[4].rect.right, 108);
    EXPECT_EQ(texts[5].text, L""); // fewer values than rows
}

class DataInspectorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(owner.Window(), nullptr);
        ASSERT_TRUE(inspector.Create(owner.Window(), GetModuleHandleW(nullptr), LoadInspectorLabels(), 0));
        inspector.PositionBeside(owner.Window());
        owner.Pump();
    }
    void Click(int xDip, int yDip)
    {
        SendMessageW(inspector.Window(), WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(xDip, yDip));
        SendMessageW(inspector.Window(), WM_LBUTTONUP, 0, ClientPoint(xDip, yDip));
        owner.Pump();
    }

    OwnerWindow owner{300, 100, 600, 700};
    DataInspectorWindow inspector;
};

TEST_F(DataInspectorWindowTest, DrawsTheTwelveRowsForTheBytesAtTheCaret)
{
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
    UpdateWindow(inspector.Window());

    const auto texts = inspector.DrawnTexts();
    ASSERT_EQ(texts.size(), 2 + 2 * kInspectorRowCount);
    EXPECT_EQ(texts[0].text, LookupText(kInspectorNameColumnKey));
    EXPECT_EQ(texts[1].text, LookupText(kInspectorValueColumnKey));
    for (std::size_t r = 0; r < kInspectorRowCount; ++r) {
        EXPECT_EQ(texts[2 + 2 * r].text, LookupText(kInspectorRowLabelKeys[r])) << r;
        EXPECT_EQ(texts[3 + 2 * r].text, values[r]) << r;
        EXPECT_FLOAT_EQ(texts[3 + 2 * r].rect.top, 38.0f + 36.0f * r);
    }
    EXPECT_EQ(values[0], L"0b0100_0001");
    EXPECT_EQ(values[1], L"0x41 / 65");
    EXPECT_EQ(values[2], L"0x4241 / 16961");
    EXPECT_EQ(values[3], L"0x4142 / 16706");
    EXPECT_GT(inspector.CompletedPaints(), 0) << "Direct2D did not finish a paint";

    // Fewer than twelve values leave the other cells empty.
    inspector.SetValues({L"x"});
    const auto few = DrawnValues(inspector);
    ASSERT_EQ(few.size(), kInspectorRowCount);
    EXPECT_EQ(few[0], L"x");
    EXPECT_EQ(few[11], L"");
}

TEST_F(DataInspectorWindowTest, ClickingSelectsValuesAndCopyTakesExactlyTheShownText)
{
    InspectorRequest noDocument;
    const std::wstring unavailable = LookupText(kInspectorUnavailableKey);
    inspector.SetValues(ComputeInspectorValues(noDocument, unavailable));
    for (const std::wstring& v : DrawnValues(inspector))
        EXPECT_EQ(v, unavailable);

    const int l = static_cast<int>(inspector.EffectiveLabelColumn());
    Click(l + 40, 38 + 36 * 4 + 10);
    EXPECT_EQ(inspector.SelectedRow(), 4);
    EXPECT_EQ(GetFocus(), inspector.Window());
    test::ClearClipboard();
    HoldControl(true);
    SendMessageW(inspector.Window(), WM_KEYDOWN, 'C', 0);
    HoldControl(false);
    EXPECT_EQ(test::ClipboardText(), unavailable);

    InspectorRequest request;
    request.bytes = {0xFF, 0x00, 0x10, 0x20};
    const auto values = ComputeInspectorValues(request, unavailable);
    inspector.SetValues(values);
    EXPECT_EQ(inspector.SelectedRow(), 4); // a new caret keeps the selected row
    SendMessageW(inspector.Window(), WM_COPY, 0, 0);
    EXPECT_EQ(test::ClipboardText(), values[4]);

    // While a long operation pumps messages copying does nothing.
    bool busy = true;
    inspector.SetBusyQuery([&] { return busy; });
    test::ClearClipboard();
    SendMessageW(inspector.Window(), WM_COPY, 0, 0);
    EXPECT_EQ(test::ClipboardText(), L"");
    busy = false;

    // A shorter list pulls the selection onto its last row.
    inspector.SetValues({L"a", L"b"});
    EXPECT_EQ(inspector.SelectedRow(), 1);
    inspector.SetValues(values);

    Click(30, 38 + 36 * 2 + 10); // a label clears the selection
    EXPECT_EQ(inspector.SelectedRow(), -1);
    test::ClearClipboard();
    SendMessageW(inspector.Window(), WM_COPY, 0, 0);
    EXPECT_EQ(test::ClipboardText(), L"");
}

TEST_F(DataInspectorWindowTest, HitTestingFollowsTheWindowDpi)
{
    RECT rect{};
    GetWindowRect(inspector.Window(), &rect);
    SendMessageW(inspector.Window(), WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&rect));
    ASSERT_EQ(inspector.Dpi(), 192u);
    RECT client{};
    GetClientRect(inspector.Window(), &client);
    EXPECT_FLOAT_EQ(inspector.ClientWidthDips(), client.right / 2.0f);
    const int l = static_cast<int>(inspector.EffectiveLabelColumn());
    Click(2 * (l + 20), 2 * (38 + 36 * 3 + 10)); // pixels are twice the DIPs
    EXPECT_EQ(inspector.SelectedRow(), 3);
    RedrawWindow(inspector.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_GT(inspector.CompletedPaints(), 0);
}

TEST_F(DataInspectorWindowTest, LabelColumnDragKeepsBothColumnsUsable)
{
    const float w = inspector.ClientWidthDips();
    const int l = static_cast<int>(inspector.EffectiveLabelColumn());
    SendMessageW(inspector.Window(), WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(l + 3, 200));
    EXPECT_EQ(GetCapture(), inspector.Window());
    SendMessageW(inspector.Window(), WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(5000, 200));
    EXPECT_FLOAT_EQ(inspector.LabelColumnWidth(), w - 160);
    SendMessageW(inspector.Window(), WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(3, 200));
    EXPECT_FLOAT_EQ(inspector.LabelColumnWidth(), 112);
    SendMessageW(inspector.Window(), WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(200, 200));
    SendMessageW(inspector.Window(), WM_LBUTTONUP, 0, ClientPoint(200, 200));
    EXPECT_NE(GetCapture(), inspector.Window());
    EXPECT_FLOAT_EQ(inspector.EffectiveLabelColumn(), 200);
    EXPECT_EQ(inspector.SelectedRow(), -1); // the drag did not select anything
}

TEST_F(DataInspectorWindowTest, SitsRightOfTheMainWindowAndAsksTheOwnerToClose)
{
    RECT mainRect{}, rect{};
    GetWindowRect(owner.Window(), &mainRect);
    GetWindowRect(inspector.Window(), &rect);
    EXPECT_EQ(rect.left, mainRect.right + 1);
    EXPECT_EQ(rect.right - rect.left, inspector.WindowWidth());
    EXPECT_EQ(rect.top, mainRect.top);
    EXPECT_EQ(rect.bottom, mainRect.bottom);
    EXPECT_TRUE(IsWindowVisible(inspector.Window()));
    EXPECT_EQ(GetWindow(inspector.Window(), GW_OWNER), owner.Window());

    SendMessageW(inspector.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    owner.Pump();
    EXPECT_TRUE(IsWindow(inspector.Window()));
    EXPECT_EQ(owner.Count(WM_APP_INSPECTOR_CLOSED), 1);

    // Creating again only refreshes labels and theme.
    HWND before = inspector.Window();
    InspectorLabels labels = LoadInspectorLabels();
    labels.title = L"Renamed";
    ASSERT_TRUE(inspector.Create(owner.Window(), GetModuleHandleW(nullptr), labels, 3));
    EXPECT_EQ(inspector.Window(), before);
    EXPECT_EQ(inspector.Theme(), 3u);
    wchar_t caption[64]{};
    GetWindowTextW(inspector.Window(), caption, 64);
    EXPECT_STREQ(caption, L"Renamed");

    ShowWindow(owner.Window(), SW_MINIMIZE);
    owner.Pump();
    if (!IsIconic(owner.Window()))
        GTEST_SKIP() << "this display cannot minimize windows";
    inspector.PositionBeside(owner.Window());
    EXPECT_FALSE(IsWindowVisible(inspector.Window()));
    ShowWindow(owner.Window(), SW_RESTORE);
    owner.Pump();
    inspector.PositionBeside(owner.Window());
    EXPECT_TRUE(IsWindowVisible(inspector.Window()));

    inspector.Destroy();
    EXPECT_EQ(inspector.Window(), nullptr);
    EXPECT_EQ(inspector.LabelColumnWidth(), 112.0f);
}

TEST_F(DataInspectorWindowTest, PaintsTheSelectionWithDirect2D)
{
    inspector.SetValues(std::vector<std::wstring>(kInspectorRowCount, L"v"));
    const int l = static_cast<int>(inspector.EffectiveLabelColumn());
    Click(l + 40, 38 + 36 + 10);
    ASSERT_EQ(inspector.SelectedRow(), 1);
    RedrawWindow(inspector.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RECT client{};
    GetClientRect(inspector.Window(), &client);
    HDC dc = GetDC(inspector.Window());
    const COLORREF header = GetPixel(dc, 3, 3);
    if (header == CLR_INVALID) {
        ReleaseDC(inspector.Window(), dc);
        GTEST_SKIP() << "window pixels cannot be read back on this display";
    }
    EXPECT_EQ(header, RGB(0xE0, 0xE8, 0xF2));
    EXPECT_EQ(GetPixel(dc, client.right - 3, 38 + 36 + 18), RGB(0xD6, 0xE4, 0xF6)); // selected value cell
    EXPECT_EQ(GetPixel(dc, 3, 38 + 36 + 18), RGB(0xFA, 0xFA, 0xFA));               // its label stays plain
    EXPECT_EQ(GetPixel(dc, client.right - 3, 38 + 36 * 3 + 18), RGB(0xFA, 0xFA, 0xFA));
    ReleaseDC(inspector.Window(), dc);
}

// Labels longer than their column ("UInt16 (little-endian)") are cut at the label cell, never drawn
// over the margin before the value column.
TEST_F(DataInspectorWindowTest, LongLabelsStayInsideTheirCells)
{
    inspector.SetValues(std::vector<std::wstring>(kInspectorRowCount, L"v"));
    const int l = static_cast<int>(inspector.EffectiveLabelColumn());
    RedrawWindow(inspector.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = GetDC(inspector.Window());
    const COLORREF background = GetPixel(dc, 3, 38 + 36 * 2 + 3);
    if (background == CLR_INVALID) {
        ReleaseDC(inspector.Window(), dc);
        GTEST_SKIP() << "window pixels cannot be read back on this display";
    }
    int inked = 0;
    for (int row = 0; row < static_cast<int>(kInspectorRowCount); ++row) {
        const int top = 38 + 36 * row;
        for (int y = top + 6; y < top + 30; ++y)
            for (int x = l - 11; x < l - 1; ++x)
                if (GetPixel(dc, x, y) != background) ++inked;
    }
    ReleaseDC(inspector.Window(), dc);
    EXPECT_EQ(inked, 0) << "label text drawn past its cell";
}

TEST(DataInspectorPanel, SwitchingSavesOnlyChangesAndValuesReachTheWindow)
{
    OwnerWindow owner{300, 100, 600, 600};
    std::vector<bool> saved;
    int requests = 0;
    DataInspectorHost host;
    host.mainWindow = owner.Window();
    host.instance = GetModuleHandleW(nullptr);
    host.theme = [] { return 2u; };
    host.requestValues = [&] { ++requests; };
    host.visibilityChanged = [&](bool on) { saved.push_back(on); };
    DataInspectorPanel panel(host);

    panel.Initialize(true);
    ASSERT_NE(panel.Window().Window(), nullptr);
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(panel.Window().Theme(), 2u);
    panel.ApplyValues(std::vector<std::wstring>(kInspectorRowCount, L"7"));
    EXPECT_EQ(DrawnValues(panel.Window())[11], L"7");

    SendMessageW(panel.Window().Window(), WM_CLOSE, 0, 0);
    owner.Pump();
    ASSERT_EQ(owner.Count(WM_APP_INSPECTOR_CLOSED), 1);
    panel.OnInspectorClosed();
    EXPECT_EQ(panel.Window().Window(), nullptr);
    panel.OnInspectorClosed();
    panel.ApplyValues({L"late"}); // a result after switching off is dropped
    EXPECT_EQ(panel.Window().Window(), nullptr);
    panel.SetInspectorVisible(true);
    EXPECT_NE(panel.Window().Window(), nullptr);
    EXPECT_EQ(saved, (std::vector<bool>{false, true}));
    EXPECT_EQ(requests, 2);
}

} // namespace
} // namespace ztr
