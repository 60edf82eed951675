#include "app/dialogs/AboutDialog.h"

#include "app/AppResources.h"
#include "ui/DialogFont.h"
#include "ui/ModalDialog.h"
#include "i18n/StringTable.h"
#include "settings/AppSettings.h"

#include <shellapi.h>

#include <algorithm>
#include <string>

namespace ztr {
namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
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

struct AboutState : DialogWindow<AboutState> {
    HINSTANCE instance = nullptr;
    HWND link = nullptr;

    bool OnCreate();
    bool OnCommand(UINT id, UINT code, HWND control);
    void OnClose();
    LRESULT OnControlColour(HDC dc, HWND control) const;
    bool OnSetCursor(HWND over, UINT hitTest) const;
};

void CreateControls(HWND window, AboutState& state) {
    HINSTANCE instance = state.instance != nullptr ? state.instance : GetModuleHandleW(nullptr);
    if (HANDLE icon = LoadImageW(instance, MAKEINTRESOURCEW(IDI_ZANTOR_APP), IMAGE_ICON, 64, 64, LR_SHARED)) {
        HWND iconControl = CreateDialogChild(window, 0, L"STATIC", L"", SS_ICON, 12, 12, 64, 64, -1);
        SendMessageW(iconControl, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        MoveWindow(iconControl, 12, 12, 64, 64, FALSE);
    }
    CreateDialogChild(window, 0, L"STATIC", L"Binary Editor Zantor", 0, 88, 12, 420, 22, 3201);
    CreateDialogChild(window, 0, L"STATIC", LookupText("about.version_label") + L" " + kAppVersion, 0, 88, 38, 420, 22,
                      3202);
    CreateDialogChild(window, 0, L"STATIC", LookupText("about.tagline"), 0, 88, 64, 420, 22, 3203);
    CreateDialogChild(window, 0, L"STATIC", LookupText("about.homepage_label"), 0, 12, 94, 496, 22, 3204);
    state.link = CreateDialogChild(window, 0, L"STATIC", kHomePageAddress, WS_TABSTOP | SS_NOTIFY, 12, 120, 496, 24,
                                   kAboutLinkId);
    CreateDialogChild(window, 0, L"STATIC", LookupText("about.license_heading"), 0, 12, 152, 496, 22, 3206);
    HWND license =
        CreateDialogChild(window, WS_EX_CLIENTEDGE, L"EDIT", kLicenseText,
                          WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 12, 176, 496, 220, kAboutLicenseId);
    const std::wstring closeText = LookupText("dialog.common.close");
    const int closeWidth = std::max(DialogTextWidth(window, closeText) + 36, 96);
    HWND close = CreateDialogChild(window, 0, L"BUTTON", closeText, WS_TABSTOP | BS_DEFPUSHBUTTON, 508 - closeWidth,
                                   406, closeWidth, 28, IDOK);
    ApplyDialogFont(window);
    SendMessageW(license, EM_SETSEL, 0, 0);
    SetFocus(close);
}

bool AboutState::OnCreate() {
    CreateControls(window, *this);
    return true;
}

bool AboutState::OnCommand(UINT id, UINT, HWND) {
    if (id == kAboutLinkId) {
        ShellExecuteW(window, L"open", kHomePageAddress, nullptr, nullptr, SW_SHOWNORMAL);
        return true;
    }
    // Only Close ends the box: Escape (the Cancel id) leaves it open.
    if (id != IDOK) return false;
    OnClose();
    return true;
}

void AboutState::OnClose() {
    done = true;
    DestroyWindow(window);
}

LRESULT AboutState::OnControlColour(HDC dc, HWND control) const {
    if (control != link) return ControlOnWindowBackground(dc);
    SetTextColor(dc, kLinkColour);
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}

bool AboutState::OnSetCursor(HWND over, UINT) const {
    if (over != link) return false;
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    return true;
}

} // namespace

void ShowAboutDialog(HWND owner, HINSTANCE instance) {
    AboutState state;
    state.instance = instance;
    state.RunModal({kAboutDialogClassName, kStyle, kExStyle}, owner, instance, LookupText("dialog.about.title"),
                   SIZE{520, 460});
}

} // namespace ztr
