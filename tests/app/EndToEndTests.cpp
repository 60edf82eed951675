// Zantor.exe started as a separate process under the test display, driven from outside.
#include "ProcessDriver.h"

#include "DialogDriver.h"
#include "ScreenCapture.h"
#include "TempDir.h"
#include "base/Win32ErrorText.h"
#include "i18n/StringTable.h"
#include "ui/ChoiceDialog.h"

#include <gtest/gtest.h>

#include <psapi.h>

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <filesystem>
#include <functional>

namespace ztr {
namespace {

HWND FindHexView(HWND main) { return FindWindowExW(main, nullptr, L"Zantor.HexView", nullptr); }

constexpr UINT kFileOpen = 1001;
constexpr UINT kFileSave = 1002;
constexpr UINT kFileSaveAs = 1040;
constexpr UINT kEditReadOnly = 1004;
constexpr UINT kFileRecentSecond = 4001;

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (GetTickCount64() < deadline) {
        if (condition()) return true;
        Sleep(50);
    }
    return condition();
}

bool EndsWithModifiedMark(HWND window) {
    std::wstring title = test::WindowTitle(window);
    return title.size() >= 2 && title.compare(title.size() - 2, 2, L" *") == 0;
}

// Switches editing on and types two hex digits at the caret (overwrite mode).
void TypeByte(HWND window, wchar_t high, wchar_t low) {
    HWND view = FindHexView(window);
    PostMessageW(window, WM_COMMAND, kEditReadOnly, 0);
    PostMessageW(view, WM_CHAR, high, 0);
    PostMessageW(view, WM_CHAR, low, 0);
}

class EndToEnd : public ::testing::Test {
protected:
    void TearDown() override { program.Terminate(); }

    void CloseAndExpectExitZero(HWND window) {
        ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
        DWORD exitCode = 1234;
        if (!program.WaitForExit(15000, exitCode)) {
            HWND box = program.WaitForDialog(200);
            FAIL() << "Zantor did not end after WM_CLOSE; title \"" << test::WindowTitle(window).c_str()
                   << "\"; open dialog: " << (box != nullptr ? test::MessageBoxText(box).c_str() : L"none");
        }
        EXPECT_EQ(exitCode, 0u);
    }

    // The next window of className (a message box by default), answering No to the reload question
    // that the poll for outside changes may ask first: the edits stay.
    HWND WaitPastReloadQuestion(const wchar_t* className = L"#32770") {
        const std::wstring reload = LookupText("confirm.reload_external_change");
        const bool messageBox = std::wstring(className) == L"#32770";
        const ULONGLONG deadline = GetTickCount64() + 20000;
        while (GetTickCount64() < deadline) {
            if (!messageBox) {
                if (HWND wanted = program.WaitForDialog(100, className)) return wanted;
            }
            if (HWND box = program.WaitForDialog(100)) {
                if (test::MessageBoxText(box) != reload) {
                    if (messageBox) return box;
                    continue;
                }
                PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
                WaitFor([&] { return !IsWindow(box); }, 5000);
            }
        }
        return nullptr;
    }

    // Starts the program on path and types one byte at its caret; the window once the title shows the edit.
    HWND StartAndTypeByte(const std::wstring& path, wchar_t high, wchar_t low) {
        if (!program.Start(L"\"" + path + L"\"")) return nullptr;
        HWND window = program.WaitForMainWindow(30000);
        if (window == nullptr) return nullptr;
        TypeByte(window, high, low);
        if (!WaitFor([&] { return EndsWithModifiedMark(window); }, 10000)) {
            ADD_FAILURE() << "no edit in the title: " << test::WindowTitle(window).c_str();
            return nullptr;
        }
        return window;
    }

    // Types a path into the Save As dialog of the program and confirms it.
    void SaveAsThroughTheDialog(const std::wstring& target) {
        HWND dialog = program.WaitForDialog(15000);
        ASSERT_NE(dialog, nullptr) << "no save dialog";
        // The file name box: the combo box of the explorer dialog, or the old dialog's edit.
        if (!SetDlgItemTextW(dialog, 1148, target.c_str())) {
            ASSERT_TRUE(SetDlgItemTextW(dialog, 1152, target.c_str()));
        }
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }

    bool TitleNames(HWND window, const std::wstring& name) {
        return WaitFor([&] { return test::WindowTitle(window).find(name) != std::wstring::npos; }, 15000);
    }

    std::wstring MakeSample(const std::wstring& name) {
        std::wstring path = dir.File(name);
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7));
        EXPECT_TRUE(test::WriteFileBytes(path, bytes));
        return path;
    }

    test::TempDir dir;
    test::ProgramProcess program;
};

TEST_F(EndToEnd, ShowsFileInTitleThenClosesWithExitCodeZero) {
    std::wstring path = MakeSample(L"e2e sample.bin");
    ASSERT_TRUE(program.Start(L"\"" + path + L"\"")) << GetLastError();
    HWND window = program.WaitForMainWindow(30000);
    ASSERT_NE(window, nullptr) << "no visible Zantor.MainWindow";
    EXPECT_EQ(test::WindowTitle(window), LookupText("app.title") + L" - e2e sample.bin");
    EXPECT_NE(FindHexView(window), nullptr);
    CloseAndExpectExitZero(window);
}

// What a person sees: the screen where the hex view is, in one of the themes' colours.
TEST_F(EndToEnd, TheHexViewIsOnTheScreenAndATypedDigitChangesIt) {
    std::wstring path = MakeSample(L"e2e shot.bin");
    ASSERT_TRUE(program.Start(L"\"" + path + L"\""));
    HWND window = program.WaitForMainWindow(30000);
    ASSERT_NE(window, nullptr);
    HWND view = FindHexView(window);
    ASSERT_NE(view, nullptr);
    test::Image before;
    // The first frame reaches the screen shortly after the window shows.
    WaitFor(
        [&] {
            before = test::CaptureWindow(view);
            return test::DistinctColours(before) >= 8;
        },
        5000);
    ASSERT_GT(before.width, 0);
    if (test::DistinctColours(before) < 8) test::WriteBmp(test::CaptureWindow(window), dir.File(L"blank.bmp"));
    ASSERT_GE(test::DistinctColours(before), 8u) << "the hex view looks blank";

    // Background, offset and digit colours of the four themes (0x00RRGGBB).
    struct Colours {
        std::uint32_t background, text, offset;
    };
    const Colours themes[] = {{0xF6F4EF, 0x202020, 0x5F6B76},
                              {0x1E2228, 0xE8EBEF, 0xAAB4C3},
                              {0x0D1B2A, 0xE6EDF3, 0x8FB7E2},
                              {0x111111, 0xF3F3F3, 0xB9B9B9}};
    using test::CountNear;
    const Colours* theme = nullptr;
    for (const Colours& c : themes)
        if (CountNear(before, c.background, 0) * 2 > before.pixels.size()) theme = &c;
    ASSERT_NE(theme, nullptr) << "most of the view is no theme's background";
    EXPECT_GT(CountNear(before, theme->text, 24), 50u) << "no hex digits in the text colour";
    EXPECT_GT(CountNear(before, theme->offset, 24), 50u) << "no offsets in the offset colour";

    // Overwrite the first byte (0x00) with 0xFF: only the first row changes (digits and caret).
    TypeByte(window, L'f', L'f');
    ASSERT_TRUE(WaitFor([&] { return EndsWithModifiedMark(window); }, 10000)) << test::WindowTitle(window);
    test::Image after;
    int lowestChange = -1;
    WaitFor(
        [&] {
            after = test::CaptureWindow(view);
            if (after.pixels.size() != before.pixels.size()) return false;
            lowestChange = -1;
            for (std::size_t i = 0; i < after.pixels.size(); ++i)
                if (after.pixels[i] != before.pixels[i])
                    lowestChange = static_cast<int>(i / static_cast<std::size_t>(after.width));
            return lowestChange >= 0;
        },
        5000);
    ASSERT_GE(lowestChange, 0) << "the typed byte never reached the screen";
    EXPECT_LT(lowestChange, after.height / 4) << "pixels changed below the first rows";
    PostMessageW(window, WM_COMMAND, kFileSave, 0); // so that closing asks nothing
    ASSERT_TRUE(WaitFor([&] { return !EndsWithModifiedMark(window); }, 15000)) << test::WindowTitle(window);
    EXPECT_EQ(test::ReadFileBytes(path)[0], 0xFF);
    CloseAndExpectExitZero(window);
}

// A file that cannot be opened: the message names it and gives the system's reason.
TEST_F(EndToEnd, AnOpenFailureSaysWhichFileAndWhy) {
    const std::wstring missing = dir.File(L"no such file.bin");
    ASSERT_TRUE(program.Start(L"\"" + missing + L"\""));
    HWND box = program.WaitForDialog(30000);
    ASSERT_NE(box, nullptr) << "no message box";
    EXPECT_EQ(test::MessageBoxText(box),
              LookupText("error.open_failed") + L"\r\n" + missing + L": " + Win32ErrorText(ERROR_FILE_NOT_FOUND));
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    HWND window = program.WaitForMainWindow(30000);
    ASSERT_NE(window, nullptr);
    CloseAndExpectExitZero(window);
}

TEST_F(EndToEnd, EmptyArgumentStartsWithoutDocument) {
    ASSERT_TRUE(program.Start(L"\"\" ignored-second-argument.bin"));
    HWND window = program.WaitForMainWindow(30000);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(test::WindowTitle(window), LookupText("app.title"));
    CloseAndExpectExitZero(window);
}

TEST_F(EndToEnd, TypedBytesAreSavedThenSavedAsToANewPath) {
    std::wstring path = MakeSample(L"e2e save.bin");
    std::vector<std::uint8_t> original = test::ReadFileBytes(path);
    HWND window = StartAndTypeByte(path, L'a', L'B');
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_COMMAND, kFileSave, 0);
    ASSERT_TRUE(WaitFor([&] { return !EndsWithModifiedMark(window); }, 15000)) << test::WindowTitle(window);
    std::vector<std::uint8_t> saved = test::ReadFileBytes(path);
    ASSERT_EQ(saved.size(), original.size());
    EXPECT_EQ(saved[0], 0xAB);
    EXPECT_TRUE(std::equal(saved.begin() + 1, saved.end(), original.begin() + 1));

    // Save As through the file dialog to a new name in the same folder.
    const std::wstring copy = dir.File(L"e2e copy.bin");
    PostMessageW(window, WM_COMMAND, kFileSaveAs, 0);
    HWND dialog = program.WaitForDialog(15000);
    ASSERT_NE(dialog, nullptr) << "no save dialog";
    // The file name box: the combo box of the explorer dialog, or the old dialog's edit.
    if (!SetDlgItemTextW(dialog, 1148, copy.c_str())) {
        ASSERT_TRUE(SetDlgItemTextW(dialog, 1152, copy.c_str()));
    }
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_TRUE(WaitFor([&] { return test::WindowTitle(window).find(L"e2e copy.bin") != std::wstring::npos; }, 15000))
        << test::WindowTitle(window);
    EXPECT_EQ(test::ReadFileBytes(copy), saved);
    EXPECT_EQ(test::ReadFileBytes(path), saved);
    CloseAndExpectExitZero(window);
}

// Cut short by another program: the save is refused and the question says so; Enter keeps the refusal
// (Cancel is the default), Overwrite then writes the typed byte with what the file still holds.
TEST_F(EndToEnd, SaveIsRefusedWhenTheFileChangedOutsideAndEditsStay) {
    std::wstring path = MakeSample(L"e2e changed.bin");
    HWND window = StartAndTypeByte(path, L'1', L'2');
    ASSERT_NE(window, nullptr);

    std::vector<std::uint8_t> outside(100, 0x5A);
    ASSERT_TRUE(test::WriteFileBytes(path, outside));
    PostMessageW(window, WM_COMMAND, kFileSave, 0);

    HWND question = WaitPastReloadQuestion(kChoiceDialogClassName);
    ASSERT_NE(question, nullptr) << "no question after the refused save";
    const std::wstring text = test::MessageBoxText(question);
    EXPECT_EQ(text.rfind(LookupText("error.save_failed") + L"\r\n" + path + L"\r\n\r\n" +
                             LookupText("error.save_external_change"),
                         0),
              0u);
    EXPECT_NE(text.find(LookupText("confirm.save_conflict.left_out")), std::wstring::npos);
    PostMessageW(question, WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }, 5000));
    Sleep(300); // nothing may follow
    EXPECT_TRUE(EndsWithModifiedMark(window)) << test::WindowTitle(window);
    EXPECT_EQ(test::ReadFileBytes(path), outside);

    PostMessageW(window, WM_COMMAND, kFileSave, 0);
    question = WaitPastReloadQuestion(kChoiceDialogClassName);
    ASSERT_NE(question, nullptr);
    PostMessageW(question, WM_COMMAND, MAKEWPARAM(kChoiceFirstButtonId, BN_CLICKED), 0); // Overwrite
    ASSERT_TRUE(WaitFor([&] { return !EndsWithModifiedMark(window); }, 15000)) << test::WindowTitle(window);
    outside[0] = 0x12;
    EXPECT_EQ(test::ReadFileBytes(path), outside);
    CloseAndExpectExitZero(window);
}

// A read-only file is never replaced: the message names it and offers Save As, which keeps the edits.
TEST_F(EndToEnd, AReadOnlyFileIsNotReplacedAndSaveAsKeepsTheEdits) {
    const std::wstring path = MakeSample(L"e2e read-only.bin");
    const std::vector<std::uint8_t> original = test::ReadFileBytes(path);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    struct Writable {
        std::wstring file;
        ~Writable() { SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL); }
    } restore{path};
    HWND window = StartAndTypeByte(path, L'c', L'3');
    ASSERT_NE(window, nullptr);

    PostMessageW(window, WM_COMMAND, kFileSave, 0);
    HWND box = WaitPastReloadQuestion();
    ASSERT_NE(box, nullptr) << "no message box";
    EXPECT_EQ(test::MessageBoxText(box), LookupText("error.save_failed") + L"\r\n" + path + L"\r\n\r\n" +
                                             LookupText("error.save_read_only") + L"\r\n" +
                                             LookupText("confirm.save_as_instead"));
    EXPECT_EQ(test::ReadFileBytes(path), original);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }, 5000));

    const std::wstring copy = dir.File(L"e2e writable copy.bin");
    ASSERT_NO_FATAL_FAILURE(SaveAsThroughTheDialog(copy));
    ASSERT_TRUE(TitleNames(window, L"e2e writable copy.bin")) << test::WindowTitle(window);
    std::vector<std::uint8_t> expected = original;
    expected[0] = 0xC3;
    EXPECT_EQ(test::ReadFileBytes(copy), expected);
    EXPECT_EQ(test::ReadFileBytes(path), original);
    EXPECT_NE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    CloseAndExpectExitZero(window);
}

// Truncated in place: Save As through the question writes the typed byte and what the file still
// holds, and leaves the changed file as the other program left it.
TEST_F(EndToEnd, EditsOfATruncatedFileAreSavedUnderAnotherName) {
    const std::wstring path = MakeSample(L"e2e truncated.bin");
    const std::vector<std::uint8_t> original = test::ReadFileBytes(path);
    HWND window = StartAndTypeByte(path, L'd', L'E');
    ASSERT_NE(window, nullptr);
    {
        UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file);
        LARGE_INTEGER at{};
        at.QuadPart = 1000;
        ASSERT_TRUE(SetFilePointerEx(file.Get(), at, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(file.Get()));
    }
    const std::vector<std::uint8_t> cut = test::ReadFileBytes(path);
    ASSERT_EQ(cut.size(), 1000u);

    PostMessageW(window, WM_COMMAND, kFileSave, 0);
    HWND question = WaitPastReloadQuestion(kChoiceDialogClassName);
    ASSERT_NE(question, nullptr) << "no question after the refused save";
    const std::wstring text = test::MessageBoxText(question);
    EXPECT_NE(text.find(path), std::wstring::npos);
    EXPECT_NE(text.find(LookupText("confirm.save_conflict.left_out")), std::wstring::npos);
    PostMessageW(question, WM_COMMAND, MAKEWPARAM(kChoiceFirstButtonId + 1, BN_CLICKED), 0); // Save As

    const std::wstring kept = dir.File(L"e2e kept from truncated.bin");
    ASSERT_NO_FATAL_FAILURE(SaveAsThroughTheDialog(kept));
    ASSERT_TRUE(TitleNames(window, L"e2e kept from truncated.bin")) << test::WindowTitle(window);
    std::vector<std::uint8_t> expected = cut;
    expected[0] = 0xDE;
    EXPECT_EQ(test::ReadFileBytes(kept), expected);
    EXPECT_EQ(test::ReadFileBytes(path), cut);
    EXPECT_FALSE(EndsWithModifiedMark(window));
    CloseAndExpectExitZero(window);
}

// While the test holds the file open for writing, the refusal says so in words; Overwrite then
// replaces it with the edits.
TEST_F(EndToEnd, AFileHeldOpenForWritingIsNamedAndCanBeOverwritten) {
    const std::wstring path = MakeSample(L"e2e held.bin");
    const std::vector<std::uint8_t> original = test::ReadFileBytes(path);
    HWND window = StartAndTypeByte(path, L'7', L'7');
    ASSERT_NE(window, nullptr);
    UniqueHandle held(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);

    PostMessageW(window, WM_COMMAND, kFileSave, 0);
    HWND question = WaitPastReloadQuestion(kChoiceDialogClassName);
    ASSERT_NE(question, nullptr) << "no question after the refused save";
    const std::wstring text = test::MessageBoxText(question);
    EXPECT_EQ(text.rfind(LookupText("error.save_failed") + L"\r\n" + path + L"\r\n\r\n" +
                             LookupText("error.save_held_for_writing"),
                         0),
              0u)
        << std::string(text.begin(), text.end());
    EXPECT_EQ(text.find(Win32ErrorText(ERROR_SHARING_VIOLATION)), std::wstring::npos);
    PostMessageW(question, WM_COMMAND, MAKEWPARAM(kChoiceFirstButtonId, BN_CLICKED), 0); // Overwrite
    ASSERT_TRUE(WaitFor([&] { return !EndsWithModifiedMark(window); }, 15000)) << test::WindowTitle(window);
    std::vector<std::uint8_t> expected = original;
    expected[0] = 0x77;
    EXPECT_EQ(test::ReadFileBytes(path), expected);
    held.Reset();
    CloseAndExpectExitZero(window);
}

// The file is deleted from outside while it has edits: Save offers Save As, which keeps them.
TEST_F(EndToEnd, EditsOfADeletedFileAreKeptWithSaveAs) {
    const std::wstring path = MakeSample(L"e2e deleted.bin");
    std::vector<std::uint8_t> expected = test::ReadFileBytes(path);
    HWND window = StartAndTypeByte(path, L'c', L'D');
    ASSERT_NE(window, nullptr);
    expected[0] = 0xCD;

    // Renamed first: a file deleted while open may keep its name until its last handle closes.
    ASSERT_TRUE(MoveFileW(path.c_str(), (path + L".gone").c_str()));
    ASSERT_TRUE(DeleteFileW((path + L".gone").c_str()));
    // The poll for outside changes may ask about reloading; keeping the edits is the answer.
    if (HWND box = program.WaitForDialog(3000)) {
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
        WaitFor([&] { return !IsWindow(box); }, 5000);
    }
    PostMessageW(window, WM_COMMAND, kFileSave, 0);
    const std::wstring offer = LookupText("confirm.save_as_missing");
    bool offered = false;
    for (int boxes = 0; boxes < 3 && !offered; ++boxes) {
        HWND box = program.WaitForDialog(15000);
        ASSERT_NE(box, nullptr) << "no message box";
        offered = test::MessageBoxText(box) == offer;
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(offered ? IDYES : IDNO, BN_CLICKED), 0);
        WaitFor([&] { return !IsWindow(box); }, 5000);
    }
    ASSERT_TRUE(offered) << "Save did not offer Save As";

    const std::wstring kept = dir.File(L"e2e kept.bin");
    HWND dialog = program.WaitForDialog(15000);
    ASSERT_NE(dialog, nullptr) << "no save dialog";
    if (!SetDlgItemTextW(dialog, 1148, kept.c_str())) {
        ASSERT_TRUE(SetDlgItemTextW(dialog, 1152, kept.c_str()));
    }
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_TRUE(WaitFor([&] { return test::WindowTitle(window).find(L"e2e kept.bin") != std::wstring::npos; }, 15000))
        << test::WindowTitle(window);
    EXPECT_FALSE(EndsWithModifiedMark(window));
    EXPECT_EQ(test::ReadFileBytes(kept), expected);
    EXPECT_FALSE(std::filesystem::exists(path));
    CloseAndExpectExitZero(window);
}

// With ZANTOR_STARTUP_TRACE naming a file, the program appends its start-up steps there once its first frame is
// on the screen: in order, from the entry point to that frame, the start-up file opened before it. The libraries
// that frame does not need are loaded after it, on first use.
TEST_F(EndToEnd, StartUpStepsAreTracedUpToTheFirstFrame) {
    const std::wstring path = MakeSample(L"e2e trace.bin");
    const std::wstring trace = dir.File(L"start-up trace.txt");
    ASSERT_TRUE(SetEnvironmentVariableW(L"ZANTOR_STARTUP_TRACE", trace.c_str()));
    const bool started = program.Start(L"\"" + path + L"\"");
    SetEnvironmentVariableW(L"ZANTOR_STARTUP_TRACE", nullptr); // the other programs of this test run untraced
    ASSERT_TRUE(started);
    HWND window = program.WaitForMainWindow(30000);
    ASSERT_NE(window, nullptr);
    std::string text;
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::vector<std::uint8_t> bytes = test::ReadFileBytes(trace);
            text.assign(bytes.begin(), bytes.end());
            return text.find("first frame presented\nlibraries:") != std::string::npos &&
                   text.find("\n\n") != std::string::npos;
        },
        15000))
        << text;
    std::vector<std::pair<double, std::string>> steps;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        const std::size_t unit = line.find(" ms  ");
        if (unit == std::string::npos) continue;
        steps.emplace_back(std::stod(line.substr(0, unit)), line.substr(unit + 5));
    }
    ASSERT_GE(steps.size(), 5u) << text;
    EXPECT_EQ(steps.front().second, "entry");
    EXPECT_EQ(steps.back().second, "first frame presented");
    EXPECT_GT(steps.front().first, 0.0) << "times count from the process's creation";
    for (std::size_t i = 1; i < steps.size(); ++i)
        EXPECT_LE(steps[i - 1].first, steps[i].first) << steps[i - 1].second << " / " << steps[i].second;
    auto position = [&](const std::string& label) {
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (steps[i].second == label) return static_cast<int>(i);
        return -1;
    };
    EXPECT_GE(position("document opened"), 0) << text;
    EXPECT_LT(position("document opened"), position("first frame presented"));
    EXPECT_LT(position("menu bar, layout"), position("shown")) << "the menu bar is there when it shows";
    const std::size_t libraries = text.find("\nlibraries:");
    std::string loaded = text.substr(libraries, text.find('\n', libraries + 1) - libraries) + " ";
    std::transform(loaded.begin(), loaded.end(), loaded.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_NE(loaded.find(" user32.dll "), std::string::npos) << loaded;
    // Not in the list: the theme library and COM, which some window systems load for every window, and the shell,
    // which names the user's folder where the settings live (a portable copy does without it).
    for (const char* deferred : {"comctl32.dll", "dwrite.dll", "bcrypt.dll"})
        EXPECT_EQ(loaded.find(std::string(" ") + deferred + " "), std::string::npos)
            << deferred << " was loaded before the first frame";
    // One trace per start: nothing is added while the program runs on.
    Sleep(500);
    EXPECT_EQ(test::ReadFileBytes(trace).size(), text.size());
    CloseAndExpectExitZero(window);
}

// Whether the process has loaded a library of that name (lower case, as "comdlg32.dll").
bool HasModule(HANDLE process, const std::wstring& name) {
    std::vector<HMODULE> modules(512);
    DWORD needed = 0;
    if (!EnumProcessModules(process, modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &needed))
        return false;
    modules.resize(std::min<std::size_t>(modules.size(), needed / sizeof(HMODULE)));
    for (HMODULE module : modules) {
        wchar_t base[MAX_PATH] = {};
        if (GetModuleBaseNameW(process, module, base, MAX_PATH) == 0) continue;
        std::wstring lower(base);
        for (wchar_t& c : lower) c = static_cast<wchar_t>(towlower(c));
        if (lower == name) return true;
    }
    return false;
}

// The library of the open and save dialogs is loaded when one opens, not at start-up; the dialog then works.
TEST_F(EndToEnd, TheFileDialogsLibraryLoadsWhenTheOpenDialogOpens) {
    const std::wstring path = MakeSample(L"e2e dialogs.bin");
    ASSERT_TRUE(program.Start(L"\"" + path + L"\""));
    HWND window = program.WaitForMainWindow(30000);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return HasModule(program.Handle(), L"user32.dll"); }, 5000))
        << "the process's modules cannot be listed here";
    EXPECT_FALSE(HasModule(program.Handle(), L"comdlg32.dll"));
    PostMessageW(window, WM_COMMAND, kFileOpen, 0);
    HWND dialog = program.WaitForDialog(15000);
    ASSERT_NE(dialog, nullptr) << "no open dialog";
    EXPECT_TRUE(HasModule(program.Handle(), L"comdlg32.dll"));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 10000));
    CloseAndExpectExitZero(window);
}

TEST_F(EndToEnd, OpensASecondFileFromTheRecentList) {
    std::wstring first = MakeSample(L"e2e recent first.bin");
    std::wstring second = MakeSample(L"e2e recent second.bin");
    ASSERT_TRUE(program.Start(L"\"" + first + L"\""));
    HWND window = program.WaitForMainWindow(30000);
    ASSERT_NE(window, nullptr);
    CloseAndExpectExitZero(window);

    ASSERT_TRUE(program.Start(L"\"" + second + L"\""));
    window = program.WaitForMainWindow(30000);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(test::WindowTitle(window).find(L"e2e recent second.bin"), std::wstring::npos);
    // The second entry is the file of the first run.
    PostMessageW(window, WM_COMMAND, kFileRecentSecond, 0);
    EXPECT_TRUE(
        WaitFor([&] { return test::WindowTitle(window).find(L"e2e recent first.bin") != std::wstring::npos; }, 10000))
        << test::WindowTitle(window);
    CloseAndExpectExitZero(window);
}

} // namespace
} // namespace ztr
