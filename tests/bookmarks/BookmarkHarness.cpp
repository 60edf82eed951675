/*
 * Sets up a main window, menu, hex view and scratch document around a bookmark controller, then
 * lets tests act through the view and the list and read back what the list shows. The constructor
 * stops at the first step that fails and leaves the main window null, which Ok reports. Helpers
 * that change something pump the message queue before they return, so tests see the settled state.
 */
#include "BookmarkHarness.h"

#include "MessagePump.h"

#include <commctrl.h>

namespace ztr::test {

namespace {
constexpr wchar_t kMainClass[] = L"ZantorTest.BookmarkMain";
constexpr UINT kListCommandId = 1047;
} // namespace

LRESULT CALLBACK BookmarkHarness::MainProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Null until WM_NCCREATE has stored the pointer; a top-level window receives WM_GETMINMAXINFO
    // even before that.
    auto* self = reinterpret_cast<BookmarkHarness*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // The main window's layout places the list window on every move and resize.
    if (self != nullptr && (message == WM_MOVE || message == WM_SIZE)) self->bookmarks.PlaceBookmarkWindow();
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

BookmarkHarness::BookmarkHarness(std::uint64_t documentSize) {
    const std::wstring path = dir.File(L"data.bin");
    // On failure no window has been created yet, so the destructor has none to destroy.
    if (!WriteFileBytes(path, RandomBytes(static_cast<std::size_t>(documentSize), 11)) || !document.Open(path)) return;

    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &BookmarkHarness::MainProcedure;
    wc.hInstance = instance;
    wc.lpszClassName = kMainClass;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassExW(&wc);

    HMENU bar = CreateMenu();
    // Four popups, because BookmarkMenu takes the one at position 3; the first three only fill the
    // places before it.
    for (int i = 0; i < 4; ++i) {
        HMENU popup = CreatePopupMenu();
        if (i == 3) {
            AppendMenuW(popup, MF_STRING, 1046, L"Add");
            AppendMenuW(popup, MF_STRING, kListCommandId, L"List");
            AppendMenuW(popup, MF_STRING, 1048, L"Clear");
        } else {
            AppendMenuW(popup, MF_STRING, 9000 + i, L"Item");
        }
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), L"Menu");
    }
    main = CreateWindowExW(0, kMainClass, L"bookmark test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 40, 720, 420, nullptr,
                           bar, instance, this);
    if (main == nullptr) {
        // A window owns its menu only once it exists, so here the menu must be freed by hand,
        // which frees its popups too.
        DestroyMenu(bar);
        return;
    }
    RECT client{};
    GetClientRect(main, &client);
    if (!view.Create(main, instance, 0, 0, client.right, client.bottom, 100)) {
        DestroyWindow(main);
        // Cleared so that Ok is false and the destructor does not destroy the window a second
        // time.
        main = nullptr;
        return;
    }
    view.SetDocument(&document);
    view.SetBookmarks(bookmarks.Items());

    BookmarkHost host;
    host.mainWindow = main;
    host.instance = instance;
    host.view = &view;
    host.document = &document;
    // Reads the member on each call, so a test can switch busy on or off after construction.
    host.busy = [this] { return busy; };
    // As the main window does: the owner keeps its menu in step with what it is told.
    host.shownChanged = [this](bool shown) {
        CheckMenuItem(BookmarkMenu(), kListCommandId, MF_BYCOMMAND | (shown ? MF_CHECKED : MF_UNCHECKED));
    };
    bookmarks.SetHost(std::move(host));

    SetForegroundWindow(main);
    SetFocus(view.Window());
    Pump();
}

BookmarkHarness::~BookmarkHarness() {
    // The list window goes first, while the main window and the menu used by the shownChanged
    // callback still exist.
    bookmarks.DestroyBookmarkWindow();
    if (main != nullptr) DestroyWindow(main);
    Pump();
}

bool BookmarkHarness::ListChecked() const {
    return (GetMenuState(BookmarkMenu(), kListCommandId, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

void BookmarkHarness::Pump() {
    PumpOptions options;
    options.skipPaint = true;
    PumpPending(options);
}

void BookmarkHarness::AddFromSelection(std::uint64_t first, std::uint64_t last) {
    view.SelectRange(first, last);
    bookmarks.AddBookmarkFromView();
    Pump();
}

void BookmarkHarness::AddAtCaret(std::uint64_t offset) {
    view.SetCaret(offset, false);
    bookmarks.AddBookmarkFromView();
    Pump();
}

std::wstring BookmarkHarness::CellText(int row, int column) const {
    // The question mark stays if the list view writes nothing, which tells a failed read from an
    // empty cell.
    wchar_t buffer[256] = L"?";
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 256;
    SendMessageW(bookmarks.ListView(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer;
}

std::wstring BookmarkHarness::HeaderText(int column) const {
    wchar_t buffer[256] = L"";
    LVCOLUMNW info{};
    info.mask = LVCF_TEXT;
    info.pszText = buffer;
    info.cchTextMax = 256;
    SendMessageW(bookmarks.ListView(), LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info));
    return buffer;
}

int BookmarkHarness::RowCount() const {
    return static_cast<int>(SendMessageW(bookmarks.ListView(), LVM_GETITEMCOUNT, 0, 0));
}

void BookmarkHarness::KeyInList(UINT virtualKey) {
    // Sent straight to the list, so it is handled before the call returns and no WM_CHAR is
    // generated. The 1 is the repeat count.
    SendMessageW(bookmarks.ListView(), WM_KEYDOWN, virtualKey, 1);
    Pump();
}

} // namespace ztr::test
