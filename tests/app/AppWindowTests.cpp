// The main window for real: created on this thread under Xvfb, driven by messages.
#include "app/Accelerators.h"
#include "base/WindowMessages.h"
#include "app/AppWindow.h"
#include "app/CommandId.h"
#include "app/MainWindowLayout.h"
#include "i18n/StringTable.h"
#include "settings/SettingsFile.h"
#include "ui/ChoiceDialog.h"

#include "Clipboard.h"
#include "MessagePump.h"
#include "ScreenCapture.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <optional>
#include <thread>
#include <atomic>
#include <string>
#include <vector>

namespace ztr {
namespace {

using test::PumpPending;

// Builds the memory block that WM_DROPFILES carries: a DROPFILES header followed by the paths,
// each ended by a null, with one more null after the last. The tests do not free the handle; by
// the Windows convention the window that receives the message releases it with DragFinish.
HDROP MakeDrop(const std::vector<std::wstring>& paths) {
    // The count starts at 1 for the null that ends the list as a whole. Paths of 3 and 5
    // characters give 1 + 4 + 6 = 11 wide characters.
    std::size_t chars = 1;
    for (const auto& p : paths) chars += p.size() + 1;
    // GHND asks for movable, zero-filled memory. The loop below copies no terminators, so the
    // nulls between the paths and at the end of the list are these zeros.
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    // An offset in bytes from the start of the block, not a pointer; the paths follow the header
    // directly.
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    // The step goes through char* because sizeof counts bytes; adding it to a wchar_t* would land
    // twice as far, past the place pFiles names.
    auto* out = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(header) + sizeof(DROPFILES));
    for (const auto& p : paths) {
        std::wmemcpy(out, p.c_str(), p.size());
        // Steps over the path and one zero already in the block, which becomes its terminator.
        out += p.size() + 1;
    }
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

// Screen coordinates with the frame included, so the rectangles of sibling windows and of
// different top-level windows can be compared directly.
RECT WindowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// Reads at most 511 characters and the terminator; a longer title would come back cut.
std::wstring Title(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

// Answers the next message box of this process (or another dialog class of it) with button (IDYES,
// IDNO, IDCANCEL or a button id of that dialog) from another thread, while the UI thread sits in the
// box's modal loop. Returns the box's text.
class MessageBoxAnswerer {
public:
    // The thread starts looking as soon as the object exists, so a test creates it before the call
    // that opens the box, because that call does not return until the box is answered. It looks up
    // to 200 times with 50 ms between, about ten seconds; if no box turns up, it ends with
    // Answered() still false.
    explicit MessageBoxAnswerer(int button, const wchar_t* className = L"#32770")
        : worker([this, button, className] {
              for (int i = 0; i < 200 && !answered; ++i) {
                  // The search covers the top-level windows of the whole desktop, and #32770 is
                  // the class of ordinary dialogs in any program, hence the process id check below
                  // before anything is pressed.
                  HWND box = FindWindowW(className, nullptr);
                  DWORD pid = 0;
                  if (box != nullptr) GetWindowThreadProcessId(box, &pid);
                  if (box != nullptr && pid == GetCurrentProcessId()) {
                      // The icon of a message box is a Static control as well, without text. The
                      // loop passes over empty ones until it reaches the one that holds the
                      // message.
                      HWND label = FindWindowExW(box, nullptr, L"Static", nullptr);
                      while (label != nullptr && GetWindowTextLengthW(label) == 0)
                          label = FindWindowExW(box, label, L"Static", nullptr);
                      // A box that is still being built has no text yet: look again.
                      if (label == nullptr && i < 199) {
                          // On the last round, i == 199, this branch is not taken: the button is
                          // pressed even without a text, so that the UI thread does not stay in
                          // the modal loop.
                          Sleep(50);
                          continue;
                      }
                      if (label != nullptr) {
                          // One more element than the length, because GetWindowTextW counts the
                          // terminator in the buffer size. Both text calls are answered by the UI
                          // thread, which can do so here because the modal loop is dispatching
                          // messages.
                          std::vector<wchar_t> full(static_cast<std::size_t>(GetWindowTextLengthW(label)) + 1);
                          GetWindowTextW(label, full.data(), static_cast<int>(full.size()));
                          text = full.data();
                      }
                      // Posted rather than sent, so this thread does not wait while the box closes
                      // and the code behind it goes on. The message has the form of a click on the
                      // button with that id.
                      PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
                      // Set after the text is stored, so a thread that sees true finds the text
                      // complete. It also ends the loop: one object answers one box, and a second
                      // question needs a second object.
                      answered = true;
                  }
                  Sleep(50);
              }
          }) {}
    // The worker uses members of this object, and destroying a std::thread that is still joinable
    // ends the program, so the destructor waits. Without a box that wait can last the full ten
    // seconds.
    ~MessageBoxAnswerer() { Join(); }
    // Can be called more than once: after the first join the thread is no longer joinable, and the
    // destructor's call does nothing.
    void Join() {
        if (worker.joinable()) worker.join();
    }
    // May be read while the worker still runs, which the tests that expect no box, or wait for the
    // first of two boxes, depend on.
    bool Answered() const { return answered; }
    // A reference to a string the worker writes without a lock: read it after Join() and while
    // this object lives.
    const std::wstring& Text() const { return text; }

private:
    std::atomic<bool> answered{false};
    std::wstring text;
    // Declared last because members are initialised in this order: the thread starts in the
    // constructor and at once uses answered and text, which have to exist by then.
    std::thread worker;
};

// The answers of the question after a save refused over a changed file, by position.
constexpr int kChoiceOverwrite = kChoiceFirstButtonId, kChoiceSaveAs = kChoiceFirstButtonId + 1,
              kChoiceCancel = kChoiceFirstButtonId + 2;

class AppWindowTest : public ::testing::Test {
protected:
    // The tests share one thread and so one message queue. Whatever a closed window left there, a
    // quit message included, is taken out here so that the next test does not receive it. The
    // AppWindow of the test body is already destroyed by then.
    void TearDown() override { PumpPending(); }

    // A member of the fixture, so it outlives the AppWindow objects declared inside the test
    // bodies, which may still have a file open in it.
    test::TempDir dir;

    // A write that fails is recorded as a test failure, but the path is returned all the same and
    // the test goes on.
    std::wstring MakeFile(const std::wstring& name, std::size_t size) {
        std::wstring path = dir.File(name);
        EXPECT_TRUE(test::WriteFileBytes(path, test::RandomBytes(size, 7)));
        return path;
    }
};

TEST_F(AppWindowTest, StartsWithoutFileAndClosesWithQuitCodeZero) {
    // Held by pointer so that the object outlives its window: after WM_CLOSE the test still asks
    // it for MainWindow() and expects null.
    auto app = std::make_unique<AppWindow>();
    ASSERT_TRUE(app->Initialize(GetModuleHandleW(nullptr), std::nullopt));
    HWND window = app->MainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    EXPECT_STREQ(className, L"Zantor.MainWindow");
    // The mask consists of several style bits, so the result is compared with the whole mask; a
    // test against zero would pass with just one of them set.
    EXPECT_EQ(GetWindowLongPtrW(window, GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    EXPECT_FALSE(app->Document().IsOpen());
    EXPECT_NE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0) << "dropped files would not arrive";
    EXPECT_EQ(app->StatusLine(), LookupText("status.no_file"));

    // The status bar and the common controls come after the first frame, in the strip the layout kept for it:
    // the hex view keeps its size.
    EXPECT_NE(SendMessageW(window, WM_APP_FIRST_FRAME_TIME, 0, 0), 0) << "no frame presented yet";
    // Checked before any message is pumped: Initialize has presented a frame by now, while the
    // creation of the status bar still waits for the queue.
    EXPECT_EQ(app->StatusBar(), nullptr) << "the status bar came before the first frame";
    const RECT viewBefore = WindowRect(app->View().Window());
    RECT client{};
    GetClientRect(window, &client);
    // The client rectangle starts at 0, so its bottom is its height. The view already leaves the
    // strip of the future bar free, which is why it need not be resized later.
    EXPECT_EQ(viewBefore.bottom - viewBefore.top, client.bottom - StatusBarHeight(96));
    // Runs the work that start-up left in the queue; the status bar exists from here on.
    PumpPending();
    ASSERT_NE(app->StatusBar(), nullptr);
    EXPECT_EQ(GetParent(app->StatusBar()), window);
    EXPECT_TRUE(IsWindowVisible(app->StatusBar()));
    const RECT bar = WindowRect(app->StatusBar());
    const RECT view = WindowRect(app->View().Window());
    EXPECT_TRUE(EqualRect(&view, &viewBefore)) << "the hex view changed its size when the status bar came";
    // The bottom of a RECT lies one past its last row, so equal values mean that the view and the
    // bar touch without gap or overlap.
    EXPECT_EQ(bar.top, view.bottom);
    EXPECT_EQ(bar.bottom - bar.top, StatusBarHeight(96));
    // Paints the bar now; the capture on the next line reads the screen and would otherwise see
    // whatever was there before.
    UpdateWindow(app->StatusBar());
    EXPECT_GT(test::DistinctColours(test::CaptureScreen(bar)), 2u) << "the status bar shows no text";

    // Sent, so the window is gone when the call returns. The quit message it causes stays in the
    // queue until PumpPending takes it out and returns its exit code, 0.
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(app->MainWindow(), nullptr);
    EXPECT_EQ(PumpPending(), std::optional<int>(0));
}

TEST_F(AppWindowTest, OpensStartupFileBeforeShowing) {
    std::wstring path = MakeFile(L"startup.bin", 1024);
    AppWindow app;
    // No message is pumped after this call, so the checks below show what is ready when Initialize
    // returns: the open document, the title and the view's model.
    ASSERT_TRUE(app.Initialize(GetModuleHandleW(nullptr), path));
    ASSERT_TRUE(app.Document().IsOpen());
    EXPECT_EQ(app.Document().Size(), 1024u);
    EXPECT_EQ(Title(app.MainWindow()), LookupText("app.title") + L" - startup.bin");
    ASSERT_NE(app.View().Window(), nullptr);
    EXPECT_EQ(app.View().Model().Size(), 1024u);
    EXPECT_FALSE(app.View().Editable()); // every document opens read-only
    // rfind with position 0 can match at the very start or not at all, which makes it a test for a
    // prefix. The same form is used for other texts further down.
    EXPECT_EQ(app.StatusLine().rfind(LookupText("status.offset") + L": 0x00000000", 0), 0u) << app.StatusLine();
    EXPECT_NE(app.StatusLine().find(LookupText("status.readonly")), std::wstring::npos);
}

// The file opened at start-up joins the recent files in the settings file once the first frame is up, not before
// it; a window closed before then still writes it.
TEST_F(AppWindowTest, TheStartupFileIsWrittenAmongTheRecentFilesAfterTheFirstFrame) {
    const std::wstring path = MakeFile(L"recent at start.bin", 64);
    for (const bool closeAtOnce : {false, true}) {
        SCOPED_TRACE(closeAtOnce ? "closed before the first frame's turn" : "start-up ran to its end");
        // Each round has its own settings file; with a shared one the second round would find the
        // entry the first one wrote.
        const std::wstring settingsFile = dir.File(closeAtOnce ? L"closed.json" : L"ran.json");
        auto app = std::make_unique<AppWindow>();
        app->UseSettingsFile(settingsFile);
        ASSERT_TRUE(app->Initialize(GetModuleHandleW(nullptr), path));
        AppSettings written;
        // Two states count as not yet written: no file that can be loaded, or a loaded file whose
        // list is empty.
        EXPECT_TRUE(!LoadSettings(written, settingsFile) || written.recentFiles.empty())
            << "the settings file was written before the first frame";
        // The close-at-once round destroys the object without pumping, so the work that would have
        // written the list after the first frame never gets its turn and the file has to be
        // written on the way out.
        if (closeAtOnce)
            app.reset();
        else
            PumpPending();
        ASSERT_TRUE(LoadSettings(written, settingsFile));
        ASSERT_FALSE(written.recentFiles.empty());
        // The newest file stands first. The comparison ignores case, as Windows does with file
        // names.
        EXPECT_EQ(_wcsicmp(written.recentFiles.front().c_str(), path.c_str()), 0);
        // Does nothing in the round that has already closed the window. The pump after it empties
        // the queue, so the next round does not begin with the quit message of this one.
        app.reset();
        PumpPending();
    }
}

TEST_F(AppWindowTest, CommandsReachTheHexView) {
    std::wstring path = MakeFile(L"commands.bin", 300);
    AppWindow app;
    ASSERT_TRUE(app.Initialize(GetModuleHandleW(nullptr), path));
    HWND window = app.MainWindow();

    // With a zero high word and a zero lParam this is what a menu choice sends, so the tests reach
    // commands the way the menu does.
    SendMessageW(window, WM_COMMAND, commands::EditSelectAll, 0);
    EXPECT_TRUE(app.View().HasSelection());
    // The selection's two ends may come in either order, depending on its direction, hence min and
    // max. Both ends are inclusive: 300 bytes give 0 and 299.
    EXPECT_EQ(std::min(app.View().SelectionFirst(), app.View().SelectionLast()), 0u);
    EXPECT_EQ(std::max(app.View().SelectionFirst(), app.View().SelectionLast()), 299u);

    // The command is a switch. A document opens read-only, so the first use turns editing on, and
    // the tests that edit begin with it.
    SendMessageW(window, WM_COMMAND, commands::EditReadOnly, 0);
    PumpPending(); // the view reports the change with a posted message
    EXPECT_TRUE(app.View().Editable());
    EXPECT_NE(app.StatusLine().find(LookupText("status.mode.overwrite")), std::wstring::npos) << app.StatusLine();

    // Ids that are not registered are refused and change nothing.
    constexpr CommandId unregistered = 1999;
    // Asking about an unknown id is allowed and answers false; sending it as a command must then
    // leave the window as it is.
    EXPECT_FALSE(app.Commands().IsEnabled(unregistered));
    SendMessageW(window, WM_COMMAND, unregistered, 0);
    EXPECT_TRUE(IsWindow(window));

    SendMessageW(window, WM_COMMAND, commands::FileExit, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(PumpPending(), std::optional<int>(0));
}

TEST_F(AppWindowTest, DroppedFilesOpenOnlyIntoAnEmptyWindow) {
    std::wstring first = MakeFile(L"first.bin", 100);
    std::wstring second = MakeFile(L"second.bin", 200);

    AppWindow app;
    std::vector<std::wstring> started;
    // Replaces the start of a real process. The test collects the command lines, and returning
    // true reports the start as successful.
    app.UseProcessStarter([&started](const std::wstring& executable, std::wstring& commandLine) {
        // The executable has to be quoted, since its path may contain spaces; unquoted, the part
        // after a space would be read as an argument.
        EXPECT_EQ(commandLine.rfind(L"\"" + executable + L"\" ", 0), 0u);
        started.push_back(commandLine);
        return true;
    });
    ASSERT_TRUE(app.Initialize(GetModuleHandleW(nullptr), std::nullopt));
    // Two paths in one drop: the first fills the empty window, the second does not replace it but
    // goes to the process starter, so one start is recorded.
    SendMessageW(app.MainWindow(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({first, second})), 0);
    ASSERT_TRUE(app.Document().IsOpen());
    EXPECT_EQ(app.Document().Path(), first);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_NE(started[0].find(L" \"" + second + L"\""), std::wstring::npos) << started[0];

    // A window that shows a document never replaces it: the file goes to a new process.
    SendMessageW(app.MainWindow(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({second})), 0);
    EXPECT_EQ(app.Document().Path(), first);
    EXPECT_NE(Title(app.MainWindow()).find(L"first.bin"), std::wstring::npos);
    // The second drop adds exactly one start to the one from the first drop.
    EXPECT_EQ(started.size(), 2u);
}

TEST_F(AppWindowTest, DpiChangeTakesSuggestedRectangleAndRelaysOut) {
    AppWindow app;
    ASSERT_TRUE(app.Initialize(GetModuleHandleW(nullptr), std::nullopt));
    HWND window = app.MainWindow();
    PumpPending(); // the side windows follow the view's first frame
    // Alone on the screen: side windows beside it would have the layout narrow it after the change.
    if (app.Inspector() != nullptr && IsWindowVisible(app.Inspector()->Window().Window()))
        SendMessageW(window, WM_COMMAND, commands::SettingsAnalysisDataInspector, 0);
    RECT suggested{100, 80, 1300, 1000};
    // The DPI stands in both halves of wParam, for x and y; 144 is 150 percent of 96. The message
    // carries a pointer to the rectangle, so it has to be sent: the local must still exist while
    // it is handled.
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT now = WindowRect(window);
    EXPECT_EQ(now.left, suggested.left);
    EXPECT_EQ(now.top, suggested.top);
    EXPECT_EQ(now.right, suggested.right);
    EXPECT_EQ(now.bottom, suggested.bottom);
    // This value comes from the message, whereas GetDpiForWindow below asks the system; the two
    // may differ because the change is simulated.
    EXPECT_EQ(app.View().Model().dpi, 144u);

    // The status bar sits at the bottom of the client area, at least as high as the DPI asks.
    RECT client{}, bar = WindowRect(app.StatusBar());
    GetClientRect(window, &client);
    // The client rectangle is relative to the window and the bar's is in screen coordinates, so
    // the corner is converted before the two are compared.
    POINT bottomRight{client.right, client.bottom};
    ClientToScreen(window, &bottomRight);
    EXPECT_EQ(bar.bottom, bottomRight.y);
    UINT dpi = GetDpiForWindow(window);
    // A lower bound, from the DPI the system reports for the window: 40 pixels at 96, 60 at 144. A
    // reported 0 counts as 96.
    EXPECT_GE(bar.bottom - bar.top, MulDiv(40, static_cast<int>(dpi == 0 ? 96 : dpi), 96));
    RECT view = WindowRect(app.View().Window());
    EXPECT_EQ(view.bottom, bar.top);
    // Holds when no side window takes part of the width, which is why the inspector was switched
    // off above.
    EXPECT_EQ(view.right - view.left, client.right);
}

TEST_F(AppWindowTest, BlockedEditMessagesShowTransientStatusUntilTimer) {
    AppWindow app;
    ASSERT_TRUE(app.Initialize(GetModuleHandleW(nullptr), std::nullopt));
    HWND window = app.MainWindow();
    // Each row is a message as the window receives it and the text it has to show. For the same
    // message wParam chooses the reason, so one message appears with several keys.
    struct Case {
        UINT message;
        WPARAM wParam;
        const char* key;
    };
    const Case cases[] = {
        {WM_APP_READONLY_BLOCKED, 0, "status.readonly_blocked"},
        {WM_APP_OVERWRITE_BLOCKED, 1, "status.overwrite_empty"},
        {WM_APP_OVERWRITE_BLOCKED, 0, "status.overwrite_eof"},
        {WM_APP_PASTE_BLOCKED, 1, "status.paste_size_mismatch"},
        {WM_APP_PASTE_BLOCKED, 2, "status.paste_overflow"},
        {WM_APP_PASTE_BLOCKED, kPasteNotHex, "status.paste_not_hex"},
        {WM_APP_PASTE_BLOCKED, kPasteUnencodable, "status.paste_unencodable"},
    };
    for (const Case& c : cases) {
        // The messages are sent straight to the main window, so no document and no blocked edit
        // are needed to see the texts.
        SendMessageW(window, c.message, c.wParam, 0);
        EXPECT_TRUE(app.TransientMessageActive());
        EXPECT_EQ(app.MessageLine(), LookupText(c.key));
        // Sends the expiry of timer 1 instead of waiting for it. The message line has to be empty
        // again before the next row is tried.
        SendMessageW(window, WM_TIMER, 1, 0);
        EXPECT_FALSE(app.TransientMessageActive());
        EXPECT_EQ(app.MessageLine(), L"");
    }
}

// Text another program copied: refused with its reason in the hex column, pasted as characters in the
// text column, by key and by the menu command alike.
TEST_F(AppWindowTest, PastedTextIsRefusedWithItsReasonInTheHexColumnAndTakenInTheTextColumn) {
    const std::wstring path = dir.File(L"paste.bin");
    ASSERT_TRUE(test::WriteFileBytes(path, {0x00, 0x11, 0x22}));
    AppWindow app;
    app.UseSettingsFile(dir.File(L"zantor.settings.json"));
    ASSERT_TRUE(app.Initialize(GetModuleHandleW(nullptr), path));
    HWND window = app.MainWindow();
    HWND view = app.View().Window();
    SendMessageW(window, WM_COMMAND, commands::EditReadOnly, 0);
    // Editing starts in overwrite mode; Insert switches over, so that a paste at the end can make
    // the file longer. The later checks expect 3 bytes to become 8.
    SendMessageW(view, WM_KEYDOWN, VK_INSERT, 0);
    PumpPending();
    ASSERT_TRUE(app.View().Editable());
    ASSERT_TRUE(test::PutClipboardText(window, L"hello"));
    // Asks for up to 64 bytes from the start, more than the tests expect, so surplus bytes after
    // the expected ones show up as a difference.
    auto read = [&app] {
        const ByteBlock block = app.Document().Read(0, 64);
        return block.bytes;
    };

    // A key message that is sent does not change the thread's key state, where a window looks for
    // Ctrl. The state is therefore set by hand; 0x80 is the bit for a key that is down.
    BYTE keys[256] = {};
    keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
    ASSERT_TRUE(SetKeyboardState(keys));
    SendMessageW(view, WM_KEYDOWN, 'V', 1);
    // Ctrl is let go again before anything else is sent, otherwise the Tab and End below would
    // arrive as Ctrl+Tab and Ctrl+End.
    keys[VK_CONTROL] = keys[VK_LCONTROL] = 0;
    SetKeyboardState(keys);
    PumpPending();
    EXPECT_EQ(read(), (std::vector<std::uint8_t>{0x00, 0x11, 0x22}));
    EXPECT_FALSE(app.Document().IsModified());
    EXPECT_EQ(app.MessageLine(), LookupText("status.paste_not_hex"));

    // Tab moves from the hex column to the text column and End puts the caret behind the last
    // byte, so what is pasted next is appended.
    SendMessageW(view, WM_KEYDOWN, VK_TAB, 0);
    SendMessageW(view, WM_KEYDOWN, VK_END, 0);
    ASSERT_TRUE(app.View().TextColumnActive());
    SendMessageW(window, WM_COMMAND, commands::EditPaste, 0);
    PumpPending();
    EXPECT_EQ(read(), (std::vector<std::uint8_t>{0x00, 0x11, 0x22, 'h', 'e', 'l', 'l', 'o'}));
    // The paste started at offset 3 and added five characters: 3 + 5 = 8.
    EXPECT_EQ(app.View().Caret(), 8u);
    // One undo takes back the whole paste, not one character of it.
    SendMessageW(window, WM_COMMAND, commands::EditUndo, 0);
    PumpPending();
    EXPECT_EQ(read(), (std::vector<std::uint8_t>{0x00, 0x11, 0x22}));

    // A character the text encoding has no bytes for: nothing changes, and the message says why.
    ASSERT_TRUE(test::PutClipboardText(window, L"caf\u00E9"));
    SendMessageW(window, WM_COMMAND, commands::EditPaste, 0);
    PumpPending();
    EXPECT_EQ(read(), (std::vector<std::uint8_t>{0x00, 0x11, 0x22}));
    EXPECT_EQ(app.MessageLine(), LookupText("status.paste_unencodable"));
    // The id after the ASCII one selects UTF-8, in which the same clipboard text can be written:
    // the last character becomes the two bytes C3 A9.
    SendMessageW(window, WM_COMMAND, commands::ViewEncodingAscii + 1, 0); // UTF-8
    SendMessageW(window, WM_COMMAND, commands::EditPaste, 0);
    PumpPending();
    EXPECT_EQ(read(), (std::vector<std::uint8_t>{0x00, 0x11, 0x22, 'c', 'a', 'f', 0xC3, 0xA9}));
}

// Records the command of each WM_COMMAND that an accelerator sends.
LRESULT CALLBACK RecordCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        // Keeps the low word, which is the command id. For an accelerator the high word is 1, and
        // with it the value would not equal the id the test compares.
        SetWindowLongPtrW(window, GWLP_USERDATA, static_cast<LONG_PTR>(LOWORD(wParam)));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(AppWindowTest, EachKeyTranslatesToItsCommand) {
    UniqueAccelerator table = CreateAppAccelerators();
    ASSERT_TRUE(table);
    // The five keys of old stay, unchanged: Ctrl and the letter, once each.
    ACCEL entries[64] = {};
    // Copies at most 64 entries and returns how many it copied; a larger table would need a larger
    // array here, or its tail would go unchecked.
    const int count = CopyAcceleratorTableW(table.Get(), entries, 64);
    ASSERT_GE(count, 5);
    const std::pair<WORD, CommandId> expected[] = {{'B', commands::BookmarkAdd},
                                                   {'A', commands::EditSelectAll},
                                                   {'F', commands::ViewFind},
                                                   {'G', commands::ViewGoTo},
                                                   {'R', commands::EditReadOnly}};
    for (const auto& [key, command] : expected) {
        int found = 0;
        for (int i = 0; i < count; ++i) {
            if (entries[i].key != key || (entries[i].fVirt & FCONTROL) == 0) continue;
            ++found;
            // The filter above lets through any entry for the letter that includes Ctrl. This
            // comparison is exact, so Shift or Alt added to such an entry fails here.
            EXPECT_EQ(entries[i].fVirt, FVIRTKEY | FCONTROL) << key;
            EXPECT_EQ(entries[i].cmd, command) << key;
        }
        EXPECT_EQ(found, 1) << key;
    }

    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordCommand;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Zantor.Test.KeyRecorder";
    RegisterClassW(&wc);
    // Never shown; the window exists to receive the WM_COMMAND that a translated key sends.
    HWND window = CreateWindowW(wc.lpszClassName, L"keys", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    struct Row {
        bool ctrl, shift;
        WORD key;
        CommandId command; // 0: no command
    };
    const Row rows[] = {
        {true, false, 'O', commands::FileOpen},
        {true, false, 'S', commands::FileSave},
        {true, true, 'S', commands::FileSaveAs},
        {true, false, 'Z', commands::EditUndo},
        {true, false, 'Y', commands::EditRedo},
        {true, true, 'Z', commands::EditRedo},
        {false, false, VK_F3, commands::ViewFindNext},
        {false, true, VK_F3, commands::ViewFindPrevious},
        {true, false, 'W', commands::FileClose},
        {true, false, VK_OEM_PLUS, commands::ViewZoomIn},
        {true, false, VK_ADD, commands::ViewZoomIn},
        {true, true, VK_OEM_PLUS, commands::ViewZoomIn},
        {true, false, VK_OEM_MINUS, commands::ViewZoomOut},
        {true, false, VK_SUBTRACT, commands::ViewZoomOut},
        {true, false, '0', commands::ViewZoomReset},
        {true, false, 'B', commands::BookmarkAdd},
        {true, false, 'R', commands::EditReadOnly},
        {false, false, 'S', 0}, // typing stays typing
        {true, false, 'C', 0},  // the view copies by itself
        {false, false, VK_TAB, 0},
    };
    for (const Row& row : rows) {
        // Cleared for each row, so the modifiers of one row do not carry over into the next.
        BYTE keys[256] = {};
        if (row.ctrl) keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
        if (row.shift) keys[VK_SHIFT] = keys[VK_LSHIFT] = 0x80;
        ASSERT_TRUE(SetKeyboardState(keys));
        // Zero stands for no command, the value the rows without an accelerator expect to find
        // afterwards.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        MSG message{window, WM_KEYDOWN, row.key, 1, 0, {}};
        // TranslateAcceleratorW takes the key from the message but Ctrl and Shift from the
        // thread's key state. It sends WM_COMMAND before it returns, so the recorded id can be
        // read at once.
        const bool translated = TranslateAcceleratorW(window, table.Get(), &message) != 0;
        EXPECT_EQ(translated, row.command != 0) << row.key << " ctrl " << row.ctrl << " shift " << row.shift;
        EXPECT_EQ(static_cast<CommandId>(GetWindowLongPtrW(window, GWLP_USERDATA)), row.command) << row.key;
    }
    BYTE keys[256] = {};
    // The key state belongs to the thread that the following tests also run on; a modifier left
    // down would change the keys they send.
    SetKeyboardState(keys);
    DestroyWindow(window);
}

TEST_F(AppWindowTest, SecondInstanceStepsAsideAndMinimisedOnesAreIgnored) {
    AppWindow first;
    ASSERT_TRUE(first.Initialize(GetModuleHandleW(nullptr), std::nullopt));
    RECT a = WindowRect(first.MainWindow());
    AppWindow second;
    ASSERT_TRUE(second.Initialize(GetModuleHandleW(nullptr), std::nullopt));
    RECT b = WindowRect(second.MainWindow());
    EXPECT_EQ(b.right - b.left, a.right - a.left);
    EXPECT_EQ(b.bottom - b.top, a.bottom - a.top);
    // A new window finds the first one and moves 32 pixels right and down from it, keeping the
    // same size.
    EXPECT_EQ(b.left, a.left + 32);
    EXPECT_EQ(b.top, a.top + 32);

    // One window minimised and the other hidden: neither counts as something to step aside from,
    // so the third takes the place the first one had.
    ShowWindow(first.MainWindow(), SW_MINIMIZE);
    ShowWindow(second.MainWindow(), SW_HIDE);
    AppWindow third;
    ASSERT_TRUE(third.Initialize(GetModuleHandleW(nullptr), std::nullopt));
    RECT c = WindowRect(third.MainWindow());
    EXPECT_EQ(c.left, a.left);
    EXPECT_EQ(c.top, a.top);
}

// Closing a modified document asks first: Cancel keeps the window, Yes saves before closing.
TEST_F(AppWindowTest, ClosingWithUnsavedEditsAsksAndSavesOnYes) {
    std::wstring path = MakeFile(L"edited.bin", 64);
    std::vector<std::uint8_t> original = test::ReadFileBytes(path);
    AppWindow app;
    ASSERT_TRUE(app.Initialize(GetModuleHandleW(nullptr), path));
    HWND window = app.MainWindow();
    HWND view = app.View().Window();
    SendMessageW(window, WM_COMMAND, commands::EditReadOnly, 0);
    ASSERT_TRUE(app.View().Editable());
    // Two hex digits make one byte: 4 and 1 give 0x41 at offset 0. Typing a single digit would
    // leave the byte half entered.
    SendMessageW(view, WM_CHAR, L'4', 0);
    SendMessageW(view, WM_CHAR, L'1', 0);
    // The view reports its edit with a posted message, so the star in the title needs the queue to
    // run first.
    PumpPending();
    ASSERT_TRUE(app.Document().IsModified());
    EXPECT_EQ(Title(window), LookupText("app.title") + L" - edited.bin *");

    {
        // The scope ends this answerer before the next one starts; two at once would both go for
        // the next box.
        MessageBoxAnswerer cancel(IDCANCEL);
        SendMessageW(window, WM_CLOSE, 0, 0);
        cancel.Join();
        ASSERT_TRUE(cancel.Answered());
        EXPECT_EQ(cancel.Text(), LookupText("confirm.save_changes"));
    }
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(test::ReadFileBytes(path), original);

    MessageBoxAnswerer yes(IDYES);
    // The answer Yes saves and destroys the window within this call, so the file can be read right
    // after it.
    SendMessageW(window, WM_CLOSE, 0, 0);
    yes.Join();
    ASSERT_TRUE(yes.Answered());
    EXPECT_FALSE(IsWindow(window));
    std::vector<std::uint8_t> saved = test::ReadFileBytes(path);
    ASSERT_EQ(saved.size(), original.size());
    EXPECT_EQ(saved[0], 0x41);
    // The edit replaces one byte: the length and the 63 bytes after it must be as they were.
    EXPECT_TRUE(std::equal(saved.begin() + 1, saved.end(), original.begin() + 1));
    EXPECT_EQ(PumpPending(), std::optional<int>(0));
}

TEST_F(AppWindowTest, UndoRedoCommandsFollowTheHistoryAndSaveClearsIt) {
    std::wstring path = MakeFile(L"undo.bin", 64);
    const std::vector<std::uint8_t> original = test::ReadFileBytes(path);
    AppWindow app;
    ASSERT_TRUE(app.Initialize(GetModuleHandleW(nullptr), path));
    HWND window = app.MainWindow();
    HWND view = app.View().Window();
    SendMessageW(window, WM_COMMAND, commands::EditReadOnly, 0);
    EXPECT_FALSE(app.Commands().IsEnabled(commands::EditUndo));
    SendMessageW(view, WM_CHAR, L'4', 0);
    SendMessageW(view, WM_CHAR, L'1', 0);
    PumpPending();
    EXPECT_TRUE(app.Commands().IsEnabled(commands::EditUndo));
    EXPECT_FALSE(app.Commands().IsEnabled(commands::EditRedo));
    // A finished byte moves the caret to the next one; undoing it puts the caret back to 0, where
    // the edit was made.
    EXPECT_EQ(app.View().Caret(), 1u);

    SendMessageW(window, WM_COMMAND, commands::EditUndo, 0);
    PumpPending();
    EXPECT_FALSE(app.Document().IsModified());
    EXPECT_EQ(Title(window), LookupText("app.title") + L" - undo.bin") << "the star goes with the last step";
    EXPECT_EQ(app.View().Caret(), 0u);
    EXPECT_TRUE(app.Commands().IsEnabled(commands::EditRedo));

    SendMessageW(window, WM_COMMAND, commands::EditRedo, 0);
    PumpPending();
    EXPECT_EQ(Title(window), LookupText("app.title") + L" - undo.bin *");
    SendMessageW(window, WM_COMMAND, commands::EditReadOnly, 0); // read-only: no undo
    EXPECT_FALSE(app.Commands().IsEnabled(commands::EditUndo));
    // Switches editing on again; the history survived the read-only spell and is cleared by the
    // save below.
    SendMessageW(window, WM_COMMAND, commands::EditReadOnly, 0);

    // While a save runs the view is disabled and cannot hold the keyboard. Focus is set first so
    // that the check after the save shows whether it was given back.
    SetFocus(view);
    SendMessageW(window, WM_COMMAND, commands::FileSave, 0);
    PumpPending();
    EXPECT_EQ(GetFocus(), view) << "the keyboard is back in the view after saving";
    EXPECT_FALSE(app.Commands().IsEnabled(commands::EditUndo));
    EXPECT_EQ(app.MessageLine(), LookupText("status.saved_history_cleared"));
    EXPECT_EQ(test::ReadFileBytes(path)[0], 0x41);
    EXPECT_TRUE(std::equal(original.begin() + 1, original.end(), test::ReadFileBytes(path).begin() + 1));
    // The second save has no history to clear, so it reports the plain message instead of the one
    // about the cleared history.
    SendMessageW(window, WM_COMMAND, commands::FileSave, 0);
    PumpPending();
    EXPECT_EQ(app.MessageLine(), LookupText("status.saved"));
    DestroyWindow(window);
    PumpPending();
}

TEST_F(AppWindowTest, EditHistoryListsTheStepsAndAClickMovesToOne) {
    std::wstring path = MakeFile(L"history.bin", 64);
    const std::vector<std::uint8_t> original = test::ReadFileBytes(path);
    AppWindow app;
    ASSERT_TRUE(app.Initialize(GetModuleHandleW(nullptr), path));
    HWND window = app.MainWindow();
    HWND view = app.View().Window();
    SendMessageW(window, WM_COMMAND, commands::EditReadOnly, 0);
    for (wchar_t c : std::wstring(L"a1b2")) SendMessageW(view, WM_CHAR, c, 0); // two bytes, two steps
    SendMessageW(view, WM_KEYDOWN, VK_DELETE, 0);                              // a third
    PumpPending();
    ASSERT_EQ(app.Document().StepCount(), 3u);

    SendMessageW(window, WM_COMMAND, commands::ViewEditHistory, 0);
    PumpPending();
    HWND list = app.EditHistory().List();
    // The list exists once the command has opened the history window, so it is fetched after the
    // command and not earlier.
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(IsWindowVisible(app.EditHistory().Window()));
    EXPECT_NE(GetMenuState(app.MenuBar(), commands::ViewEditHistory, MF_BYCOMMAND) & MF_CHECKED, 0u);
    ASSERT_EQ(ListView_GetItemCount(list), 4); // the file as opened, then the steps, newest last
    wchar_t text[64] = {};
    // Row 0 is the file as opened, so row n is step n. The columns hold the kind, the offset and
    // the length: the second step, byte b2, reads offset 1 and length 1.
    ListView_GetItemText(list, 1, 0, text, 64);
    EXPECT_EQ(std::wstring(text), LookupText("history.kind.overwrite"));
    ListView_GetItemText(list, 3, 0, text, 64);
    EXPECT_EQ(std::wstring(text), LookupText("history.kind.delete"));
    ListView_GetItemText(list, 2, 1, text, 64);
    EXPECT_EQ(std::wstring(text), L"0x00000001");
    ListView_GetItemText(list, 2, 2, text, 64);
    EXPECT_EQ(std::wstring(text), L"1");
    // The selected row is the document's current position. After three steps with nothing undone
    // that is row 3.
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 3);
    // Makes the window paint itself, its frame and its children before this call returns; the
    // capture below copies what has been drawn.
    RedrawWindow(app.EditHistory().Window(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpPending();
    const test::Image shot = test::CaptureWindow(app.EditHistory().Window());
    ASSERT_FALSE(shot.Empty()) << "the screen cannot be captured";
    EXPECT_GT(test::DistinctColours(shot), 8u) << "the history window looks blank";
    EXPECT_TRUE(test::WritePng(shot, L"edit_history_screenshot.png"));

    // A click on the first step undoes the two after it.
    RECT row{};
    ListView_GetItemRect(list, 1, &row, LVIR_LABEL);
    // The middle of the row's label in the list's own coordinates, which are the ones mouse
    // messages carry.
    const LPARAM at = MAKELPARAM((row.left + row.right) / 2, (row.top + row.bottom) / 2);
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(list, WM_LBUTTONUP, 0, at);
    PumpPending();
    // The position is the number of steps in effect: step 1 stays, so byte 0 keeps 0xA1, and steps
    // 2 and 3 are undone, so byte 1 has its original value.
    EXPECT_EQ(app.Document().UndoPosition(), 1u);
    EXPECT_EQ(app.Document().Read(0, 1).bytes, std::vector<std::uint8_t>{0xA1});
    EXPECT_EQ(app.Document().Read(1, 1).bytes, std::vector<std::uint8_t>{original[1]});
    EXPECT_EQ(app.View().Caret(), 1u);
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 1);

    // Moves work in both directions: row 0 undoes the remaining step, row 3 then redoes all three,
    // and the delete among them leaves 64 - 1 = 63 bytes.
    EXPECT_TRUE(app.EditHistory().ChooseRow(0));
    EXPECT_FALSE(app.Document().IsModified());
    EXPECT_TRUE(app.EditHistory().ChooseRow(3));
    EXPECT_EQ(app.Document().Size(), 63u);
    SendMessageW(window, WM_COMMAND, commands::ViewEditHistory, 0);
    EXPECT_FALSE(IsWindowVisible(app.EditHistory().Window()));
    DestroyWindow(window);
    PumpPending();
}

// A key that adds a step repaints the rows of the old and the new position, not the whole list; a key that
// changes no step repaints none of it.
TEST_F(AppWindowTest, EditHistoryRepaintsOnlyTheRowsAStepChanges) {
    std::wstring path = MakeFile(L"history_rows.bin", 256);
    AppWindow app;
    ASSERT_TRUE(app.Initialize(GetModuleHandleW(nullptr), path));
    HWND window = app.MainWindow();
    HWND view = app.View().Window();
    SendMessageW(window, WM_COMMAND, commands::EditReadOnly, 0);
    // Six bytes of two digits each make six steps, hence seven rows with the one for the file as
    // opened.
    for (int i = 0; i < 6; ++i)
        for (wchar_t c : std::wstring(L"5a")) SendMessageW(view, WM_CHAR, c, 0);
    SendMessageW(window, WM_COMMAND, commands::ViewEditHistory, 0);
    PumpPending();
    HWND list = app.EditHistory().List();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(ListView_GetItemCount(list), 7);
    RECT item{};
    ASSERT_TRUE(ListView_GetItemRect(list, 0, &item, LVIR_BOUNDS));
    const int rowHeight = item.bottom - item.top;
    // Takes posted messages out of the queue and nothing else. PumpPending would not do here: a
    // WM_PAINT it dispatched would repaint the list and empty the update region that the test
    // wants to measure.
    const auto postedOnly = [] {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE)) DispatchMessageW(&message);
    };
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        int rows; // how many rows may be repainted
    };
    const Case cases[] = {
        {"Right arrow: no new step", WM_KEYDOWN, VK_RIGHT, 0},
        {"a digit: a step begins", WM_CHAR, L'7', 2},
        {"its second digit: the same step", WM_CHAR, L'7', 0},
        {"Delete: a step more", WM_KEYDOWN, VK_DELETE, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Paints what is still pending, so the update region starts empty and what is found after
        // the key comes from that key alone.
        UpdateWindow(list);
        ASSERT_FALSE(GetUpdateRect(list, nullptr, FALSE));
        SendMessageW(view, c.message, c.wParam, 0);
        postedOnly();
        RECT invalid{};
        // Yields the rectangle around the whole invalid region. The old and the new position are
        // neighbouring rows, so for a single new step it may be at most two rows high; had the
        // list been invalidated as a whole, it would be higher.
        const bool any = GetUpdateRect(list, &invalid, FALSE) != FALSE;
        EXPECT_EQ(any, c.rows > 0);
        if (any) {
            EXPECT_LE(invalid.bottom - invalid.top, c.rows * rowHeight);
        }
    }
    EXPECT_EQ(ListView_GetItemCount(list), static_cast<int>(app.Document().StepCount() + 1));
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), static_cast<int>(app.Document().UndoPosition()));
    DestroyWindow(window);
    PumpPending();
}

TEST_F(AppWindowTest, FindNextAndPreviousSearchForTheLastQuery) {
    std::vector<std::uint8_t> bytes(64, 0);
    // The pattern 41 42 stands at 10 and at 30 among zeros, so each search has one definite
    // answer.
    for (std::size_t at : {10u, 30u}) {
        bytes[at] = 0x41;
        bytes[at + 1] = 0x42;
    }
    const std::wstring path = dir.File(L"find.bin");
    ASSERT_TRUE(test::WriteFileBytes(path, bytes));
    const std::wstring settingsPath = dir.File(L"settings.json");
    // The last query comes from the settings file, so Find Next has something to look for without
    // the search dialog. The file has to be in place before Initialize.
    const std::string json = "{\"searchHistory\": [{\"kind\": \"hex\", \"query\": \"41 42\"}]}";
    ASSERT_TRUE(test::WriteFileBytes(settingsPath, std::vector<std::uint8_t>(json.begin(), json.end())));
    AppWindow app;
    app.UseSettingsFile(settingsPath);
    ASSERT_TRUE(app.Initialize(GetModuleHandleW(nullptr), path));
    HWND window = app.MainWindow();
    auto selection = [&app] { return std::min(app.View().SelectionFirst(), app.View().SelectionLast()); };
    SendMessageW(window, WM_COMMAND, commands::ViewFindNext, 0);
    ASSERT_TRUE(app.View().HasSelection());
    EXPECT_EQ(selection(), 10u);
    SendMessageW(window, WM_COMMAND, commands::ViewFindNext, 0);
    EXPECT_EQ(selection(), 30u);
    // Each search starts from the current match: 10, then 30, then back to 10.
    SendMessageW(window, WM_COMMAND, commands::ViewFindPrevious, 0);
    EXPECT_EQ(selection(), 10u);

    // Not found: a message box on the main window, then the keyboard is back in the view.
    {
        // There is no match before offset 10, and the search does not wrap round to the one at 30,
        // so it ends in a message box.
        MessageBoxAnswerer ok(IDOK);
        SendMessageW(window, WM_COMMAND, commands::ViewFindPrevious, 0);
        ok.Join();
        EXPECT_TRUE(ok.Answered());
        EXPECT_EQ(ok.Text(), LookupText("error.search_bytes_not_found"));
    }
    PumpPending();
    EXPECT_EQ(GetFocus(), app.View().Window());
    DestroyWindow(window);
    PumpPending();
}

// Records, from inside the save's message pump, what the user could reach meanwhile.
struct SaveObserver {
    // Has to be set before the posted WM_USER is dispatched, since Proc goes through it to reach
    // the menu, the commands and the view.
    AppWindow* app = nullptr;
    bool observed = false;
    bool anyTopLevelEnabled = false;
    bool anyCommandEnabled = false;
    // Starts with the value that would fail the test, and is overwritten when the observation
    // takes place.
    bool viewEnabled = true;
    std::wstring messageLine;

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // Null for the messages that arrive while the window is being created, because the pointer
        // is stored afterwards; those go to DefWindowProcW.
        auto* self = reinterpret_cast<SaveObserver*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_USER && self != nullptr) {
            self->observed = true;
            HMENU bar = self->app->MenuBar();
            // By position, because a top-level entry that opens a menu is addressed by its place
            // in the bar.
            for (int i = 0; i < GetMenuItemCount(bar); ++i) {
                if ((GetMenuState(bar, i, MF_BYPOSITION) & MF_GRAYED) == 0) self->anyTopLevelEnabled = true;
            }
            // Exit, About, Open and the read-only switch are taken as samples; a single one that
            // is still enabled fails the test.
            for (CommandId id : {commands::FileExit, commands::HelpAbout, commands::FileOpen, commands::EditReadOnly}) {
                if (self->app->Commands().IsEnabled(id)) self->anyCommandEnabled = true;
            }
            self->viewEnabled = IsWindowEnabled(self->app->View().Window()) != FALSE;
            self->messageLine = self->app->MessageLine();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

TEST_F(AppWindowTest, SaveGreysEverythingWhileItRunsAndReportsProgress) {
    std::wstring path = MakeFile(L"greyed.bin", 4096);
    AppWindow app;
    app.UseSettingsFile(dir.File(L"zantor.settings.json"));
    ASSERT_TRUE(app.Initialize(GetModuleHandleW(nullptr), path));
    SendMessageW(app.MainWindow(), WM_COMMAND, commands::EditReadOnly, 0);
    SendMessageW(app.View().Window(), WM_CHAR, L'0', 0);
    SendMessageW(app.View().Window(), WM_CHAR, L'0', 0);
    PumpPending();
    ASSERT_TRUE(app.Document().IsModified());

    WNDCLASSW observerClass{};
    observerClass.lpfnWndProc = &SaveObserver::Proc;
    observerClass.hInstance = GetModuleHandleW(nullptr);
    observerClass.lpszClassName = L"Zantor.Test.SaveObserver";
    RegisterClassW(&observerClass);
    // A message-only window: it is never visible, yet any loop on this thread that dispatches
    // posted messages will serve it.
    HWND observerWindow = CreateWindowExW(0, observerClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          observerClass.hInstance, nullptr);
    ASSERT_NE(observerWindow, nullptr);
    SaveObserver observer;
    observer.app = &app;
    SetWindowLongPtrW(observerWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&observer));
    // Posted before the save and not pumped here. The save command is sent directly, so the first
    // loop that can deliver this message is the one inside the save.
    PostMessageW(observerWindow, WM_USER, 0, 0);

    SendMessageW(app.MainWindow(), WM_COMMAND, commands::FileSave, 0);
    // Destroyed before the first check that can leave the function, since the window holds a
    // pointer to the local observer.
    DestroyWindow(observerWindow);
    ASSERT_TRUE(observer.observed);
    EXPECT_FALSE(observer.anyTopLevelEnabled);
    EXPECT_FALSE(observer.anyCommandEnabled);
    EXPECT_FALSE(observer.viewEnabled);
    // Compared as a prefix, because the progress may follow the text.
    EXPECT_EQ(observer.messageLine.rfind(LookupText("status.saving"), 0), 0u) << observer.messageLine;

    // Afterwards everything is back.
    EXPECT_FALSE(app.Document().IsModified());
    EXPECT_EQ(test::ReadFileBytes(path)[0], 0x00);
    EXPECT_TRUE(app.Commands().IsEnabled(commands::FileExit));
    EXPECT_EQ(GetMenuState(app.MenuBar(), 0, MF_BYPOSITION) & MF_GRAYED, 0u);
    EXPECT_TRUE(IsWindowEnabled(app.View().Window()));
    EXPECT_TRUE(app.SaveFile(false) || !app.Document().IsModified());
}

TEST_F(AppWindowTest, ExternalChangeOffersReloadOnceAndAgainAfterTheNextChange) {
    std::wstring path = MakeFile(L"outside.bin", 128);
    AppWindow app;
    app.UseSettingsFile(dir.File(L"zantor.settings.json"));
    ASSERT_TRUE(app.Initialize(GetModuleHandleW(nullptr), path));
    HWND window = app.MainWindow();
    // The poll asks about changes while a window of this process is in the foreground. If the
    // display does not grant that, the test is skipped below rather than failed.
    SetForegroundWindow(window);
    PumpPending();
    DWORD foregroundProcess = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &foregroundProcess);
    if (foregroundProcess != GetCurrentProcessId()) {
        GTEST_SKIP() << "this display gives the foreground to no window of the test, and the poll only asks then";
    }

    ASSERT_TRUE(test::WriteFileBytes(path, std::vector<std::uint8_t>(40, 0x11)));
    {
        MessageBoxAnswerer no(IDNO);
        // Stands for the expiry of timer 2, which checks the file; sending it saves the wait for
        // the real one.
        SendMessageW(window, WM_TIMER, 2, 0);
        no.Join();
        ASSERT_TRUE(no.Answered());
        EXPECT_EQ(no.Text(), LookupText("confirm.reload_external_change"));
    }
    // After No the document keeps the size it was opened with, although the file now has 40 bytes.
    EXPECT_EQ(app.Document().Size(), 128u);
    {
        // The same change is not announced twice.
        MessageBoxAnswerer none(IDNO);
        SendMessageW(window, WM_TIMER, 2, 0);
        // Gives the answerer several of its 50 ms rounds to notice a box. At the end of the scope
        // its destructor still waits until the worker has used up its rounds.
        Sleep(300);
        EXPECT_FALSE(none.Answered());
    }

    Sleep(20); // a later write time
    ASSERT_TRUE(test::WriteFileBytes(path, std::vector<std::uint8_t>(60, 0x22)));
    MessageBoxAnswerer yes(IDYES);
    SendMessageW(window, WM_TIMER, 2, 0);
    yes.Join();
    ASSERT_TRUE(yes.Answered());
    EXPECT_EQ(app.Document().Size(), 60u);
    // The view's model has to follow the reload as well; if it kept the old size, it would reach
    // past the end of the shorter file.
    EXPECT_EQ(app.View().Model().Size(), 60u);
    EXPECT_EQ(app.FileSizeText(), L"60 bytes");
}

TEST_F(AppWindowTest, SaveThatFailsKeepsTheDocumentAndTheNextOneIsNotOpened) {
    std::wstring path = MakeFile(L"keep.bin", 32);
    std::wstring next = MakeFile(L"next.bin", 16);
    AppWindow app;
    app.UseSettingsFile(dir.File(L"zantor.settings.json"));
    ASSERT_TRUE(app.Initialize(GetModuleHandleW(nullptr), path));
    ASSERT_TRUE(app.OpenDocument(next));
    ASSERT_TRUE(app.OpenDocument(path)); // the recent list: keep.bin, next.bin
    HWND window = app.MainWindow();
    SendMessageW(window, WM_COMMAND, commands::EditReadOnly, 0);
    SendMessageW(app.View().Window(), WM_CHAR, L'7', 0);
    SendMessageW(app.View().Window(), WM_CHAR, L'7', 0);
    PumpPending();
    ASSERT_TRUE(app.Document().IsModified());
    // The size stays 32, so this outside change cannot be told by the length.
    ASSERT_TRUE(test::WriteFileBytes(path, std::vector<std::uint8_t>(32, 0x01))); // refused from now on

    MessageBoxAnswerer yes(IDYES); // save the changes first?
    std::wstring failureText;
    // Two dialogs follow each other inside one SendMessageW, so the second answer needs a thread
    // of its own. It waits for the first to be answered, up to 200 times 20 ms, and then looks for
    // the window class of the choice dialog.
    std::thread second([&] { // then: the save was refused; keep the refusal
        for (int i = 0; i < 200 && !yes.Answered(); ++i) Sleep(20);
        MessageBoxAnswerer cancel(kChoiceCancel, kChoiceDialogClassName);
        cancel.Join();
        failureText = cancel.Text();
    });
    // Entries count from 0, so 1 is next.bin. Opening it asks about the unsaved edit first, and
    // the refused save has to stop the opening.
    SendMessageW(window, WM_COMMAND, commands::FileRecent(1), 0);
    yes.Join();
    // failureText is written by that thread and may be read only after this join.
    second.join();
    EXPECT_EQ(app.Document().Path(), path);
    EXPECT_TRUE(app.Document().IsModified());
    EXPECT_EQ(failureText.rfind(LookupText("error.save_failed") + L"\r\n" + path + L"\r\n\r\n" +
                                    LookupText("error.save_external_change"),
                                0),
              0u)
        << std::string(failureText.begin(), failureText.end());
    EXPECT_EQ(test::ReadFileBytes(path), std::vector<std::uint8_t>(32, 0x01));

    // With nothing open there is nothing to save.
    ASSERT_TRUE(app.Commands().IsEnabled(commands::FileClose));
    // No discards the edit, so the document closes without another attempt to save it.
    MessageBoxAnswerer discard(IDNO);
    SendMessageW(window, WM_COMMAND, commands::FileClose, 0);
    discard.Join();
    EXPECT_FALSE(app.Document().IsOpen());
    EXPECT_FALSE(app.Commands().IsEnabled(commands::FileSave));
    // True here means that nothing was left unsaved, not that a file was written.
    EXPECT_TRUE(app.SaveFile(false));
    EXPECT_EQ(app.StatusLine(), LookupText("status.no_file"));
    EXPECT_EQ(app.FileSizeText(), L"");
}

// A read-only file: switching editing on says so at once; saving is refused with the file named and
// Save As offered, and the file keeps its bytes and its attribute.
TEST_F(AppWindowTest, AReadOnlyFileIsNamedOnEditingAndNotReplacedOnSave) {
    const std::wstring path = MakeFile(L"locked.bin", 64);
    const std::vector<std::uint8_t> original = test::ReadFileBytes(path);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    // Clears the attribute on every way out of the test, failed assertions included, because
    // Windows does not delete a read-only file. Declared before the AppWindow, it runs after that
    // one is destroyed.
    struct Writable {
        std::wstring file;
        ~Writable() { SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL); }
    } restore{path};
    AppWindow app;
    app.UseSettingsFile(dir.File(L"zantor.settings.json"));
    ASSERT_TRUE(app.Initialize(GetModuleHandleW(nullptr), path));
    SendMessageW(app.MainWindow(), WM_COMMAND, commands::EditReadOnly, 0);
    ASSERT_TRUE(app.View().Editable());
    EXPECT_TRUE(app.TransientMessageActive());
    // The notice appears with the switch to editing, before a single byte has been typed.
    EXPECT_EQ(app.MessageLine(), LookupText("status.file_read_only"));
    SendMessageW(app.View().Window(), WM_CHAR, L'5', 0);
    SendMessageW(app.View().Window(), WM_CHAR, L'5', 0);
    PumpPending();
    ASSERT_TRUE(app.Document().IsModified());

    MessageBoxAnswerer no(IDNO);
    // Blocks in the box until the answerer presses No. Declining Save As leaves the document
    // unsaved, hence false.
    EXPECT_FALSE(app.SaveFile(false));
    no.Join();
    ASSERT_TRUE(no.Answered());
    EXPECT_EQ(no.Text(), LookupText("error.save_failed") + L"\r\n" + path + L"\r\n\r\n" +
                             LookupText("error.save_read_only") + L"\r\n" + LookupText("confirm.save_as_instead"));
    EXPECT_EQ(test::ReadFileBytes(path), original);
    EXPECT_NE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_TRUE(app.Document().IsModified());
    EXPECT_EQ(app.Document().Path(), path);
}

// Rewritten by another program: the question names the file and what saving anyway reads from it;
// Cancel (also the default) keeps the refusal, Overwrite writes the edits over the file as it is now.
TEST_F(AppWindowTest, AFileChangedOutsideIsOverwrittenOnlyWhenTheUserSaysSo) {
    const std::wstring path = MakeFile(L"changed.bin", 64);
    AppWindow app;
    app.UseSettingsFile(dir.File(L"zantor.settings.json"));
    ASSERT_TRUE(app.Initialize(GetModuleHandleW(nullptr), path));
    SendMessageW(app.MainWindow(), WM_COMMAND, commands::EditReadOnly, 0);
    SendMessageW(app.View().Window(), WM_CHAR, L'a', 0);
    SendMessageW(app.View().Window(), WM_CHAR, L'b', 0);
    PumpPending();
    ASSERT_TRUE(app.Document().IsModified());
    std::vector<std::uint8_t> outside(64);
    // Values from 200 down to 137, the first of them different from the 0xAB that was typed, so
    // the outside bytes and the edit can be told apart.
    for (std::size_t i = 0; i < outside.size(); ++i) outside[i] = static_cast<std::uint8_t>(200 - i);
    ASSERT_TRUE(test::WriteFileBytes(path, outside));

    {
        MessageBoxAnswerer cancel(kChoiceCancel, kChoiceDialogClassName);
        EXPECT_FALSE(app.SaveFile(false));
        cancel.Join();
        ASSERT_TRUE(cancel.Answered());
        // A reference into the answerer, valid until the end of this block; the join above has
        // finished writing it.
        const std::wstring& text = cancel.Text();
        EXPECT_EQ(text.rfind(LookupText("error.save_failed") + L"\r\n" + path + L"\r\n\r\n" +
                                 LookupText("error.save_external_change"),
                             0),
                  0u);
        EXPECT_NE(text.find(LookupText("confirm.save_conflict.from_file")), std::wstring::npos);
        EXPECT_NE(text.find(LookupText("confirm.save_conflict.explain")), std::wstring::npos);
        EXPECT_EQ(test::ReadFileBytes(path), outside);
        EXPECT_TRUE(app.Document().IsModified());
    }
    MessageBoxAnswerer overwrite(kChoiceOverwrite, kChoiceDialogClassName);
    EXPECT_TRUE(app.SaveFile(false));
    overwrite.Join();
    ASSERT_TRUE(overwrite.Answered());
    // The expected result starts from the bytes of the other program, not from those the document
    // was opened with: only the edited byte 0 becomes 0xAB.
    std::vector<std::uint8_t> expected = outside;
    expected[0] = 0xAB;
    EXPECT_EQ(test::ReadFileBytes(path), expected);
    EXPECT_FALSE(app.Document().IsModified());
    EXPECT_EQ(app.MessageLine(), LookupText("status.saved_history_cleared"));
}

// A close while a copy runs stops the copy and closes the window once the copy has ended; commands and
// dropped files that arrive meanwhile are dropped.
TEST_F(AppWindowTest, CloseDuringACopyStopsItAndClosesAfterIt) {
    // 1 << 20 is 1,048,576 bytes, enough for the copy to report progress while it runs; those
    // reports are where the queued messages come in.
    std::wstring path = MakeFile(L"copied.bin", 1 << 20);
    std::wstring other = MakeFile(L"other.bin", 16);
    AppWindow app;
    std::vector<std::wstring> started;
    app.UseProcessStarter([&started](const std::wstring&, std::wstring& commandLine) {
        started.push_back(commandLine);
        return true;
    });
    app.UseSettingsFile(dir.File(L"zantor.settings.json"));
    ASSERT_TRUE(app.Initialize(GetModuleHandleW(nullptr), path));
    HWND window = app.MainWindow();
    SendMessageW(window, WM_COMMAND, commands::EditSelectAll, 0);
    PumpPending();
    // A marker: if it is still on the clipboard afterwards, the stopped copy put nothing there.
    ASSERT_TRUE(test::PutClipboardText(window, L"before"));

    // Queued now, they reach the window from the copy's first progress report.
    PostMessageW(window, WM_COMMAND, commands::FileClose, 0);
    PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({other})), 0);
    PostMessageW(window, WM_CLOSE, 0, 0);
    // Runs the copy within this call. The close arrives during it and stops it, but the window
    // must outlive the call, since the copy is still using it.
    SendMessageW(window, WM_COMMAND, commands::EditCopy, 0);

    ASSERT_TRUE(IsWindow(window)) << "the close waits for the copy";
    EXPECT_EQ(app.CurrentActivity(), Activity::Idle);
    EXPECT_EQ(test::ClipboardText(), L"before") << "the copy stopped before it published";
    EXPECT_TRUE(app.Document().IsOpen()) << "the command that came during the copy was dropped";
    EXPECT_TRUE(started.empty()) << "the file dropped during the copy was dropped";
    // Delivers the close that was held back until the copy had ended, along with the quit message
    // it leads to.
    EXPECT_EQ(PumpPending(), std::optional<int>(0));
    EXPECT_FALSE(IsWindow(window)) << "closed without a question: nothing was edited";
}

// A close while a save runs is dropped, not kept for later: the window stays with the saved document.
TEST_F(AppWindowTest, CloseDuringASaveIsDropped) {
    std::wstring path = MakeFile(L"saved.bin", 4096);
    AppWindow app;
    app.UseSettingsFile(dir.File(L"zantor.settings.json"));
    ASSERT_TRUE(app.Initialize(GetModuleHandleW(nullptr), path));
    HWND window = app.MainWindow();
    SendMessageW(window, WM_COMMAND, commands::EditReadOnly, 0);
    SendMessageW(app.View().Window(), WM_CHAR, L'7', 0);
    SendMessageW(app.View().Window(), WM_CHAR, L'7', 0);
    PumpPending();
    ASSERT_TRUE(app.Document().IsModified());

    PostMessageW(window, WM_CLOSE, 0, 0); // reaches the window while the save pumps
    // Here the answerer proves an absence: a question on closing would be caught and answered with
    // Cancel. Without one, the Join below takes about ten seconds.
    MessageBoxAnswerer noQuestion(IDCANCEL);
    SendMessageW(window, WM_COMMAND, commands::FileSave, 0);
    // Gives a close that had been kept for later the chance to run, so that the window checks
    // below would notice it.
    PumpPending();
    noQuestion.Join();
    EXPECT_FALSE(noQuestion.Answered()) << noQuestion.Text();
    ASSERT_TRUE(IsWindow(window));
    EXPECT_FALSE(app.Document().IsModified());
    EXPECT_EQ(test::ReadFileBytes(path)[0], 0x77);
    EXPECT_EQ(app.CurrentActivity(), Activity::Idle);
}

} // namespace
} // namespace ztr
