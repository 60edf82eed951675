// Every dialog in every language at 96, 144 and 192 DPI: each control's text measured in the control's own font
// fits its client rectangle, the font follows the dialog's DPI, access keys are unique and move the focus, and
// Escape closes the dialog.
#include "app/AppWindow.h"
#include "app/CommandId.h"
#include "i18n/LanguageCatalog.h"
#include "i18n/StringTable.h"
#include "ui/ChoiceDialog.h"
#include "ui/PromptDialog.h"
#include "ui/SystemUiFont.h"

#include "DialogDriver.h"
#include "MessagePump.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ztr {
namespace {

using test::TimerScript;

// A failed call leaves the zeroed buffer, so the result is then an empty string, which matches
// none of the class names compared here.
std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// Lossy: a code unit outside ASCII becomes one question mark, so the result suits failure messages
// and ASCII language tags, not comparison of translated texts.
std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// EnumChildWindows also descends into children of children, such as the edit inside a combo box.
// Callers that want only the dialog's own controls must compare GetParent.
std::vector<HWND> Children(HWND dialog) {
    std::vector<HWND> children;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

// The character after a lone ampersand, upper-cased; 0 for none.
wchar_t AccessKey(const std::wstring& text) {
    // Stopping one short of the end ignores a trailing ampersand and keeps an empty text out of
    // the loop. A doubled ampersand is a literal one, so both halves are skipped: in "A && &B" the
    // pair at 2 and 3 is passed over and the ampersand at 5 gives B.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&') continue;
        if (text[i + 1] == L'&') {
            ++i;
            continue;
        }
        return static_cast<wchar_t>(std::towupper(text[i + 1]));
    }
    return 0;
}

// With SS_NOPREFIX a label draws its ampersands as they are, so they make no access key. Classes
// other than Static and Button count as having none, since an ampersand in a field is plain
// content.
bool ShowsPrefixes(HWND control) {
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    const std::wstring name = ClassOf(control);
    if (_wcsicmp(name.c_str(), L"Static") == 0) return (style & SS_NOPREFIX) == 0 && (style & SS_TYPEMASK) != SS_ICON;
    return _wcsicmp(name.c_str(), L"Button") == 0;
}

// A text in the control's font: one line, or wrapped to width.
SIZE Measure(HWND control, const std::wstring& text, UINT flags, int width = 0) {
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    // DT_CALCRECT draws nothing and only adjusts this rectangle. As it starts at 0, 0, its right
    // and bottom edges come back as the width and height. The width given here matters only with
    // DT_WORDBREAK; a single line extends the right edge as far as it needs.
    RECT r{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | flags);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return SIZE{r.right, r.bottom};
}

int LineHeight(HWND control) {
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return metrics.tmHeight;
}

// Starts with one line, so an empty text counts as one empty line. "a\r\nb" gives "a" and "b", and
// a trailing line feed adds an empty line, which takes up height as well.
std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines(1);
    for (wchar_t c : text) {
        if (c == L'\r') continue;
        if (c == L'\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

// What must be whole: the text of every label, button, check box and field, and every item of a drop-down list.
void ExpectWhole(HWND control, UINT dpi, const std::string& where) {
    const std::wstring name = ClassOf(control);
    const std::wstring text = test::TextOf(control);
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    RECT client{};
    GetClientRect(control, &client);
    const std::string what = where + " " + Narrow(name) + " \"" + Narrow(text) + "\"";
    // The font is the dialog's, made for its DPI (the parts of a combo box keep their own; an icon has none).
    if (_wcsicmp(ClassOf(GetParent(control)).c_str(), L"ComboBox") == 0) return;
    if (_wcsicmp(name.c_str(), L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) return;
    LOGFONTW used{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof(used), &used);
    const LOGFONTW system = SystemMessageLogFont();
    // Scaled from the 96 DPI font: a height of -12 must be -18 at 144 DPI. Exact equality also
    // catches a control that still has the font of the DPI before.
    EXPECT_EQ(used.lfHeight, MulDiv(system.lfHeight, static_cast<int>(dpi), 96)) << what;
    const int line = LineHeight(control);

    if (_wcsicmp(name.c_str(), L"Static") == 0) {
        if (text.empty() || (style & SS_TYPEMASK) == SS_ICON) return;
        // The flags follow the label's own style, so that the measurement wraps and treats
        // ampersands as the control does when it draws.
        const UINT flags = DT_WORDBREAK | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0u) |
                           ((style & SS_EDITCONTROL) ? DT_EDITCONTROL : 0u);
        const SIZE need = Measure(control, text, flags, client.right);
        // Wrapping does not bound the width: a single word longer than the line widens the
        // measured rectangle, and this is where that shows.
        EXPECT_LE(need.cx, client.right) << what;
        EXPECT_LE(need.cy, client.bottom) << what;
    } else if (_wcsicmp(name.c_str(), L"Button") == 0) {
        const SIZE need = Measure(control, text, DT_SINGLELINE);
        const LONG_PTR type = style & BS_TYPEMASK;
        const bool box = type == BS_AUTOCHECKBOX || type == BS_CHECKBOX || type == BS_AUTORADIOBUTTON;
        // A check box's square and the gap after it; a push button's edges.
        const int room = box ? MulDiv(16, static_cast<int>(dpi), 96) : MulDiv(8, static_cast<int>(dpi), 96);
        // The room grows with the DPI: 16 pixels for a box and 8 for a push button at 96 become 24
        // and 12 at 144.
        EXPECT_LE(need.cx + room, client.right) << what;
        EXPECT_LE(need.cy + (box ? 0 : 4), client.bottom) << what;
    } else if (_wcsicmp(name.c_str(), L"Edit") == 0) {
        EXPECT_GE(client.bottom, line) << what;
        // A field with a vertical scroll bar may hold more than it shows, so its text need not
        // fit.
        if ((style & WS_VSCROLL) != 0 || text.empty()) return;
        // The left margin comes in the low word and the right one in the high word; both are taken
        // off the width the text can use.
        const DWORD margins = static_cast<DWORD>(SendMessageW(control, EM_GETMARGINS, 0, 0));
        const int room = client.right - LOWORD(margins) - HIWORD(margins);
        const std::vector<std::wstring> lines = Lines(text);
        // Each line is measured unwrapped and with ampersands counted as characters, because an
        // edit control shows them.
        for (const std::wstring& each : lines) EXPECT_LE(Measure(control, each, DT_SINGLELINE | DT_NOPREFIX).cx, room) << what;
        EXPECT_LE(static_cast<int>(lines.size()) * line, client.bottom) << what;
    } else if (_wcsicmp(name.c_str(), L"ComboBox") == 0) {
        EXPECT_GE(client.bottom, line) << what;
        // The low two bits hold the combo box's kind. CBS_DROPDOWNLIST has both set, so testing a
        // single bit would also match the other kinds.
        if ((style & 3) != CBS_DROPDOWNLIST) return; // the query box lists what the user typed
        const int arrow = GetSystemMetricsForDpi(SM_CXVSCROLL, dpi);
        const LRESULT count = SendMessageW(control, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            const LRESULT length = SendMessageW(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
            // The length leaves out the terminating null that CB_GETLBTEXT writes, hence one more
            // character here and the resize after the call.
            std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
            SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
            item.resize(static_cast<std::size_t>(length));
            // The drop-down arrow, as wide as a vertical scroll bar at this DPI, takes its share
            // of the client width.
            EXPECT_LE(Measure(control, item, DT_SINGLELINE | DT_NOPREFIX).cx + arrow + 4, client.right)
                << what << " item \"" << Narrow(item) << "\"";
        }
    }
}

// At each DPI: every control inside the client area and whole; then the access keys: unique, and each label's
// key moves the focus into the control after it.
void CheckDialog(HWND dialog, const std::string& where) {
    // With 96 last, the layout has to shrink back after growing, and the access keys below are
    // tried at 96 DPI.
    for (UINT dpi : {144u, 192u, 96u}) {
        RECT rect{};
        GetWindowRect(dialog, &rect);
        // Sent rather than posted, so the dialog's handler has returned before the client area and
        // the controls are read. The suggested rectangle is simply the one the dialog has now.
        SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&rect));
        const std::string at = where + " at " + std::to_string(dpi);
        RECT client{};
        GetClientRect(dialog, &client);
        for (HWND child : Children(dialog)) {
            if (!IsWindowVisible(child)) continue;
            if (GetParent(child) == dialog) {
                RECT r{};
                GetWindowRect(child, &r);
                // From screen to client coordinates, as two points. Right and bottom are exclusive
                // edges, so a control may end exactly at the client edge.
                MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
                EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
                    << at << " " << Narrow(test::TextOf(child)) << " lies outside the dialog";
            }
            ExpectWhole(child, dpi, at);
        }
    }
    std::map<wchar_t, std::wstring> keys;
    for (HWND child : Children(dialog)) {
        if (GetParent(child) != dialog || !ShowsPrefixes(child)) continue;
        const std::wstring text = test::TextOf(child);
        const wchar_t key = AccessKey(text);
        if (key == 0) continue;
        // emplace keeps the first entry when the key is taken, so the message can name the control
        // that had it first.
        EXPECT_TRUE(keys.emplace(key, text).second)
            << where << ": " << Narrow(text) << " has the key of " << Narrow(keys[key]);
        // A button answers to its own key; only a label hands the focus on.
        if (_wcsicmp(ClassOf(child).c_str(), L"Static") != 0) continue;
        HWND target = GetWindow(child, GW_HWNDNEXT);
        ASSERT_NE(target, nullptr) << where << ": nothing after " << Narrow(text);
        EXPECT_NE(GetWindowLongPtrW(target, GWL_STYLE) & WS_TABSTOP, 0) << where << ": " << Narrow(text);
        // WM_SYSCHAR with bit 29 set is what a letter typed with Alt held looks like. It goes to
        // IsDialogMessageW directly, as no real key is pressed; the letter is lower case, as typed
        // without Shift.
        MSG alt{GetFocus(), WM_SYSCHAR, static_cast<WPARAM>(std::towlower(key)), 0x20000000, 0, {}};
        IsDialogMessageW(dialog, &alt);
        HWND focus = GetFocus();
        // The focus may land in a part of the target, such as the edit inside a combo box.
        EXPECT_TRUE(focus == target || IsChild(target, focus)) << where << ": Alt+key of " << Narrow(text);
    }
}

class DialogLayoutTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so a window left by a broken-off language is destroyed and
    // its messages are handled before the next test. The language is global to the process and has
    // to be put back.
    void TearDown() override {
        app.reset();
        test::PumpPending();
        SetStringTableLanguage(L"system");
    }

    // Runs a dialog, checks it once it is ready, then closes it with Escape sent to the control with the focus.
    void Check(const wchar_t* className, const std::string& where, const std::function<void()>& open,
               const std::function<bool(HWND)>& ready = {}) {
        bool checked = false;
        // Must exist before open() is called: the expectations below need the dialog to have
        // appeared, been checked and closed by the time open() returns. The step returns false as
        // long as the dialog is missing or not ready.
        TimerScript script({
            [&] {
                HWND dialog = test::FindDialog(className);
                if (dialog == nullptr || (ready && !ready(dialog))) return false;
                CheckDialog(dialog, where);
                checked = true;
                // Posted, so that the key passes through the message loop that turns Escape into a
                // cancel; a sent message would go straight to the control. CheckDialog has moved
                // the focus, so the control is asked for now.
                PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
                return true;
            },
        });
        open();
        EXPECT_TRUE(checked) << where;
        EXPECT_FALSE(script.TimedOut()) << where << ": Escape left it open";
        EXPECT_EQ(test::FindDialog(className), nullptr) << where;
    }

    void Command(CommandId id) { SendMessageW(app->MainWindow(), WM_COMMAND, id, 0); }

    // Declared before the window, so that it is destroyed after it.
    test::TempDir dir;
    std::unique_ptr<AppWindow> app;
};

TEST_F(DialogLayoutTest, EveryDialogInEveryLanguageAtEachDpiShowsItsTextsWholeAndClosesOnEscape) {
    const std::wstring path = dir.File(L"data.bin");
    ASSERT_TRUE(test::WriteFileBytes(path, std::vector<std::uint8_t>(3000, 0x41)));
    for (const LanguageEntry& language : LanguageCatalog()) {
        const std::wstring tag = language.tag;
        const std::string name = Narrow(tag);
        // The string table and the settings file get the same tag, so the texts looked up here and
        // those of the window's dialogs belong to one language.
        SetStringTableLanguage(tag);
        const std::wstring settingsPath = dir.File(tag + L".settings.json");
        const std::string settingsText = "{\"language\": \"" + name + "\"}";
        ASSERT_TRUE(test::WriteFileBytes(settingsPath, std::vector<std::uint8_t>(settingsText.begin(), settingsText.end())));
        app = std::make_unique<AppWindow>();
        app->UseSettingsFile(settingsPath);
        ASSERT_TRUE(app->Initialize(GetModuleHandleW(nullptr), path));
        HWND main = app->MainWindow();

        Check(L"Zantor.SearchDialog", name + " find", [&] { Command(commands::ViewFind); });
        Check(L"Zantor.SearchDialog", name + " replace", [&] { Command(commands::ViewReplace); });
        Check(L"Zantor.PromptDialog", name + " go to", [&] { Command(commands::ViewGoTo); });
        Check(L"Zantor.FontDialog", name + " font", [&] { Command(commands::SettingsFont); });
        Check(L"Zantor.AboutDialog", name + " about", [&] { Command(commands::HelpAbout); });
        // The checksum dialog counts as ready only when its status control shows this text;
        // earlier, the layout would be checked against interim texts.
        const std::wstring done = LookupText("dialog.checksum.done");
        Check(L"Zantor.ChecksumDialog", name + " checksums", [&] { Command(commands::ToolsChecksums); },
              [&](HWND dialog) { return test::TextOf(GetDlgItem(dialog, 3202)) == done; });
        // Opened directly with the bookmark texts, so no bookmark has to exist.
        Check(L"Zantor.PromptDialog", name + " rename", [&] {
            PromptDialogTexts texts{LookupText("bookmark.rename"), LookupText("bookmark.name"), L"",
                                    LookupText("dialog.common.ok"), LookupText("dialog.common.cancel")};
            RunPromptDialog(main, nullptr, texts, LookupText("bookmark.name"));
        });
        Check(kChoiceDialogClassName, name + " save conflict", [&] {
            ChoiceDialogTexts texts;
            texts.title = LookupText("app.title");
            // Several paragraphs and a long path with few places to break make this the hard case
            // for wrapping.
            texts.message = LookupText("error.save_failed") + L"\r\n" + path + L"\r\n\r\n" +
                            LookupText("error.save_external_change") + L"\r\n\r\n" +
                            LookupText("confirm.save_conflict.explain");
            texts.buttons = {LookupText("confirm.save_conflict.overwrite"), LookupText("confirm.save_conflict.save_as"),
                             LookupText("dialog.common.cancel")};
            // Index 2 is the third button, Cancel.
            texts.cancelButton = texts.defaultButton = 2;
            RunChoiceDialog(main, nullptr, texts);
        });
        // The window goes before the next round changes the language and creates another one.
        app.reset();
        test::PumpPending();
    }
}

} // namespace
} // namespace ztr
