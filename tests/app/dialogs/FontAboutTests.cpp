/*
 * Drives the real font and about dialogs and checks what they hand back, together with the font
 * listing and family matching behind the font dialog. A dialog call returns only once its dialog
 * has ended, so each of those tests arms a TimerScript first; its step finds the dialog by class
 * name, works on it and posts the key that closes it. Steps store what they saw in locals of the
 * test, which are checked after the call returns. The listing tests skip themselves when the face
 * they rely on is not installed.
 */
#include "DialogDriver.h"
#include "OwnerWindow.h"

#include "app/dialogs/AboutDialog.h"
#include "app/dialogs/FontDialog.h"
#include "i18n/StringTable.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ztr {
namespace {

using test::FindDialog;
using test::TimerScript;

// Compares whole names without regard to case, so a family is not taken for another whose name
// merely begins the same way. An empty list gives false.
bool Listed(const std::vector<std::wstring>& names, const wchar_t* name) {
    return std::any_of(names.begin(), names.end(),
                       [name](const std::wstring& n) { return _wcsicmp(n.c_str(), name) == 0; });
}

TEST(FontDialog, ListsOnlyFixedPitchFacesSortedWithoutVerticalVariants) {
    const auto names = ListFixedPitchFonts();
    // Without this face the checks below could pass on an empty list and prove nothing.
    if (!Listed(names, L"DejaVu Sans Mono")) GTEST_SKIP() << "DejaVu Sans Mono is not installed for this Wine prefix";
    EXPECT_FALSE(Listed(names, L"DejaVu Sans"));
    EXPECT_FALSE(Listed(names, L"DejaVu Serif"));
    for (const auto& name : names) {
        EXPECT_FALSE(name.empty());
        // GDI puts an @ before the name of a face's vertical variant. Indexing an empty name is
        // still defined here: it yields the terminating zero.
        EXPECT_NE(name[0], L'@') << "vertical variant listed";
    }
    // Uses the same case-blind order as the lookup above; equal neighbours would still count as
    // sorted.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        return _wcsicmp(a.c_str(), b.c_str()) < 0;
    }));
}

// Mono faces with wide CJK glyphs count as fixed pitch when their Latin letters share one width.
TEST(FontDialog, ListsMonoFacesWithWideGlyphs) {
    const auto names = ListFixedPitchFonts();
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    wcscpy_s(query.lfFaceName, L"WenQuanYi Micro Hei Mono");
    bool installed = false;
    HDC dc = GetDC(nullptr);
    // The callback runs only if the named family exists, and its 0 stops the enumeration at the
    // first hit. It has to convert to a plain function pointer, so it captures nothing and reaches
    // the flag through the LPARAM.
    EnumFontFamiliesExW(
        dc, &query,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
            *reinterpret_cast<bool*>(found) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&installed), 0);
    ReleaseDC(nullptr, dc);
    if (!installed) GTEST_SKIP() << "WenQuanYi Micro Hei Mono is not installed for this Wine prefix";
    EXPECT_TRUE(Listed(names, L"WenQuanYi Micro Hei Mono"));
    // The family without Mono in its name must stay out even though its sibling is listed.
    EXPECT_FALSE(Listed(names, L"WenQuanYi Micro Hei"));
}

TEST(FontDialog, SelectsTheCurrentFamilyOrWhatItResolvesTo) {
    const std::vector<std::wstring> families{L"Alpha Mono", L"Beta Mono", L"DejaVu Sans Mono"};
    const auto none = [] { return std::wstring(); };
    EXPECT_EQ(FontFamilyIndex(families, L"alpha mono", none), 0);
    EXPECT_EQ(FontFamilyIndex(families, L"Beta Mono", none), 1);
    // Consolas is not among the families, so the resolver is asked; it answers DejaVu Sans Mono,
    // which sits at index 2.
    EXPECT_EQ(FontFamilyIndex(families, L"Consolas", [] { return std::wstring(L"DejaVu Sans Mono"); }), 2);
    // With neither the name nor a resolved one in the list, the first entry is chosen.
    EXPECT_EQ(FontFamilyIndex(families, L"Nowhere", none), 0);
    int resolved = 0;
    FontFamilyIndex(families, L"Beta Mono", [&] { return ++resolved, std::wstring(); });
    EXPECT_EQ(resolved, 0); // an exact match needs no font created
}

// Text of the selected entry of a combo box, or an empty string when nothing is selected, since
// CB_GETCURSEL then returns -1. CB_GETLBTEXT is given no buffer size, so entries must stay below
// 128 characters.
std::wstring Selected(HWND list) {
    wchar_t text[128] = {};
    const LRESULT index = SendMessageW(list, CB_GETCURSEL, 0, 0);
    if (index >= 0) SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

TEST(FontDialog, ShowsTheCurrentChoiceRoundsTheSizeAndKeepsItsLayoutWhenResized) {
    test::OwnerWindow owner;
    const std::vector<std::wstring> families{L"Alpha Mono", L"Beta Mono", L"Gamma Mono"};
    // The family differs in case from the list and the size lies between whole points, so the
    // result shows both being adjusted: Beta Mono and 12.
    FontChoice initial{L"beta mono", 11.5f, true, false};
    std::wstring familyShown;
    std::wstring sizeShown;
    RECT okBefore{}, listBefore{};
    RECT okAfterWiden{};
    RECT listAfterWiden{};
    RECT smallest{};
    RECT natural{};
    TimerScript script({
        [&] {
            HWND dialog = FindDialog(kFontDialogClassName);
            if (dialog == nullptr) return false;
            familyShown = Selected(GetDlgItem(dialog, kFontFamilyListId));
            sizeShown = Selected(GetDlgItem(dialog, kFontSizeListId));
            // Far wider, then far too small: the minimum tracking size, the size it opened with, holds.
            RECT window{};
            GetWindowRect(dialog, &window);
            natural = window;
            GetWindowRect(GetDlgItem(dialog, IDOK), &okBefore);
            GetWindowRect(GetDlgItem(dialog, kFontFamilyListId), &listBefore);
            // A RECT is passed as two points, turning screen into client coordinates, so the later
            // comparison does not depend on where the dialog stands.
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&okBefore), 2);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&listBefore), 2);
            // With 200 more pixels of width, the OK button must move right by 200 and the family
            // list must grow by 200.
            SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left + 200, window.bottom - window.top,
                         SWP_NOMOVE | SWP_NOZORDER);
            GetWindowRect(GetDlgItem(dialog, IDOK), &okAfterWiden);
            GetWindowRect(GetDlgItem(dialog, kFontFamilyListId), &listAfterWiden);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&okAfterWiden), 2);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&listAfterWiden), 2);
            MoveWindow(dialog, window.left, window.top, 100, 100, TRUE);
            GetWindowRect(dialog, &smallest);
            // Italic starts off and one click turns it on; bold is left alone and must come back
            // as it went in.
            SendMessageW(GetDlgItem(dialog, kFontItalicId), BM_CLICK, 0, 0);
            // Posted rather than sent, so the key passes through the dialog's message loop and the
            // step can return before the dialog closes.
            PostMessageW(GetDlgItem(dialog, kFontFamilyListId), WM_KEYDOWN, VK_RETURN, 0);
            return true;
        },
    });
    const auto choice = RunFontDialog(owner.Window(), nullptr, families, initial);
    EXPECT_FALSE(script.TimedOut());
    EXPECT_EQ(familyShown, L"Beta Mono");
    EXPECT_EQ(sizeShown, L"12");
    EXPECT_EQ(okAfterWiden.left, okBefore.left + 200);
    EXPECT_EQ(listAfterWiden.right - listAfterWiden.left, listBefore.right - listBefore.left + 200);
    EXPECT_EQ(smallest.right - smallest.left, natural.right - natural.left);
    EXPECT_EQ(smallest.bottom - smallest.top, natural.bottom - natural.top);
    // Stops the test here if there is no choice, as the lines below dereference it.
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->family, L"Beta Mono");
    EXPECT_EQ(choice->sizePoints, 12.0f);
    EXPECT_TRUE(choice->bold);
    EXPECT_TRUE(choice->italic);
}

TEST(FontDialog, EscapeCancels) {
    test::OwnerWindow owner;
    const std::vector<std::wstring> families{L"Alpha Mono"};
    TimerScript script({
        [&] {
            HWND dialog = FindDialog(kFontDialogClassName);
            if (dialog == nullptr) return false;
            PostMessageW(GetDlgItem(dialog, kFontFamilyListId), WM_KEYDOWN, VK_ESCAPE, 0);
            return true;
        },
    });
    // The initial family is not in the list, yet Escape still yields no choice instead of a
    // fallback entry.
    EXPECT_FALSE(RunFontDialog(owner.Window(), nullptr, families, FontChoice{L"Other", 30.0f}).has_value());
    EXPECT_FALSE(script.TimedOut());
}

// Enter on Close and Escape anywhere in the box both end it.
TEST(AboutDialog, EnterOnCloseAndEscapeEndIt) {
    test::OwnerWindow owner;
    std::wstring version;
    {
        // The script lives in its own block, so it is gone before the second dialog gets one of
        // its own.
        TimerScript script({
            [&] {
                HWND dialog = FindDialog(kAboutDialogClassName);
                if (dialog == nullptr) return false;
                version = test::TextOf(GetDlgItem(dialog, 3202));
                PostMessageW(GetDlgItem(dialog, IDOK), WM_KEYDOWN, VK_RETURN, 0);
                return true;
            },
        });
        ShowAboutDialog(owner.Window(), nullptr);
        EXPECT_FALSE(script.TimedOut());
    }
    {
        TimerScript script({
            [&] {
                HWND dialog = FindDialog(kAboutDialogClassName);
                if (dialog == nullptr) return false;
                // The key goes to the licence control this time, to show that Escape does not
                // depend on the Close button having the focus.
                PostMessageW(GetDlgItem(dialog, kAboutLicenseId), WM_KEYDOWN, VK_ESCAPE, 0);
                return true;
            },
        });
        ShowAboutDialog(owner.Window(), nullptr);
        EXPECT_FALSE(script.TimedOut());
    }
    EXPECT_EQ(version, LookupText("about.version_label") + L" v2.05");
    EXPECT_EQ(FindDialog(kAboutDialogClassName), nullptr);
    // A modal dialog disables its owner while it is up, so the owner must be usable again
    // afterwards.
    EXPECT_TRUE(IsWindowEnabled(owner.Window()));
}

} // namespace
} // namespace ztr
