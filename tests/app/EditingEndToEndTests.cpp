// Editing Zantor.exe through real keyboard input: undo, redo and save keys, and typing in the text column
// in several encodings. The program runs as its own process; the file on disk is what is checked.
#include "ProcessDriver.h"

#include "ScreenCapture.h"
#include "TempDir.h"

#include "ui/ThemeColours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace ztr {
namespace {

using test::Press;
using test::WaitFor;

constexpr UINT kEditReadOnly = 1004;
constexpr UINT kFileSave = 1002;
constexpr UINT kDataInspector = 1033;
constexpr UINT kEncodingAscii = 1007, kEncodingUtf8 = 1008, kEncodingUtf16Le = 1009, kEncodingShiftJis = 1011;

using Bytes = std::vector<std::uint8_t>;

bool Modified(HWND window) {
    const std::wstring title = test::WindowTitle(window);
    return title.size() >= 2 && title.compare(title.size() - 2, 2, L" *") == 0;
}

// Characters no key of the layout types: they arrive as WM_CHAR, as an input method delivers them.
void TypeCharacters(HWND view, const std::wstring& text) {
    for (wchar_t c : text) PostMessageW(view, WM_CHAR, c, 1);
}

class EditingEndToEnd : public ::testing::Test {
protected:
    void TearDown() override { program.Terminate(); }

    HWND StartOn(const Bytes& content) {
        path = dir.File(L"edit.bin");
        EXPECT_TRUE(test::WriteFileBytes(path, content));
        if (!program.Start(L"\"" + path + L"\"")) return nullptr;
        HWND window = program.WaitForMainWindow(30000);
        if (window == nullptr) return nullptr;
        view = FindWindowExW(window, nullptr, L"Zantor.HexView", nullptr);
        PostMessageW(window, WM_COMMAND, kEditReadOnly, 0);
        SetForegroundWindow(window);
        WaitFor([&] { return GetForegroundWindow() == window; }, 5000);
        return window;
    }
    bool FileIs(const Bytes& expected) const { return test::ReadFileBytes(path) == expected; }

    test::TempDir dir;
    test::ProgramProcess program;
    std::wstring path;
    HWND view = nullptr;
};

TEST_F(EditingEndToEnd, UndoRedoAndSaveKeys) {
    Bytes original(64);
    for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<std::uint8_t>(i + 0x10);
    HWND window = StartOn(original);
    ASSERT_NE(window, nullptr);
    if (GetForegroundWindow() != window) GTEST_SKIP() << "the program could not take the keyboard focus";

    Press('4');
    Press('1'); // byte 0 becomes 41
    ASSERT_TRUE(WaitFor([&] { return Modified(window); }, 10000)) << test::WindowTitle(window);
    Press('Z', true); // undo
    ASSERT_TRUE(WaitFor([&] { return !Modified(window); }, 10000))
        << "Ctrl+Z left " << test::WindowTitle(window).c_str();
    Press('Y', true); // redo
    ASSERT_TRUE(WaitFor([&] { return Modified(window); }, 10000))
        << "Ctrl+Y left " << test::WindowTitle(window).c_str();
    Press('A');
    Press('B');             // byte 1 becomes AB ...
    Press('Z', true, true); // ... and Ctrl+Shift+Z redoes nothing: there is nothing to redo
    Press('Z', true);       // undoes byte 1
    Press('S', true);       // save
    Bytes expected = original;
    expected[0] = 0x41;
    // Read only once the save is over: an open handle would make its final rename fail.
    ASSERT_TRUE(WaitFor([&] { return !Modified(window); }, 15000)) << "Ctrl+S did not save";
    ASSERT_TRUE(FileIs(expected)) << "Ctrl+S did not write the expected bytes";

    // After the save, the keyboard is still in the view: another edit and save go through.
    Press('Y', true); // the history was cleared: nothing to redo
    Press(VK_RIGHT);
    Press('7');
    Press('7');
    ASSERT_TRUE(WaitFor([&] { return Modified(window); }, 10000));
    Press('S', true);
    expected[2] = 0x77;
    ASSERT_TRUE(WaitFor([&] { return !Modified(window); }, 15000)) << "the second save did not happen";
    EXPECT_TRUE(FileIs(expected)) << "the second save did not arrive";
}

TEST_F(EditingEndToEnd, TypingInTheTextColumnUsesTheEncoding) {
    HWND window = StartOn(Bytes(48, 0));
    ASSERT_NE(window, nullptr);
    if (GetForegroundWindow() != window) GTEST_SKIP() << "the program could not take the keyboard focus";

    Press(VK_TAB); // to the text column
    Press('H', false, true);
    Press('E');
    Press('L');
    Press('L');
    Press('O'); // ASCII, through the keyboard
    ASSERT_TRUE(WaitFor([&] { return Modified(window); }, 10000));
    Sleep(300);
    Press('S', true);
    Bytes expected(48, 0);
    const Bytes hello = {'H', 'e', 'l', 'l', 'o'};
    std::copy(hello.begin(), hello.end(), expected.begin());
    ASSERT_TRUE(WaitFor([&] { return !Modified(window); }, 15000)) << "Ctrl+S did not save";
    ASSERT_TRUE(FileIs(expected)) << "the typed ASCII text was not saved";

    // Posted from here on, so that they arrive in order.
    PostMessageW(window, WM_COMMAND, kEncodingUtf8, 0);
    TypeCharacters(view, L"Hello\u00E9");
    PostMessageW(window, WM_COMMAND, kEncodingUtf16Le, 0);
    TypeCharacters(view, L"Hello");
    PostMessageW(window, WM_COMMAND, kEncodingShiftJis, 0);
    TypeCharacters(view, L"Hello\u65E5");
    TypeCharacters(view, L"\u0E01"); // Thai: not in Shift_JIS, refused
    PostMessageW(window, WM_COMMAND, kEncodingAscii, 0);
    TypeCharacters(view, L"\u00E9!"); // not in ASCII either; the "!" lands right after
    ASSERT_TRUE(WaitFor([&] { return Modified(window); }, 10000));
    Sleep(1000);

    // What a person sees now: the typed bytes in the colour for changes, in both columns.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Sleep(300);
    const test::Image shot = test::CaptureWindow(window);
    ASSERT_FALSE(shot.Empty()) << "the screen cannot be captured";
    std::size_t changed = 0;
    for (std::uint32_t t = 0; t < 4; ++t) {
        const RgbaColor c = ThemePalette(ThemeFromIndex(t)).changedText;
        const std::uint32_t rgb =
            std::uint32_t{ChannelByte(c.r)} << 16 | std::uint32_t{ChannelByte(c.g)} << 8 | ChannelByte(c.b);
        changed = std::max(changed, test::CountNear(shot, rgb, 12));
    }
    EXPECT_GT(changed, 50u) << "no bytes in the colour for changes";
    EXPECT_TRUE(test::WritePng(shot, L"changes_screenshot.png"));
    std::printf("screenshot: changes_screenshot.png (%zu pixels in the colour for changes)\n", changed);

    PostMessageW(window, WM_COMMAND, kFileSave, 0);
    const Bytes typed = {'H', 'e', 'l', 'l', 'o', 'H', 'e', 'l', 'l', 'o', 0xC3, 0xA9, 'H',  0,    'e',
                         0,   'l', 0,   'l', 0,   'o', 0,   'H', 'e', 'l', 'l',  'o',  0x93, 0xFA, '!'};
    std::copy(typed.begin(), typed.end(), expected.begin());
    ASSERT_TRUE(WaitFor([&] { return !Modified(window); }, 15000)) << "the save did not happen";
    if (!FileIs(expected)) {
        std::string got;
        for (std::uint8_t b : test::ReadFileBytes(path)) got += std::to_string(b) + " ";
        FAIL() << "file holds " << got;
    }
}

// The data inspector of the program's main window, or null.
HWND FindInspector(HWND main) {
    for (HWND w = FindWindowExW(nullptr, nullptr, L"Zantor.DataInspectorWindow", nullptr); w != nullptr;
         w = FindWindowExW(nullptr, w, L"Zantor.DataInspectorWindow", nullptr))
        if (GetWindow(w, GW_OWNER) == main) return w;
    return nullptr;
}

// A value typed into the inspector's Int8 row goes over the byte at the caret, and Save puts it on disk.
TEST_F(EditingEndToEnd, InspectorEditIsSaved) {
    Bytes original(32);
    for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<std::uint8_t>(0x20 + i);
    HWND window = StartOn(original);
    ASSERT_NE(window, nullptr);
    // The inspector's visibility is a setting shared with the other runs: switched on here if it is off. When
    // it is on, the inspector comes a moment after the first frame.
    HWND inspector = nullptr;
    WaitFor([&] { return (inspector = FindInspector(window)) != nullptr; }, 3000);
    const bool switchedOn = inspector == nullptr;
    if (switchedOn) {
        PostMessageW(window, WM_COMMAND, kDataInspector, 0);
        ASSERT_TRUE(WaitFor([&] { return (inspector = FindInspector(window)) != nullptr; }, 10000));
    }
    PostMessageW(view, WM_KEYDOWN, VK_RIGHT, 0); // the caret on byte 1

    // Down from no selection to the Int8 row (the thirteenth), then F2.
    for (int i = 0; i < 13; ++i) PostMessageW(inspector, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(inspector, WM_KEYDOWN, VK_F2, 0);
    HWND edit = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (edit = FindWindowExW(inspector, nullptr, L"Edit", nullptr)) != nullptr; }, 10000))
        << "F2 opened no editor";
    wchar_t shown[32]{};
    ASSERT_TRUE(WaitFor(
        [&] {
            SendMessageW(edit, WM_GETTEXT, 32, reinterpret_cast<LPARAM>(shown));
            return std::wstring(shown) == L"33";
        },
        5000))
        << "the editor starts with " << std::string(shown, shown + wcslen(shown)) << ", not byte 1 (0x21 = 33)";
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"-100"));
    PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(WaitFor([&] { return Modified(window); }, 10000)) << "Enter wrote nothing";
    EXPECT_FALSE(IsWindow(edit)) << "the editor stayed open";

    PostMessageW(window, WM_COMMAND, kFileSave, 0);
    ASSERT_TRUE(WaitFor([&] { return !Modified(window); }, 15000)) << "the save did not happen";
    Bytes expected = original;
    expected[1] = 0x9C; // -100
    EXPECT_TRUE(FileIs(expected));

    if (switchedOn) PostMessageW(window, WM_COMMAND, kDataInspector, 0);
    PostMessageW(window, WM_CLOSE, 0, 0);
    DWORD exitCode = 1234;
    ASSERT_TRUE(program.WaitForExit(15000, exitCode));
    EXPECT_EQ(exitCode, 0u);
}

} // namespace
} // namespace ztr
