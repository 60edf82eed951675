// Drives a running Zantor from a second Wine process for the screenshot scripts:
//   ztr-drive command ID          WM_COMMAND ID to the main window
//   ztr-drive app N [W]           WM_APP + N (wParam W) to the main window
//   ztr-drive menu I              opens top-level menu I of the main window (wraps around)
//   ztr-drive key CLASS VK        WM_KEYDOWN/WM_KEYUP VK to the first child of the window of class CLASS
//   ztr-drive post CLASS ID       WM_COMMAND ID to the visible window of class CLASS
//   ztr-drive open PATH           types PATH into the open file dialog and confirms it
//   ztr-drive type CLASS TEXT     puts TEXT into the first edit box of the window of class CLASS and confirms it
//   ztr-drive chars TEXT          WM_CHAR for each character of TEXT to the hex view
//   ztr-drive close               cancels the foremost dialog or menu of the program
//   ztr-drive shut CLASS          WM_CLOSE to the visible window of class CLASS
//   ztr-drive rect                prints "x y w h" around all visible windows of the program
//   ztr-drive above               prints "x y w h" of each visible window above the main window
//   ztr-drive children            prints "x y w h class" of each visible child window of the program
//   ztr-drive redraw              repaints every visible window of the program
//   ztr-drive apart               prints "class x y w h" of each visible window of the program and every pair
//                                 whose rectangles intersect; exits 1 when one does
//   ztr-drive replace-all F R [insert]
//                                 Replace All of the hex bytes F by the hex bytes R through the replace dialog,
//                                 editing allowed (and insert mode on with "insert"); waits up to ten minutes for
//                                 its count, prints it and closes the dialog
// Exits 0 on success, 1 when the window it needs is not there.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

HWND MainWindow() { return FindWindowW(L"Zantor.MainWindow", nullptr); }

DWORD ProgramProcess() {
    DWORD pid = 0;
    if (HWND main = MainWindow()) GetWindowThreadProcessId(main, &pid);
    return pid;
}

std::vector<HWND> ProgramWindows() {
    struct Context {
        DWORD pid;
        std::vector<HWND> found;
    } context{ProgramProcess(), {}};
    EnumWindows(
        [](HWND hwnd, LPARAM lParam) -> BOOL {
            auto& c = *reinterpret_cast<Context*>(lParam);
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            if (pid == c.pid && IsWindowVisible(hwnd)) c.found.push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&context));
    return context.found;
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    return name;
}

HWND VisibleOfClass(const wchar_t* className) {
    for (HWND hwnd : ProgramWindows())
        if (ClassOf(hwnd) == className) return hwnd;
    return nullptr;
}

// Waits up to two seconds for a window; dialogs appear a little after the command.
template <class F>
HWND WaitFor(F find) {
    for (int i = 0; i < 40; ++i) {
        if (HWND hwnd = find()) return hwnd;
        Sleep(50);
    }
    return nullptr;
}

HWND FirstEdit(HWND parent) {
    HWND found = nullptr;
    EnumChildWindows(
        parent,
        [](HWND hwnd, LPARAM lParam) -> BOOL {
            if (ClassOf(hwnd) == L"Edit" && IsWindowVisible(hwnd)) {
                *reinterpret_cast<HWND*>(lParam) = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Labels carry no mnemonics and another process cannot read the menu under Wine: the menu bar by
// keyboard, then right arrows to item index and down to open it.
int OpenMenu(int index) {
    HWND main = MainWindow();
    if (main == nullptr || index < 0) return 1;
    PostMessageW(main, WM_SYSCOMMAND, SC_KEYMENU, 0);
    Sleep(300);
    for (int i = 0; i < index; ++i) {
        PostMessageW(main, WM_KEYDOWN, VK_RIGHT, 1);
        PostMessageW(main, WM_KEYUP, VK_RIGHT, 0xC0000001);
    }
    PostMessageW(main, WM_KEYDOWN, VK_DOWN, 1);
    PostMessageW(main, WM_KEYUP, VK_DOWN, 0xC0000001);
    return WaitFor([] { return VisibleOfClass(L"#32768"); }) ? 0 : 1;
}

int OpenFile(const wchar_t* path) {
    HWND dialog = WaitFor([] { return VisibleOfClass(L"#32770"); });
    if (dialog == nullptr) return 1;
    HWND edit = WaitFor([dialog] { return FirstEdit(dialog); });
    if (edit == nullptr) return 1;
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    return 0;
}

int CloseForemost() {
    if (VisibleOfClass(L"#32768")) {
        // The menu loop reads keys from the thread's queue: one Escape closes the popup, one the bar.
        for (int i = 0; i < 2; ++i) {
            PostMessageW(MainWindow(), WM_KEYDOWN, VK_ESCAPE, 1);
            PostMessageW(MainWindow(), WM_KEYUP, VK_ESCAPE, 0xC0000001);
        }
        return 0;
    }
    for (HWND hwnd : ProgramWindows()) {
        if (GetWindow(hwnd, GW_OWNER) != nullptr && IsWindowEnabled(hwnd) && hwnd != MainWindow()) {
            const std::wstring name = ClassOf(hwnd);
            if (name == L"Zantor.Bookmarks" || name == L"Zantor.StructViewWindow" ||
                name.find(L"Inspector") != std::wstring::npos)
                continue;
            PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
            return 0;
        }
    }
    return 1;
}

int PrintRect() {
    RECT all{};
    bool any = false;
    for (HWND hwnd : ProgramWindows()) {
        RECT r;
        GetWindowRect(hwnd, &r);
        if (r.right - r.left <= 1 || r.bottom - r.top <= 1) continue;
        if (!any)
            all = r;
        else
            UnionRect(&all, &all, &r);
        any = true;
    }
    if (!any) return 1;
    std::printf("%ld %ld %ld %ld\n", all.left, all.top, all.right - all.left, all.bottom - all.top);
    return 0;
}

int CheckApart() {
    std::vector<std::pair<std::wstring, RECT>> windows;
    for (HWND hwnd : ProgramWindows()) {
        RECT r;
        GetWindowRect(hwnd, &r);
        if (r.right - r.left <= 1 || r.bottom - r.top <= 1) continue;
        windows.emplace_back(ClassOf(hwnd), r);
        std::printf("%ls %ld %ld %ld %ld\n", ClassOf(hwnd).c_str(), r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    int result = 0;
    for (std::size_t i = 0; i < windows.size(); ++i)
        for (std::size_t j = i + 1; j < windows.size(); ++j) {
            RECT both;
            if (!IntersectRect(&both, &windows[i].second, &windows[j].second)) continue;
            std::printf("intersect: %ls and %ls\n", windows[i].first.c_str(), windows[j].first.c_str());
            result = 1;
        }
    return result;
}

int PrintChildren() {
    for (HWND top : ProgramWindows()) {
        EnumChildWindows(
            top,
            [](HWND hwnd, LPARAM) -> BOOL {
                if (!IsWindowVisible(hwnd)) return TRUE;
                RECT r;
                GetClientRect(hwnd, &r);
                POINT origin{0, 0};
                ClientToScreen(hwnd, &origin);
                std::printf("%ld %ld %ld %ld %ls\n", origin.x, origin.y, r.right, r.bottom, ClassOf(hwnd).c_str());
                return TRUE;
            },
            0);
        // A top-level window that Direct2D draws into is reported as well.
        RECT r;
        GetClientRect(top, &r);
        POINT origin{0, 0};
        ClientToScreen(top, &origin);
        std::printf("%ld %ld %ld %ld %ls\n", origin.x, origin.y, r.right, r.bottom, ClassOf(top).c_str());
    }
    return 0;
}

void SetChecked(HWND dialog, int id, bool on) {
    HWND box = GetDlgItem(dialog, id);
    const bool checked = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (box != nullptr && checked != on) SendMessageW(box, BM_CLICK, 0, 0);
}

void ChooseKind(HWND dialog, int id, int item) {
    HWND box = GetDlgItem(dialog, id);
    SendMessageW(box, CB_SETCURSEL, item, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
}

// The replace dialog's controls, as its source names them; its kind boxes list hex bytes first.
int ReplaceAll(HWND main, const wchar_t* find, const wchar_t* replacement, bool insert) {
    constexpr int kTypeBox = 3102, kQueryBox = 3104, kNote = 3108, kReplaceTypeBox = 3109, kReplaceBox = 3110,
                  kReplaceAll = 3112, kAllowEditing = 3114, kInsertMode = 3115, kViewReplace = 1065;
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(kViewReplace, 0), 0);
    HWND dialog = WaitFor([] { return VisibleOfClass(L"Zantor.SearchDialog"); });
    if (dialog == nullptr) return 1;
    ChooseKind(dialog, kTypeBox, 0);
    SetWindowTextW(GetDlgItem(dialog, kQueryBox), find);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kQueryBox, CBN_EDITCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, kQueryBox)));
    ChooseKind(dialog, kReplaceTypeBox, 0);
    SetWindowTextW(GetDlgItem(dialog, kReplaceBox), replacement);
    SetChecked(dialog, kAllowEditing, true);
    SetChecked(dialog, kInsertMode, insert);
    SetWindowTextW(GetDlgItem(dialog, kNote), L"");
    PostMessageW(GetDlgItem(dialog, kReplaceAll), BM_CLICK, 0, 0);
    wchar_t note[256] = {};
    for (int i = 0; i < 6000 && note[0] == L'\0'; ++i) {
        Sleep(100);
        GetWindowTextW(GetDlgItem(dialog, kNote), note, 256);
    }
    std::wprintf(L"%ls\n", note);
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    return note[0] != L'\0' ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const std::wstring verb = argv[1];
    HWND main = WaitFor(MainWindow);
    if (main == nullptr) return 1;
    if (verb == L"command" && argc > 2) {
        return PostMessageW(main, WM_COMMAND, MAKEWPARAM(_wtoi(argv[2]), 0), 0) ? 0 : 1;
    }
    if (verb == L"app" && argc > 2) {
        const WPARAM w = argc > 3 ? static_cast<WPARAM>(_wtoi(argv[3])) : 0;
        return PostMessageW(main, WM_APP + _wtoi(argv[2]), w, 0) ? 0 : 1;
    }
    if (verb == L"menu" && argc > 2) return OpenMenu(_wtoi(argv[2]));
    if (verb == L"key" && argc > 3) {
        const std::wstring name = argv[2];
        HWND window = WaitFor([&name] { return VisibleOfClass(name.c_str()); });
        if (window == nullptr) return 1;
        HWND target = GetWindow(window, GW_CHILD);
        if (target == nullptr) target = window;
        SetFocus(target);
        PostMessageW(target, WM_KEYDOWN, _wtoi(argv[3]), 1);
        PostMessageW(target, WM_KEYUP, _wtoi(argv[3]), 0xC0000001);
        return 0;
    }
    if (verb == L"post" && argc > 3) {
        const std::wstring name = argv[2];
        HWND window = WaitFor([&name] { return VisibleOfClass(name.c_str()); });
        if (window == nullptr) return 1;
        return PostMessageW(window, WM_COMMAND, MAKEWPARAM(_wtoi(argv[3]), 0), 0) ? 0 : 1;
    }
    if (verb == L"open" && argc > 2) return OpenFile(argv[2]);
    if (verb == L"type" && argc > 3) {
        const std::wstring name = argv[2];
        HWND window = WaitFor([&name] { return VisibleOfClass(name.c_str()); });
        if (window == nullptr) return 1;
        HWND edit = WaitFor([window] { return FirstEdit(window); });
        if (edit == nullptr) return 1;
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[3]));
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return 0;
    }
    if (verb == L"chars" && argc > 2) {
        HWND view = FindWindowExW(main, nullptr, L"Zantor.HexView", nullptr);
        if (view == nullptr) return 1;
        for (const wchar_t* c = argv[2]; *c != L'\0'; ++c) PostMessageW(view, WM_CHAR, *c, 1);
        return 0;
    }
    if (verb == L"replace-all" && argc > 3)
        return ReplaceAll(main, argv[2], argv[3], argc > 4 && std::wstring(argv[4]) == L"insert");
    if (verb == L"close") return CloseForemost();
    if (verb == L"shut" && argc > 2) {
        HWND window = VisibleOfClass(argv[2]);
        return window != nullptr && PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    if (verb == L"redraw") {
        for (HWND hwnd : ProgramWindows())
            RedrawWindow(hwnd, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        return 0;
    }
    if (verb == L"rect") return PrintRect();
    if (verb == L"above") {
        // Z-order, topmost first: everything before the main window covers it.
        for (HWND hwnd : ProgramWindows()) {
            if (hwnd == main) break;
            RECT r;
            GetWindowRect(hwnd, &r);
            if (r.right - r.left > 1 && r.bottom - r.top > 1)
                std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
        }
        return 0;
    }
    if (verb == L"list") {
        EnumWindows(
            [](HWND hwnd, LPARAM) -> BOOL {
                DWORD pid = 0;
                GetWindowThreadProcessId(hwnd, &pid);
                RECT r;
                GetWindowRect(hwnd, &r);
                std::printf("%p pid %lu vis %d %ls %ld %ld %ld %ld\n", (void*)hwnd, pid, IsWindowVisible(hwnd),
                            ClassOf(hwnd).c_str(), r.left, r.top, r.right, r.bottom);
                return TRUE;
            },
            0);
        return 0;
    }
    if (verb == L"children") return PrintChildren();
    if (verb == L"apart") return CheckApart();
    return 2;
}
