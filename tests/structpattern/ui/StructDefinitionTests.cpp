// Loading, reloading and unloading struct definitions through the controller, with real pattern
// files, the real open dialog and the struct view beside a stand-in main window.

#include "OwnerWindow.h"
#include "MemoryDocument.h"

#include "TempDir.h"
#include "base/WindowMessages.h"
#include "i18n/StringTable.h"
#include "settings/ModulePath.h"
#include "structpattern/StructPatternLoader.h"
#include "structpattern/ui/DefinitionFileDialog.h"
#include "structpattern/ui/StructDefinitionController.h"

#include <commdlg.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ztr {
namespace {

using test::OwnerWindow;

std::wstring ExamplePattern(const std::wstring& name) { return L"patterns\\" + name; }

void Put(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value, int size) {
    if (bytes.size() < at + size) bytes.resize(at + size);
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::vector<std::uint8_t> WavHeader() {
    std::vector<std::uint8_t> wav;
    for (char c : std::string("RIFF\x24\x08\0\0WAVEfmt \x10\0\0\0", 20)) wav.push_back(static_cast<std::uint8_t>(c));
    Put(wav, 20, 1, 2);
    Put(wav, 22, 2, 2);
    Put(wav, 24, 44100, 4);
    Put(wav, 28, 176400, 4);
    Put(wav, 32, 4, 2);
    Put(wav, 34, 16, 2);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    Put(wav, 40, 0x800, 4);
    return wav;
}

void WriteText(const std::wstring& path, const std::string& text) {
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out << text;
}

std::wstring ValueOf(const StructViewWindow& view, const std::wstring& name) {
    for (const StructDisplayRow& row : view.Rows())
        if (row.name == name) return row.value;
    return L"<missing>";
}

// Finds a window of the UI thread with the given caption and cancels it.
class DialogWatcher {
public:
    DialogWatcher(std::wstring caption, std::chrono::milliseconds limit)
        : caption(std::move(caption)), uiThread(GetCurrentThreadId()) {
        worker = std::thread([this, limit] { Watch(limit); });
    }
    ~DialogWatcher() { Join(); }
    void Join() {
        if (worker.joinable()) worker.join();
    }
    bool Found() const { return found; }
    // The folder the dialog showed when it was found.
    const std::wstring& Folder() const { return folder; }

private:
    void Watch(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end && !found) {
            EnumThreadWindows(uiThread, &DialogWatcher::Visit, reinterpret_cast<LPARAM>(this));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!found) // never leave the UI thread stuck in a dialog the caption check missed
            EnumThreadWindows(uiThread, &DialogWatcher::CloseDialogs, 0);
    }
    static BOOL CALLBACK Visit(HWND hwnd, LPARAM self) {
        auto* watcher = reinterpret_cast<DialogWatcher*>(self);
        // GetWindowTextW would send a message to the UI thread, which may be waiting for us.
        wchar_t text[256]{};
        InternalGetWindowText(hwnd, text, 256);
        if (IsWindowVisible(hwnd) && watcher->caption == text) {
            // The dialog pumps messages while it is open, so asking it is safe; the timeout guards the rest.
            wchar_t folder[MAX_PATH]{};
            DWORD_PTR ignored = 0;
            if (SendMessageTimeoutW(hwnd, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder), SMTO_NORMAL,
                                    5000, &ignored) != 0)
                watcher->folder = folder;
            watcher->found = true;
            PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
            return FALSE;
        }
        return TRUE;
    }
    static BOOL CALLBACK CloseDialogs(HWND hwnd, LPARAM) {
        wchar_t name[32]{};
        GetClassNameW(hwnd, name, 32);
        if (std::wstring(name) == L"#32770") PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }

    std::wstring caption;
    std::wstring folder;
    DWORD uiThread;
    std::atomic<bool> found{false};
    std::thread worker;
};

class StructDefinitionTest : public ::testing::Test {
protected:
    StructDefinitionTest() : owner(900, 120, 600, 500), document(WavHeader()), controller(MakeHost()) {}

    StructDefinitionHost MakeHost() {
        StructDefinitionHost host;
        host.mainWindow = owner.Window();
        host.instance = GetModuleHandleW(nullptr);
        host.isBusy = [this] { return busy; };
        host.openDocument = [this]() -> const IReadOnlyDocument* { return withDocument ? &document : nullptr; };
        host.caretOffset = [this] { return caret; };
        // As the hex view does it: the caret goes to the first byte of the selection.
        host.selectBytes = [this](std::uint64_t first, std::uint64_t last) {
            selections.push_back({first, last});
            selection = std::pair{first, last};
            caret = first;
        };
        host.selection = [this] { return selection; };
        host.theme = [] { return Theme::DarkBlue; };
        host.enqueueEvaluation = [this](StructEvalRequest request) {
            pending = std::move(request);
            ++enqueued;
        };
        host.invalidateEvaluation = [this] {
            pending.reset();
            ++invalidated;
        };
        host.visibilityChanged = [this](bool on) { savedVisible.push_back(on); };
        host.optionsChanged = [this](const StructValueOptions& o) { savedOptions.push_back(o); };
        return host;
    }

    // What the struct worker would post back.
    void RunWorker() {
        ASSERT_TRUE(pending.has_value());
        controller.ApplyResult(EvaluateStruct(*pending));
        pending.reset();
    }

    OwnerWindow owner{700, 100, 600, 500};
    test::MemoryDocument document;
    bool withDocument = true;
    bool busy = false;
    std::uint64_t caret = 0;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> selection; // the hex view's
    std::vector<std::pair<std::uint64_t, std::uint64_t>> selections;  // every one the controller made
    std::optional<StructEvalRequest> pending;
    int enqueued = 0;
    int invalidated = 0;
    std::vector<bool> savedVisible;
    std::vector<StructValueOptions> savedOptions;
    StructDefinitionController controller;
};

TEST(StructDefinitionHelpers, FileNamesAndOptions) {
    EXPECT_EQ(DefinitionFileName(L"C:\\defs\\bmp.zsp"), L"bmp.zsp");
    EXPECT_EQ(DefinitionFileName(L"defs/sub\\x.zsp"), L"x.zsp");
    EXPECT_EQ(DefinitionFileName(L"plain.zsp"), L"plain.zsp");

    struct Case {
        unsigned n;
        bool applies;
        ByteArrayFormat a;
        ByteOrder o;
        NumericBase b;
    };
    const Case cases[] = {
        {0, false, ByteArrayFormat::Hex, ByteOrder::Little, NumericBase::Hex},
        {1, true, ByteArrayFormat::Hex, ByteOrder::Little, NumericBase::Hex},
        {2, true, ByteArrayFormat::Ascii, ByteOrder::Little, NumericBase::Hex},
        {4, true, ByteArrayFormat::Hex, ByteOrder::Big, NumericBase::Hex},
        {6, true, ByteArrayFormat::Hex, ByteOrder::Little, NumericBase::Decimal},
        {7, false, ByteArrayFormat::Hex, ByteOrder::Little, NumericBase::Hex},
    };
    for (const Case& c : cases) {
        StructValueOptions o;
        o.byteArrayFormat = ByteArrayFormat::Hex;
        EXPECT_EQ(ApplyStructOption(o, c.n), c.applies) << c.n;
        EXPECT_EQ(o.byteArrayFormat, c.a) << c.n;
        EXPECT_EQ(o.byteOrder, c.o) << c.n;
        EXPECT_EQ(o.numericBase, c.b) << c.n;
    }
}

TEST(StructDefinitionHelpers, ExamplePatternsAreOfferedOnlyWhenTheirFolderExists) {
    test::TempDir dir;
    EXPECT_EQ(ExamplePatternDirectory(dir.Path().wstring()), L"");
    EXPECT_EQ(ExamplePatternDirectory(L""), L"");
    std::filesystem::create_directories(dir.Path() / L"examples");
    WriteText((dir.Path() / L"examples" / L"patterns").wstring(), "not a folder");
    EXPECT_EQ(ExamplePatternDirectory(dir.Path().wstring()), L"");
    std::filesystem::remove(dir.Path() / L"examples" / L"patterns");
    std::filesystem::create_directories(dir.Path() / L"examples" / L"patterns");
    EXPECT_EQ(ExamplePatternDirectory(dir.Path().wstring()), (dir.Path() / L"examples" / L"patterns").wstring());
}

TEST_F(StructDefinitionTest, TheChooserOpensInTheExamplePatternsBesideTheProgram) {
    // The build puts examples\patterns beside this test as it does beside Zantor.exe.
    const std::wstring expected = ExamplePatternDirectory(ModuleDirectory().value_or(L""));
    ASSERT_FALSE(expected.empty()) << "examples\\patterns is missing beside the test executable";
    controller.Initialize(true, {});
    DialogWatcher watcher(LookupText("dialog.struct_definition.title"), std::chrono::seconds(20));
    controller.ChooseDefinitionFile(); // returns when the watcher cancels it
    watcher.Join();
    ASSERT_TRUE(watcher.Found()) << "the open dialog did not appear";
    EXPECT_EQ(CompareStringOrdinal(watcher.Folder().c_str(), -1, expected.c_str(), -1, TRUE), CSTR_EQUAL)
        << "the dialog showed " << testing::PrintToString(watcher.Folder());
}

TEST_F(StructDefinitionTest, WithoutADocumentEveryMemberIsListedUnavailable) {
    withDocument = false;
    controller.Initialize(true, {});
    ASSERT_NE(controller.View().Window(), nullptr);
    EXPECT_EQ(controller.View().State(), StructViewState::Empty);
    EXPECT_EQ(controller.View().CurrentTheme(), Theme::DarkBlue);
    EXPECT_TRUE(savedVisible.empty()); // start-up does not write the settings back

    ASSERT_TRUE(controller.LoadDefinition(ExamplePattern(L"wav.zsp")));
    EXPECT_EQ(controller.DefinitionName(), L"wav.zsp");
    const StructViewWindow& view = controller.View();
    EXPECT_EQ(view.State(), StructViewState::Rows);
    ASSERT_EQ(view.Rows().size(), 13u);
    for (const StructDisplayRow& row : view.Rows()) EXPECT_EQ(row.value, L"-") << row.name;
    EXPECT_EQ(view.Rows()[0].offset, L"0x0");
    EXPECT_FALSE(view.InfoText().empty());
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(view.Window(), kStructReloadButtonId)));
}

TEST_F(StructDefinitionTest, RowsFollowTheDocumentAndTheValueOptions) {
    StructValueOptions hexArrays;
    hexArrays.byteArrayFormat = ByteArrayFormat::Hex;
    controller.Initialize(true, hexArrays);
    ASSERT_TRUE(controller.LoadDefinition(ExamplePattern(L"wav.zsp")));
    // With a document the rows come from the worker.
    EXPECT_TRUE(controller.View().Rows().empty());
    RunWorker();
    EXPECT_EQ(ValueOf(controller.View(), L"sampleRate"), L"0x0000AC44");
    EXPECT_EQ(ValueOf(controller.View(), L"riffId"), L"52 49 46 46");

    struct Step {
        unsigned option;
        const wchar_t* sampleRate;
        const wchar_t* riffId;
    };
    const Step steps[] = {{4, L"0x44AC0000", L"52 49 46 46"},
                          {6, L"1152122880", L"52 49 46 46"},
                          {3, L"44100", L"52 49 46 46"},
                          {2, L"44100", L"\"RIFF\""}};
    for (const Step& s : steps) {
        const int before = enqueued;
        controller.SetStructOption(s.option);
        EXPECT_EQ(enqueued, before + 1) << s.option;
        RunWorker();
        EXPECT_EQ(ValueOf(controller.View(), L"sampleRate"), s.sampleRate) << s.option;
        EXPECT_EQ(ValueOf(controller.View(), L"riffId"), s.riffId) << s.option;
    }
    ASSERT_EQ(savedOptions.size(), 4u);
    EXPECT_EQ(savedOptions.back().byteArrayFormat, ByteArrayFormat::Ascii);
    EXPECT_EQ(savedOptions.back().byteOrder, ByteOrder::Little);
    EXPECT_EQ(savedOptions.back().numericBase, NumericBase::Decimal);
    EXPECT_EQ(controller.View().Options().byteArrayFormat, ByteArrayFormat::Ascii);

    // Choosing what is already set, or nothing valid, changes nothing.
    controller.SetStructOption(2);
    controller.SetStructOption(9);
    EXPECT_EQ(savedOptions.size(), 4u);

    // A caret move re-evaluates at the new offset.
    caret = 4;
    controller.RequestStructEvaluation();
    RunWorker();
    EXPECT_EQ(controller.View().Rows()[0].offset, L"0x4");
}

// Choosing a row selects its field in the hex view, which moves the caret there; the struct stays
// laid where it was (or the rows would shift under the chosen one) until the user selects elsewhere.
TEST_F(StructDefinitionTest, AChosenRowSelectsItsFieldAndTheStructStaysPut) {
    controller.Initialize(true, {});
    ASSERT_TRUE(controller.LoadDefinition(ExamplePattern(L"wav.zsp")));
    caret = 4;
    controller.RequestStructEvaluation();
    RunWorker();
    StructViewWindow& view = controller.View();
    ASSERT_EQ(view.Rows().size(), 13u);
    ASSERT_EQ(view.Rows()[7].name, L"sampleRate");
    // By default a char[4] is text: riffId laid over riffSize's bytes 24 08 00 00.
    EXPECT_EQ(view.Rows()[0].value, LR"("$\x08")");

    const StructMetrics& m = view.Metrics();
    const int y = m.tableTop + view.InfoHeight() + 7 * m.rowHeight + m.rowHeight / 2;
    SendMessageW(view.Window(), WM_LBUTTONDOWN, MK_LBUTTON, test::ClientPoint(200, y));
    SendMessageW(view.Window(), WM_LBUTTONUP, 0, test::ClientPoint(200, y));
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections.back(), (std::pair<std::uint64_t, std::uint64_t>{28, 31})); // 4 + 24, four bytes
    EXPECT_EQ(caret, 28u);

    // The hex view reports its change; the struct is laid at 4 again and the row stays chosen.
    controller.RequestStructEvaluation();
    ASSERT_TRUE(pending.has_value());
    EXPECT_EQ(pending->baseOffset, 4u);
    RunWorker();
    EXPECT_EQ(view.SelectedRow(), 7);
    EXPECT_EQ(view.Rows()[0].offset, L"0x4");
    EXPECT_EQ(view.Rows()[7].offset, L"0x1C");

    // The next row by keyboard, and Enter on it, select in the same struct.
    SendMessageW(view.Window(), WM_KEYDOWN, VK_DOWN, 0);
    SendMessageW(view.Window(), WM_KEYDOWN, VK_RETURN, 0);
    controller.RequestStructEvaluation();
    EXPECT_EQ(pending->baseOffset, 4u);
    RunWorker();
    EXPECT_EQ(selections, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{28, 31}, {32, 35}, {32, 35}}));
    EXPECT_EQ(view.SelectedRow(), 8);

    // New options show the rows anew; the chosen one is still the one chosen.
    controller.SetStructOption(6);
    EXPECT_EQ(pending->baseOffset, 4u);
    RunWorker();
    EXPECT_EQ(ValueOf(view, L"byteRate"), L"1048580"); // blockAlign 4 and bitsPerSample 16 from offset 32
    EXPECT_EQ(view.SelectedRow(), 8);

    // A click elsewhere in the hex view: the struct follows the caret again.
    selection.reset();
    caret = 10;
    controller.RequestStructEvaluation();
    EXPECT_EQ(pending->baseOffset, 10u);
    RunWorker();
    EXPECT_EQ(view.Rows()[0].offset, L"0xA");

    // Near the end of the 44-byte document only what is there is selected; a field wholly past it
    // selects nothing.
    caret = 42;
    controller.RequestStructEvaluation();
    RunWorker();
    selections.clear();
    controller.ChooseRow(0);
    controller.ChooseRow(1);
    EXPECT_EQ(selections, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{42, 43}}));

    // Without a document there are no bytes to select.
    withDocument = false;
    selection.reset();
    controller.ShowStructPlaceholder();
    selections.clear();
    controller.ChooseRow(0);
    EXPECT_TRUE(selections.empty());
}

// What the hex view reports goes to the worker only when the struct's rows would differ: the bytes under
// the struct or its base changed. A chosen field keeps its row marked without a request.
TEST_F(StructDefinitionTest, OnlyChangesUnderTheStructOrOfItsBaseAskTheWorker) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"pair.zsp");
    WriteText(path, "struct Pair { uint16_t a; uint16_t b; };\n");
    controller.Initialize(true, {});
    ASSERT_TRUE(controller.LoadDefinition(path));
    caret = 8;
    controller.FollowView(); // the rows of a new definition are always asked for
    ASSERT_TRUE(pending.has_value());
    RunWorker();
    ASSERT_EQ(controller.View().Rows().size(), 2u);

    struct Step {
        const char* what;
        std::function<void()> change;
        bool asks;
        std::uint64_t base; // of the request, or of the rows kept
    };
    const Step steps[] = {
        {"nothing (a scroll, a font)", [] {}, false, 8},
        {"a byte past the struct edited", [&] { document.OverwriteByte(12, 0x5A); }, false, 8},
        {"a byte before the struct edited", [&] { document.OverwriteByte(7, 0x5A); }, false, 8},
        {"a byte of b edited", [&] { document.OverwriteByte(11, 0xA5); }, true, 8},
        {"the same byte written again", [&] { document.OverwriteByte(11, 0xA5); }, false, 8},
        {"the caret moved", [&] { caret = 9; }, true, 9},
        {"the caret moved back", [&] { caret = 8; }, true, 8},
        {"a byte inserted before the struct", [&] { document.InsertByte(0, 0x01); }, true, 8},
        {"the document closed", [&] { withDocument = false; }, true, 8},
        {"and opened again", [&] { withDocument = true; }, true, 8},
    };
    for (const Step& step : steps) {
        const int before = enqueued;
        step.change();
        controller.FollowView();
        EXPECT_EQ(enqueued, before + (step.asks ? 1 : 0)) << step.what;
        if (step.asks) {
            ASSERT_TRUE(pending.has_value()) << step.what;
            EXPECT_EQ(pending->baseOffset, step.base) << step.what;
            RunWorker();
        }
        EXPECT_EQ(controller.View().Rows()[0].offset, step.base == 8 ? L"0x8" : L"0x9") << step.what;
    }

    // A request on its way is not asked again; its rows arrive.
    caret = 20;
    controller.FollowView();
    controller.FollowView();
    EXPECT_EQ(controller.RequestsSent(), static_cast<std::uint64_t>(enqueued));
    const int inFlight = enqueued;
    controller.FollowView();
    EXPECT_EQ(enqueued, inFlight);
    RunWorker();
    EXPECT_EQ(controller.View().Rows()[0].offset, L"0x14");

    // Choosing b selects its bytes and moves the caret there; the struct stays and b stays marked.
    controller.ChooseRow(1);
    ASSERT_EQ(caret, 22u);
    controller.View().SelectRow(0); // as a later result would leave it, had one been asked
    const int chosen = enqueued;
    controller.FollowView();
    EXPECT_EQ(enqueued, chosen);
    EXPECT_EQ(controller.View().SelectedRow(), 1);
    // Something else selected: the struct follows the caret again.
    selection.reset();
    controller.FollowView();
    EXPECT_EQ(enqueued, chosen + 1);
    EXPECT_EQ(pending->baseOffset, 22u);
    RunWorker();

    // New options put a placeholder in the rows' place: asked again even with nothing else changed.
    controller.SetStructOption(6);
    RunWorker();
    const int afterOptions = enqueued;
    controller.ShowStructPlaceholder();
    controller.FollowView();
    EXPECT_EQ(enqueued, afterOptions + 1);
}

// The Info text and the value of an empty array are in the language the user chose.
TEST_F(StructDefinitionTest, TheInfoTextAndEmptyArraysSpeakTheChosenLanguage) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"tail.zsp");
    WriteText(path, "@member_align 0\nstruct Tail { uint32_t size; char rest[]; };\n");
    SetStringTableLanguage(L"de-DE");
    controller.Initialize(true, {});
    ASSERT_TRUE(controller.LoadDefinition(path));
    caret = 40; // rest starts at the end of the document
    controller.RequestStructEvaluation();
    RunWorker();
    const StructViewWindow& view = controller.View();
    EXPECT_EQ(view.InfoText(),
              L"Einstiegsstruktur (@entry): Tail (implizit)\r\nGröße von short (@sizeof_short): 2\r\n"
              L"Größe von int (@sizeof_int): 4\r\nGröße von long (@sizeof_long): 8\r\n"
              L"Größe von long long (@sizeof_long_long): 8\r\nGröße von float (@sizeof_float): 4\r\n"
              L"Größe von double (@sizeof_double): 8\r\nZeigergröße (@pointer_size): 8\r\n"
              L"Ausrichtung der Elemente (@member_align): 0 (gepackt)");
    EXPECT_EQ(ValueOf(view, L"rest"), L"0 Byte");

    SetStringTableLanguage(L"ja-JP");
    controller.RefreshLabels();
    RunWorker();
    const std::wstring info = view.InfoText();
    EXPECT_EQ(info.substr(0, info.find(L"\r\n")), L"エントリ構造体 (@entry): Tail (暗黙)");
    EXPECT_NE(info.find(L"\r\nポインターのサイズ (@pointer_size): 8\r\n"), std::wstring::npos) << info;
    EXPECT_NE(info.find(L"\r\nメンバーのアラインメント (@member_align): 0 (パック)"), std::wstring::npos) << info;
    EXPECT_EQ(ValueOf(view, L"rest"), L"0 バイト");
    SetStringTableLanguage(L"system");
}

TEST_F(StructDefinitionTest, ABrokenFileShowsItsPositionedMessageAndF5ReloadsTheFix) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"broken.zsp");
    WriteText(path, "struct A {\n  uint32_t x;\n  uint8_t y\n};\n");
    StructPatternFile scratch;
    std::wstring loaderMessage;
    ASSERT_FALSE(LoadStructPatternFile(path, scratch, loaderMessage));

    controller.Initialize(true, {});
    ASSERT_TRUE(controller.LoadDefinition(ExamplePattern(L"wav.zsp")));
    EXPECT_FALSE(controller.LoadDefinition(path));
    EXPECT_EQ(controller.Pattern(), nullptr); // the previous definition is dropped
    EXPECT_EQ(controller.View().State(), StructViewState::Error);
    EXPECT_EQ(controller.View().Message(), loaderMessage);
    EXPECT_EQ(controller.View().Message().rfind(L"Line 3, Col 3: ", 0), 0u) << controller.View().Message();
    EXPECT_EQ(controller.View().DefinitionName(), L"broken.zsp");
    EXPECT_EQ(controller.View().CopyAsText().substr(controller.View().CopyAsText().find(L"\r\n\r\n") + 4),
              controller.View().Labels().errorPrefix + L": " + loaderMessage);

    // A result of the discarded definition still in flight must not replace the error.
    EXPECT_FALSE(pending.has_value());

    WriteText(path, "struct A {\n  uint32_t x;\n  uint8_t y;\n};\n");
    owner.Clear();
    SendMessageW(controller.View().Window(), WM_KEYDOWN, VK_F5, 0);
    owner.Pump();
    ASSERT_EQ(owner.Count(WM_APP_STRUCT_RELOAD_DEFINITION), 1);
    controller.ReloadDefinition(); // as the main window does on that message
    EXPECT_NE(controller.Pattern(), nullptr);
    RunWorker();
    EXPECT_EQ(controller.View().State(), StructViewState::Rows);
    EXPECT_EQ(ValueOf(controller.View(), L"x"), L"0x46464952");
}

TEST_F(StructDefinitionTest, UnloadShowsTheEmptyMessageEvenWhenAResultArrivesLater) {
    controller.Initialize(true, {});
    ASSERT_TRUE(controller.LoadDefinition(ExamplePattern(L"bmp.zsp")));
    const StructEvalRequest inFlight = *pending;
    const int invalidatedBefore = invalidated;
    controller.UnloadDefinition();
    EXPECT_EQ(invalidated, invalidatedBefore + 1);
    EXPECT_TRUE(controller.DefinitionPath().empty());
    controller.ApplyResult(EvaluateStruct(inFlight));
    EXPECT_EQ(controller.View().State(), StructViewState::Empty);
    EXPECT_EQ(controller.View().Message(), controller.View().Labels().emptyMessage);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(controller.View().Window(), kStructCloseButtonId)));
    controller.ReloadDefinition(); // nothing to reload
    EXPECT_EQ(controller.Pattern(), nullptr);
}

TEST_F(StructDefinitionTest, WhileBusyNoFileDialogOpensAndNothingChanges) {
    controller.Initialize(true, {});
    ASSERT_TRUE(controller.LoadDefinition(ExamplePattern(L"wav.zsp")));
    const std::wstring title = LookupText("dialog.struct_definition.title");

    busy = true;
    {
        DialogWatcher watcher(title, std::chrono::milliseconds(1500));
        controller.ChooseDefinitionFile(); // must return at once
        owner.Pump();
        watcher.Join();
        EXPECT_FALSE(watcher.Found());
    }
    controller.UnloadDefinition();
    controller.SetStructOption(4);
    controller.ReloadDefinition();
    EXPECT_NE(controller.Pattern(), nullptr);
    EXPECT_EQ(controller.Options().byteOrder, ByteOrder::Little);
    EXPECT_TRUE(savedOptions.empty());

    busy = false;
    {
        DialogWatcher watcher(title, std::chrono::seconds(20));
        controller.ChooseDefinitionFile(); // returns when the watcher cancels it
        watcher.Join();
        EXPECT_TRUE(watcher.Found()) << "the open dialog did not appear";
    }
    EXPECT_EQ(controller.DefinitionName(), L"wav.zsp"); // cancelled: the definition stays
}

TEST_F(StructDefinitionTest, TheViewSitsLeftOfTheMainWindowAndFollowsItsState) {
    controller.Initialize(true, {});
    HWND view = controller.View().Window();
    ASSERT_NE(view, nullptr);
    RECT mainRect{}, viewRect{};
    GetWindowRect(owner.Window(), &mainRect);
    GetWindowRect(view, &viewRect);
    const int width = controller.View().WindowWidth();
    EXPECT_EQ(viewRect.left, mainRect.left - width - 1);
    EXPECT_EQ(viewRect.right, mainRect.left - 1);
    EXPECT_EQ(viewRect.top, mainRect.top);
    EXPECT_EQ(viewRect.bottom, mainRect.bottom);
    EXPECT_TRUE(IsWindowVisible(view));

    ShowWindow(owner.Window(), SW_MINIMIZE);
    owner.Pump();
    if (!IsIconic(owner.Window())) GTEST_SKIP() << "this display cannot minimize windows";
    controller.PositionStructView();
    EXPECT_FALSE(IsWindowVisible(view));
    ShowWindow(owner.Window(), SW_RESTORE);
    owner.Pump();
    controller.PositionStructView();
    EXPECT_TRUE(IsWindowVisible(view));
    GetWindowRect(owner.Window(), &mainRect);
    GetWindowRect(view, &viewRect);
    EXPECT_EQ(viewRect.right, mainRect.left - 1);
}

TEST_F(StructDefinitionTest, SwitchingThePanelSavesOnlyRealChanges) {
    controller.SetStructViewVisible(true);
    ASSERT_NE(controller.View().Window(), nullptr);
    controller.SetStructViewVisible(true);
    SendMessageW(controller.View().Window(), WM_CLOSE, 0, 0);
    owner.Pump();
    ASSERT_EQ(owner.Count(WM_APP_STRUCT_VIEW_CLOSED), 1);
    controller.OnStructViewClosed();
    EXPECT_EQ(controller.View().Window(), nullptr);
    controller.OnStructViewClosed();
    EXPECT_EQ(savedVisible, (std::vector<bool>{true, false}));
}

// A definition of many megabytes loads on a worker: meanwhile the view says so and offers Cancel,
// and a cancelled load leaves the definition shown before.
TEST_F(StructDefinitionTest, ALargeDefinitionShowsLoadingAndCanBeCancelled) {
    test::TempDir dir;
    const std::wstring big = dir.File(L"big.zsp");
    std::string text = "@entry B0\ntypedef unsigned int U0;\n";
    for (int i = 1; i < 2000; ++i) text += "typedef U" + std::to_string(i - 1) + " U" + std::to_string(i) + ";\n";
    for (int i = 0; text.size() < (4u << 20); ++i)
        text += "struct B" + std::to_string(i) + " { U1999 a; char name[16]; double d; };\n";
    WriteText(big, text);

    controller.Initialize(true, {});
    ASSERT_TRUE(controller.LoadDefinition(ExamplePattern(L"wav.zsp")));
    RunWorker();
    const std::vector<StructDisplayRow> before = controller.View().Rows();
    ASSERT_FALSE(before.empty());

    // Looks at the view while the load runs, then presses Cancel as a user would.
    static StructDefinitionController* watched = nullptr;
    static StructViewState seenState = StructViewState::Empty;
    static std::wstring seenMessage;
    static bool seenCancel = false, seenLoading = false;
    watched = &controller;
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        const StructViewWindow& view = watched->View();
        seenLoading = watched->Loading();
        seenState = view.State();
        seenMessage = view.Message();
        HWND cancel = GetDlgItem(view.Window(), kStructCancelButtonId);
        seenCancel = cancel != nullptr && IsWindowVisible(cancel) && IsWindowEnabled(cancel);
        SendMessageW(cancel, BM_CLICK, 0, 0);
    });
    ASSERT_NE(timer, 0u);
    EXPECT_FALSE(controller.LoadDefinition(big));
    EXPECT_TRUE(seenLoading);
    EXPECT_EQ(seenState, StructViewState::Loading);
    EXPECT_EQ(seenMessage, LookupText("structview.loading"));
    EXPECT_TRUE(seenCancel);

    EXPECT_FALSE(controller.Loading());
    EXPECT_EQ(controller.DefinitionName(), L"wav.zsp");
    ASSERT_NE(controller.Pattern(), nullptr);
    RunWorker();
    EXPECT_EQ(controller.View().State(), StructViewState::Rows);
    EXPECT_EQ(controller.View().Rows().size(), before.size());
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(controller.View().Window(), kStructCancelButtonId)));

    // Left alone, the same file loads.
    ASSERT_TRUE(controller.LoadDefinition(big));
    EXPECT_EQ(controller.DefinitionName(), L"big.zsp");
}

} // namespace
} // namespace ztr
