#include "Clipboard.h"
#include "DialogDriver.h"
#include "MemoryDocument.h"
#include "OwnerWindow.h"

#include "analysis/ui/StringsWindow.h"
#include "i18n/LanguageCatalog.h"
#include "i18n/StringTable.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace ztr {
namespace {

constexpr std::size_t kSpacing = 4096;
constexpr std::size_t kNames = 8192; // 32 MiB: many more blocks than the worker has buffers

// Zeros with "name000000", "name000001", ... every 4 KiB and one UTF-16 string at the end.
std::vector<std::uint8_t> NamedBlocks() {
    std::vector<std::uint8_t> bytes(kSpacing * kNames + 64, 0);
    char name[16];
    for (std::size_t i = 0; i < kNames; ++i) {
        std::snprintf(name, sizeof(name), "name%06zu", i);
        std::memcpy(bytes.data() + i * kSpacing, name, 10);
    }
    const char wide[] = "W\0i\0d\0e\0";
    std::memcpy(bytes.data() + kSpacing * kNames + 8, wide, 8);
    return bytes;
}

class StringsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetStringTableLanguage(L"en-US");
        StringsHost host;
        host.owner = owner.Window();
        host.instance = GetModuleHandleW(nullptr);
        host.document = &document;
        host.select = [this](std::uint64_t offset, std::uint64_t length) { selected.push_back({offset, length}); };
        host.canRead = [this] { return !paused; };
        window.SetHost(std::move(host));
    }
    // Waits for a message and dispatches it, one at a time, so that the test sees every step.
    static void PumpOne() {
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Pumps until the search ends; true when rows were shown while it still ran.
    bool PumpUntilDone() {
        bool filledWhileRunning = false;
        const ULONGLONG deadline = GetTickCount64() + 60000;
        while (window.Running() && GetTickCount64() < deadline) {
            PumpOne();
            if (window.Running() && window.RowCount() > 0) filledWhileRunning = true;
        }
        return filledWhileRunning;
    }
    void ClickRow(int row) {
        HWND list = window.List();
        ListView_EnsureVisible(list, row, FALSE);
        RECT item{};
        ASSERT_TRUE(ListView_GetItemRect(list, row, &item, LVIR_LABEL));
        const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
        SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        SendMessageW(list, WM_LBUTTONUP, 0, at);
    }

    test::OwnerWindow owner;
    test::MemoryDocument document{NamedBlocks()};
    StringsWindow window;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> selected;
    bool paused = false;
};

// The list fills while the worker searches, a filter keeps the matching rows, a double-click selects a row's
// bytes, Copy puts the rows shown on the clipboard.
TEST_F(StringsWindowTest, FillsWhileItSearchesFiltersAndSelectsADoubleClickedString) {
    ASSERT_TRUE(window.Search(0, document.Size()));
    ASSERT_TRUE(IsWindowVisible(window.Window()));
    EXPECT_TRUE(PumpUntilDone());
    ASSERT_EQ(window.Status().state, StringsState::Finished);
    ASSERT_EQ(window.RowCount(), kNames + 1);
    EXPECT_EQ(ListView_GetItemCount(window.List()), static_cast<int>(kNames + 1));
    EXPECT_EQ(window.Row(7).offset, 7 * kSpacing);
    EXPECT_EQ(window.RowText(7), "name000007");
    EXPECT_EQ(window.Row(kNames).encoding, StringEncoding::Utf16Le);
    EXPECT_EQ(window.RowText(kNames), "Wide");
    EXPECT_FALSE(IsWindowEnabled(window.CancelButton()));
    EXPECT_EQ(test::TextOf(window.StatusLabel()).rfind(LookupText("strings.done"), 0), 0u);

    // The filter ignores the case of letters.
    SetWindowTextW(window.FilterBox(), L"NAME00012");
    ASSERT_EQ(window.RowCount(), 10u);
    EXPECT_EQ(ListView_GetItemCount(window.List()), 10);
    for (std::size_t row = 0; row < 10; ++row) EXPECT_EQ(window.RowText(row), "name00012" + std::to_string(row));
    wchar_t cell[64] = {};
    ListView_GetItemText(window.List(), 3, 2, cell, 64);
    EXPECT_STREQ(cell, L"name000123");

    ClickRow(3);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], (std::pair<std::uint64_t, std::uint64_t>{123 * kSpacing, 10}));

    test::ClearClipboard();
    SendMessageW(window.CopyButton(), BM_CLICK, 0, 0);
    const std::wstring copied = test::ClipboardText();
    EXPECT_EQ(copied, window.ListText());
    EXPECT_EQ(copied.rfind(L"0007B000\tASCII\tname000123\r\n"), 3 * std::wstring(L"00078000\tASCII\tname000120\r\n").size());

    SetWindowTextW(window.FilterBox(), L"wide");
    ASSERT_EQ(window.RowCount(), 1u);
    ClickRow(0);
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[1], (std::pair<std::uint64_t, std::uint64_t>{kSpacing * kNames + 8, 8}));
}

TEST_F(StringsWindowTest, CancelStopsTheSearchAndKeepsTheRowsFound) {
    ASSERT_TRUE(window.Search(0, document.Size()));
    const ULONGLONG deadline = GetTickCount64() + 30000;
    while (window.RowCount() == 0 && GetTickCount64() < deadline) PumpOne();
    ASSERT_TRUE(window.Running());
    // While the document is another's, nothing more is read.
    paused = true;
    const std::uint64_t before = document.bytesAsked;
    for (int i = 0; i < 20; ++i) PumpOne();
    EXPECT_EQ(document.bytesAsked, before);
    EXPECT_TRUE(window.Running());
    paused = false;
    SendMessageW(window.CancelButton(), BM_CLICK, 0, 0);
    EXPECT_EQ(window.Status().state, StringsState::Cancelled);
    EXPECT_FALSE(IsWindowEnabled(window.CancelButton()));
    EXPECT_GT(window.RowCount(), 0u);
    EXPECT_LT(window.RowCount(), kNames + 1);
    EXPECT_EQ(window.Status().count, window.RowCount());
    for (int i = 0; i < 20; ++i) PumpOne();
    EXPECT_EQ(window.Status().state, StringsState::Cancelled);
}

// In every language the filter's label and both buttons are as wide as their texts, and the filter box keeps
// room between them: nothing is cut off, nothing overlaps.
TEST_F(StringsWindowTest, LabelsAndButtonsHoldTheirTextsInEveryLanguage) {
    ASSERT_TRUE(window.Search(0, 0));
    auto rectOf = [&](HWND control) {
        RECT r{};
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, window.Window(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    auto textWidth = [](HWND control) {
        wchar_t text[256] = {};
        const int length = GetWindowTextW(control, text, 256);
        SIZE extent{};
        HDC dc = GetDC(control);
        const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
        GetTextExtentPoint32W(dc, text, length, &extent);
        SelectObject(dc, old);
        ReleaseDC(control, dc);
        return static_cast<LONG>(extent.cx);
    };
    for (const LanguageEntry& language : LanguageCatalog()) {
        SCOPED_TRACE(std::string(language.tag, language.tag + std::wcslen(language.tag)));
        SetStringTableLanguage(language.tag);
        window.Relabel();
        const HWND filterLabel = GetWindow(window.FilterBox(), GW_HWNDPREV); // created just before the box
        wchar_t className[32] = {};
        GetClassNameW(filterLabel, className, 32);
        ASSERT_STREQ(className, L"Static");
        const RECT label = rectOf(filterLabel);
        const RECT box = rectOf(window.FilterBox());
        const RECT copy = rectOf(window.CopyButton());
        const RECT cancel = rectOf(window.CancelButton());
        EXPECT_GE(label.right - label.left, textWidth(filterLabel));
        EXPECT_GT(copy.right - copy.left, textWidth(window.CopyButton()));
        EXPECT_GT(cancel.right - cancel.left, textWidth(window.CancelButton()));
        EXPECT_LE(label.right, box.left);
        EXPECT_LT(box.left + 40, box.right);
        EXPECT_LE(box.right, copy.left);
        EXPECT_LE(copy.right, cancel.left);
    }
    SetStringTableLanguage(L"en-US");
}

// The list keeps where the strings are, not their texts: the texts shown, filtered and copied are read
// from the document, and not while another has it to itself; they follow once it may be read again.
TEST_F(StringsWindowTest, TextsAreReadFromTheDocumentWhenItMayBeRead) {
    ASSERT_TRUE(window.Search(0, document.Size()));
    PumpUntilDone();
    ASSERT_EQ(window.Status().state, StringsState::Finished);
    ASSERT_EQ(window.RowCount(), kNames + 1);
    EXPECT_LT(window.ListMemory(), 2u << 20); // twelve bytes a string in whole chunks, no texts

    paused = true;
    const std::uint64_t before = document.bytesAsked;
    SetWindowTextW(window.FilterBox(), L"name00012");
    EXPECT_EQ(window.RowCount(), 0u); // the filter waits
    SetWindowTextW(window.FilterBox(), L"");
    wchar_t cell[64] = {L'?'};
    ListView_GetItemText(window.List(), 5, 2, cell, 64);
    EXPECT_STREQ(cell, L"");
    EXPECT_FALSE(window.CopyList());
    EXPECT_EQ(document.bytesAsked, before);

    SetWindowTextW(window.FilterBox(), L"name00012");
    paused = false;
    const ULONGLONG deadline = GetTickCount64() + 5000;
    while (window.RowCount() != 10 && GetTickCount64() < deadline) PumpOne();
    ASSERT_EQ(window.RowCount(), 10u);
    ListView_GetItemText(window.List(), 0, 2, cell, 64);
    EXPECT_STREQ(cell, L"name000120");

    // The text is the document's as it is now.
    document.bytes[120 * kSpacing] = 'N';
    SetWindowTextW(window.FilterBox(), L"");
    ListView_GetItemText(window.List(), 120, 2, cell, 64);
    EXPECT_STREQ(cell, L"Name000120");
    test::ClearClipboard();
    ASSERT_TRUE(window.CopyList());
    const std::wstring copied = test::ClipboardText();
    EXPECT_EQ(copied, window.ListText());
    EXPECT_NE(copied.find(L"00078000\tASCII\tName000120\r\n"), std::wstring::npos);
}

} // namespace
} // namespace ztr
