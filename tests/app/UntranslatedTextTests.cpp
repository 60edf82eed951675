// Under every other language no window shows English: each word of three or more ASCII letters that an
// English text uses must also occur in that language's own texts (names such as "UTF-8" or "Zantor" do).
#include "analysis/ui/ChecksumDialog.h"
#include "analysis/ui/DataInspectorLayout.h"
#include "analysis/ui/DataInspectorPanel.h"
#include "app/AppWindow.h"
#include "app/CommandId.h"
#include "i18n/LanguageCatalog.h"
#include "i18n/LanguageFile.h"
#include "i18n/StringTable.h"
#include "structpattern/ui/StructDefinitionController.h"

#include "MessagePump.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ztr {
namespace {

using test::PumpPending;

// Runs of three or more ASCII letters, lower-cased.
std::set<std::wstring> Words(const std::wstring& text) {
    // "Save as UTF-8" gives "save" and "utf": "as" is too short, and the space, hyphen and digit
    // only end a run. An accented letter ends a run too, so "größer" falls apart into "gr" and
    // "er" and adds no word.
    std::set<std::wstring> words;
    std::wstring word;
    auto flush = [&] {
        if (word.size() >= 3) words.insert(word);
        word.clear();
    };
    for (wchar_t c : text) {
        if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'))
            word += static_cast<wchar_t>(std::towlower(c));
        else
            flush();
    }
    // The loop flushes only at a non-letter, so a word at the very end of the text would be lost
    // without this call.
    flush();
    return words;
}

// The path is relative, so the tests must run in the directory that holds resources. An unreadable
// file gives an empty set: the test asserts on that for English, and for another language it turns
// each English word on screen into a failure.
std::set<std::wstring> WordsOfLanguage(const std::wstring& tag) {
    std::set<std::wstring> words;
    std::wstring text;
    const std::filesystem::path file = std::filesystem::path(L"resources") / L"strings" / (tag + L".txt");
    if (!ReadLanguageFile(file.wstring(), text)) return words;
    for (const LanguageFileEntry& entry : ParseLanguageEntries(text)) words.merge(Words(entry.text));
    return words;
}

std::wstring TextOf(HWND window) {
    // Longer texts are cut at 1023 characters. When the reader thread in CollectDialog calls this,
    // the request goes to the thread that owns the window and is answered only while that thread
    // handles messages.
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[128] = {};
    GetClassNameW(window, name, 128);
    return name;
}

// The plain text of a menu label: access-key ampersands dropped, the shortcut after a tab left out.
std::wstring MenuLabel(HMENU menu, UINT index) {
    wchar_t raw[256] = {};
    // Read by position, because an item that opens a submenu need not have a command id. A
    // separator has no text and leaves the buffer empty, which CollectMenu skips.
    GetMenuStringW(menu, index, raw, 256, MF_BYPOSITION);
    std::wstring label = raw;
    // Without a tab, find gives npos and the whole label stays. "&Open\tCtrl+O" ends up as "Open".
    // The ampersand has to go as well, since "Sa&ve" would split into two runs that are too short
    // for Words.
    label = label.substr(0, label.find(L'\t'));
    std::wstring plain;
    for (wchar_t c : label)
        if (c != L'&') plain += c;
    return plain;
}

// Walks the menu depth first and stores each label with the path that leads to it, such as "menu >
// File", so a failure tells where the text stands. An invalid menu handle gives a count of -1 and
// the loop does not run.
void CollectMenu(HMENU menu, const std::wstring& where, std::vector<std::pair<std::wstring, std::wstring>>& out) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        const std::wstring label = MenuLabel(menu, static_cast<UINT>(i));
        if (!label.empty()) out.emplace_back(where, label);
        if (HMENU sub = GetSubMenu(menu, i)) CollectMenu(sub, where + L" > " + label, out);
    }
}

// Every visible child text of a window and the items of its drop-down lists, except the font names.
void CollectChildren(HWND window, const std::wstring& where, std::vector<std::pair<std::wstring, std::wstring>>& out) {
    // EnumChildWindows hands one LPARAM to its callback, so both references travel as pointers in
    // this struct. It may live on the stack because the enumeration is over before the function
    // returns.
    struct Context {
        const std::wstring* where;
        std::vector<std::pair<std::wstring, std::wstring>>* out;
    } context{&where, &out};
    // The enumeration reports descendants only, so the window's own caption is added here.
    out.emplace_back(where, TextOf(window));
    EnumChildWindows(
        window,
        [](HWND child, LPARAM parameter) -> BOOL {
            auto& c = *reinterpret_cast<Context*>(parameter);
            // TRUE goes on to the next window, FALSE would end the whole enumeration. A child of a
            // hidden parent counts as hidden too.
            if (!IsWindowVisible(child)) return TRUE;
            const int id = GetDlgCtrlID(child);
            // The product's full name, the web address and the licence, which stays in its own words.
            if (id == 3201 || id == 3205 || id == 3207) return TRUE;
            const std::wstring name = ClassOf(child);
            if (name == L"ComboBox" && id != 3302) {
                // The items are data inside the control and not windows, so they have to be asked
                // for one by one; at most 64 of a list are read.
                const LRESULT count = SendMessageW(child, CB_GETCOUNT, 0, 0);
                for (LRESULT i = 0; i < count && i < 64; ++i) {
                    wchar_t item[256] = {};
                    SendMessageW(child, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
                    c.out->emplace_back(*c.where + L" list", item);
                }
            }
            if (name == WC_LISTVIEWW) {
                HWND header = reinterpret_cast<HWND>(SendMessageW(child, LVM_GETHEADER, 0, 0));
                const int columns = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
                for (int i = 0; i < columns; ++i) {
                    wchar_t caption[128] = {};
                    LVCOLUMNW column{};
                    column.mask = LVCF_TEXT;
                    column.pszText = caption;
                    column.cchTextMax = 128;
                    SendMessageW(child, LVM_GETCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
                    c.out->emplace_back(*c.where + L" column", caption);
                }
            }
            // Digests are values, not texts.
            const bool digest =
                id >= kChecksumValueId && id < kChecksumValueId + static_cast<int>(kChecksumAlgorithmCount);
            // A combo box is left out because its items were read above and its window text is
            // just the current choice.
            if (name != L"ComboBox" && id != 3302 && id != 3304 && !digest)
                c.out->emplace_back(*c.where, TextOf(child));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&context));
}

class UntranslatedTextTest : public ::testing::Test {
protected:
    // Also cleans up after a failed ASSERT, which leaves the test body with the window still open.
    // The window goes first, so it is never alive under the restored language setting.
    void TearDown() override {
        app.reset();
        PumpPending();
        SetStringTableLanguage(L"system");
    }

    // Opens a modal dialog by its command and reads its texts from another thread while it runs.
    void CollectDialog(CommandId command, const wchar_t* className) {
        // The WM_COMMAND below does not return while the modal dialog is open, so a second thread
        // has to find, read and close it. The found list needs no lock, because this thread
        // touches it only after the join.
        std::atomic<bool> done{false};
        std::vector<std::pair<std::wstring, std::wstring>> found;
        std::thread reader([&] {
            // 200 rounds of 50 ms give the dialog about ten seconds to appear. If it does not, the
            // thread ends by itself and the check on done fails with the class name.
            for (int i = 0; i < 200 && !done; ++i) {
                HWND dialog = FindWindowW(className, nullptr);
                if (dialog != nullptr && IsWindowVisible(dialog)) {
                    Sleep(100);
                    CollectChildren(dialog, className, found);
                    done = true;
                    // Posted, so the reader does not wait while the dialog is torn down. If the
                    // dialog stayed open, the SendMessageW on the main thread would not return.
                    PostMessageW(dialog, WM_CLOSE, 0, 0);
                }
                Sleep(50);
            }
        });
        SendMessageW(app->MainWindow(), WM_COMMAND, command, 0);
        reader.join();
        PumpPending();
        EXPECT_TRUE(done) << std::string(className, className + wcslen(className));
        texts.insert(texts.end(), found.begin(), found.end());
    }

    void CollectEverything() {
        HWND main = app->MainWindow();
        texts.emplace_back(L"title", TextOf(main));
        CollectMenu(app->MenuBar(), L"menu", texts);
        // Selecting the whole file first gives the status line a selection to describe.
        SendMessageW(main, WM_COMMAND, commands::EditSelectAll, 0);
        PumpPending();
        texts.emplace_back(L"status", app->StatusLine());
        texts.emplace_back(L"status", app->SelectionText());
        texts.emplace_back(L"status", app->FileSizeText());

        CollectDialog(commands::ViewGoTo, L"Zantor.PromptDialog");
        CollectDialog(commands::ViewFind, L"Zantor.SearchDialog");
        CollectDialog(commands::ViewReplace, L"Zantor.SearchDialog");
        CollectDialog(commands::ToolsChecksums, L"Zantor.ChecksumDialog");
        CollectDialog(commands::SettingsFont, L"Zantor.FontDialog");
        CollectDialog(commands::HelpAbout, L"Zantor.AboutDialog");

        // The side windows: inspector, struct view, bookmark list.
        if (DataInspectorPanel* inspector = app->Inspector(); inspector && inspector->Window().Window()) {
            texts.emplace_back(L"inspector", TextOf(inspector->Window().Window()));
            // These texts are painted by the inspector itself, so CollectChildren could not find
            // them as windows. Value texts are data and belong to no language.
            for (const InspectorDrawnText& drawn : inspector->Window().DrawnTexts())
                if (drawn.role != InspectorTextRole::Value) texts.emplace_back(L"inspector", drawn.text);
        }
        SendMessageW(main, WM_COMMAND, commands::SettingsAnalysisStructView, 0);
        PumpPending();
        if (StructDefinitionController* structs = app->StructDefinitions(); structs && structs->View().Window()) {
            CollectChildren(structs->View().Window(), L"struct view", texts);
            const StructViewLabels& l = structs->View().Labels();
            // Labels are read from the view's own table, which also covers menu captions that are
            // on screen only while a menu is open.
            for (const std::wstring* text : {&l.definitionCaption, &l.offsetColumn, &l.valueColumn, &l.sizeColumn,
                                             &l.nameColumn, &l.byteArrayMenu, &l.endianMenu, &l.numericBaseMenu,
                                             &l.info.entry, &l.info.implicitEntry, &l.info.packed, &l.noBytes})
                texts.emplace_back(L"struct view", *text);
            for (const std::wstring& text : l.info.directives) texts.emplace_back(L"struct view info", text);
        }
        SendMessageW(main, WM_COMMAND, commands::BookmarkAdd, 0);
        PumpPending();
        if (HWND list = app->BookmarkListWindow()) CollectChildren(list, L"bookmarks", texts);
    }

    // Declared before app, so the directory outlives a window that still uses files in it.
    test::TempDir dir;
    std::unique_ptr<AppWindow> app;
    std::vector<std::pair<std::wstring, std::wstring>> texts; // where, text
};

TEST_F(UntranslatedTextTest, NoWindowShowsEnglishInAnotherLanguage) {
    const std::set<std::wstring> english = WordsOfLanguage(kFallbackLanguage);
    // With an empty English set no word could ever be reported and the test would pass without
    // checking a thing.
    ASSERT_FALSE(english.empty()) << "en-US texts not found";
    // A title that shows this name adds only "dat" to the words: "q" is too short and the digit
    // separates the two.
    const std::wstring path = dir.File(L"q7.dat");
    {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        const char bytes[3000] = {};
        DWORD written = 0;
        WriteFile(file, bytes, sizeof(bytes), &written, nullptr);
        // The handle was opened without sharing, so the application could not open the file until
        // it is closed.
        CloseHandle(file);
    }
    for (const LanguageEntry& language : LanguageCatalog()) {
        const std::wstring tag = language.tag;
        if (tag == kFallbackLanguage) continue;
        SCOPED_TRACE(std::string(tag.begin(), tag.end()));
        const std::set<std::wstring> own = WordsOfLanguage(tag);
        SetStringTableLanguage(tag);
        texts.clear();
        // A settings file of its own per language: the language is read from it, the panels start off.
        const std::wstring settingsPath = dir.File(tag + L".settings.json");
        const std::string settingsText = "{\n  \"language\": \"" + std::string(tag.begin(), tag.end()) +
                                         "\",\n  \"analysis\": {\"dataInspector\": {\"visible\": true}}\n}\n";
        {
            HANDLE file = CreateFileW(settingsPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            DWORD written = 0;
            WriteFile(file, settingsText.data(), static_cast<DWORD>(settingsText.size()), &written, nullptr);
            CloseHandle(file);
        }
        app = std::make_unique<AppWindow>();
        app->UseSettingsFile(settingsPath);
        ASSERT_TRUE(app->Initialize(GetModuleHandleW(nullptr), path));
        CollectEverything();
        // Side windows that are absent are skipped silently in CollectEverything; this lower bound
        // catches a run that collected too little to mean much.
        EXPECT_GT(texts.size(), 100u);
        for (const auto& [where, text] : texts) {
            // The language menu names every language in its own words and in English: names, not texts.
            const bool languageName = std::any_of(LanguageCatalog().begin(), LanguageCatalog().end(),
                                                  [&](const LanguageEntry& entry) { return text == entry.menuName; });
            if (languageName) continue;
            for (const std::wstring& word : Words(text)) {
                // A word fails only if English has it and the language does not. A word in neither
                // set, such as part of a file name, passes, and so does one that both languages
                // share.
                if (english.count(word) && !own.count(word))
                    ADD_FAILURE() << "English \"" << std::string(word.begin(), word.end()) << "\" in "
                                  << std::string(where.begin(), where.end()) << ": "
                                  << std::string(text.begin(), text.end());
            }
        }
        // The assignment at the top of the loop builds the new window before it releases the old
        // one, so without this reset two would exist at once under different languages.
        app.reset();
        PumpPending();
    }
}

} // namespace
} // namespace ztr
