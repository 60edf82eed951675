#include "structpattern/ui/StructViewWindow.h"
#include "base/WindowClass.h"
#include "base/DpiScaling.h"

#include "base/WindowMessages.h"
#include "i18n/StringTable.h"
#include "structpattern/ui/ClipboardText.h"
#include "structpattern/ui/PanelPalette.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>

namespace ztr {

namespace {

constexpr UINT kTextFlags = DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_VCENTER | DT_NOPREFIX;
constexpr UINT_PTR kEditSubclassId = 1;

// Edit controls want CRLF line ends.
std::wstring WithCrLf(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r'))
            out += L'\r';
        out += text[i];
    }
    return out;
}

void FillRect(HDC dc, const RECT& r, COLORREF colour)
{
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void HorizontalLine(HDC dc, int left, int right, int y, COLORREF colour)
{
    FillRect(dc, RECT{left, y, right, y + 1}, colour);
}

void VerticalLine(HDC dc, int x, int top, int bottom, COLORREF colour)
{
    FillRect(dc, RECT{x, top, x + 1, bottom}, colour);
}

void DrawCell(HDC dc, const std::wstring& text, RECT r)
{
    if (r.right > r.left)
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, kTextFlags);
}

UniqueFont MessageFont(int points, UINT dpi)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    LOGFONTW font{};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        font = metrics.lfMessageFont;
    } else {
        lstrcpynW(font.lfFaceName, L"Segoe UI", LF_FACESIZE);
        font.lfWeight = FW_NORMAL;
        font.lfCharSet = DEFAULT_CHARSET;
    }
    font.lfHeight = FontHeightForDpi(points, dpi);
    font.lfWidth = 0;
    return UniqueFont(CreateFontIndirectW(&font));
}

} // namespace

StructViewLabels LoadStructViewLabels()
{
    StructViewLabels l;
    l.title = LookupText("structview.title");
    l.definitionCaption = LookupText("structview.header.definition");
    l.nameColumn = LookupText("structview.column.name");
    l.sizeColumn = LookupText("structview.column.size");
    l.offsetColumn = LookupText("structview.column.offset");
    l.valueColumn = LookupText("structview.column.value");
    l.emptyMessage = LookupText("structview.empty.message");
    l.openButton = LookupText("structview.open.button");
    l.reloadButton = LookupText("structview.reload.button");
    l.closeButton = LookupText("structview.close.button");
    l.infoButton = LookupText("structview.info.button");
    l.errorPrefix = LookupText("structview.error.prefix");
    l.byteArrayMenu = LookupText("structview.valueformat.bytearray");
    l.byteArrayHex = LookupText("structview.valueformat.bytearray.hex");
    l.byteArrayAscii = LookupText("structview.valueformat.bytearray.ascii");
    l.endianMenu = LookupText("structview.valueformat.endian");
    l.endianLittle = LookupText("structview.valueformat.endian.little");
    l.endianBig = LookupText("structview.valueformat.endian.big");
    l.numericBaseMenu = LookupText("structview.valueformat.numericbase");
    l.numericBaseHex = LookupText("structview.valueformat.numericbase.hex");
    l.numericBaseDec = LookupText("structview.valueformat.numericbase.dec");
    return l;
}

HMENU CreateStructValueFormatMenu(const StructViewLabels& labels, const StructValueOptions& options)
{
    HMENU popup = CreatePopupMenu();
    if (!popup)
        return nullptr;
    auto addSubmenu = [&](const std::wstring& caption, UINT first, const std::wstring& a, const std::wstring& b,
                          bool secondChosen) {
        HMENU sub = CreatePopupMenu();
        if (!sub)
            return;
        AppendMenuW(sub, MF_STRING | (secondChosen ? 0u : MF_CHECKED), first, a.c_str());
        AppendMenuW(sub, MF_STRING | (secondChosen ? MF_CHECKED : 0u), first + 1, b.c_str());
        if (!AppendMenuW(popup, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), caption.c_str()))
            DestroyMenu(sub);
    };
    addSubmenu(labels.byteArrayMenu, 1, labels.byteArrayHex, labels.byteArrayAscii,
               options.byteArrayFormat == ByteArrayFormat::Ascii);
    addSubmenu(labels.endianMenu, 3, labels.endianLittle, labels.endianBig, options.byteOrder == ByteOrder::Big);
    addSubmenu(labels.numericBaseMenu, 5, labels.numericBaseHex, labels.numericBaseDec,
               options.numericBase == NumericBase::Decimal);
    return popup;
}

StructViewWindow::~StructViewWindow()
{
    Destroy();
}

bool StructViewWindow::Create(HWND owner, HINSTANCE inst, const StructViewLabels& newLabels, std::uint32_t newTheme)
{
    labels = newLabels;
    theme = newTheme;
    if (window)
        return true;
    ownerWindow = owner;
    instance = inst;

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &WindowProcThunk<StructViewWindow>;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kStructViewClassName;
    if (!RegisterWindowClassOnce(wc))
        return false;

    CreateWindowExW(0, kStructViewClassName, labels.title.c_str(),
                    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_VSCROLL | WS_HSCROLL |
                        WS_CLIPCHILDREN,
                    CW_USEDEFAULT, CW_USEDEFAULT, windowWidth, 640, owner, nullptr, instance, this);
    return window != nullptr;
}

void StructViewWindow::Destroy()
{
    if (window) {
        HWND old = window;
        DestroyWindow(old); // WM_NCDESTROY clears the handles
    }
    window = nullptr;
    titleFont.Reset();
    headerFont.Reset();
    dragging = false;
}

LRESULT StructViewWindow::WindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE)
        window = hwnd;
    if (msg == WM_NCDESTROY) {
        LRESULT result = DefWindowProcW(hwnd, msg, wParam, lParam);
        ForgetWindowOwner(hwnd);
        window = nullptr;
        openButton = reloadButton = closeButton = infoButton = nullptr;
        infoEdit = messageEdit = nullptr;
        return result;
    }
    return Handle(msg, wParam, lParam);
}

LRESULT CALLBACK StructViewWindow::EditProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                 DWORD_PTR data)
{
    auto* self = reinterpret_cast<StructViewWindow*>(data);
    if (msg == WM_KEYDOWN) {
        if (wParam == 'A' && (GetKeyState(VK_CONTROL) & 0x8000)) {
            SendMessageW(hwnd, EM_SETSEL, 0, -1);
            return 0;
        }
        if (wParam == VK_F5) {
            self->OnKey(VK_F5);
            return 0;
        }
    }
    if (msg == WM_NCDESTROY)
        RemoveWindowSubclass(hwnd, &StructViewWindow::EditProcedure, kEditSubclassId);
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

void StructViewWindow::PostToOwner(UINT msg, WPARAM wParam) const
{
    if (ownerWindow)
        PostMessageW(ownerWindow, msg, wParam, 0);
}

void StructViewWindow::CreateChildren()
{
    auto button = [&](const std::wstring& text, int id) {
        return CreateWindowExW(0, L"BUTTON", text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0,
                               0, 10, 10, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                               nullptr);
    };
    openButton = button(labels.openButton, kStructOpenButtonId);
    reloadButton = button(labels.reloadButton, kStructReloadButtonId);
    closeButton = button(labels.closeButton, kStructCloseButtonId);
    infoButton = button(labels.infoButton, kStructInfoButtonId);
    auto edit = [&]() {
        HWND e = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                 WS_CHILD | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0, 10, 10,
                                 window, nullptr, instance, nullptr);
        if (e)
            SetWindowSubclass(e, &StructViewWindow::EditProcedure, kEditSubclassId, reinterpret_cast<DWORD_PTR>(this));
        return e;
    };
    infoEdit = edit();
    messageEdit = edit();
}

void StructViewWindow::CreateFonts()
{
    titleFont = MessageFont(14, dpi);
    headerFont = MessageFont(13, dpi);
}

void StructViewWindow::ApplyFonts()
{
    for (HWND child : {openButton, reloadButton, closeButton, infoButton, infoEdit, messageEdit}) {
        if (child)
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(titleFont.Get()), TRUE);
    }
}

void StructViewWindow::UpdateButtons()
{
    if (!window)
        return;
    if (reloadButton)
        EnableWindow(reloadButton, !definitionName.empty());
    if (closeButton)
        EnableWindow(closeButton, !definitionName.empty());
    if (infoButton)
        EnableWindow(infoButton, !infoText.empty());
    if (openButton)
        EnableWindow(openButton, TRUE);
}

int StructViewWindow::MeasureInfoHeight(int clientWidth) const
{
    if (!infoVisible || infoText.empty() || !window)
        return 0;
    HDC dc = GetDC(window);
    if (!dc)
        return 0;
    RECT r{0, 0, StructInfoTextWidth(clientWidth), 0};
    {
        ScopedSelection font(dc, titleFont.Get());
        DrawTextW(dc, infoText.c_str(), static_cast<int>(infoText.size()), &r,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    }
    ReleaseDC(window, dc);
    return (r.bottom - r.top) + 20;
}

void StructViewWindow::Layout()
{
    if (!window || inLayout)
        return;
    inLayout = true;
    RECT client{};
    GetClientRect(window, &client);
    const int w = client.right;
    const int h = client.bottom;

    const StructButtonRects b = StructButtonLayout(w);
    auto place = [](HWND child, const RECT& r) {
        if (child)
            MoveWindow(child, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    };
    place(openButton, b.open);
    place(reloadButton, b.reload);
    place(closeButton, b.close);
    place(infoButton, b.info);

    infoHeight = MeasureInfoHeight(w);
    if (infoEdit) {
        if (infoHeight >= 1) {
            SetWindowTextW(infoEdit, WithCrLf(infoText).c_str());
            MoveWindow(infoEdit, 12, 72, std::max(w - 24, 1), std::max(infoHeight - 20, 1), TRUE);
            ShowWindow(infoEdit, SW_SHOWNA);
        } else {
            ShowWindow(infoEdit, SW_HIDE);
        }
    }
    if (messageEdit) {
        if (state == StructViewState::Rows) {
            ShowWindow(messageEdit, SW_HIDE);
        } else {
            const std::wstring text = state == StructViewState::Error ? labels.errorPrefix + L": " + message : message;
            SetWindowTextW(messageEdit, WithCrLf(text).c_str());
            const int top = infoHeight + 74;
            MoveWindow(messageEdit, 12, top, std::max(w - 24, 1), std::max(h - 12 - top, 1), TRUE);
            ShowWindow(messageEdit, SW_SHOWNA);
        }
    }
    EnsureColumnMinimums();
    UpdateScrollBars();
    InvalidateRect(window, nullptr, FALSE);
    inLayout = false;
}

int StructViewWindow::VisibleTableHeight() const
{
    RECT client{};
    if (window)
        GetClientRect(window, &client);
    return std::max<int>(client.bottom - (kStructTableTop + infoHeight), 0);
}

void StructViewWindow::EnsureColumnMinimums()
{
    for (int i = 0; i < 4; ++i)
        columnWidths[i] = std::max(columnWidths[i], kStructColumnMinimums[i]);
    contentWidth = StructContentWidth(columnWidths);
    contentHeight = StructContentHeight(rows.size());
}

void StructViewWindow::UpdateScrollBars()
{
    if (!window)
        return;
    // Showing or hiding one bar changes the client size and so the other bar's page.
    RECT client{};
    GetClientRect(window, &client);
    for (int pass = 0; pass < 3; ++pass) {
        const bool table = state == StructViewState::Rows;
        const int visibleW = std::max<int>(client.right, 0);
        const int visibleH = VisibleTableHeight();
        const int contentW = table ? contentWidth : 0;
        const int contentH = table ? contentHeight : 0;
        scrollX = ClampStructScroll(scrollX, contentW, visibleW);
        scrollY = ClampStructScroll(scrollY, contentH, visibleH);

        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        si.nMax = std::max(contentH - 1, 0);
        si.nPage = static_cast<UINT>(contentH > 0 ? visibleH : 0);
        si.nPos = scrollY;
        SetScrollInfo(window, SB_VERT, &si, TRUE);
        si.nMax = std::max(contentW - 1, 0);
        si.nPage = static_cast<UINT>(contentW > 0 ? visibleW : 0);
        si.nPos = scrollX;
        SetScrollInfo(window, SB_HORZ, &si, TRUE);

        RECT after{};
        GetClientRect(window, &after);
        if (EqualRect(&after, &client))
            break;
        client = after;
    }
}

void StructViewWindow::ScrollTo(int x, int y)
{
    RECT client{};
    if (window)
        GetClientRect(window, &client);
    const int nx = ClampStructScroll(x, contentWidth, client.right);
    const int ny = ClampStructScroll(y, contentHeight, VisibleTableHeight());
    if (nx == scrollX && ny == scrollY)
        return;
    scrollX = nx;
    scrollY = ny;
    if (window) {
        SetScrollPos(window, SB_HORZ, scrollX, TRUE);
        SetScrollPos(window, SB_VERT, scrollY, TRUE);
        InvalidateRect(window, nullptr, FALSE);
    }
}

void StructViewWindow::InvalidateTable()
{
    if (!window)
        return;
    RECT client{};
    GetClientRect(window, &client);
    RECT table{0, kStructHeaderTop + infoHeight, client.right, client.bottom};
    InvalidateRect(window, &table, FALSE);
}

void StructViewWindow::SetSelection(int row)
{
    if (row == selectedRow)
        return;
    selectedRow = row;
    if (row >= 0)
        ScrollRowIntoView(row);
    InvalidateTable();
}

void StructViewWindow::ScrollRowIntoView(int row)
{
    const int top = row * kStructRowHeight;
    const int bottom = top + kStructRowHeight;
    const int visible = VisibleTableHeight();
    if (top < scrollY)
        ScrollTo(scrollX, top);
    else if (bottom > scrollY + visible)
        ScrollTo(scrollX, bottom - visible);
}

void StructViewWindow::SetLabels(const StructViewLabels& newLabels)
{
    labels = newLabels;
    if (!window)
        return;
    SetWindowTextW(window, labels.title.c_str());
    if (openButton)
        SetWindowTextW(openButton, labels.openButton.c_str());
    if (reloadButton)
        SetWindowTextW(reloadButton, labels.reloadButton.c_str());
    if (closeButton)
        SetWindowTextW(closeButton, labels.closeButton.c_str());
    if (infoButton)
        SetWindowTextW(infoButton, labels.infoButton.c_str());
    Layout();
}

void StructViewWindow::ShowEmpty(const std::wstring& emptyMessage)
{
    if (state == StructViewState::Empty && message == emptyMessage)
        return;
    state = StructViewState::Empty;
    message = emptyMessage;
    definitionName.clear();
    rows.clear();
    infoText.clear();
    selectedRow = -1;
    UpdateButtons();
    Layout();
}

void StructViewWindow::ShowError(const std::wstring& name, const std::wstring& errorMessage, const std::wstring& info)
{
    if (state == StructViewState::Error && definitionName == name && message == errorMessage && infoText == info)
        return;
    state = StructViewState::Error;
    definitionName = name;
    message = errorMessage;
    infoText = info;
    rows.clear();
    selectedRow = -1;
    UpdateButtons();
    Layout();
}

void StructViewWindow::ShowRows(const std::wstring& name, std::vector<StructDisplayRow> newRows,
                                const std::wstring& info)
{
    const bool stateChanged = state != StructViewState::Rows;
    const bool infoChanged = infoText != info;
    const bool nameChanged = definitionName != name;
    const bool countChanged = rows.size() != newRows.size();
    state = StructViewState::Rows;
    definitionName = name;
    infoText = info;
    rows = std::move(newRows);
    message.clear();
    if (selectedRow < 0 || static_cast<std::size_t>(selectedRow) >= rows.size())
        selectedRow = rows.empty() ? -1 : static_cast<int>(rows.size()) - 1;

    if (stateChanged || infoChanged) {
        UpdateButtons();
        Layout();
        return;
    }
    if (nameChanged)
        UpdateButtons();
    if (countChanged) {
        EnsureColumnMinimums();
        UpdateScrollBars();
    }
    if (!window)
        return;
    if (nameChanged)
        InvalidateRect(window, nullptr, FALSE);
    else
        InvalidateTable();
}

void StructViewWindow::SetOptions(ByteArrayFormat byteArrayFormat, ByteOrder byteOrder, NumericBase numericBase)
{
    options.byteArrayFormat = byteArrayFormat;
    options.byteOrder = byteOrder;
    options.numericBase = numericBase;
}

void StructViewWindow::SetTheme(std::uint32_t newTheme)
{
    theme = newTheme;
    if (window)
        InvalidateRect(window, nullptr, FALSE);
}

std::wstring StructViewWindow::CopyAsText() const
{
    StructCopyTexts texts;
    texts.title = labels.title;
    texts.definitionLine = StructDefinitionLine(labels.definitionCaption, definitionName);
    texts.errorPrefix = labels.errorPrefix;
    texts.offsetCaption = labels.offsetColumn;
    texts.valueCaption = labels.valueColumn;
    texts.sizeCaption = labels.sizeColumn;
    texts.nameCaption = labels.nameColumn;
    return BuildStructCopyText(texts, state, message, rows);
}

bool StructViewWindow::CopyToClipboard() const
{
    return PutClipboardText(window, CopyAsText());
}

void StructViewWindow::OpenValueFormatMenu()
{
    if (IsBusy())
        return;
    HMENU menu = CreateStructValueFormatMenu(labels, options);
    if (!menu)
        return;
    const RECT button = StructMenuButtonRect(columnWidths, scrollX, infoHeight);
    POINT at{button.left, button.bottom};
    ClientToScreen(window, &at);
    const int chosen = static_cast<int>(
        TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, window, nullptr));
    DestroyMenu(menu);
    // The menu loop pumps messages: a busy operation may have started meanwhile.
    if (chosen >= 1 && chosen <= 6 && !IsBusy())
        PostToOwner(WM_APP_STRUCT_VIEW_OPTION, static_cast<WPARAM>(chosen));
}

void StructViewWindow::OnLeftDown(int x, int y, bool doubleClick)
{
    SetFocus(window);
    if (state == StructViewState::Rows) {
        const RECT button = StructMenuButtonRect(columnWidths, scrollX, infoHeight);
        const POINT p{x, y};
        if (PtInRect(&button, p)) {
            OpenValueFormatMenu();
            return;
        }
        const int divider = StructDividerAt(columnWidths, scrollX, infoHeight, x, y);
        if (divider >= 0) {
            if (doubleClick) {
                columnWidths[divider] = kStructColumnDefaults[divider];
                EnsureColumnMinimums();
                UpdateScrollBars();
                InvalidateRect(window, nullptr, FALSE);
                return;
            }
            dragging = true;
            dragColumn = divider;
            dragStartX = x;
            dragStartWidths = columnWidths;
            SetCapture(window);
            return;
        }
        SetSelection(StructRowAt(y, infoHeight, scrollY, rows.size()));
        return;
    }
    SetSelection(-1);
}

void StructViewWindow::OnKey(UINT key)
{
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const int count = static_cast<int>(rows.size());
    switch (key) {
    case VK_UP:
        if (selectedRow > 0)
            SetSelection(selectedRow - 1);
        break;
    case VK_DOWN: {
        const int next = selectedRow < 0 ? 0 : selectedRow + 1;
        if (next < count)
            SetSelection(next);
        break;
    }
    case VK_PRIOR:
        ScrollTo(scrollX, scrollY - std::max(VisibleTableHeight(), kStructRowHeight));
        break;
    case VK_NEXT:
        ScrollTo(scrollX, scrollY + std::max(VisibleTableHeight(), kStructRowHeight));
        break;
    case VK_HOME:
        ScrollTo(0, 0);
        break;
    case VK_END:
        ScrollTo(contentWidth, contentHeight);
        break;
    case 'C':
    case VK_INSERT:
        if (ctrl)
            CopyToClipboard();
        break;
    case VK_F5:
        if (!IsBusy())
            PostToOwner(WM_APP_STRUCT_RELOAD_DEFINITION);
        break;
    default:
        break;
    }
}

void StructViewWindow::OnScroll(int bar, WORD request)
{
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    GetScrollInfo(window, bar, &si);
    const int step = bar == SB_VERT ? kStructRowHeight : 24;
    int pos = bar == SB_VERT ? scrollY : scrollX;
    switch (request) {
    case SB_LINEUP: pos -= step; break;
    case SB_LINEDOWN: pos += step; break;
    case SB_PAGEUP: pos -= static_cast<int>(si.nPage); break;
    case SB_PAGEDOWN: pos += static_cast<int>(si.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = si.nMax; break;
    default: return;
    }
    if (bar == SB_VERT)
        ScrollTo(scrollX, pos);
    else
        ScrollTo(pos, scrollY);
}

void StructViewWindow::Paint(HDC target)
{
    RECT client{};
    GetClientRect(window, &client);
    const int w = client.right;
    const int h = client.bottom;
    if (w <= 0 || h <= 0)
        return;
    UniqueMemoryDc memory(target);
    UniqueBitmap bitmap(CreateCompatibleBitmap(target, w, h));
    if (!memory || !bitmap)
        return;
    ScopedSelection keepBitmap(memory.Get(), bitmap.Get());
    HDC dc = memory.Get();
    const PanelPalette palette = PanelPaletteFor(theme);
    const int info = infoHeight;

    FillRect(dc, client, palette.background);
    FillRect(dc, RECT{0, 0, w, kStructTitleBandHeight}, palette.header);
    HorizontalLine(dc, 0, w, kStructTitleBandHeight, palette.grid);
    SetBkMode(dc, TRANSPARENT);
    {
        ScopedSelection font(dc, titleFont.Get());
        SetTextColor(dc, palette.text);
        RECT title{12, 0, w - 200, 30};
        if (title.right > title.left)
            DrawTextW(dc, labels.title.c_str(), static_cast<int>(labels.title.size()), &title,
                      DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_BOTTOM | DT_NOPREFIX);
    }
    {
        ScopedSelection font(dc, headerFont.Get());
        SetTextColor(dc, palette.secondaryText);
        const std::wstring line = StructDefinitionLine(labels.definitionCaption, definitionName);
        DrawCell(dc, line, RECT{12, 28, w - 12, kStructTitleBandHeight});
    }
    if (info > 0) {
        SetBkMode(dc, OPAQUE);
        FillRect(dc, RECT{0, kStructTitleBandHeight, w, kStructTitleBandHeight + info}, palette.header);
        HorizontalLine(dc, 0, w, kStructTitleBandHeight + info - 1, palette.grid);
        SetBkMode(dc, TRANSPARENT);
    }

    if (state == StructViewState::Rows) {
        const int headerTop = kStructHeaderTop + info;
        const int tableTop = kStructTableTop + info;
        FillRect(dc, RECT{0, headerTop, w, tableTop}, palette.header);
        HorizontalLine(dc, 0, w, tableTop - 1, palette.grid);
        SetBkMode(dc, TRANSPARENT);

        ScopedSelection font(dc, titleFont.Get());
        SetTextColor(dc, palette.text);
        const std::wstring* captions[4] = {&labels.offsetColumn, &labels.valueColumn, &labels.sizeColumn,
                                           &labels.nameColumn};
        for (int i = 0; i < 4; ++i) {
            const int left = StructColumnStart(columnWidths, i, scrollX);
            const int right = left + columnWidths[i] - (i == 1 ? 24 : 0);
            DrawCell(dc, *captions[i], RECT{left, headerTop, right, tableTop});
        }
        const RECT menuButton = StructMenuButtonRect(columnWidths, scrollX, info);
        FillRect(dc, menuButton, RGB(0xFF, 0xFF, 0xFF));
        {
            UniquePen border(CreatePen(PS_SOLID, 1, RGB(0x20, 0x20, 0x20)));
            ScopedSelection pen(dc, border.Get());
            ScopedSelection brush(dc, GetStockObject(NULL_BRUSH));
            Rectangle(dc, menuButton.left, menuButton.top, menuButton.right, menuButton.bottom);
        }
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        RECT arrow = menuButton;
        DrawTextW(dc, L"\x25BC", 1, &arrow, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SetTextColor(dc, palette.text);
        for (int i = 0; i < 3; ++i)
            VerticalLine(dc, StructColumnDivider(columnWidths, i, scrollX), headerTop, h, palette.grid);

        IntersectClipRect(dc, 0, tableTop, w, h);
        const int first = std::max(scrollY / kStructRowHeight, 0);
        const int last = std::min(static_cast<int>(rows.size()) - 1, (scrollY + (h - tableTop)) / kStructRowHeight);
        for (int r = first; r <= last; ++r) {
            const int top = tableTop + r * kStructRowHeight - scrollY;
            const int bottom = top + kStructRowHeight;
            if (r == selectedRow) {
                FillRect(dc, RECT{0, top, w, bottom}, palette.selection);
                for (int i = 0; i < 3; ++i)
                    VerticalLine(dc, StructColumnDivider(columnWidths, i, scrollX), top, bottom, palette.grid);
            }
            HorizontalLine(dc, 0, w, bottom - 1, palette.grid);
            SetBkMode(dc, TRANSPARENT);
            const StructDisplayRow& row = rows[static_cast<std::size_t>(r)];
            const std::wstring* texts[4] = {&row.offset, &row.value, &row.size, &row.name};
            for (int i = 0; i < 4; ++i) {
                const int left = StructColumnStart(columnWidths, i, scrollX);
                DrawCell(dc, *texts[i], RECT{left, top, left + columnWidths[i], bottom});
            }
        }
        SelectClipRgn(dc, nullptr);
    }
    BitBlt(target, 0, 0, w, h, dc, 0, 0, SRCCOPY);
}

LRESULT StructViewWindow::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        dpi = GetDpiForWindow(window);
        if (dpi == 0)
            dpi = 96;
        CreateFonts();
        CreateChildren();
        ApplyFonts();
        UpdateButtons();
        Layout();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (dc)
            Paint(dc);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_SIZE:
        if (wParam != SIZE_MAXIMIZED && wParam != SIZE_MINIMIZED) {
            RECT outer{};
            GetWindowRect(window, &outer);
            windowWidth = std::max<int>(outer.right - outer.left, kStructMinTrackWidth);
        }
        if (wParam != SIZE_MINIMIZED)
            Layout();
        return 0;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize.x = kStructMinTrackWidth;
        info->ptMinTrackSize.y = kStructMinTrackHeight;
        return 0;
    }
    case WM_DPICHANGED: {
        dpi = HIWORD(wParam) ? HIWORD(wParam) : 96;
        CreateFonts();
        ApplyFonts();
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        if (suggested)
            SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        Layout();
        return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            switch (LOWORD(wParam)) {
            case kStructOpenButtonId:
                if (!IsBusy())
                    PostToOwner(WM_APP_STRUCT_CHOOSE_DEFINITION);
                return 0;
            case kStructReloadButtonId:
                if (!IsBusy())
                    PostToOwner(WM_APP_STRUCT_RELOAD_DEFINITION);
                return 0;
            case kStructCloseButtonId:
                if (!IsBusy())
                    PostToOwner(WM_APP_STRUCT_UNLOAD_DEFINITION);
                return 0;
            case kStructInfoButtonId:
                if (!infoText.empty()) {
                    infoVisible = !infoVisible;
                    Layout();
                }
                return 0;
            default:
                break;
            }
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnLeftDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), msg == WM_LBUTTONDBLCLK);
        return 0;
    case WM_MOUSEMOVE:
        if (dragging && dragColumn >= 0) {
            const int x = GET_X_LPARAM(lParam);
            const int width = std::max(kStructColumnMinimums[dragColumn], dragStartWidths[dragColumn] + (x - dragStartX));
            if (width != columnWidths[dragColumn]) {
                columnWidths[dragColumn] = width;
                EnsureColumnMinimums();
                UpdateScrollBars();
                InvalidateRect(window, nullptr, FALSE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (dragging) {
            dragging = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        dragging = false;
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            POINT p{};
            GetCursorPos(&p);
            ScreenToClient(window, &p);
            if (dragging ||
                (state == StructViewState::Rows && StructDividerAt(columnWidths, scrollX, infoHeight, p.x, p.y) >= 0)) {
                SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
                return TRUE;
            }
        }
        break;
    case WM_KEYDOWN:
        OnKey(static_cast<UINT>(wParam));
        return 0;
    case WM_COPY:
        CopyToClipboard();
        return 0;
    case WM_MOUSEWHEEL: {
        const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        if (delta != 0) {
            const int notches = std::max((std::abs(delta) + WHEEL_DELTA - 1) / WHEEL_DELTA, 1);
            ScrollTo(scrollX, scrollY + (delta > 0 ? -48 : 48) * notches);
        }
        return 0;
    }
    case WM_VSCROLL:
        OnScroll(SB_VERT, LOWORD(wParam));
        return 0;
    case WM_HSCROLL:
        OnScroll(SB_HORZ, LOWORD(wParam));
        return 0;
    case WM_CLOSE:
        // The owner hides the panel and remembers that.
        PostToOwner(WM_APP_STRUCT_VIEW_CLOSED);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

} // namespace ztr
