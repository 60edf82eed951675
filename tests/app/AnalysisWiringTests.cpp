// The data inspector, the struct view and their workers inside the real main window: commands,
// caret moves and options travel through the workers and come back as shown values.
#include "ProcessDriver.h"

#include "analysis/InspectorRows.h"
#include "analysis/InspectorRequest.h"
#include "analysis/InspectorValues.h"
#include "base/WindowMessages.h"
#include "app/AppWindow.h"
#include "app/CommandId.h"
#include "i18n/StringTable.h"
#include "structpattern/ui/StructViewLayout.h"
#include "structpattern/ui/StructViewWindow.h"

#include "Clipboard.h"
#include "MessagePump.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <string_view>
#include <string>
#include <vector>

namespace ztr {
namespace {

using test::PumpPending;
using test::PumpUntil;

std::wstring ExamplePattern(const std::wstring& name) { return L"patterns\\" + name; }

std::wstring ValueOf(const StructViewWindow& view, const std::wstring& name) {
    // Members are indented below their struct.
    for (const StructDisplayRow& row : view.Rows())
        if (row.name.substr(std::min(row.name.find_first_not_of(L' '), row.name.size())) == name) return row.value;
    return L"<missing>";
}

std::wstring RowNames(const StructViewWindow& view) {
    std::wstring names;
    for (const StructDisplayRow& row : view.Rows()) names += L"[" + row.name + L"=" + row.value + L"]";
    return names;
}

void Put(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Empties this thread's queue without dispatching, so that no window can take a late result before it is
// counted; describes the worker results found in it.
std::string DrainQueuedResults() {
    std::string found;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_APP_INSPECTOR_RESULT || message.message == WM_APP_STRUCT_RESULT) {
            found += "message " + std::to_string(message.message) + " for a " +
                     (IsWindow(message.hwnd) ? "live" : "gone") + " window; ";
        }
    }
    return found;
}

class AnalysisWiringTest : public ::testing::Test {
protected:
    void TearDown() override { PumpPending(); }

    // Bytes 0..255, each its own offset, except for text from 0xE9 on.
    std::wstring MakeCountingFile() {
        std::vector<std::uint8_t> bytes(256);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
        for (std::size_t i = 0; i < kText.size(); ++i) bytes[0xE9 + i] = static_cast<std::uint8_t>(kText[i]);
        const std::wstring path = dir.File(L"counting.bin");
        EXPECT_TRUE(test::WriteFileBytes(path, bytes));
        return path;
    }

    std::wstring MakeBitmap() {
        std::vector<std::uint8_t> bytes(70, 0);
        bytes[0] = 'B';
        bytes[1] = 'M';
        Put(bytes, 2, 70, 4);  // bfSize
        Put(bytes, 10, 54, 4); // bfOffBits
        Put(bytes, 14, 40, 4); // biSize
        Put(bytes, 18, 2, 4);  // biWidth
        Put(bytes, 22, 2, 4);  // biHeight
        Put(bytes, 26, 1, 2);  // biPlanes
        Put(bytes, 28, 24, 2); // biBitCount
        const std::wstring path = dir.File(L"tiny.bmp");
        EXPECT_TRUE(test::WriteFileBytes(path, bytes));
        return path;
    }

    void Start(AppWindow& app, const std::wstring& path) {
        app.UseSettingsFile(dir.File(L"zantor.settings.json"));
        ASSERT_TRUE(app.Initialize(GetModuleHandleW(nullptr), path));
        PumpPending(); // the side windows follow the view's first frame
        ASSERT_NE(app.Inspector(), nullptr);
        ASSERT_NE(app.StructDefinitions(), nullptr);
    }

    static constexpr std::string_view kText = "ABCDEFGH";
    test::TempDir dir;
};

TEST_F(AnalysisWiringTest, InspectorTogglesAndFollowsTheCaretAndTheEncoding) {
    AppWindow app;
    Start(app, MakeCountingFile());
    HWND main = app.MainWindow();
    DataInspectorPanel& panel = *app.Inspector();

    // Shown by default; the command switches it off and on, stored each time.
    ASSERT_TRUE(panel.Visible());
    ASSERT_NE(panel.Window().Window(), nullptr);
    SendMessageW(main, WM_COMMAND, commands::SettingsAnalysisDataInspector, 0);
    EXPECT_FALSE(panel.Visible());
    EXPECT_EQ(panel.Window().Window(), nullptr);
    EXPECT_FALSE(app.Settings().dataInspectorVisible);
    EXPECT_EQ(GetMenuState(app.MenuBar(), commands::SettingsAnalysisDataInspector, MF_BYCOMMAND) & MF_CHECKED, 0u);
    SendMessageW(main, WM_COMMAND, commands::SettingsAnalysisDataInspector, 0);
    ASSERT_TRUE(panel.Visible());
    ASSERT_NE(panel.Window().Window(), nullptr);
    EXPECT_TRUE(app.Settings().dataInspectorVisible);
    EXPECT_NE(GetMenuState(app.MenuBar(), commands::SettingsAnalysisDataInspector, MF_BYCOMMAND) & MF_CHECKED, 0u);

    // Offset 0xE9: 14 rows down, 9 bytes right.
    HWND view = app.View().Window();
    for (int i = 0; i < 14; ++i) PostMessageW(view, WM_KEYDOWN, VK_DOWN, 0);
    for (int i = 0; i < 9; ++i) PostMessageW(view, WM_KEYDOWN, VK_RIGHT, 0);
    std::vector<std::uint8_t> tail;
    for (int b = 0xE9; b < 256; ++b) tail.push_back(static_cast<std::uint8_t>(b));
    for (std::size_t i = 0; i < kText.size(); ++i) tail[i] = static_cast<std::uint8_t>(kText[i]);
    const auto expected = [&](EncodingId encoding) {
        return ComputeInspectorValues(InspectorRequest{0xE9, encoding, tail}, LoadInspectorTexts());
    };
    ASSERT_TRUE(PumpUntil([&] { return panel.Window().Values() == expected(EncodingId::Ascii); }))
        << "caret " << app.View().Caret();
    EXPECT_EQ(app.View().Caret(), 0xE9u);
    EXPECT_EQ(panel.Window().Values()[static_cast<std::size_t>(InspectorRow::UInt8)], L"0x41 / 65");

    // The character row decodes in the text column's encoding, so a change asks again.
    ASSERT_NE(expected(EncodingId::Utf16Le), expected(EncodingId::Ascii));
    app.SetEncoding(EncodingId::Utf16Le);
    EXPECT_TRUE(PumpUntil([&] { return panel.Window().Values() == expected(EncodingId::Utf16Le); }));

    // Painted: the value texts reach the screen.
    RedrawWindow(panel.Window().Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    bool drawn = false;
    for (const auto& text : panel.Window().DrawnTexts())
        if (text.text == L"0x41 / 65") drawn = true;
    EXPECT_TRUE(drawn);

    SendMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(main));
}

// A key's rows are presented inside the key; the status and the inspector follow afterwards, and a burst of
// keys gives the inspector's worker few requests and ends with the values of the last caret.
TEST_F(AnalysisWiringTest, TheViewPresentsBeforeTheSideWindowsAndABurstAsksFewTimes) {
    AppWindow app;
    const std::wstring path = MakeCountingFile();
    Start(app, path);
    DataInspectorPanel& panel = *app.Inspector();
    ASSERT_TRUE(panel.Visible());
    std::vector<std::uint8_t> file(256); // as MakeCountingFile writes it
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i);
    for (std::size_t i = 0; i < kText.size(); ++i) file[0xE9 + i] = static_cast<std::uint8_t>(kText[i]);
    const auto expected = [&](std::size_t offset) {
        const std::size_t end = std::min(file.size(), offset + kInspectorRequestMaxBytes);
        const std::vector<std::uint8_t> bytes(file.begin() + static_cast<std::ptrdiff_t>(offset),
                                              file.begin() + static_cast<std::ptrdiff_t>(end));
        return ComputeInspectorValues(InspectorRequest{offset, EncodingId::Ascii, bytes}, LoadInspectorTexts());
    };
    ASSERT_TRUE(PumpUntil([&] { return panel.Window().Values() == expected(0); }));

    HWND view = app.View().Window();
    const std::vector<std::wstring> shown = panel.Window().Values();
    const std::wstring status = app.StatusLine();
    const std::uint64_t presents = app.View().PresentCount();
    const std::uint64_t requests = app.InspectorRequestsSent();
    SendMessageW(view, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(app.View().Caret(), 1u);
    EXPECT_GT(app.View().PresentCount(), presents);
    EXPECT_FALSE(GetUpdateRect(view, nullptr, FALSE)) << "rows left for a later paint";
    EXPECT_EQ(app.StatusLine(), status);
    EXPECT_EQ(app.InspectorRequestsSent(), requests);
    EXPECT_EQ(panel.Window().Values(), shown);
    ASSERT_TRUE(PumpUntil([&] { return panel.Window().Values() == expected(1); }));
    EXPECT_NE(app.StatusLine(), status);
    EXPECT_EQ(app.InspectorRequestsSent(), requests + 1);

    const std::uint64_t beforeBurst = app.InspectorRequestsSent();
    for (int i = 0; i < 20; ++i) PostMessageW(view, WM_KEYDOWN, VK_RIGHT, 0);
    ASSERT_TRUE(PumpUntil([&] { return panel.Window().Values() == expected(21); })) << "caret " << app.View().Caret();
    PumpPending();
    EXPECT_EQ(app.View().Caret(), 21u);
    EXPECT_LE(app.InspectorRequestsSent() - beforeBurst, 3u);
    EXPECT_EQ(panel.Window().Values(), expected(21));
}

// After a change of the view the status bar is painted again only when one of its texts changed, and never
// at once: its paint waits behind the side windows' work.
TEST_F(AnalysisWiringTest, TheStatusBarIsPaintedOnlyWhenItsTextChanged) {
    const std::wstring path = dir.File(L"rows.bin");
    ASSERT_TRUE(test::WriteFileBytes(path, std::vector<std::uint8_t>(64 * 1024, 0x5A)));
    AppWindow app;
    Start(app, path);
    PumpPending();
    HWND view = app.View().Window();
    const auto postedOnly = [] { // the posted messages, the paints left waiting
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE)) DispatchMessageW(&message);
    };
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        bool statusChanges;
    };
    const Case cases[] = {
        {"wheel notch: the caret stays", WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), false},
        {"Right arrow: a new offset, its row shown again", WM_KEYDOWN, VK_RIGHT, true},
        {"wheel notch again", WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PumpPending();
        ASSERT_FALSE(GetUpdateRect(app.StatusBar(), nullptr, FALSE));
        const std::wstring status = app.StatusLine();
        const std::uint64_t top = app.View().TopRow();
        SendMessageW(view, c.message, c.wParam, 0);
        postedOnly();
        EXPECT_EQ(app.StatusLine() != status, c.statusChanges);
        EXPECT_EQ(GetUpdateRect(app.StatusBar(), nullptr, FALSE) != FALSE, c.statusChanges);
        if (!c.statusChanges) {
            EXPECT_NE(app.View().TopRow(), top);
        }
    }
    PumpPending();
}

TEST_F(AnalysisWiringTest, StructViewShowsTheExamplePatternAndFollowsOptionsAndTheMainWindow) {
    AppWindow app;
    Start(app, MakeBitmap());
    HWND main = app.MainWindow();
    StructDefinitionController& structs = *app.StructDefinitions();
    ASSERT_FALSE(structs.Visible()); // off by default

    SendMessageW(main, WM_COMMAND, commands::SettingsAnalysisStructView, 0);
    ASSERT_TRUE(structs.Visible());
    HWND panel = structs.View().Window();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(app.Settings().structViewVisible);
    EXPECT_NE(GetMenuState(app.MenuBar(), commands::SettingsAnalysisStructView, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(structs.View().State(), StructViewState::Empty);

    ASSERT_TRUE(structs.LoadDefinition(ExamplePattern(L"bmp.zsp")));
    ASSERT_TRUE(PumpUntil([&] { return ValueOf(structs.View(), L"bfSize") != L"<missing>"; }))
        << RowNames(structs.View());
    EXPECT_EQ(structs.View().State(), StructViewState::Rows);
    EXPECT_EQ(structs.View().DefinitionName(), L"bmp.zsp");
    EXPECT_EQ(ValueOf(structs.View(), L"bfSize"), L"0x00000046") << RowNames(structs.View());

    // An option from the view's menu: stored, and the rows come back in decimal.
    PostMessageW(main, WM_APP_STRUCT_VIEW_OPTION, 6, 0);
    EXPECT_TRUE(PumpUntil([&] { return ValueOf(structs.View(), L"bfSize") == L"70"; })) << RowNames(structs.View());
    EXPECT_EQ(app.Settings().numericBase, NumericBase::Decimal);

    // The caret moves: the pattern is laid over the bytes from there.
    PostMessageW(app.View().Window(), WM_KEYDOWN, VK_RIGHT, 0);
    PostMessageW(app.View().Window(), WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_TRUE(PumpUntil([&] { return ValueOf(structs.View(), L"bfSize") == L"0"; })) << RowNames(structs.View());
    // A change the hex view reports that leaves the caret and the bytes alone asks the struct worker nothing.
    PumpPending();
    const std::uint64_t sent = structs.RequestsSent();
    const std::wstring firstOffset = structs.View().Rows().at(0).offset;
    for (int i = 0; i < 3; ++i) PostMessageW(main, WM_APP_VIEW_CHANGED, 0, 0);
    PumpPending();
    EXPECT_EQ(structs.RequestsSent(), sent);
    PostMessageW(app.View().Window(), WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_TRUE(PumpUntil([&] { return structs.View().Rows().at(0).offset != firstOffset; }));
    EXPECT_EQ(structs.RequestsSent(), sent + 1);

    // The view stays at the main window's left edge.
    SetWindowPos(main, nullptr, structs.View().WindowWidth() + 100, 60, 600, 400, SWP_NOZORDER | SWP_NOACTIVATE);
    PumpPending();
    RECT mainRect{};
    RECT panelRect{};
    GetWindowRect(main, &mainRect);
    GetWindowRect(panel, &panelRect);
    EXPECT_EQ(panelRect.right, mainRect.left - 1);
    EXPECT_EQ(panelRect.top, mainRect.top);
    EXPECT_EQ(panelRect.bottom, mainRect.bottom);

    // Unloading from the view leaves its empty message.
    PostMessageW(main, WM_APP_STRUCT_UNLOAD_DEFINITION, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return structs.View().State() == StructViewState::Empty; }));
    EXPECT_EQ(structs.Pattern(), nullptr);

    // The view's close box: hidden, stored, unchecked.
    PostMessageW(main, WM_APP_STRUCT_VIEW_CLOSED, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return !structs.Visible(); }));
    EXPECT_FALSE(IsWindow(panel));
    EXPECT_FALSE(app.Settings().structViewVisible);
    EXPECT_EQ(GetMenuState(app.MenuBar(), commands::SettingsAnalysisStructView, MF_BYCOMMAND) & MF_CHECKED, 0u);

    SendMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(main));
}

std::vector<std::uint8_t> BytesAt(const AppWindow& app, std::uint64_t offset, std::uint64_t count) {
    return app.Document().Read(offset, count).bytes;
}

void HoldControl(bool down) {
    BYTE keys[256]{};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

// F2 on a row, a value typed, Enter: the bytes at the caret change as one step; what the value cannot
// be, what does not fit before the end and a read-only document leave them as they were.
TEST_F(AnalysisWiringTest, InspectorEditsTheValueAtTheCaretInPlace) {
    AppWindow app;
    Start(app, MakeCountingFile());
    HWND main = app.MainWindow();
    DataInspectorWindow& inspector = app.Inspector()->Window();
    HWND window = inspector.Window();
    ASSERT_NE(window, nullptr);
    const int int32Row = static_cast<int>(InspectorRow::Int32);
    const std::vector<std::uint8_t> original = BytesAt(app, 0, 8);
    ASSERT_EQ(original, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}));

    // The keyboard walks down to the Int32 row, which scrolls into view.
    SendMessageW(window, WM_KEYDOWN, VK_DOWN, 0);
    for (int i = 0; i < int32Row; ++i) SendMessageW(window, WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_EQ(inspector.SelectedRow(), int32Row);
    ASSERT_GE(int32Row, inspector.FirstRow());

    auto typeIntoEditor = [&](const std::wstring& text) {
        HWND edit = inspector.EditControl();
        ASSERT_NE(edit, nullptr);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        for (wchar_t c : text) SendMessageW(edit, WM_CHAR, c, 1);
    };
    auto pressInEditor = [&](UINT key) {
        HWND edit = inspector.EditControl();
        SendMessageW(edit, WM_KEYDOWN, key, 0);
        SendMessageW(edit, WM_CHAR, key == VK_RETURN ? L'\r' : 0x1B, 0);
        PumpPending();
    };

    // Read-only, as every document opens: refused with the reason, the editor stays.
    SendMessageW(window, WM_KEYDOWN, VK_F2, 0);
    ASSERT_NE(inspector.EditControl(), nullptr);
    EXPECT_EQ(inspector.EditingRow(), int32Row);
    wchar_t shown[64]{};
    GetWindowTextW(inspector.EditControl(), shown, 64);
    EXPECT_STREQ(shown, L"50462976") << "the editor starts with the value at the caret";
    typeIntoEditor(L"-2");
    pressInEditor(VK_RETURN);
    EXPECT_EQ(app.MessageLine(), LookupText("status.readonly_blocked"));
    EXPECT_NE(inspector.EditControl(), nullptr);
    EXPECT_EQ(BytesAt(app, 0, 8), original);
    pressInEditor(VK_ESCAPE);
    EXPECT_EQ(inspector.EditControl(), nullptr);
    EXPECT_EQ(GetFocus(), window);

    SendMessageW(main, WM_COMMAND, commands::EditReadOnly, 0);
    ASSERT_TRUE(app.View().Editable());

    // A value beyond the type: refused, nothing written.
    SendMessageW(window, WM_KEYDOWN, VK_F2, 0);
    typeIntoEditor(L"4294967296");
    pressInEditor(VK_RETURN);
    EXPECT_EQ(app.MessageLine(), LookupText("status.inspector_invalid_value"));
    EXPECT_EQ(BytesAt(app, 0, 8), original);
    EXPECT_FALSE(app.Document().IsModified());

    // Written: four bytes at the caret, the caret where it was, the row shows the new value.
    typeIntoEditor(L"-2");
    pressInEditor(VK_RETURN);
    EXPECT_EQ(inspector.EditControl(), nullptr);
    EXPECT_EQ(BytesAt(app, 0, 8), (std::vector<std::uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 4, 5, 6, 7}));
    EXPECT_EQ(app.View().Caret(), 0u);
    EXPECT_TRUE(app.Document().IsModified());
    EXPECT_TRUE(PumpUntil([&] { return inspector.Values()[static_cast<std::size_t>(int32Row)] == L"-2"; }));
    EXPECT_EQ(inspector.Values()[static_cast<std::size_t>(InspectorRow::UInt32Le)], L"0xFFFFFFFE / 4294967294");

    // One undo takes all four bytes back.
    SendMessageW(main, WM_COMMAND, commands::EditUndo, 0);
    EXPECT_EQ(BytesAt(app, 0, 8), original);
    EXPECT_FALSE(app.View().CanUndo());

    // A double-click edits too; a GUID needs 16 bytes, and from the last byte there is one.
    HWND view = app.View().Window();
    HoldControl(true);
    SendMessageW(view, WM_KEYDOWN, VK_END, 0);
    HoldControl(false);
    PumpPending();
    ASSERT_EQ(app.View().Caret(), 255u);
    const int guidRow = static_cast<int>(InspectorRow::Guid);
    inspector.ScrollToRow(guidRow);
    const float l = inspector.EffectiveLabelColumn();
    const float y = 38.0f + 36.0f * static_cast<float>(guidRow - inspector.FirstRow()) + 18.0f;
    const UINT dpi = inspector.Dpi();
    const LPARAM at = MAKELPARAM(MulDiv(static_cast<int>(l) + 30, static_cast<int>(dpi), 96),
                                 MulDiv(static_cast<int>(y), static_cast<int>(dpi), 96));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
    SendMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
    ASSERT_EQ(inspector.EditingRow(), guidRow);
    typeIntoEditor(L"{00112233-4455-6677-8899-AABBCCDDEEFF}");
    pressInEditor(VK_RETURN);
    EXPECT_EQ(app.MessageLine(), LookupText("status.inspector_too_few_bytes"));
    EXPECT_EQ(BytesAt(app, 255, 1), std::vector<std::uint8_t>{0xFF});
    EXPECT_FALSE(app.Document().IsModified());
    pressInEditor(VK_ESCAPE);

    // A character row takes a character: é in UTF-8 is two bytes, and one is left.
    ASSERT_TRUE(inspector.BeginEdit(static_cast<int>(InspectorRow::Utf8)));
    typeIntoEditor(L"\u00E9");
    pressInEditor(VK_RETURN);
    EXPECT_EQ(app.MessageLine(), LookupText("status.inspector_too_few_bytes"));
    typeIntoEditor(L"U+0041");
    pressInEditor(VK_RETURN);
    EXPECT_EQ(inspector.EditControl(), nullptr);
    EXPECT_EQ(BytesAt(app, 255, 1), std::vector<std::uint8_t>{0x41});
    SendMessageW(main, WM_COMMAND, commands::EditUndo, 0);
    EXPECT_EQ(BytesAt(app, 255, 1), std::vector<std::uint8_t>{0xFF});

    SendMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(main));
}

// A row chosen in the struct view selects its field's bytes in the hex view and scrolls them into view;
// the struct stays laid where it was, so the chosen row keeps standing for that field.
TEST_F(AnalysisWiringTest, AChosenStructRowSelectsItsBytesInTheHexView) {
    constexpr std::uint64_t kHeader = 0; // where the caret starts
    std::vector<std::uint8_t> bytes(256 * 1024, 0x5A);
    bytes[kHeader] = 'B';
    bytes[kHeader + 1] = 'M';
    Put(bytes, kHeader + 18, 640, 4); // biWidth
    const std::wstring path = dir.File(L"inside.bin");
    ASSERT_TRUE(test::WriteFileBytes(path, bytes));

    AppWindow app;
    Start(app, path);
    HWND main = app.MainWindow();
    StructDefinitionController& structs = *app.StructDefinitions();
    SendMessageW(main, WM_COMMAND, commands::SettingsAnalysisStructView, 0);
    ASSERT_TRUE(structs.LoadDefinition(ExamplePattern(L"bmp.zsp")));
    ASSERT_TRUE(PumpUntil([&] { return ValueOf(structs.View(), L"biWidth") == L"0x00000280"; }))
        << RowNames(structs.View());
    EXPECT_EQ(ValueOf(structs.View(), L"bfType"), L"\"BM\""); // char[2] as text by default

    // The hex view looks elsewhere, far from the struct.
    SendMessageW(app.View().Window(), WM_VSCROLL, SB_BOTTOM, 0);
    PumpPending();
    ASSERT_GT(app.View().TopRow(), 1000u);

    const StructViewWindow& view = structs.View();
    int row = -1;
    for (std::size_t i = 0; i < view.Rows().size(); ++i)
        if (view.Rows()[i].name == L"  biWidth") row = static_cast<int>(i);
    ASSERT_GE(row, 0) << RowNames(view);
    const StructMetrics& m = view.Metrics();
    const int y = m.tableTop + view.InfoHeight() + row * m.rowHeight - view.ScrollY() + m.rowHeight / 2;
    RECT client{};
    GetClientRect(view.Window(), &client);
    ASSERT_LT(y, client.bottom) << "the row is not on screen";
    SendMessageW(view.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, y));
    SendMessageW(view.Window(), WM_LBUTTONUP, 0, MAKELPARAM(200, y));
    EXPECT_EQ(view.SelectedRow(), row);

    const HexView& hex = app.View();
    ASSERT_TRUE(hex.HasSelection());
    EXPECT_EQ(hex.SelectionFirst(), kHeader + 18);
    EXPECT_EQ(hex.SelectionLast(), kHeader + 21);
    const std::uint64_t fieldRow = (kHeader + 18) / 16;
    EXPECT_LE(hex.TopRow(), fieldRow);
    EXPECT_LT(fieldRow, hex.TopRow() + hex.Model().VisibleRows()) << "top row " << hex.TopRow();

    // The caret went to the field, yet the rows still start at the header and the row stays chosen.
    const std::size_t rowCount = view.Rows().size();
    for (int i = 0; i < 20; ++i) {
        PumpPending();
        Sleep(10);
    }
    ASSERT_EQ(view.Rows().size(), rowCount);
    EXPECT_EQ(view.Rows()[0].offset, L"0x0");
    EXPECT_EQ(view.SelectedRow(), row);
    EXPECT_EQ(ValueOf(view, L"biWidth"), L"0x00000280");

    // Moving the caret in the hex view lets the struct follow it again.
    PostMessageW(hex.Window(), WM_KEYDOWN, VK_RIGHT, 0);
    auto laidAtCaret = [&] {
        wchar_t caretText[32];
        swprintf(caretText, 32, L"0x%llX", static_cast<unsigned long long>(hex.Caret()));
        return !hex.HasSelection() && !view.Rows().empty() && view.Rows()[0].offset == caretText;
    };
    EXPECT_TRUE(PumpUntil(laidAtCaret)) << RowNames(view) << " caret " << hex.Caret();
    EXPECT_NE(hex.Caret(), kHeader);

    SendMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(main));
}

// The byte order the inspector's menu and the struct view's share: labels, values and edits follow it.
TEST_F(AnalysisWiringTest, InspectorTypedRowsFollowTheChosenByteOrder) {
    AppWindow app;
    Start(app, MakeCountingFile());
    HWND main = app.MainWindow();
    DataInspectorWindow& inspector = app.Inspector()->Window();
    const auto int16 = static_cast<std::size_t>(InspectorRow::Int16);
    ASSERT_TRUE(PumpUntil([&] { return inspector.Values().size() > int16 && inspector.Values()[int16] == L"256"; }));
    EXPECT_EQ(inspector.Labels().rows[int16], LookupText("inspector.data.row.int16_le"));

    PostMessageW(main, WM_APP_STRUCT_VIEW_OPTION, OptionCode(StructViewOption::BigEndian), 0); // big-endian, as the inspector's menu posts it
    ASSERT_TRUE(PumpUntil([&] { return inspector.Values()[int16] == L"1"; }));
    EXPECT_EQ(app.Settings().endian, ByteOrder::Big);
    EXPECT_EQ(inspector.Labels().rows[int16], LookupText("inspector.data.row.int16_be"));
    EXPECT_FALSE(inspector.Labels().littleEndian);
    // The unsigned rows keep their own order.
    EXPECT_EQ(inspector.Values()[static_cast<std::size_t>(InspectorRow::UInt16Le)], L"0x0100 / 256");

    SendMessageW(main, WM_COMMAND, commands::EditReadOnly, 0);
    ASSERT_TRUE(inspector.BeginEdit(static_cast<int>(int16)));
    SetWindowTextW(inspector.EditControl(), L"0x1234");
    EXPECT_TRUE(inspector.CommitEdit());
    EXPECT_EQ(BytesAt(app, 0, 3), (std::vector<std::uint8_t>{0x12, 0x34, 2}));
    EXPECT_TRUE(PumpUntil([&] { return inspector.Values()[int16] == L"4660"; }));

    SendMessageW(main, WM_COMMAND, commands::EditUndo, 0); // unmodified, so closing asks nothing
    ASSERT_FALSE(app.Document().IsModified());
    SendMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(main));
}

TEST_F(AnalysisWiringTest, ClosingWithResultsInFlightLeavesNothingQueued) {
    int queuedRounds = 0;
    for (int round = 0; round < 10; ++round) {
        AppWindow app;
        Start(app, MakeBitmap());
        HWND main = app.MainWindow();
        SendMessageW(main, WM_COMMAND, commands::SettingsAnalysisStructView, 0);
        ASSERT_TRUE(app.StructDefinitions()->LoadDefinition(ExamplePattern(L"bmp.zsp")));
        for (int i = 0; i < 50; ++i) app.RefreshAnalysis();
        // Every other round closes with results already queued, the others while they are computed; they are
        // looked at, not dispatched, so that they are still queued when the window closes.
        for (int wait = 0; round % 2 == 1 && wait < 200; ++wait) {
            MSG message;
            if (PeekMessageW(&message, main, WM_APP_INSPECTOR_RESULT, WM_APP_STRUCT_RESULT, PM_NOREMOVE) &&
                (message.message == WM_APP_INSPECTOR_RESULT || message.message == WM_APP_STRUCT_RESULT)) {
                ++queuedRounds;
                break;
            }
            Sleep(5);
        }
        SendMessageW(main, WM_CLOSE, 0, 0);
        ASSERT_FALSE(IsWindow(main));
        EXPECT_EQ(DrainQueuedResults(), "") << "round " << round;
        Sleep(20);
        EXPECT_EQ(DrainQueuedResults(), "") << "round " << round; // nothing posted after the stop
    }
    EXPECT_GT(queuedRounds, 0) << "no round closed with a result in the queue";
}

// The program on its own: results in flight when the window closes, and still a clean exit.
TEST(AnalysisEndToEnd, ClosingWhileTheWorkersComputeExitsWithZero) {
    test::TempDir dir;
    std::vector<std::uint8_t> bytes(64 * 1024);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13);
    const std::wstring path = dir.File(L"inflight.bin");
    ASSERT_TRUE(test::WriteFileBytes(path, bytes));

    test::ProgramProcess program;
    ASSERT_TRUE(program.Start(L"\"" + path + L"\""));
    HWND main = program.WaitForMainWindow(30000);
    ASSERT_NE(main, nullptr);
    HWND view = FindWindowExW(main, nullptr, L"Zantor.HexView", nullptr);
    ASSERT_NE(view, nullptr);
    // The struct view on, a burst of caret moves, the struct view off again (the setting is
    // shared with the other runs of the program), and the close right behind them.
    PostMessageW(main, WM_COMMAND, commands::SettingsAnalysisStructView, 0);
    for (int i = 0; i < 300; ++i) PostMessageW(view, WM_KEYDOWN, VK_RIGHT, 0);
    PostMessageW(main, WM_COMMAND, commands::SettingsAnalysisStructView, 0);
    PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD exitCode = 1234;
    ASSERT_TRUE(program.WaitForExit(15000, exitCode));
    EXPECT_EQ(exitCode, 0u);
}

// The program on its own: a definition opened from the struct view's Open button, a row clicked and the
// next one chosen by keyboard; each time the hex view's selection, copied, holds the field's bytes.
TEST(AnalysisEndToEnd, AChosenStructRowSelectsItsBytesInTheProgram) {
    test::TempDir dir;
    std::vector<std::uint8_t> bytes(4096);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    Put(bytes, 24, 44100, 4);  // sampleRate
    Put(bytes, 28, 176400, 4); // byteRate
    const std::wstring path = dir.File(L"sound.wav");
    ASSERT_TRUE(test::WriteFileBytes(path, bytes));
    wchar_t pattern[MAX_PATH]{};
    ASSERT_GT(GetFullPathNameW(ExamplePattern(L"wav.zsp").c_str(), MAX_PATH, pattern, nullptr), 0u);

    test::ProgramProcess program;
    ASSERT_TRUE(program.Start(L"\"" + path + L"\""));
    HWND main = program.WaitForMainWindow(30000);
    ASSERT_NE(main, nullptr);
    auto waitFor = [](const std::function<bool()>& condition, DWORD ms) {
        for (const ULONGLONG end = GetTickCount64() + ms; GetTickCount64() < end; Sleep(50))
            if (condition()) return true;
        return condition();
    };
    // The setting is shared with the other runs of the program: switched on here, off again below.
    PostMessageW(main, WM_COMMAND, commands::SettingsAnalysisStructView, 0);
    HWND structView = program.WaitForDialog(10000, kStructViewClassName);
    if (structView == nullptr) { // it was on already, and the command switched it off
        PostMessageW(main, WM_COMMAND, commands::SettingsAnalysisStructView, 0);
        structView = program.WaitForDialog(10000, kStructViewClassName);
    }
    ASSERT_NE(structView, nullptr);

    PostMessageW(GetDlgItem(structView, kStructOpenButtonId), BM_CLICK, 0, 0);
    HWND dialog = program.WaitForDialog(15000);
    ASSERT_NE(dialog, nullptr) << "no open dialog";
    if (!SetDlgItemTextW(dialog, 1148, pattern)) {
        ASSERT_TRUE(SetDlgItemTextW(dialog, 1152, pattern));
    }
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);

    // The rows, as the view copies them: offset, value, size and name.
    auto viewText = [&] {
        SendMessageW(structView, WM_COPY, 0, 0);
        return test::ClipboardText();
    };
    // The offset shown for a member, empty while it is not listed.
    auto offsetOf = [&](const std::wstring& name) {
        const std::wstring text = viewText();
        const std::size_t at = text.find(L"\t" + name + L"\r\n");
        if (at == std::wstring::npos) return std::wstring();
        const std::size_t start = text.rfind(L"\r\n", at) + 2;
        return text.substr(start, text.find(L'\t', start) - start);
    };
    ASSERT_TRUE(waitFor([&] { return offsetOf(L"sampleRate") == L"0x18"; }, 15000))
        << testing::PrintToString(viewText());

    // The hex view's selection, copied as the user would.
    auto copiedSelection = [&] {
        test::ClearClipboard();
        PostMessageW(main, WM_COMMAND, commands::EditCopy, 0);
        std::wstring text;
        waitFor([&] { return !(text = test::ClipboardText()).empty(); }, 5000);
        text.erase(std::remove(text.begin(), text.end(), L' '), text.end());
        return text;
    };
    const int y = kStructTableTop + 7 * kStructRowHeight + kStructRowHeight / 2; // sampleRate, the eighth row
    PostMessageW(structView, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, y));
    PostMessageW(structView, WM_LBUTTONUP, 0, MAKELPARAM(200, y));
    EXPECT_EQ(copiedSelection(), L"44AC0000");
    PostMessageW(structView, WM_KEYDOWN, VK_DOWN, 0); // byteRate
    EXPECT_EQ(copiedSelection(), L"10B10200");
    // Still laid at the start of the file, though the caret is at byteRate: the chosen row stands
    // for the same field.
    EXPECT_EQ(offsetOf(L"riffId"), L"0x0") << testing::PrintToString(viewText());
    EXPECT_EQ(offsetOf(L"byteRate"), L"0x1C");

    PostMessageW(main, WM_COMMAND, commands::SettingsAnalysisStructView, 0);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(structView); }, 10000));
    PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD exitCode = 1234;
    ASSERT_TRUE(program.WaitForExit(15000, exitCode));
    EXPECT_EQ(exitCode, 0u);
}

} // namespace
} // namespace ztr
