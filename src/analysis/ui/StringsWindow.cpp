#include "analysis/ui/StringsWindow.h"

#include "base/DpiScaling.h"
#include "i18n/NumberFormat.h"
#include "i18n/StringTable.h"
#include "ui/ClipboardText.h"
#include "ui/DialogFont.h"
#include "ui/ListPanel.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace ztr {
namespace {

// The window's controls by their ids.
enum ControlId : int { kListId = 1, kFilterId = 2, kCopyId = 3, kCancelId = 4 };
constexpr int kProgramIconId = 101;
constexpr int kColumnCount = 3;
constexpr UINT_PTR kRetryTimer = 1;
constexpr UINT kRetryMs = 50;
constexpr int kColumnWidths[kColumnCount] = {100, 80, 360};
const char* const kColumnKeys[kColumnCount] = {"strings.offset", "strings.encoding", "strings.text"};

wchar_t Folded(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

std::wstring Widened(const std::string& text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (char c : text) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return wide;
}

// Names of encodings, the same in every language.
std::wstring_view EncodingName(StringEncoding encoding) {
    return encoding == StringEncoding::Ascii ? L"ASCII" : L"UTF-16 LE";
}

} // namespace

std::wstring StringsCell(const FoundString& found, int column, const std::string& text) {
    switch (column) {
    case 0:
        return FormatHexOffset(found.offset, 8);
    case 1:
        return std::wstring(EncodingName(found.encoding));
    default:
        return Widened(text);
    }
}

void WriteStringsLines(const StringList& list, const std::vector<std::size_t>* rows, StringTextReader& reader,
                       const std::function<void(const std::wstring&)>& write) {
    const std::size_t count = rows != nullptr ? rows->size() : list.Size();
    std::wstring line;
    for (std::size_t i = 0; i < count; ++i) {
        const FoundString found = list.At(rows != nullptr ? (*rows)[i] : i);
        line = FormatHexOffset(found.offset, 8);
        line += L'\t';
        line += EncodingName(found.encoding);
        line += L'\t';
        for (const char c : reader.Text(found)) line.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
        line += L"\r\n";
        write(line);
    }
}

std::uint64_t StringsLinesLength(const StringList& list, const std::vector<std::size_t>* rows) {
    const std::size_t count = rows != nullptr ? rows->size() : list.Size();
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const FoundString found = list.At(rows != nullptr ? (*rows)[i] : i);
        total += FormatHexOffset(found.offset, 8).size() + 1 + EncodingName(found.encoding).size() + 1 +
                 std::min<std::uint64_t>(found.length, kFoundStringTextLimit) + 2;
    }
    return total;
}

bool StringMatchesFilter(const std::string& text, const std::wstring& filter) {
    if (filter.empty()) return true;
    if (filter.size() > text.size()) return false;
    const auto match = std::search(text.begin(), text.end(), filter.begin(), filter.end(), [](char a, wchar_t b) {
        return Folded(static_cast<wchar_t>(static_cast<unsigned char>(a))) == Folded(b);
    });
    return match != text.end();
}

StringsWindow::~StringsWindow() { Destroy(); }

void StringsWindow::SetHost(StringsHost newHost) {
    host = std::move(newHost);
    cellReader.SetDocument(host.document);
    streamReader.SetDocument(host.document);
}

bool StringsWindow::Create() {
    if (!RegisterListPanelClass(&Procedure, host.instance, kStringsClassName,
                                LoadIconW(host.instance, MAKEINTRESOURCEW(kProgramIconId))))
        return false;
    const UINT ownerDpi = WindowDpi(host.owner);
    const int width = ScaleForDpi(600, ownerDpi);
    const int height = ScaleForDpi(440, ownerDpi);
    RECT main{0, 0, 800, 600};
    if (host.owner != nullptr) GetWindowRect(host.owner, &main);
    window = CreateWindowExW(0, kStringsClassName, L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                             main.left + ScaleForDpi(40, ownerDpi), main.top + ScaleForDpi(60, ownerDpi), width,
                             height, host.owner, nullptr, host.instance, this);
    if (window == nullptr) return false;
    list = CreatePanelList(window, host.instance, kListId, kColumnWidths, dpi);
    const auto control = [this](const wchar_t* cls, DWORD style, int id) {
        return CreateWindowExW(cls == std::wstring_view(WC_EDITW) ? WS_EX_CLIENTEDGE : 0, cls, L"",
                               WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, window,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), host.instance, nullptr);
    };
    filterLabel = control(WC_STATICW, SS_LEFT | SS_CENTERIMAGE, 0);
    filterBox = control(WC_EDITW, WS_TABSTOP | ES_AUTOHSCROLL, kFilterId);
    copyButton = control(WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, kCopyId);
    cancelButton = control(WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, kCancelId);
    statusLabel = control(WC_STATICW, SS_LEFT | SS_CENTERIMAGE | SS_ENDELLIPSIS, 0);
    if (list == nullptr || filterBox == nullptr || copyButton == nullptr || cancelButton == nullptr ||
        filterLabel == nullptr || statusLabel == nullptr) {
        DestroyWindow(window);
        window = nullptr;
        return false;
    }
    OnDpiChanged(dpi);
    themed.Attach(window, {list});
    Relabel();
    Layout();
    return true;
}

void StringsWindow::Relabel() {
    if (window == nullptr) return;
    SetWindowTextW(window, LookupText("strings.title").c_str());
    SetWindowTextW(filterLabel, LookupText("strings.filter").c_str());
    SetWindowTextW(copyButton, LookupText("strings.copy").c_str());
    SetWindowTextW(cancelButton, LookupText("strings.cancel").c_str());
    for (int i = 0; i < kColumnCount; ++i) {
        std::wstring header = LookupText(kColumnKeys[i]);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = header.data();
        ListView_SetColumn(list, i, &column);
    }
    ShowStatus();
    Layout(); // the labels' widths are their language's
    InvalidateRect(list, nullptr, FALSE);
}

void StringsWindow::Layout() {
    if (window == nullptr || list == nullptr) return;
    RECT client{};
    GetClientRect(window, &client);
    const int margin = ScaleForDpi(6, dpi);
    const int row = ScaleForDpi(24, dpi);
    const int padding = ScaleForDpi(20, dpi); // a button's frame and the room around its text
    const int cancel = std::max(ScaleForDpi(90, dpi), ControlTextWidth(cancelButton, font.Get()) + padding);
    const int copy = std::max(ScaleForDpi(90, dpi), ControlTextWidth(copyButton, font.Get()) + padding);
    const int label = ControlTextWidth(filterLabel, font.Get()) + ScaleForDpi(4, dpi);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    const int right = width - margin;
    MoveWindow(cancelButton, right - cancel, margin, cancel, row, TRUE);
    MoveWindow(copyButton, right - cancel - margin - copy, margin, copy, row, TRUE);
    MoveWindow(filterLabel, margin, margin, label, row, TRUE);
    const int boxLeft = 2 * margin + label;
    MoveWindow(filterBox, boxLeft, margin, std::max(0, right - cancel - copy - 2 * margin - boxLeft), row, TRUE);
    const int listTop = 2 * margin + row;
    const int statusTop = std::max(listTop, height - margin - row);
    MoveWindow(list, margin, listTop, std::max(0, width - 2 * margin), std::max(0, statusTop - margin - listTop), TRUE);
    MoveWindow(statusLabel, margin, statusTop, std::max(0, width - 2 * margin), row, TRUE);
}

bool StringsWindow::Search(std::uint64_t offset, std::uint64_t length, bool activate) {
    if (window == nullptr && !Create()) return false;
    worker.Cancel();
    Forget();
    ListView_SetItemCountEx(list, 0, 0);
    if (!shown) {
        shown = true;
        if (host.arrange) host.arrange(); // placed before it shows, so that it never appears over the view
        ShowWindow(window, activate ? SW_SHOW : SW_SHOWNOACTIVATE);
        if (host.shownChanged) host.shownChanged(true);
    }
    if (activate) {
        SetForegroundWindow(window);
        SetFocus(list);
    }
    const bool started = host.document != nullptr && worker.Start(window, *host.document, offset, length);
    ShowStatus();
    return started;
}

void StringsWindow::Cancel() {
    worker.Cancel();
    Take();
}

void StringsWindow::Forget() {
    all.Clear();
    visible.clear();
    outOfMemory = false;
    filterStale = false;
    cellReader.Forget();
    streamReader.Forget();
}

void StringsWindow::DocumentReplaced() {
    worker.Cancel();
    Forget();
    if (list != nullptr) ListView_SetItemCountEx(list, 0, 0);
    ShowStatus();
}

void StringsWindow::Hide() {
    worker.Cancel();
    ShowStatus();
    if (!shown) return;
    shown = false;
    ShowWindow(window, SW_HIDE);
    if (host.arrange) host.arrange(); // the windows left take the room
    if (host.shownChanged) host.shownChanged(false);
    if (host.owner != nullptr) SetFocus(host.owner);
}

void StringsWindow::Destroy() {
    worker.Cancel();
    if (window != nullptr) DestroyWindow(window);
    window = nullptr;
    list = nullptr;
    shown = false;
}

// Brings the rows up to what the worker found.
void StringsWindow::Take() {
    const std::size_t before = all.Size();
    taken.clear();
    worker.TakeFound(taken);
    try {
        for (const FoundString& found : taken) all.Append(found);
    } catch (const std::bad_alloc&) {
        worker.Cancel(); // what was found so far stays listed
        outOfMemory = true;
    }
    taken.clear();
    if (!filter.empty()) {
        if (MayRead())
            MatchRows(before);
        else
            filterStale = true; // the retry timer filters them once the document may be read
    }
    UpdateItemCount(LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
    ShowStatus();
}

void StringsWindow::MatchRows(std::size_t from) {
    streamReader.Forget();
    for (std::size_t i = from; i < all.Size(); ++i)
        if (StringMatchesFilter(streamReader.Text(all.At(i)), filter)) visible.push_back(i);
}

void StringsWindow::UpdateItemCount(DWORD flags) {
    if (list == nullptr) return;
    const std::size_t rows = std::min<std::size_t>(RowCount(), static_cast<std::size_t>(INT_MAX));
    ListView_SetItemCountEx(list, static_cast<int>(rows), flags);
}

void StringsWindow::ApplyFilter() {
    filter.assign(static_cast<std::size_t>(GetWindowTextLengthW(filterBox)), L'\0');
    if (!filter.empty()) GetWindowTextW(filterBox, filter.data(), static_cast<int>(filter.size() + 1));
    visible.clear();
    filterStale = false;
    if (!filter.empty()) {
        if (MayRead()) {
            MatchRows(0);
        } else {
            filterStale = true;
            SetTimer(window, kRetryTimer, kRetryMs, nullptr);
        }
    }
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    UpdateItemCount(0);
    InvalidateRect(list, nullptr, FALSE);
    ShowStatus();
}

void StringsWindow::ShowStatus() {
    if (window == nullptr) return;
    const StringsStatus status = worker.Status();
    std::wstring text;
    switch (status.state) {
    case StringsState::Running: {
        const std::uint64_t percent = status.total == 0 ? 100 : status.done * 100 / status.total;
        text = LookupText("strings.searching") + L" " + std::to_wstring(percent) + L"%";
        break;
    }
    case StringsState::Finished:
        text = LookupText("strings.done");
        break;
    case StringsState::Cancelled:
        text = LookupText(outOfMemory ? "strings.out_of_memory" : "strings.cancelled");
        break;
    case StringsState::ReadFailed:
        text = LookupText("strings.read_failed");
        break;
    case StringsState::OutOfMemory:
        text = LookupText("strings.out_of_memory");
        break;
    case StringsState::Idle:
        break;
    }
    if (status.state != StringsState::Idle) {
        text += L"   " + LookupText("strings.count") + L" " + std::to_wstring(all.Size());
        if (!filter.empty()) text += L"   " + LookupText("strings.shown") + L" " + std::to_wstring(visible.size());
    }
    SetWindowTextW(statusLabel, text.c_str());
    EnableWindow(cancelButton, status.state == StringsState::Running);
}

bool StringsWindow::ChooseRow(std::size_t row) {
    if (row >= RowCount()) return false;
    const FoundString found = Row(row);
    if (host.select) host.select(found.offset, found.ByteLength());
    return true;
}

std::string StringsWindow::RowText(std::size_t row) {
    if (row >= RowCount()) return {};
    return cellReader.Text(Row(row));
}

std::wstring StringsWindow::ListText() {
    std::wstring text;
    streamReader.Forget();
    WriteStringsLines(all, filter.empty() ? nullptr : &visible, streamReader,
                      [&](const std::wstring& line) { text += line; });
    return text;
}

// Written straight into the clipboard's block a line at a time: a list of millions never exists twice.
bool StringsWindow::CopyStreamed() {
    const std::vector<std::size_t>* rows = filter.empty() ? nullptr : &visible;
    const std::uint64_t length = StringsLinesLength(all, rows);
    if (length == 0 || length >= SIZE_MAX / sizeof(wchar_t) - 1) return false;
    UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>((length + 1) * sizeof(wchar_t))));
    if (!memory) return false;
    {
        ScopedGlobalLock lock(memory.Get());
        if (!lock) return false;
        auto* out = static_cast<wchar_t*>(lock.Pointer());
        std::uint64_t at = 0;
        streamReader.Forget();
        WriteStringsLines(all, rows, streamReader, [&](const std::wstring& line) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(line.size(), length - at));
            std::memcpy(out + at, line.data(), n * sizeof(wchar_t));
            at += n;
        });
        out[at] = L'\0'; // shorter than counted where the document lost bytes meanwhile
    }
    return PublishClipboardText(window, memory);
}

bool StringsWindow::CopyList() {
    const bool copied = MayRead() && CopyStreamed();
    if (!copied) MessageBeep(MB_ICONEXCLAMATION);
    return copied;
}

void StringsWindow::OnDpiChanged(UINT newDpi) {
    ApplyListFont(list, font, newDpi, true);
    for (HWND child : {filterLabel, filterBox, copyButton, cancelButton, statusLabel})
        if (child != nullptr && font.Get() != nullptr) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), TRUE);
    for (int i = 0; i < kColumnCount; ++i) ListView_SetColumnWidth(list, i, ScaleForDpi(kColumnWidths[i], newDpi));
}

void StringsWindow::OnDestroy() {
    worker.Cancel();
    Detach();
    list = nullptr;
    shown = false;
}

std::optional<LRESULT> StringsWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (const auto themedResult = themed.Filter(message, wParam, lParam)) return themedResult;
    if (message != WM_APP_STRINGS_SERVICE) return std::nullopt;
    ServiceWorker();
    return 0;
}

void StringsWindow::ServiceWorker() {
    if (host.canRead && !host.canRead()) {
        SetTimer(window, kRetryTimer, kRetryMs, nullptr);
        return;
    }
    worker.Service();
    Take();
}

void StringsWindow::OnTimer(UINT_PTR id) {
    if (id != kRetryTimer) return;
    KillTimer(window, kRetryTimer);
    ServiceWorker();
    if (!MayRead()) return; // ServiceWorker set the timer again
    if (filterStale) ApplyFilter();
    if (cellsStale) {
        cellsStale = false;
        InvalidateRect(list, nullptr, FALSE);
    }
}

void StringsWindow::OnCommand(UINT id, UINT code, HWND) {
    if (id == kFilterId && code == EN_CHANGE) ApplyFilter();
    if (id == kCopyId && code == BN_CLICKED) CopyList();
    if (id == kCancelId && code == BN_CLICKED) Cancel();
    if (id == IDCANCEL) Hide();
}

std::optional<LRESULT> StringsWindow::OnNotify(const NMHDR& header) {
    if (list == nullptr || header.hwndFrom != list) return std::nullopt;
    switch (header.code) {
    case LVN_GETDISPINFOW: {
        auto& info = *reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header));
        const std::size_t row = static_cast<std::size_t>(info.item.iItem);
        if ((info.item.mask & LVIF_TEXT) == 0 || row >= RowCount()) return 0;
        static const std::string kNoText;
        const FoundString found = Row(row);
        const std::string* text = &kNoText;
        if (info.item.iSubItem == 2) {
            if (MayRead()) {
                text = &cellReader.Text(found);
            } else {
                cellsStale = true; // shown once the document may be read again
                SetTimer(window, kRetryTimer, kRetryMs, nullptr);
            }
        }
        cellText = StringsCell(found, info.item.iSubItem, *text);
        info.item.pszText = cellText.data();
        return 0;
    }
    case NM_DBLCLK:
        if (const auto row = ChosenListRow(header, list)) ChooseRow(*row);
        return 0;
    case LVN_KEYDOWN: {
        const auto& key = *reinterpret_cast<const NMLVKEYDOWN*>(&header);
        if (key.wVKey == VK_RETURN) {
            if (const auto row = ChosenListRow(header, list)) ChooseRow(*row);
        } else if (key.wVKey == VK_ESCAPE) {
            Hide();
        } else if (key.wVKey == 'C' && GetKeyState(VK_CONTROL) < 0) {
            CopyList();
        }
        return 0;
    }
    default:
        return 0;
    }
}

} // namespace ztr
