/*
 * Shows labels and values as a two-column list in a popup window, and handles row selection, the
 * draggable divider, sizing and copying. Setters store state and invalidate the window; OnPaint
 * then has Compose rebuild the whole picture from that state before presenting it. Layout and hit
 * tests work in DIPs, with ToDips and Px converting from and to pixels at the window's dpi.
 * Drawing, hit tests and the cursor all take the divider position from EffectiveLabelColumn, so
 * they agree. Text is measured or drawn only after EnsureTextStyle has succeeded.
 */
#include "analysis/DataInspectorWindow.h"

#include "analysis/InspectorRows.h"
#include "base/WindowMessages.h"
#include "base/ComPtr.h"
#include "base/DpiScaling.h"
#include "i18n/StringTable.h"
#include "ui/ClipboardText.h"
#include "ui/SystemUiFont.h"
#include "ui/ThemeColours.h"
#include "ui/SideWindowPlacement.h"

#include <windowsx.h>

#include <dwrite.h>

#include <algorithm>
#include <cmath>

namespace ztr {

namespace {

PixelColor ToPixel(COLORREF c) { return {GetRValue(c), GetGValue(c), GetBValue(c)}; }

// Twice the texts of one frame would do; a few hundred keep recent values while the caret moves back and forth.
constexpr std::size_t kMaxSprites = 256;

} // namespace

InspectorLabels LoadInspectorLabels() {
    InspectorLabels l;
    l.title = LookupText(kInspectorTitleKey);
    l.nameColumn = LookupText(kInspectorNameColumnKey);
    l.valueColumn = LookupText(kInspectorValueColumnKey);
    // Row order comes from the key array; DrawnTexts and CopySelection match labels and values by
    // index.
    for (const char* key : kInspectorRowLabelKeys) l.rows.push_back(LookupText(key));
    return l;
}

DataInspectorWindow::~DataInspectorWindow() { Destroy(); }

bool DataInspectorWindow::Create(HWND owner, HINSTANCE inst, const InspectorLabels& newLabels, Theme newTheme) {
    labels = newLabels;
    theme = newTheme;
    // An existing window is reused: its owner, selection and column width stay, and the repaint
    // picks up the new theme.
    if (window) {
        SetWindowTextW(window, labels.title.c_str());
        MeasureLabels();
        GrowToFitLabels();
        InvalidateRect(window, nullptr, FALSE);
        return true;
    }
    ownerWindow = owner;
    instance = inst;
    if (!Register(instance, kDataInspectorClassName, LoadCursorW(nullptr, IDC_ARROW),
                  reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)))
        return false;
    // Sized for the owner's DPI, which the window takes on when it appears beside it.
    const UINT ownerDpi = WindowDpi(owner);
    // The returned handle is not stored here; window is set during creation through the this
    // pointer passed along, and is tested next.
    CreateWindowExW(WS_EX_WINDOWEDGE, kDataInspectorClassName, labels.title.c_str(),
                    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX, CW_USEDEFAULT, CW_USEDEFAULT,
                    windowWidth.At(ownerDpi), ScaleForDpi(640, ownerDpi), owner, nullptr, instance, this);
    if (window == nullptr) return false;
    // Measuring comes first, because GrowToFitLabels works from the fitted widths it sets.
    MeasureLabels();
    GrowToFitLabels();
    return true;
}

void DataInspectorWindow::Destroy() {
    if (window) DestroyWindow(window); // WM_NCDESTROY clears the handle
    window = nullptr;
    ReleaseDeviceResources();
    // A window created later must not start in the middle of a drag.
    dragging = false;
}

void DataInspectorWindow::ReleaseDeviceResources() {
    frame.reset();
    text.reset();
    // The heights were measured with the text format just released, so they go with it.
    lineHeights.clear();
}

void DataInspectorWindow::SetValues(std::vector<std::wstring> newValues) {
    values = std::move(newValues);
    const int count = static_cast<int>(values.size());
    // Keeps the selection on an existing value: row 11 with only five values becomes row 4, and
    // with no values it becomes -1.
    if (selectedRow >= count) selectedRow = count > 0 ? count - 1 : -1;
    if (window) InvalidateRect(window, nullptr, FALSE);
}

void DataInspectorWindow::SetTheme(Theme newTheme) {
    theme = newTheme;
    if (window) InvalidateRect(window, nullptr, FALSE);
}

void DataInspectorWindow::PositionBeside(HWND mainWindow) {
    RECT mainRect{};
    if (!window || !mainWindow || !GetWindowRect(mainWindow, &mainRect)) return;
    PlacePanel(mainWindow, window,
               PanelRectBeside(mainRect, MonitorWorkArea(mainWindow), WindowWidth(), PanelSide::Right));
}

bool DataInspectorWindow::CopySelection() const {
    if (busyQuery && busyQuery()) return false;
    // Checked against the labels, not the values: a labelled row that has no value yet copies an
    // empty text.
    if (selectedRow < 0 || static_cast<std::size_t>(selectedRow) >= labels.rows.size()) return false;
    const std::wstring text =
        static_cast<std::size_t>(selectedRow) < values.size() ? values[static_cast<std::size_t>(selectedRow)] : L"";
    return PutClipboardText(window, text);
}

float DataInspectorWindow::ToDips(int pixels) const {
    // A dpi of 0 counts as 96. At 144 DPI, 300 pixels are 200 DIPs.
    return static_cast<float>(pixels) * 96.0f / static_cast<float>(dpi == 0 ? 96 : dpi);
}

float DataInspectorWindow::ClientWidthDips() const {
    RECT client{};
    // Without a window the rectangle stays zero, and so does the width.
    if (window) GetClientRect(window, &client);
    return ToDips(client.right);
}

float DataInspectorWindow::EffectiveLabelColumn() const {
    // Until the user drags the divider, the wider of the stored and fitted widths applies;
    // afterwards the dragged width is used even if a label needs more.
    return InspectorLabelColumn(labelColumnDragged ? labelColumnWidth : std::max(labelColumnWidth, fittedLabelColumn),
                                ClientWidthDips());
}

int DataInspectorWindow::WindowWidth() const { return windowWidth.At(dpi); }

// Wide enough for the longest label beside the longest value.
void DataInspectorWindow::GrowToFitLabels() {
    RECT outer{}, client{};
    if (!window || !GetWindowRect(window, &outer) || !GetClientRect(window, &client)) return;
    // Adds the frame to the client width the columns need. If they need 520 pixels and an outer
    // width of 500 leaves 484 for the client, the frame takes 16 and needed is 536.
    const int needed = Px(fittedLabelColumn + fittedValueColumn) + (outer.right - outer.left) - client.right;
    // The window only grows here; shorter labels do not shrink it, and a maximized window is left
    // alone.
    if (outer.right - outer.left >= needed || IsZoomed(window)) return;
    // Remembered before resizing and placing, since PositionBeside takes its width from
    // WindowWidth.
    windowWidth.Set(needed, dpi);
    SetWindowPos(window, nullptr, 0, 0, needed, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    if (IsWindowVisible(window)) RequestPlacement();
}

void DataInspectorWindow::RequestPlacement() {
    // A registered callback replaces the default placement; it is not called in addition to it.
    if (placementRequest)
        placementRequest();
    else if (ownerWindow)
        PositionBeside(ownerWindow);
}

bool DataInspectorWindow::EnsureTextStyle() {
    if (!text) text.emplace();
    // The style carries the DPI, so it is set on each call and not just when the rasterizer is
    // created.
    return text->SetStyle(TextStyle{SystemUiFaceName(), kInspectorTextSize, false, false}, dpi);
}

// Labels differ by language ("UTF-8 character", "Символ UTF-8"): the column fits the longest one.
void DataInspectorWindow::MeasureLabels() {
    // On failure the previous fitted widths stay in force.
    if (!EnsureTextStyle()) return;
    std::vector<float> widths;
    for (const std::wstring& label : labels.rows) widths.push_back(text->MeasureWidth(label));
    // The column heading shares the column, so it counts as one more label.
    widths.push_back(text->MeasureWidth(labels.nameColumn));
    fittedLabelColumn = InspectorFittedLabelColumn(widths);
    // The longest value the rows show: a 64-bit number in hexadecimal and decimal.
    fittedValueColumn = std::max(std::ceil(text->MeasureWidth(L"0x0000000000000000 / 18446744073709551615")) + 24.0f,
                                 kInspectorMinValueColumn);
}

std::vector<InspectorDrawnText> DataInspectorWindow::DrawnTexts() const {
    return InspectorTextLayout(labels.nameColumn, labels.valueColumn, labels.rows, values, EffectiveLabelColumn(),
                               ClientWidthDips());
}

const FrameBuffer& DataInspectorWindow::Frame() const {
    // Gives callers a valid reference when there is no frame. A reference to the real frame ends
    // with ReleaseDeviceResources.
    static const FrameBuffer none;
    return frame ? *frame : none;
}

int DataInspectorWindow::Px(float dips) const {
    return static_cast<int>(std::lround(dips * static_cast<float>(dpi == 0 ? 96 : dpi) / 96.0f));
}

// Edges rounded to the nearest pixel, as an aliased clip takes them.
PixelRect DataInspectorWindow::PxRect(float left, float top, float right, float bottom) const {
    return {Px(left), Px(top), Px(right), Px(bottom)};
}

// Cells centre their text by the height of its layout, which a fallback font may make taller.
float DataInspectorWindow::LineHeight(const std::wstring& s) {
    // Heights are cached per text because Compose asks for every drawn text on each paint.
    if (const auto found = lineHeights.find(s); found != lineHeights.end()) return found->second;
    float height = 0.0f;
    ComPtr<IDWriteTextLayout> layout;
    DWRITE_TEXT_METRICS metrics{};
    if (text->Factory() && text->Format() &&
        SUCCEEDED(text->Factory()->CreateTextLayout(s.data(), static_cast<UINT32>(s.size()), text->Format(), 8192.0f,
                                                    8192.0f, layout.Put())) &&
        layout && SUCCEEDED(layout->GetMetrics(&metrics)))
        height = metrics.height;
    lineHeights.emplace(s, height);
    return height;
}

bool DataInspectorWindow::Compose() {
    RECT client{};
    if (!window || !GetClientRect(window, &client)) return false;
    if (!text) text.emplace();
    if (!frame) frame.emplace();
    // Values change with every caret move: drop what has piled up before drawing the next frame.
    text->TrimCache(kMaxSprites);
    // The map keeps no order of use, so it is emptied as a whole; the heights are measured again
    // as they are needed.
    if (lineHeights.size() > kMaxSprites) lineHeights.clear();
    if (!EnsureTextStyle() || !frame->Resize(client.right, client.bottom)) return false;

    const PanelPalette palette = PanelPaletteFor(theme);
    const PixelColor background = ToPixel(palette.background);
    const PixelColor header = ToPixel(palette.header);
    const PixelColor grid = ToPixel(palette.grid);
    const PixelColor selection = ToPixel(palette.selection);
    const PixelColor ink = ToPixel(palette.text);
    const float w = ClientWidthDips();
    const float h = ToDips(client.bottom);
    const float l = EffectiveLabelColumn();
    // A one-DIP rule stays at least a pixel wide at any DPI.
    auto rule = [&](float left, float top, float right, float bottom) {
        PixelRect r = PxRect(left, top, right, bottom);
        r.right = std::max(r.right, r.left + 1);
        r.bottom = std::max(r.bottom, r.top + 1);
        return r;
    };

    FrameBuffer& f = *frame;
    // Later fills cover earlier ones, so the order is background, header, grid lines, then the
    // rows with their texts.
    f.Fill(f.Bounds(), background);
    f.Fill(PxRect(0, 0, w, kInspectorHeaderHeight), header);
    f.Fill(rule(l, 0, l + 1, h), grid);
    f.Fill(rule(0, kInspectorHeaderHeight, w, kInspectorHeaderHeight + 1), grid);
    for (const InspectorDrawnText& item : DrawnTexts()) {
        // The label item carries the fills for its whole row. It has to come before the row's
        // value item, or the selection would paint over the value.
        if (item.role == InspectorTextRole::Label) {
            const float top = item.rect.top;
            const float bottom = item.rect.bottom;
            // Only the value cell is highlighted, from the divider to the right edge.
            if (item.row == selectedRow) f.Fill(PxRect(l, top, w, bottom), selection);
            f.Fill(rule(0, bottom - 1, w, bottom), grid);
            // The selection fill starts at the divider and has just covered it, so this piece is
            // drawn again.
            f.Fill(rule(l, top, l + 1, bottom), grid);
        }
        // A column squeezed to no width has nothing to draw into.
        if (item.text.empty() || item.rect.right <= item.rect.left) continue;
        const float cellHeight = item.rect.bottom - item.rect.top;
        // A 16 DIP line in a 24 DIP cell starts 4 DIPs down. A line taller than the cell starts
        // above it, and the clip rectangle passed below cuts it to the cell.
        const float y = item.rect.top + (cellHeight - LineHeight(item.text)) / 2.0f;
        f.DrawSprite(text->Sprite(item.text), Px(item.rect.left), Px(y), ink,
                     PxRect(item.rect.left, item.rect.top, item.rect.right, item.rect.bottom));
    }
    return true;
}

void DataInspectorWindow::OnLeftDown(POINT point, UINT, bool) {
    const float xd = ToDips(point.x);
    const float yd = ToDips(point.y);
    const float l = EffectiveLabelColumn();
    // The divider is tested before the rows, so grabbing it changes neither the selection nor the
    // focus.
    if (InspectorOnDivider(xd, l)) {
        dragging = true;
        // With the capture, moves and the button release arrive even when the pointer leaves the
        // window.
        SetCapture(window);
        return;
    }
    SetFocus(window);
    const int row = InspectorRowAt(xd, yd, l, ClientWidthDips(), labels.rows.size());
    if (row != selectedRow) {
        // A negative row clears the selection, as CopySelection takes it for none.
        selectedRow = row;
        InvalidateRect(window, nullptr, FALSE);
    }
}

void DataInspectorWindow::OnPaint(HDC dc, const RECT& area) {
    // The frame may be used only after Compose has succeeded, which is also when it is certain to
    // exist.
    if (Compose() && frame->Present(dc, area)) ++completedPaints;
}

void DataInspectorWindow::OnSize(UINT kind, int, int) {
    windowWidth.Remember(window, kind, dpi, ScaleForDpi(kInspectorMinTrackWidth, dpi));
    // The column widths depend on the client width, so the whole picture is redrawn and not just
    // the uncovered strip.
    InvalidateRect(window, nullptr, FALSE);
}

void DataInspectorWindow::OnMinMaxInfo(MINMAXINFO& info) const {
    info.ptMinTrackSize.x = ScaleForDpi(kInspectorMinTrackWidth, dpi);
    info.ptMinTrackSize.y = ScaleForDpi(kInspectorMinTrackHeight, dpi);
}

void DataInspectorWindow::OnDpiChanged(UINT) {
    // Text widths in DIPs can differ between DPIs. The measuring uses the dpi member, not the
    // argument, so the member must be up to date before this runs.
    MeasureLabels();
    InvalidateRect(window, nullptr, FALSE);
}

bool DataInspectorWindow::OnSetCursor(HWND, UINT hitTest) {
    // Leaves the borders and the caption to their usual cursors.
    if (hitTest != HTCLIENT) return false;
    POINT p{};
    // WM_SETCURSOR carries no position, so the pointer is asked for it.
    GetCursorPos(&p);
    ScreenToClient(window, &p);
    if (!dragging && !InspectorOnDivider(ToDips(p.x), EffectiveLabelColumn())) return false;
    SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
    return true;
}

void DataInspectorWindow::OnMouseMove(POINT point) {
    if (!dragging) return;
    const float w = ClientWidthDips();
    const float x = ToDips(point.x);
    // From here on the user's width overrides the fitted one, also after a change of language.
    labelColumnDragged = true;
    // The inner maximum keeps the upper limit from falling below the lower one. Were the minimums
    // 120 and 200 in a 260 DIP client, the limit would be 120 instead of 60, so the label column
    // keeps its minimum.
    labelColumnWidth = std::min(std::max(x, kInspectorMinLabelColumn),
                                std::max(w - kInspectorMinValueColumn, kInspectorMinLabelColumn));
    InvalidateRect(window, nullptr, FALSE);
}

void DataInspectorWindow::OnLeftUp(POINT) {
    if (!dragging) return;
    dragging = false;
    // This sends WM_CAPTURECHANGED, and OnCaptureChanged clears dragging as well; a drag therefore
    // also ends when another window takes the capture.
    ReleaseCapture();
}

void DataInspectorWindow::OnKey(UINT key, LPARAM) {
    // The high bit of GetKeyState means the key is down, so Ctrl+C and Ctrl+Insert both copy.
    if ((key == 'C' || key == VK_INSERT) && (GetKeyState(VK_CONTROL) & 0x8000)) CopySelection();
}

void DataInspectorWindow::OnClose() {
    // Posted rather than sent, so the owner reacts after this handler has returned and not from
    // inside it.
    if (ownerWindow) PostMessageW(ownerWindow, WM_APP_INSPECTOR_CLOSED, 0, 0);
}

} // namespace ztr
