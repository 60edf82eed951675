// The compare window under Wine: the ranges both views show in each mode, F6 and Shift+F6, the views moving
// together, an edit in the left view comparing again, and what it says about files it cannot compare.
#include "Clipboard.h"
#include "DialogDriver.h"
#include "MessagePump.h"
#include "OwnerWindow.h"
#include "ScreenCapture.h"
#include "TempDir.h"

#include "base/UniqueHandle.h"
#include "base/Win32ErrorText.h"
#include "compare/ui/CompareWindow.h"
#include "i18n/StringTable.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ztr {
namespace {

using test::PumpUntil;

// Holds a key down in this thread's keyboard state, as GetKeyState sees it, while it lives.
class HeldKey {
public:
    explicit HeldKey(int key) : key(key) { Set(0x80); }
    ~HeldKey() { Set(0); }

private:
    void Set(BYTE value) {
        BYTE state[256] = {};
        GetKeyboardState(state);
        state[key] = value;
        SetKeyboardState(state);
    }
    int key;
};

class CompareWindowTest : public ::testing::Test {
protected:
    void SetUp() override { SetStringTableLanguage(L"en-US"); }

    // Writes both files, opens the first as the document and compares it with the second.
    void Compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                 CompareMode mode = CompareMode::EqualOffsets) {
        pathA = dir.File(L"first.bin");
        pathB = dir.File(L"second.bin");
        ASSERT_TRUE(test::WriteFileBytes(pathA, a));
        ASSERT_TRUE(test::WriteFileBytes(pathB, b));
        ASSERT_TRUE(document.Open(pathA));
        window.SetHost(Host());
        window.SetMode(mode);
        ASSERT_TRUE(window.Compare(pathB)) << test::TextOf(window.StatusLabel());
        ASSERT_TRUE(Settle());
    }
    CompareHost Host() {
        CompareHost host;
        host.owner = owner.Window();
        host.instance = GetModuleHandleW(nullptr);
        host.document = &document;
        host.look = [] { return CompareLook{}; };
        host.begin = [this] {
            ++begun;
            return true;
        };
        host.end = [this] { ++ended; };
        host.edited = [this] { ++edited; };
        return host;
    }
    // Until the compare and any restart after an edit have ended, and the views' notes have arrived.
    bool Settle() {
        const bool done = PumpUntil([this] { return !window.Running() && !window.RestartPending(); }, 20000);
        test::PumpFor(30);
        return done;
    }
    static std::vector<std::uint8_t> Pattern(std::size_t size) { return test::RandomBytes(size, 7); }
    void ExpectSelected(HexView& view, std::uint64_t first, std::uint64_t last, const char* what) {
        EXPECT_TRUE(view.HasSelection()) << what;
        EXPECT_EQ(std::min(view.SelectionFirst(), view.SelectionLast()), first) << what;
        EXPECT_EQ(std::max(view.SelectionFirst(), view.SelectionLast()), last) << what;
    }

    test::TempDir dir;
    std::wstring pathA, pathB;
    test::OwnerWindow owner;
    EditableDocument document;
    CompareWindow window;
    int begun = 0, ended = 0, edited = 0;
};

// At equal offsets each differing run is a range at the same place in both files, tinted in both views,
// and the run is the owner's activity from its start to its end.
TEST_F(CompareWindowTest, EqualOffsetsShowEachDifferenceInBothViews) {
    std::vector<std::uint8_t> a = Pattern(4096);
    std::vector<std::uint8_t> b = a;
    for (std::size_t i = 20; i < 24; ++i) b[i] ^= 0xFF;
    b[1000] ^= 0x01;
    b.resize(4100, 0x55); // four bytes more at the end
    Compare(a, b);
    EXPECT_TRUE(IsWindowVisible(window.Window()));
    const std::vector<DiffRange> expected = {MakeDiffRange(20, 4, 20, 4), MakeDiffRange(1000, 1, 1000, 1),
                                             MakeDiffRange(4096, 0, 4096, 4)};
    EXPECT_EQ(window.Ranges(), expected);
    EXPECT_EQ(window.Marks(DiffSide::A), (std::vector<MarkedRange>{{20, 4}, {1000, 1}, {4096, 0}}));
    EXPECT_EQ(window.Marks(DiffSide::B), (std::vector<MarkedRange>{{20, 4}, {1000, 1}, {4096, 4}}));
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(window.Status().state, CompareState::Finished);
    EXPECT_EQ(test::TextOf(window.StatusLabel()),
              L"Differences: 3   Differing bytes: 9 bytes   Offsets: 00000000 / 00000000");
    EXPECT_FALSE(IsWindowEnabled(window.CancelButton()));
    EXPECT_FALSE(window.Right().Editable());
    EXPECT_TRUE(window.Left().Editable());
    // The list, copied as text.
    window.ShowList(true);
    EXPECT_TRUE(IsWindowVisible(window.List()));
    EXPECT_EQ(ListView_GetItemCount(window.List()), 3);
    wchar_t cell[32] = {};
    ListView_GetItemText(window.List(), 2, 2, cell, 32);
    EXPECT_STREQ(cell, L"0 / 4");
    test::ClearClipboard();
    ASSERT_TRUE(window.CopyList());
    EXPECT_EQ(test::ClipboardText(), L"Offset (first)\tOffset (second)\tLength\tKind\r\n"
                                     L"00000014\t00000014\t4\tchanged\r\n"
                                     L"000003E8\t000003E8\t1\tchanged\r\n"
                                     L"00001000\t00001000\t0 / 4\tinserted\r\n");
}

// Aligned, an insertion in the second file is a gap in the first file's view and the bytes after it line
// up again; scrolling the left view brings the right one to the counterpart rows.
TEST_F(CompareWindowTest, AlignedShowsAnInsertionAsAGapAndTheViewsFollowThroughIt) {
    const std::vector<std::uint8_t> a = Pattern(16384);
    std::vector<std::uint8_t> b = a;
    const std::vector<std::uint8_t> inserted(40, 0xEE);
    b.insert(b.begin() + 1024, inserted.begin(), inserted.end());
    Compare(a, b, CompareMode::Aligned);
    ASSERT_EQ(window.Ranges(), (std::vector<DiffRange>{MakeDiffRange(1024, 0, 1024, 40)}));
    EXPECT_EQ(window.Marks(DiffSide::A), (std::vector<MarkedRange>{{1024, 0}}));
    EXPECT_EQ(window.Marks(DiffSide::B), (std::vector<MarkedRange>{{1024, 40}}));
    EXPECT_EQ(window.Ranges()[0].kind, DiffKind::Inserted);

    window.Left().ScrollToRow(300); // offset 4800, 4840 in the second file: row 302
    test::PumpFor(50);
    EXPECT_EQ(window.Right().TopRow(), 302u);
    window.Right().ScrollToRow(10); // before the insertion: the same row
    test::PumpFor(50);
    EXPECT_EQ(window.Left().TopRow(), 10u);
    window.Left().SetCaret(2000, false); // the caret's counterpart, at the same height
    test::PumpFor(50);
    EXPECT_EQ(window.Right().Caret(), 2040u);
    EXPECT_EQ(window.Right().Caret() / 16 - window.Right().TopRow(), window.Left().Caret() / 16 - window.Left().TopRow());

    // Unlinked, each view goes its own way.
    SendMessageW(window.LinkBox(), BM_CLICK, 0, 0);
    EXPECT_FALSE(window.Linked());
    const std::uint64_t rightTop = window.Right().TopRow();
    window.Left().ScrollToRow(600);
    test::PumpFor(50);
    EXPECT_EQ(window.Right().TopRow(), rightTop);

    // The mode choice compares again at equal offsets: everything from the insertion on differs.
    SendMessageW(window.ModeBox(), CB_SETCURSEL, 0, 0);
    SendMessageW(window.Window(), WM_COMMAND, MAKEWPARAM(3, CBN_SELCHANGE), reinterpret_cast<LPARAM>(window.ModeBox()));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(window.Mode(), CompareMode::EqualOffsets);
    ASSERT_FALSE(window.Ranges().empty());
    EXPECT_EQ(window.Ranges().front().offsetA, 1024u);
    EXPECT_EQ(window.Ranges().back().EndB(), b.size());
}

// F6 walks the differences in file order, selecting each in both views; Shift+F6 walks back; past the
// last one nothing moves.
TEST_F(CompareWindowTest, F6AndShiftF6WalkTheDifferencesInOrder) {
    std::vector<std::uint8_t> a = Pattern(8192);
    std::vector<std::uint8_t> b = a;
    for (std::size_t at : {16u, 17u, 18u}) b[at] ^= 0x5A;
    b[800] ^= 0x5A;
    for (std::size_t at = 5000; at < 5010; ++at) b[at] ^= 0x5A;
    Compare(a, b);
    ASSERT_EQ(window.Ranges().size(), 3u);
    HWND left = window.Left().Window();
    const auto key = [&](HWND view) { SendMessageW(view, WM_KEYDOWN, VK_F6, 0); };
    struct Step {
        std::uint64_t first, last;
    };
    const Step forward[] = {{16, 18}, {800, 800}, {5000, 5009}};
    for (const Step& step : forward) {
        key(left);
        ExpectSelected(window.Left(), step.first, step.last, "left");
        ExpectSelected(window.Right(), step.first, step.last, "right");
        EXPECT_EQ(window.Left().TopRow(), window.Right().TopRow());
    }
    key(window.Right().Window()); // from either view; there is no fourth
    ExpectSelected(window.Left(), 5000, 5009, "after the last");
    {
        HeldKey shift(VK_SHIFT);
        key(left);
        ExpectSelected(window.Left(), 800, 800, "back");
        key(left);
        ExpectSelected(window.Right(), 16, 18, "back again");
        key(left);
        ExpectSelected(window.Left(), 16, 18, "before the first");
    }
    // From a caret placed by hand, F6 goes to the next difference after it.
    window.Left().SetCaret(900, false);
    test::PumpFor(30);
    key(left);
    ExpectSelected(window.Left(), 5000, 5009, "from the caret");
    // A double-click in the list goes to its row.
    window.ShowList(true);
    EXPECT_TRUE(window.ChooseRow(1));
    ExpectSelected(window.Right(), 800, 800, "list row");
}

// Typing in the left view edits the document itself; the compare starts again after a pause and finds
// what the edit changed; undo in the left view brings the difference back.
TEST_F(CompareWindowTest, AnEditInTheLeftViewComparesAgain) {
    std::vector<std::uint8_t> a = Pattern(2048);
    a[33] = 0x11;
    std::vector<std::uint8_t> b = a;
    b[33] = 0x2F;
    Compare(a, b);
    ASSERT_EQ(window.Ranges(), (std::vector<DiffRange>{MakeDiffRange(33, 1, 33, 1)}));
    HWND left = window.Left().Window();
    window.Left().SetCaret(33, false);
    SetFocus(left);
    SendMessageW(left, WM_CHAR, L'2', 0);
    SendMessageW(left, WM_CHAR, L'F', 0);
    test::PumpFor(20);
    EXPECT_TRUE(window.RestartPending());
    EXPECT_GE(edited, 1);
    EXPECT_EQ(document.Read(33, 1).bytes, std::vector<std::uint8_t>{0x2F});
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(window.Ranges().empty());
    EXPECT_EQ(window.RunText(), LookupText("compare.no_difference"));
    EXPECT_EQ(begun, ended);
    {
        HeldKey control(VK_CONTROL);
        SendMessageW(left, WM_KEYDOWN, 'Z', 0);
    }
    EXPECT_EQ(document.Read(33, 1).bytes, std::vector<std::uint8_t>{0x11});
    test::PumpFor(20);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(window.Ranges(), (std::vector<DiffRange>{MakeDiffRange(33, 1, 33, 1)}));
    // While the owner has the document to itself, keys to the views wait.
    {
        CompareHost busy = Host();
        busy.mayEdit = [] { return false; };
        window.SetHost(busy);
        window.Left().SetCaret(33, false);
        SendMessageW(left, WM_CHAR, L'7', 0);
        SendMessageW(left, WM_CHAR, L'7', 0);
        EXPECT_EQ(document.Read(33, 1).bytes, std::vector<std::uint8_t>{0x11});
        EXPECT_FALSE(window.RestartPending());
    }
    // An edit made elsewhere (the main view) is told to the window the same way.
    std::uint64_t ownEdits = 0;
    CompareHost host = Host();
    host.ownEdits = [&] { return ownEdits; };
    window.SetHost(host);
    ASSERT_TRUE(document.OverwriteByte(33, 0x2F));
    ++ownEdits;
    window.DocumentEdited();
    EXPECT_TRUE(window.RestartPending());
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(window.Ranges().empty());
}

TEST_F(CompareWindowTest, SaysWhyItCannotCompare) {
    {
        SCOPED_TRACE("a second file that cannot be opened");
        pathA = dir.File(L"first.bin");
        ASSERT_TRUE(test::WriteFileBytes(pathA, Pattern(100)));
        ASSERT_TRUE(document.Open(pathA));
        window.SetHost(Host());
        const std::wstring missing = dir.File(L"no such file.bin");
        EXPECT_FALSE(window.Compare(missing));
        const std::wstring error = window.OpenError();
        EXPECT_EQ(error.rfind(LookupText("compare.open_failed"), 0), 0u) << error;
        EXPECT_NE(error.find(missing), std::wstring::npos) << error;
        EXPECT_NE(error.find(Win32ErrorText(ERROR_FILE_NOT_FOUND)), std::wstring::npos) << error;
        EXPECT_FALSE(window.Shown());
        EXPECT_EQ(begun, 0);
    }
    {
        SCOPED_TRACE("the document against its own file");
        EXPECT_TRUE(window.Compare(pathA));
        ASSERT_TRUE(Settle());
        EXPECT_TRUE(window.Status().sameFile);
        EXPECT_TRUE(window.Ranges().empty());
        EXPECT_EQ(window.RunText(), L"The same file: there is no difference.");
        EXPECT_EQ(begun, ended);
    }
    {
        SCOPED_TRACE("a file changed on disk since it was opened");
        pathB = dir.File(L"second.bin");
        ASSERT_TRUE(test::WriteFileBytes(pathB, Pattern(100)));
        ASSERT_TRUE(window.Compare(pathB));
        ASSERT_TRUE(Settle());
        {
            UniqueHandle file(CreateFileW(pathB.c_str(), FILE_APPEND_DATA,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
            const std::uint8_t more[20] = {};
            DWORD written = 0;
            ASSERT_TRUE(file && WriteFile(file.Get(), more, sizeof(more), &written, nullptr));
        }
        window.SetMode(CompareMode::Aligned); // compares again
        ASSERT_TRUE(Settle());
        EXPECT_EQ(window.Status().state, CompareState::ChangedOnDisk);
        const std::wstring text = test::TextOf(window.StatusLabel());
        EXPECT_EQ(text.rfind(LookupText("compare.changed_on_disk"), 0), 0u) << text;
        EXPECT_NE(text.find(pathB), std::wstring::npos) << text;
        EXPECT_EQ(begun, ended);
    }
}

} // namespace
} // namespace ztr

namespace ztr {
namespace {

// The bar beside the views: each difference at its height in the difference colour, and a click on it
// brings both views to that part of the files.
TEST_F(CompareWindowTest, TheBarShowsWhereTheDifferencesLieAndAClickGoesThere) {
    std::vector<std::uint8_t> a = Pattern(65536);
    std::vector<std::uint8_t> b = a;
    for (std::size_t i = 49152; i < 49152 + 512; ++i) b[i] ^= 0x33; // three quarters down
    Compare(a, b);
    ASSERT_EQ(window.Ranges().size(), 1u);
    const RECT bar = window.BarRect();
    ASSERT_GT(bar.bottom - bar.top, 40);
    RedrawWindow(window.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    POINT origin{0, 0};
    ClientToScreen(window.Window(), &origin);
    const test::Image screen =
        test::CaptureScreen(RECT{origin.x + bar.left, origin.y + bar.top, origin.x + bar.right, origin.y + bar.bottom});
    ASSERT_FALSE(screen.Empty());
    const HexPalette palette = ThemePalette(CompareLook{}.theme);
    const std::uint32_t tint = std::uint32_t{ChannelByte(palette.difference.r)} << 16 |
                               std::uint32_t{ChannelByte(palette.difference.g)} << 8 | ChannelByte(palette.difference.b);
    const int height = bar.bottom - bar.top;
    const int marked = height * 3 / 4;
    const int x = (bar.right - bar.left) / 2;
    EXPECT_TRUE(test::ColourNear(screen.At(x, marked), tint, 2)) << std::hex << screen.At(x, marked);
    EXPECT_FALSE(test::ColourNear(screen.At(x, height / 4), tint, 2)) << std::hex << screen.At(x, height / 4);

    SendMessageW(window.Window(), WM_LBUTTONDOWN, MK_LBUTTON,
                 MAKELPARAM((bar.left + bar.right) / 2, bar.top + height / 2));
    test::PumpFor(30);
    const std::uint64_t caret = window.Left().Caret();
    EXPECT_NEAR(static_cast<double>(caret), 32768.0, 65536.0 / height + 16) << caret;
    EXPECT_EQ(window.Right().Caret(), caret);
    EXPECT_EQ(window.Right().TopRow(), window.Left().TopRow());
    EXPECT_LE(window.Left().TopRow() * 16, caret);
}

// Two views of whole rows side by side where the window is wide enough, else one above the other, each
// still showing offsets to text without a horizontal scroll bar.
TEST_F(CompareWindowTest, ViewsStackWhereTwoWholeRowsDoNotFitSideBySide) {
    Compare(Pattern(65536), Pattern(65536));
    const auto placeOf = [](const HexView& view) {
        RECT r{};
        GetWindowRect(view.Window(), &r);
        return r;
    };
    for (const int width : {1900, 900}) {
        SetWindowPos(window.Window(), nullptr, 0, 0, width, 800, SWP_NOZORDER | SWP_NOACTIVATE);
        test::PumpFor(30);
        const RECT left = placeOf(window.Left()), right = placeOf(window.Right());
        const bool stacked = width < 1000;
        EXPECT_EQ(window.Stacked(), stacked) << width;
        if (stacked) {
            EXPECT_GE(right.top, left.bottom) << width;
            EXPECT_EQ(right.left, left.left) << width;
        } else {
            EXPECT_GE(right.left, left.right) << width;
            EXPECT_EQ(right.top, left.top) << width;
        }
        EXPECT_EQ(window.Left().Model().MaxScrollX(), 0) << width;
        EXPECT_EQ(window.Right().Model().MaxScrollX(), 0) << width;
        RECT rightInWindow = right;
        MapWindowPoints(nullptr, window.Window(), reinterpret_cast<POINT*>(&rightInWindow), 2);
        EXPECT_GE(window.BarRect().left, rightInWindow.right) << width; // beside the views, not over them
    }
}

// While the owner cannot let a compare start (a save runs), the window says it waits and starts later.
TEST_F(CompareWindowTest, WaitsUntilTheOwnerLetsItStart) {
    pathA = dir.File(L"first.bin");
    pathB = dir.File(L"second.bin");
    std::vector<std::uint8_t> a = Pattern(1000);
    std::vector<std::uint8_t> b = a;
    b[500] ^= 1;
    ASSERT_TRUE(test::WriteFileBytes(pathA, a));
    ASSERT_TRUE(test::WriteFileBytes(pathB, b));
    ASSERT_TRUE(document.Open(pathA));
    bool mayStart = false;
    CompareHost host = Host();
    host.begin = [&] { return mayStart && (++begun, true); };
    window.SetHost(host);
    ASSERT_TRUE(window.Compare(pathB));
    EXPECT_TRUE(window.Shown());
    EXPECT_FALSE(window.Running());
    EXPECT_EQ(window.RunText(), LookupText("compare.waiting"));
    test::PumpFor(250);
    EXPECT_EQ(begun, 0);
    mayStart = true;
    ASSERT_TRUE(PumpUntil([&] { return begun == 1 && !window.Running(); }, 10000));
    EXPECT_EQ(window.Ranges(), (std::vector<DiffRange>{MakeDiffRange(500, 1, 500, 1)}));
    EXPECT_EQ(ended, 1);
}

} // namespace
} // namespace ztr
