/*
 * Shows a modal box with the program's icon, name, version, home page link and licence text.
 * ShowAboutDialog keeps the state on its stack while the box runs; OnCreate prepares the font and
 * creates the controls with zero size, and Layout later measures their texts and places them.
 * Clicks on the link and the closing commands meet in OnCommand. The link is a plain static
 * control, so its colour and hand cursor are supplied by the handlers here.
 */
#include "app/dialogs/AboutDialog.h"

#include "app/AppResources.h"
#include "base/LazyShell32.h"
#include "ui/ModalDialog.h"
#include "i18n/StringTable.h"
#include "settings/AppSettings.h"

#include <algorithm>
#include <string>

namespace ztr {
namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
// A COLORREF is laid out as 0x00BBGGRR, so this is red 0, green 0x66, blue 0xCC.
constexpr COLORREF kLinkColour = 0x00CC6600;

constexpr wchar_t kLicenseText[] =
    L"Copyright (c) The Zantor developers\r\n"
    L"\r\n"
    L"Permission is hereby granted, free of charge, to any person obtaining a copy of this software and "
    L"associated documentation files (the \"Software\"), to deal in the Software without restriction, including "
    L"without limitation the rights to use, copy, modify, merge, publish, distribute, sublicense, and/or sell "
    L"copies of the Software, and to permit persons to whom the Software is furnished to do so, subject to the "
    L"following conditions:\r\n"
    L"\r\n"
    L"The above copyright notice and this permission notice shall be included in all copies or substantial "
    L"portions of the Software.\r\n"
    L"\r\n"
    L"THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT "
    L"LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO "
    L"EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER "
    L"IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE "
    L"USE OR OTHER DEALINGS IN THE SOFTWARE.";

constexpr int kIconId = 3200;
constexpr int kProductId = 3201;
constexpr int kVersionId = 3202;
constexpr int kTaglineId = 3203;
constexpr int kHomePageLabelId = 3204;
constexpr int kLicenseHeadingId = 3206;

// The window handles stay null until CreateControls fills them. OnControlColour and OnSetCursor
// recognise the link by comparing handles with link.
struct AboutState : DialogWindow<AboutState> {
    HINSTANCE instance = nullptr;
    HWND link = nullptr;
    HWND close = nullptr;

    bool OnCreate();
    bool OnCommand(UINT id, UINT code, HWND control);
    void OnClose();
    LRESULT OnControlColour(HDC dc, HWND control) const;
    bool OnSetCursor(HWND over, UINT hitTest) const;
    void OnDpiChanged(UINT newDpi);
    SIZE Layout();
};

// The program's icon at 64 pixels for the dialog's DPI; no control when it cannot be loaded.
void ShowIcon(HWND window, const AboutState& state) {
    HINSTANCE instance = state.instance != nullptr ? state.instance : GetModuleHandleW(nullptr);
    const int size = state.Units().Pixels(64);
    // LR_SHARED leaves the icon to the system, so it must not be destroyed here.
    HANDLE icon = LoadImageW(instance, MAKEINTRESOURCEW(IDI_ZANTOR_APP), IMAGE_ICON, size, size, LR_SHARED);
    if (icon == nullptr) return;
    HWND control = GetDlgItem(window, kIconId);
    // The control is created on the first successful load and reused on later calls, such as after
    // a DPI change.
    if (control == nullptr) control = CreateDialogChild(window, 0, L"STATIC", L"", SS_ICON, 0, 0, 0, 0, kIconId);
    SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

void AboutState::OnDpiChanged(UINT newDpi) {
    // The base class handles the new DPI first, because ShowIcon takes the icon's size from
    // Units().
    DialogWindow<AboutState>::OnDpiChanged(newDpi);
    ShowIcon(window, *this);
}

void CreateControls(HWND window, AboutState& state) {
    ShowIcon(window, state);
    // SS_NOPREFIX shows an ampersand as it is instead of underlining the next letter.
    CreateDialogChild(window, 0, L"STATIC", L"Binary Editor Zantor", SS_NOPREFIX, 0, 0, 0, 0, kProductId);
    CreateDialogChild(window, 0, L"STATIC", LookupText("about.version_label") + L" " + kAppVersion, SS_NOPREFIX, 0, 0,
                      0, 0, kVersionId);
    CreateDialogChild(window, 0, L"STATIC", LookupText("about.tagline"), SS_NOPREFIX, 0, 0, 0, 0, kTaglineId);
    CreateDialogChild(window, 0, L"STATIC", LookupText("about.homepage_label"), SS_NOPREFIX, 0, 0, 0, 0,
                      kHomePageLabelId);
    // SS_NOTIFY makes a static control report clicks to its parent; without it the link would not
    // react to the mouse.
    state.link = CreateDialogChild(window, 0, L"STATIC", kHomePageAddress, WS_TABSTOP | SS_NOTIFY | SS_NOPREFIX, 0, 0,
                                   0, 0, kAboutLinkId);
    CreateDialogChild(window, 0, L"STATIC", LookupText("about.license_heading"), SS_NOPREFIX, 0, 0, 0, 0,
                      kLicenseHeadingId);
    HWND license = CreateDialogChild(window, WS_EX_CLIENTEDGE, L"EDIT", kLicenseText,
                                     WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 0, 0, 0, 0,
                                     kAboutLicenseId);
    state.close = CreateDialogChild(window, 0, L"BUTTON", LookupText("dialog.common.close"),
                                    WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0, IDOK);
    // Arranging comes after all controls exist, since Layout measures the texts they hold.
    state.Arrange();
    // Leaves the caret at the start with nothing selected.
    SendMessageW(license, EM_SETSEL, 0, 0);
    SetFocus(state.close);
}

std::wstring TextOf(HWND control) {
    // One character more than the length makes room for the terminator that GetWindowTextW writes.
    // The second resize cuts the string to the count really copied, which can be smaller than the
    // announced length.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The icon beside the three lines about the program; below them the home page, the licence and Close.
SIZE AboutState::Layout() {
    const DialogUnits& u = Units();
    const HFONT font = Font();
    const int margin = u.X(kDialogMargin), top = u.Y(kDialogMargin);
    // With a margin of 10 and an icon of 64 pixels the texts start at 84. That room is kept even
    // when there is no icon.
    const int icon = u.Pixels(64), textLeft = margin + icon + margin;
    const int line = u.Y(kDialogLabelHeight) + u.Y(2);
    // The box is at least 300 horizontal units wide, and a longer text widens it. The first three
    // texts also have to clear the icon, the others only the two margins.
    int width = u.X(300);
    for (int id : {kProductId, kVersionId, kTaglineId})
        width = std::max<int>(width, textLeft + DialogTextSize(font, TextOf(GetDlgItem(window, id)), false).cx + margin);
    for (int id : {kHomePageLabelId, kAboutLinkId, kLicenseHeadingId})
        width = std::max<int>(width, 2 * margin + DialogTextSize(font, TextOf(GetDlgItem(window, id)), false).cx);
    const int inner = width - 2 * margin;
    if (HWND iconControl = GetDlgItem(window, kIconId)) MoveWindow(iconControl, margin, top, icon, icon, TRUE);
    int y = top;
    for (int id : {kProductId, kVersionId, kTaglineId}) {
        MoveWindow(GetDlgItem(window, id), textLeft, y, width - textLeft - margin, line, TRUE);
        y += line + u.Y(3);
    }
    // Continues below whichever is taller, the icon or the three lines, so neither runs into the
    // home page label.
    y = std::max(y, top + icon) + u.Y(kDialogGap);
    for (int id : {kHomePageLabelId, kAboutLinkId}) {
        MoveWindow(GetDlgItem(window, id), margin, y, inner, line, TRUE);
        y += line;
    }
    y += u.Y(kDialogGap);
    MoveWindow(GetDlgItem(window, kLicenseHeadingId), margin, y, inner, line, TRUE);
    y += line;
    MoveWindow(GetDlgItem(window, kAboutLicenseId), margin, y, inner, u.Y(120), TRUE);
    y += u.Y(120) + u.Y(kDialogMargin);
    const int closeWidth = DialogButtonWidth(u, font, TextOf(close));
    MoveWindow(close, width - margin - closeWidth, y, closeWidth, u.Y(kDialogButtonHeight), TRUE);
    // The height ends with a bottom margin equal to the top one.
    return SIZE{width, y + u.Y(kDialogButtonHeight) + top};
}

bool AboutState::OnCreate() {
    PrepareFont();
    CreateControls(window, *this);
    return true;
}

bool AboutState::OnCommand(UINT id, UINT, HWND) {
    if (id == kAboutLinkId) {
        if (const auto shellExecute = Shell32().shellExecute)
            shellExecute(window, L"open", kHomePageAddress, nullptr, nullptr, SW_SHOWNORMAL);
        // The command counts as handled even when the shell function is not available; then
        // nothing opens.
        return true;
    }
    // Close, Enter and Escape (the Cancel id) end the box.
    if (id != IDOK && id != IDCANCEL) return false;
    OnClose();
    return true;
}

void AboutState::OnClose() {
    // DestroyWindow sends its messages before it returns, so done is already set when they arrive.
    done = true;
    DestroyWindow(window);
}

LRESULT AboutState::OnControlColour(HDC dc, HWND control) const {
    if (control != link) return ControlOnWindowBackground(dc);
    SetTextColor(dc, kLinkColour);
    // Keeps the text from painting its own background over the brush returned below. That is a
    // system brush, which must not be deleted.
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}

bool AboutState::OnSetCursor(HWND over, UINT) const {
    // False leaves the cursor of everything but the link to the default handling.
    if (over != link) return false;
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    return true;
}

} // namespace

void ShowAboutDialog(HWND owner, HINSTANCE instance) {
    AboutState state;
    state.instance = instance;
    state.RunModal({kAboutDialogClassName, kStyle, kExStyle}, owner, instance, LookupText("dialog.about.title"));
}

} // namespace ztr
