#include "analysis/DataInspectorWindow.h"

#include "analysis/InspectorRows.h"
#include "app/AppMessages.h"
#include "i18n/StringTable.h"
#include "structpattern/ui/ClipboardText.h"
#include "structpattern/ui/PanelPalette.h"
#include "structpattern/ui/PanelPlacement.h"

#include <windowsx.h>

#include <algorithm>

namespace ztr {

namespace {

D2D1_COLOR_F ToColor(COLORREF c)
{
    return D2D1::ColorF(GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f, 1.0f);
}

} // namespace

InspectorLabels LoadInspectorLabels()
{
    InspectorLabels l;
    l.title = LookupText(kInspectorTitleKey);
    l.nameColumn = LookupText(kInspectorNameColumnKey);
    l.valueColumn = LookupText(kInspectorValueColumnKey);
    for (const char* key : kInspectorRowLabelKeys)
        l.rows.push_back(LookupText(key));
    return l;
}

DataInspectorWindow::~DataInspectorWindow()
{
    Destroy();
}

bool DataInspectorWindow::Create(HWND owner, HINSTANCE inst, const InspectorLabels& newLabels, std::uint32_t newTheme)
{
    labels = newLabels;
    theme = newTheme;
    if (window) {
        SetWindowTextW(window, labels.title.c_str());
        InvalidateRect(window, nullptr, FALSE);
        return true;
    }
    ownerWindow = owner;
    instance = inst;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &DataInspectorWindow::Procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kDataInspectorClassName;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return false;
    CreateWindowExW(WS_EX_WINDOWEDGE, kDataInspectorClassName, labels.title.c_str(),
                    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX, CW_USEDEFAULT, CW_USEDEFAULT,
                    windowWidth, 640, owner, nullptr, instance, this);
    return window != nullptr;
}

void DataInspectorWindow::Destroy()
{
    if (window)
        DestroyWindow(window); // WM_NCDESTROY clears the handle
    window = nullptr;
    ReleaseDeviceResources();
    d2dFactory.Reset();
    dwriteFactory.Reset();
    dragging = false;
}

void DataInspectorWindow::ReleaseDeviceResources()
{
    renderTarget.Reset();
    textFormat.Reset();
}

LRESULT CALLBACK DataInspectorWindow::Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<DataInspectorWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCCREATE) {
        self = static_cast<DataInspectorWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window = hwnd;
    }
    if (!self)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        LRESULT result = DefWindowProcW(hwnd, msg, wParam, lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->window = nullptr;
        self->ReleaseDeviceResources();
        return result;
    }
    return self->Handle(msg, wParam, lParam);
}

void DataInspectorWindow::SetValues(std::vector<std::wstring> newValues)
{
    values = std::move(newValues);
    const int count = static_cast<int>(values.size());
    if (selectedRow >= count)
        selectedRow = count > 0 ? count - 1 : -1;
    if (window)
        InvalidateRect(window, nullptr, FALSE);
}

void DataInspectorWindow::SetTheme(std::uint32_t newTheme)
{
    theme = newTheme;
    if (window)
        InvalidateRect(window, nullptr, FALSE);
}

void DataInspectorWindow::PositionBeside(HWND mainWindow)
{
    RECT mainRect{};
    if (!window || !mainWindow || !GetWindowRect(mainWindow, &mainRect))
        return;
    PlacePanel(mainWindow, window, PanelRectRightOf(mainRect, windowWidth));
}

bool DataInspectorWindow::CopySelection() const
{
    if (busyQuery && busyQuery())
        return false;
    if (selectedRow < 0 || static_cast<std::size_t>(selectedRow) >= labels.rows.size())
        return false;
    const std::wstring text =
        static_cast<std::size_t>(selectedRow) < values.size() ? values[static_cast<std::size_t>(selectedRow)] : L"";
    return PutClipboardText(window, text);
}

float DataInspectorWindow::ToDips(int pixels) const
{
    return static_cast<float>(pixels) * 96.0f / static_cast<float>(dpi == 0 ? 96 : dpi);
}

float DataInspectorWindow::ClientWidthDips() const
{
    RECT client{};
    if (window)
        GetClientRect(window, &client);
    return ToDips(client.right);
}

float DataInspectorWindow::EffectiveLabelColumn() const
{
    return InspectorLabelColumn(labelColumnWidth, ClientWidthDips());
}

std::vector<InspectorDrawnText> DataInspectorWindow::DrawnTexts() const
{
    return InspectorTextLayout(labels.nameColumn, labels.valueColumn, labels.rows, values, EffectiveLabelColumn(),
                               ClientWidthDips());
}

bool DataInspectorWindow::EnsureResources()
{
    if (!d2dFactory &&
        FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr,
                                 reinterpret_cast<void**>(d2dFactory.Put())))) {
        d2dFactory.Reset();
        return false;
    }
    if (!dwriteFactory && FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                                     reinterpret_cast<IUnknown**>(dwriteFactory.Put())))) {
        dwriteFactory.Reset();
        return false;
    }
    if (!textFormat) {
        // The render target scales DIPs to the window DPI, so the size stays in DIPs.
        if (FAILED(dwriteFactory->CreateTextFormat(L"Segoe UI", nullptr, DWRITE_FONT_WEIGHT_NORMAL,
                                                   DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL,
                                                   kInspectorTextSize, L"", textFormat.Put()))) {
            textFormat.Reset();
            return false;
        }
        textFormat->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
        textFormat->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
        textFormat->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_LEADING);
    }
    if (!renderTarget) {
        RECT client{};
        GetClientRect(window, &client);
        const D2D1_SIZE_U size = D2D1::SizeU(static_cast<UINT32>(std::max<LONG>(client.right, 1)),
                                             static_cast<UINT32>(std::max<LONG>(client.bottom, 1)));
        if (FAILED(d2dFactory->CreateHwndRenderTarget(D2D1::RenderTargetProperties(),
                                                      D2D1::HwndRenderTargetProperties(window, size),
                                                      renderTarget.Put()))) {
            renderTarget.Reset();
            return false;
        }
        const float d = static_cast<float>(dpi);
        renderTarget->SetDpi(d, d);
    }
    return true;
}

void DataInspectorWindow::Paint()
{
    if (!EnsureResources())
        return;
    const PanelPalette palette = PanelPaletteFor(theme);
    ComPtr<ID2D1SolidColorBrush> background, header, grid, selection, text;
    ID2D1HwndRenderTarget* rt = renderTarget.Get();
    if (FAILED(rt->CreateSolidColorBrush(ToColor(palette.background), background.Put())) ||
        FAILED(rt->CreateSolidColorBrush(ToColor(palette.header), header.Put())) ||
        FAILED(rt->CreateSolidColorBrush(ToColor(palette.grid), grid.Put())) ||
        FAILED(rt->CreateSolidColorBrush(ToColor(palette.selection), selection.Put())) ||
        FAILED(rt->CreateSolidColorBrush(ToColor(palette.text), text.Put()))) {
        ReleaseDeviceResources();
        return;
    }
    const float w = ClientWidthDips();
    RECT client{};
    GetClientRect(window, &client);
    const float h = ToDips(client.bottom);
    const float l = EffectiveLabelColumn();

    rt->BeginDraw();
    rt->Clear(ToColor(palette.background));
    rt->FillRectangle(D2D1::RectF(0, 0, w, kInspectorHeaderHeight), header.Get());
    rt->FillRectangle(D2D1::RectF(l, 0, l + 1, h), grid.Get());
    rt->FillRectangle(D2D1::RectF(0, kInspectorHeaderHeight, w, kInspectorHeaderHeight + 1), grid.Get());
    const D2D1_DRAW_TEXT_OPTIONS options = static_cast<D2D1_DRAW_TEXT_OPTIONS>(
        D2D1_DRAW_TEXT_OPTIONS_CLIP | D2D1_DRAW_TEXT_OPTIONS_ENABLE_COLOR_FONT);
    for (const InspectorDrawnText& item : DrawnTexts()) {
        if (item.role == InspectorTextRole::Label) {
            const float top = item.rect.top;
            const float bottom = item.rect.bottom;
            if (item.row == selectedRow)
                rt->FillRectangle(D2D1::RectF(l, top, w, bottom), selection.Get());
            rt->FillRectangle(D2D1::RectF(0, bottom - 1, w, bottom), grid.Get());
            rt->FillRectangle(D2D1::RectF(l, top, l + 1, bottom), grid.Get());
        }
        if (item.text.empty() || item.rect.right <= item.rect.left)
            continue;
        // An explicit clip as well: not every Direct2D honours the clip option of DrawText.
        const D2D1_RECT_F cell = D2D1::RectF(item.rect.left, item.rect.top, item.rect.right, item.rect.bottom);
        rt->PushAxisAlignedClip(cell, D2D1_ANTIALIAS_MODE_ALIASED);
        rt->DrawText(item.text.c_str(), static_cast<UINT32>(item.text.size()), textFormat.Get(), cell, text.Get(),
                     options);
        rt->PopAxisAlignedClip();
    }
    const HRESULT hr = rt->EndDraw();
    if (hr == D2DERR_RECREATE_TARGET)
        ReleaseDeviceResources();
    else if (SUCCEEDED(hr))
        ++completedPaints;
}

void DataInspectorWindow::OnLeftDown(int x, int y)
{
    const float xd = ToDips(x);
    const float yd = ToDips(y);
    const float l = EffectiveLabelColumn();
    if (InspectorOnDivider(xd, l)) {
        dragging = true;
        SetCapture(window);
        return;
    }
    SetFocus(window);
    const int row = InspectorRowAt(xd, yd, l, ClientWidthDips(), labels.rows.size());
    if (row != selectedRow) {
        selectedRow = row;
        InvalidateRect(window, nullptr, FALSE);
    }
}

LRESULT DataInspectorWindow::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        dpi = GetDpiForWindow(window);
        if (dpi == 0)
            dpi = 96;
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        Paint();
        EndPaint(window, &ps);
        return 0;
    }
    case WM_SIZE:
        if (wParam != SIZE_MAXIMIZED && wParam != SIZE_MINIMIZED) {
            RECT outer{};
            GetWindowRect(window, &outer);
            windowWidth = std::max<int>(outer.right - outer.left, kInspectorMinTrackWidth);
        }
        if (renderTarget)
            renderTarget->Resize(D2D1::SizeU(std::max<UINT>(LOWORD(lParam), 1), std::max<UINT>(HIWORD(lParam), 1)));
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize.x = kInspectorMinTrackWidth;
        info->ptMinTrackSize.y = kInspectorMinTrackHeight;
        return 0;
    }
    case WM_DPICHANGED: {
        dpi = HIWORD(wParam) ? HIWORD(wParam) : 96;
        textFormat.Reset();
        if (renderTarget)
            renderTarget->SetDpi(static_cast<float>(dpi), static_cast<float>(dpi));
        if (const RECT* r = reinterpret_cast<const RECT*>(lParam))
            SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            POINT p{};
            GetCursorPos(&p);
            ScreenToClient(window, &p);
            if (dragging || InspectorOnDivider(ToDips(p.x), EffectiveLabelColumn())) {
                SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
                return TRUE;
            }
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnLeftDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_MOUSEMOVE:
        if (dragging) {
            const float w = ClientWidthDips();
            const float x = ToDips(GET_X_LPARAM(lParam));
            labelColumnWidth =
                std::min(std::max(x, kInspectorMinLabelColumn), std::max(w - kInspectorMinValueColumn, kInspectorMinLabelColumn));
            InvalidateRect(window, nullptr, FALSE);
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
    case WM_KEYDOWN:
        if ((wParam == 'C' || wParam == VK_INSERT) && (GetKeyState(VK_CONTROL) & 0x8000))
            CopySelection();
        return 0;
    case WM_COPY:
        CopySelection();
        return 0;
    case WM_CLOSE:
        if (ownerWindow)
            PostMessageW(ownerWindow, WM_APP_INSPECTOR_CLOSED, 0, 0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

} // namespace ztr
