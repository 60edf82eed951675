/*
 * Lists label and value rows in an owned popup, drawn into a memory frame and copied to the screen
 * on paint. Labels and values arrive separately and are matched by row index; the label count
 * governs scrolling and hit testing. Layout is kept in DIPs and turned into pixels at the edge by
 * Px and ToDips, so both depend on the current dpi. Text measuring sets the fitted column widths,
 * which in turn widen the window, so measuring has to come before growing. Input handlers change
 * firstRow, selectedRow or the label column and then invalidate; Compose reads that state at the
 * next paint.
 */
#include "analysis/ui/DataInspectorWindow.h"

#include "analysis/InspectorRows.h"
#include "base/WindowMessages.h"
#include "base/ComPtr.h"
#include "base/DpiScaling.h"
#include "base/UserHandles.h"
#include "i18n/StringTable.h"
#include "ui/ClipboardText.h"
#include "ui/GdiFontMetrics.h"
#include "ui/SystemUiFont.h"
#include "ui/ThemeColours.h"
#include "ui/SideWindowPlacement.h"

#include <windowsx.h>

#include <dwrite.h>

#include <algorithm>
#include <cmath>

namespace ztr {

namespace {

// Has no WS_VISIBLE, so the window is created hidden. WS_CLIPCHILDREN keeps the presented frame
// from painting over the value editor, which is a child. FitWidthBeforeCreate computes the frame
// width from these same two constants, so the early width and the real window agree.
constexpr DWORD kInspectorStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_VSCROLL | WS_CLIPCHILDREN;
constexpr DWORD kInspectorExStyle = WS_EX_WINDOWEDGE;

PixelColor ToPixel(COLORREF c) { return {GetRValue(c), GetGValue(c), GetBValue(c)}; }

// Twice the texts of one frame would do; a few hundred keep recent values while the caret moves back and forth.
constexpr std::size_t kMaxSprites = 256;
// Rows for one full wheel notch: a delta of 240 is two notches and scrolls 6 rows.
constexpr int kWheelRows = 3;

} // namespace

// Rows are pushed in index order because a label and its value are paired by position alone. The
// byte order is stored along with the texts so that the context menu can check the matching item.
InspectorLabels LoadInspectorLabels(bool littleEndian) {
    InspectorLabels l;
    l.title = LookupText(kInspectorTitleKey);
    l.nameColumn = LookupText(kInspectorNameColumnKey);
    l.valueColumn = LookupText(kInspectorValueColumnKey);
    for (std::size_t row = 0; row < kInspectorRowCount; ++row)
        l.rows.push_back(LookupText(InspectorRowLabelKey(row, littleEndian)));
    l.littleEndian = littleEndian;
    // The byte order is the one the struct view's value format chooses.
    l.littleEndianItem = LookupText("structview.valueformat.endian.little");
    l.bigEndianItem = LookupText("structview.valueformat.endian.big");
    return l;
}

InspectorTexts LoadInspectorTexts() {
    InspectorTexts texts;
    texts.unavailable = LookupText(kInspectorUnavailableKey);
    texts.tooFewBytes = LookupText(kInspectorTooFewBytesKey);
    texts.invalidTime = LookupText(kInspectorInvalidTimeKey);
    texts.outOfRange = LookupText(kInspectorOutOfRangeKey);
    texts.length = LookupText(kInspectorLengthKey);
    return texts;
}

// DestroyWindow sends messages back into this object, and OnNcDestroy touches the editor and
// drawing members, so the window has to go while those members are still alive.
DataInspectorWindow::~DataInspectorWindow() { Destroy(); }

// Labels and theme are stored before anything else because the messages sent during creation can
// already reach handlers that read them. Calling this again with a live window refreshes it in
// place and leaves owner and instance as they were.
bool DataInspectorWindow::Create(HWND owner, HINSTANCE inst, const InspectorLabels& newLabels, Theme newTheme) {
    labels = newLabels;
    theme = newTheme;
    themed.SetTheme(newTheme); // the value editor
    if (window) {
        SetWindowTextW(window, labels.title.c_str());
        // Measuring sets the fitted widths that GrowToFitLabels compares with the window. Growing
        // only widens, so switching to shorter labels leaves the width alone.
        MeasureLabels();
        GrowToFitLabels();
        UpdateScrollBar();
        InvalidateRect(window, nullptr, FALSE);
        return true;
    }
    ownerWindow = owner;
    instance = inst;
    // CS_DBLCLKS is what makes Windows send double-click messages; without it OnLeftDown would not
    // see doubleClick and could not open the editor.
    if (!Register(instance, kDataInspectorClassName, LoadCursorW(nullptr, IDC_ARROW),
                  reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), CS_DBLCLKS))
        return false;
    // Sized for the owner's DPI, which the window takes on when it appears beside it.
    const UINT ownerDpi = WindowDpi(owner);
    // The returned handle is not used: the object travels as the create parameter and the window
    // member is filled in during the call, which is why the next line tests that member.
    CreateWindowExW(kInspectorExStyle, kDataInspectorClassName, labels.title.c_str(), kInspectorStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                    windowWidth.At(ownerDpi), ScaleForDpi(640, ownerDpi), owner, nullptr, instance, this);
    if (window == nullptr) return false;
    themed.Attach(window, {}, false);
    MeasureLabels();
    GrowToFitLabels();
    UpdateScrollBar();
    return true;
}

// Can be called repeatedly and without a window. WM_NCDESTROY already releases the drawing
// resources; the second release finds them empty and does nothing more.
void DataInspectorWindow::Destroy() {
    if (window) DestroyWindow(window); // WM_NCDESTROY clears the handle
    window = nullptr;
    ReleaseDeviceResources();
    dragging = false;
}

// Everything dropped here is rebuilt on demand: EnsureTextStyle and Compose create the rasteriser
// and the frame again. Setting glyphAdvanceDpi to 0 makes it differ from a real DPI, so the next
// DrawGlyphRun resets its table of advances.
void DataInspectorWindow::ReleaseDeviceResources() {
    editFont.Reset();
    frame.reset();
    text.reset();
    glyphAdvanceDpi = 0; // measured again with the next text style
    lineHeights.clear();
}

// Values are stored even without a window, so one created later shows them at once. The comparison
// must run before the move, since it needs both the old and the new texts.
void DataInspectorWindow::SetValues(std::vector<std::wstring> newValues) {
    // Only the cells whose text changed reach the screen again.
    const bool sameRows = newValues.size() == values.size();
    // Going from {1, 2, 3} to {1, 5, 3} collects row 1 alone. When the counts differ the loop does
    // not run and the whole window is repainted instead.
    std::vector<int> changed;
    for (std::size_t r = 0; sameRows && r < values.size(); ++r)
        if (values[r] != newValues[r]) changed.push_back(static_cast<int>(r));
    values = std::move(newValues);
    const int count = static_cast<int>(values.size());
    // Keeps the selection inside the new list: row 9 with 5 values becomes row 4, and an empty
    // list clears it to -1. An existing -1 stays as it is.
    if (selectedRow >= count) selectedRow = count > 0 ? count - 1 : -1;
    if (!window) return;
    if (!sameRows) {
        InvalidateRect(window, nullptr, FALSE);
        return;
    }
    for (const int row : changed) InvalidateRow(row);
}

// Gives 0 without a window, because the rectangle then stays empty.
float DataInspectorWindow::ClientHeightDips() const {
    RECT client{};
    if (window) GetClientRect(window, &client);
    return ToDips(client.bottom);
}

// Covers the value cell from the label column to the right edge; the label itself does not change
// with the values. Rows scrolled off the top or lying below the client area are skipped. With
// firstRow 2, row 5 starts three row heights below the header.
void DataInspectorWindow::InvalidateRow(int row) {
    if (!window || row < firstRow) return;
    RECT client{};
    GetClientRect(window, &client);
    const float top = kInspectorHeaderHeight + kInspectorRowHeight * static_cast<float>(row - firstRow);
    if (Px(top) >= client.bottom) return;
    const RECT cell{Px(EffectiveLabelColumn()), Px(top), client.right, Px(top + kInspectorRowHeight)};
    InvalidateRect(window, &cell, FALSE);
}

// Clamps firstRow first, because a taller window or fewer labels can leave it past the last useful
// position. Windows limits the thumb to nMax - nPage + 1, so 20 rows with 8 visible give 19 - 8 +
// 1 = 12, which shows rows 12 to 19.
void DataInspectorWindow::UpdateScrollBar() {
    if (!window) return;
    firstRow = InspectorClampFirstRow(firstRow, labels.rows.size(), ClientHeightDips());
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = static_cast<int>(labels.rows.size()) - 1;
    info.nPage = static_cast<UINT>(InspectorVisibleRows(ClientHeightDips()));
    info.nPos = firstRow;
    SetScrollInfo(window, SB_VERT, &info, TRUE);
}

// Any row number may be passed, since it is clamped here; the scroll handlers rely on that. The
// editor is a real child window and does not move with the drawn rows, so it has to be placed
// again after firstRow changes.
void DataInspectorWindow::ScrollToRow(int row) {
    const int clamped = InspectorClampFirstRow(row, labels.rows.size(), ClientHeightDips());
    if (!window || clamped == firstRow) return;
    firstRow = clamped;
    UpdateScrollBar();
    PlaceEditor();
    InvalidateRect(window, nullptr, FALSE);
}

// Selects the row and scrolls it into view.
void DataInspectorWindow::SelectRow(int row) {
    // A row of -1 clears the selection and scrolls nothing.
    if (row != selectedRow) {
        selectedRow = row;
        if (window) InvalidateRect(window, nullptr, FALSE);
    }
    if (row < 0) return;
    // Scrolls just far enough: with firstRow 0 and 10 visible rows, selecting row 12 scrolls to 12
    // - 10 + 1 = 3, which puts it last in view.
    const int visible = InspectorVisibleRows(ClientHeightDips());
    if (row < firstRow)
        ScrollToRow(row);
    else if (row >= firstRow + visible)
        ScrollToRow(row - visible + 1);
}

// The byte order of the typed rows; the owner stores the choice and sends the labels and values back.
void DataInspectorWindow::OnContextMenu(POINT screen) {
    if (screen.x == -1 && screen.y == -1) { // from the keyboard: at the selected row, or the top left
        const float top = selectedRow >= firstRow
                              ? kInspectorHeaderHeight + kInspectorRowHeight * static_cast<float>(selectedRow - firstRow)
                              : 0.0f;
        // Adding a row height puts the menu at the lower edge of the selected row, so the row
        // stays readable above it. TrackPopupMenu expects screen coordinates, hence the
        // conversion.
        screen = {Px(EffectiveLabelColumn()), Px(top + kInspectorRowHeight)};
        ClientToScreen(window, &screen);
    }
    UniqueMenu menu(CreatePopupMenu());
    if (!menu) return;
    // The option codes double as menu command ids, so the chosen id can be passed to the owner
    // without translation.
    constexpr UINT kLittle = static_cast<UINT>(OptionCode(StructViewOption::LittleEndian));
    constexpr UINT kBig = static_cast<UINT>(OptionCode(StructViewOption::BigEndian));
    AppendMenuW(menu.Get(), MF_STRING | (labels.littleEndian ? MF_CHECKED : 0), kLittle,
                labels.littleEndianItem.c_str());
    AppendMenuW(menu.Get(), MF_STRING | (labels.littleEndian ? 0 : MF_CHECKED), kBig, labels.bigEndianItem.c_str());
    // TPM_RETURNCMD hands the choice back as the return value and TPM_NONOTIFY suppresses the
    // menu's notification messages. Zero means that the menu was dismissed or failed.
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                         screen.x, screen.y, 0, window, nullptr));
    if (chosen != 0 && ownerWindow) PostMessageW(ownerWindow, WM_APP_STRUCT_VIEW_OPTION, chosen, 0);
}

void DataInspectorWindow::OnMouseWheel(int delta, UINT) {
    // The integer division comes first, so only whole notches count: 120 gives 3 rows and 200 also
    // gives 3, while -60 gives 0 and falls through to the single-row case. A positive delta moves
    // towards the first row.
    int rows = delta / WHEEL_DELTA * kWheelRows;
    if (rows == 0) rows = delta > 0 ? 1 : -1; // a partial notch counts as one row
    ScrollToRow(firstRow - rows);
}

void DataInspectorWindow::OnScroll(int bar, WPARAM request) {
    if (bar != SB_VERT) return;
    const int page = InspectorVisibleRows(ClientHeightDips());
    int row = firstRow;
    switch (LOWORD(request)) {
    case SB_LINEUP: row -= 1; break;
    case SB_LINEDOWN: row += 1; break;
    case SB_PAGEUP: row -= page; break;
    case SB_PAGEDOWN: row += page; break;
    case SB_TOP: row = 0; break;
    // One past the last row on purpose; ScrollToRow clamps it to the last position that is
    // allowed.
    case SB_BOTTOM: row = static_cast<int>(labels.rows.size()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The position packed into the message has only 16 bits; nTrackPos gives the full thumb
        // position while it is being dragged.
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_TRACKPOS;
        if (GetScrollInfo(window, SB_VERT, &info)) row = info.nTrackPos;
        break;
    }
    default: return;
    }
    ScrollToRow(row);
}

// Compose looks up the palette at each paint, so storing the theme and repainting is enough for
// the rows; the editor gets its colours through themed.
void DataInspectorWindow::SetTheme(Theme newTheme) {
    theme = newTheme;
    themed.SetTheme(newTheme);
    if (window) InvalidateRect(window, nullptr, FALSE);
}

// Uses the remembered width rather than the present outer one, so a window that is currently
// maximised does not pass its maximised width on.
void DataInspectorWindow::PositionBeside(HWND mainWindow) {
    RECT mainRect{};
    if (!window || !mainWindow || !GetWindowRect(mainWindow, &mainRect)) return;
    PlacePanel(mainWindow, window,
               PanelRectBeside(mainRect, MonitorWorkArea(mainWindow), WindowWidth(), PanelSide::Right));
}

bool DataInspectorWindow::CopySelection() const {
    if (busyQuery && busyQuery()) return false;
    if (selectedRow < 0 || static_cast<std::size_t>(selectedRow) >= labels.rows.size()) return false;
    // Labels can outnumber values, for instance before the first values arrive; such a row copies
    // an empty text instead of reading past the end.
    const std::wstring text =
        static_cast<std::size_t>(selectedRow) < values.size() ? values[static_cast<std::size_t>(selectedRow)] : L"";
    return PutClipboardText(window, text);
}

// At 144 DPI, 300 pixels are 200 DIPs. A dpi of 0 counts as 96, which avoids a division by zero
// before a DPI is known.
float DataInspectorWindow::ToDips(int pixels) const {
    return static_cast<float>(pixels) * 96.0f / static_cast<float>(dpi == 0 ? 96 : dpi);
}

float DataInspectorWindow::ClientWidthDips() const {
    RECT client{};
    if (window) GetClientRect(window, &client);
    return ToDips(client.right);
}

// A width the user dragged wins even when the labels need more; until then the wider of the
// default and the fitted width is taken. The client width is passed along so that the result
// follows the window size.
float DataInspectorWindow::EffectiveLabelColumn() const {
    return InspectorLabelColumn(labelColumnDragged ? labelColumnWidth : std::max(labelColumnWidth, fittedLabelColumn),
                                ClientWidthDips());
}

int DataInspectorWindow::WindowWidth() const { return windowWidth.At(dpi); }

// Wide enough for the longest label beside the longest value.
void DataInspectorWindow::FitWidthBeforeCreate(const InspectorLabels& newLabels, UINT ownerDpi) {
    // A live window is measured by Create and GrowToFitLabels instead. The two assignments below
    // have to come first, because FitColumns reads labels and Px reads dpi.
    if (window) return;
    labels = newLabels;
    dpi = ownerDpi;
    // Measured with DirectWrite, this would load it before the main window's first frame: GDI's design widths
    // are what DirectWrite lays out where the face has every character, before kerning.
    const GdiDesignWidths gdiWidths(SystemUiFaceName());
    // If GDI cannot give a width for even one text, FitColumns changes nothing and DirectWrite
    // measures them all instead.
    if (!FitColumns([&](const std::wstring& s) { return gdiWidths.Width(s, kInspectorTextSize); })) MeasureLabels();
    // Adjusting an empty rectangle yields the frame alone: edges of -8 and 8 mean 16 pixels. That
    // calculation leaves out the vertical scroll bar, so its width is added separately.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectExForDpi(&frame, kInspectorStyle, FALSE, kInspectorExStyle, dpi);
    const int needed = Px(fittedLabelColumn + fittedValueColumn) + (frame.right - frame.left) +
                       GetSystemMetricsForDpi(SM_CXVSCROLL, dpi);
    // Only ever widens; a larger remembered width is kept.
    if (windowWidth.At(dpi) < needed) windowWidth.Set(needed, dpi);
}

void DataInspectorWindow::GrowToFitLabels() {
    RECT outer{}, client{};
    if (!window || !GetWindowRect(window, &outer) || !GetClientRect(window, &client)) return;
    // Outer minus client width is the frame plus any scroll bar. With 560 pixels of columns, an
    // outer width of 520 and a client width of 487, needed is 560 + 33 = 593.
    const int needed = Px(fittedLabelColumn + fittedValueColumn) + (outer.right - outer.left) - client.right;
    if (outer.right - outer.left >= needed || IsZoomed(window)) return;
    // The width is remembered before the resize so that a placement asked for afterwards already
    // uses it. A maximised window is left alone above.
    windowWidth.Set(needed, dpi);
    SetWindowPos(window, nullptr, 0, 0, needed, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    if (IsWindowVisible(window)) RequestPlacement();
}

// Runs after the window grew by itself and after the user finished sizing or moving it. The
// callback takes precedence, because it can lay out other windows together with this one.
void DataInspectorWindow::RequestPlacement() {
    if (placementRequest)
        placementRequest();
    else if (ownerWindow)
        PositionBeside(ownerWindow);
}

// Has to succeed before text is measured or drawn, since it creates the rasteriser when needed and
// gives it the font at the current dpi.
bool DataInspectorWindow::EnsureTextStyle() {
    if (!text) text.emplace();
    return text->SetStyle(TextStyle{SystemUiFaceName(), kInspectorTextSize, false, false}, dpi);
}

// Labels differ by language ("UTF-8 character", "Символ UTF-8"): the column fits the longest one.
void DataInspectorWindow::MeasureLabels() {
    if (!EnsureTextStyle()) return;
    FitColumns([this](const std::wstring& s) { return std::optional<float>(text->MeasureWidth(s)); });
}

// All or nothing: -1 marks a text that could not be measured, and both fitted widths are assigned
// only once every text has a width. The heading of the name column counts as well, as it may be
// longer than the row labels.
bool DataInspectorWindow::FitColumns(const std::function<std::optional<float>(const std::wstring&)>& width) {
    std::vector<float> widths;
    for (const std::wstring& label : labels.rows) widths.push_back(width(label).value_or(-1.0f));
    widths.push_back(width(labels.nameColumn).value_or(-1.0f));
    // The longest value the rows show: a 64-bit number in hexadecimal and decimal.
    const std::optional<float> value = width(L"0x0000000000000000 / 18446744073709551615");
    if (!value || std::any_of(widths.begin(), widths.end(), [](float w) { return w < 0.0f; })) return false;
    fittedLabelColumn = InspectorFittedLabelColumn(widths);
    // The 24 DIPs leave room around the text: a measured 271.3 rounds up to 272 and gives 296,
    // unless the minimum column is wider.
    fittedValueColumn = std::max(std::ceil(*value) + 24.0f, kInspectorMinValueColumn);
    return true;
}

std::vector<InspectorDrawnText> DataInspectorWindow::DrawnTexts() const {
    return InspectorTextLayout(labels.nameColumn, labels.valueColumn, labels.rows, values, EffectiveLabelColumn(),
                               ClientWidthDips(), firstRow);
}

// The shared empty buffer lets this return a reference when there is no frame. A reference to the
// real frame ends with ReleaseDeviceResources, so callers should not keep it across Destroy.
const FrameBuffer& DataInspectorWindow::Frame() const {
    static const FrameBuffer none;
    return frame ? *frame : none;
}

// Neighbouring cells pass the same DIP edge and so get the same pixel, which leaves no gap or
// overlap between them. At 144 DPI, 10.5 DIPs are 15.75 and become 16.
int DataInspectorWindow::Px(float dips) const {
    return static_cast<int>(std::lround(dips * static_cast<float>(dpi == 0 ? 96 : dpi) / 96.0f));
}

// Edges rounded to the nearest pixel, as an aliased clip takes them.
PixelRect DataInspectorWindow::PxRect(float left, float top, float right, float bottom) const {
    return {Px(left), Px(top), Px(right), Px(bottom)};
}

// Cells centre their text by the height of its layout, which a fallback font may make taller.
float DataInspectorWindow::LineHeight(const std::wstring& s) {
    // Needs text to exist already. The 8192 DIP box is wide enough to keep ordinary values on one
    // line. A failed layout is remembered as height 0, which starts the text at the middle of its
    // cell until the cache is cleared.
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

// Builds the whole picture whatever part needs painting. False means there is nothing to present,
// for example when the font or the buffer could not be set up.
bool DataInspectorWindow::Compose() {
    RECT client{};
    if (!window || !GetClientRect(window, &client)) return false;
    if (!text) text.emplace();
    if (!frame) frame.emplace();
    // Values change with every caret move: drop what has piled up before drawing the next frame.
    text->TrimCache(kMaxSprites);
    // Cleared as a whole once it passes the limit; the heights the coming frame needs are simply
    // measured again.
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
    // Later fills cover earlier ones, so the order is background, header, rules and then rows with
    // their text.
    f.Fill(f.Bounds(), background);
    f.Fill(PxRect(0, 0, w, kInspectorHeaderHeight), header);
    f.Fill(rule(l, 0, l + 1, h), grid);
    f.Fill(rule(0, kInspectorHeaderHeight, w, kInspectorHeaderHeight + 1), grid);
    for (const InspectorDrawnText& item : DrawnTexts()) {
        // Rows scrolled above the header or below the bottom are neither drawn nor rasterised.
        if (item.row >= 0 && (item.row < firstRow || item.rect.top >= h)) continue;
        // Selection and grid lines are drawn once per row, when its label comes up. This relies on
        // the layout listing a label before its value, or the selection fill would cover the value
        // text.
        if (item.role == InspectorTextRole::Label) {
            const float top = item.rect.top;
            const float bottom = item.rect.bottom;
            // The fill starts on the column rule and reaches the row's lower edge, so both lines
            // are drawn again after it.
            if (item.row == selectedRow) f.Fill(PxRect(l, top, w, bottom), selection);
            f.Fill(rule(0, bottom - 1, w, bottom), grid);
            f.Fill(rule(l, top, l + 1, bottom), grid);
        }
        // Comes after the row decoration so that a row with an empty text or no width still gets
        // its lines and selection.
        if (item.text.empty() || item.rect.right <= item.rect.left) continue;
        const float cellHeight = item.rect.bottom - item.rect.top;
        const PixelRect clip = PxRect(item.rect.left, item.rect.top, item.rect.right, item.rect.bottom);
        // Labels repeat from frame to frame and are cached as whole texts; plain values are built
        // per character. Using the height of "0" for them gives a common baseline and a single
        // cached height.
        if (item.role == InspectorTextRole::Value && IsPlainAscii(item.text)) {
            DrawGlyphRun(f, item.text, item.rect.left, item.rect.top + (cellHeight - LineHeight(L"0")) / 2.0f, ink,
                         clip);
            continue;
        }
        const float y = item.rect.top + (cellHeight - LineHeight(item.text)) / 2.0f;
        f.DrawSprite(text->Sprite(item.text), Px(item.rect.left), Px(y), ink, clip);
    }
    return true;
}

// The range 0x20 to 0x7E also guarantees that each character is a valid index into the 128 glyph
// advances, which DrawGlyphRun does not check itself.
bool DataInspectorWindow::IsPlainAscii(std::wstring_view s) {
    return std::all_of(s.begin(), s.end(), [](wchar_t c) { return c >= 0x20 && c < 0x7F; });
}

// Numbers, times and GUIDs change with every caret move: they are put together from the sprites of their
// characters, each rasterised once, instead of laying out and rasterising every new value.
void DataInspectorWindow::DrawGlyphRun(FrameBuffer& f, std::wstring_view s, float left, float top, PixelColor ink,
                                       const PixelRect& clip) {
    // Advances measured at another DPI are discarded; -1 marks a character that is measured when
    // it first appears.
    if (glyphAdvanceDpi != dpi) {
        glyphAdvances.fill(-1.0f);
        glyphAdvanceDpi = dpi;
    }
    float x = left;
    for (const wchar_t c : s) {
        const std::wstring glyph(1, c);
        float& advance = glyphAdvances[static_cast<std::size_t>(c)];
        if (advance < 0.0f) advance = text->MeasureWidth(glyph);
        // A space has nothing to draw but still moves x. The position stays fractional and is
        // rounded per character, so errors do not add up: an advance of 6.6 at 96 DPI draws at 0,
        // 7, 13 and 20.
        if (c != L' ') f.DrawSprite(text->Sprite(glyph), Px(x), Px(top), ink, clip);
        x += advance;
        // Whatever follows would lie outside the clip, so a long value in a narrow column costs no
        // further sprites.
        if (Px(x) >= clip.right) break;
    }
}

void DataInspectorWindow::OnLeftDown(POINT point, UINT, bool doubleClick) {
    const float xd = ToDips(point.x);
    const float yd = ToDips(point.y);
    const float l = EffectiveLabelColumn();
    // The divider is tested before the rows, so grabbing it neither changes the selection nor
    // takes the focus. Capture keeps the drag going when the pointer leaves the window.
    if (InspectorOnDivider(xd, l)) {
        dragging = true;
        SetCapture(window);
        return;
    }
    SetFocus(window);
    const int row = InspectorRowAt(xd, yd, l, ClientWidthDips(), labels.rows.size(), firstRow);
    // Sets the row without SelectRow, which would scroll a partly visible row away from the
    // pointer between the two clicks of a double-click. A negative row clears the selection.
    if (row != selectedRow) {
        selectedRow = row;
        InvalidateRect(window, nullptr, FALSE);
    }
    if (doubleClick && row >= 0) BeginEdit(row);
}

void DataInspectorWindow::OnPaint(HDC dc, const RECT& area) {
    // Presents only after Compose succeeded, which also guarantees that frame holds a buffer.
    if (Compose() && frame->Present(dc, area)) ++completedPaints;
}

void DataInspectorWindow::OnSize(UINT kind, int, int) {
    // The new size may change firstRow through the scroll bar update, so the editor is placed
    // after it.
    windowWidth.Remember(window, kind, dpi, ScaleForDpi(kInspectorMinTrackWidth, dpi));
    UpdateScrollBar();
    PlaceEditor();
    InvalidateRect(window, nullptr, FALSE);
}

void DataInspectorWindow::OnMinMaxInfo(MINMAXINFO& info) const {
    info.ptMinTrackSize.x = ScaleForDpi(kInspectorMinTrackWidth, dpi);
    info.ptMinTrackSize.y = ScaleForDpi(kInspectorMinTrackHeight, dpi);
}

void DataInspectorWindow::OnDpiChanged(UINT) {
    CancelEdit(); // its font was made for the old DPI
    // Measures with the dpi member, which must already hold the new value when this handler runs.
    MeasureLabels();
    InvalidateRect(window, nullptr, FALSE);
}

bool DataInspectorWindow::OnSetCursor(HWND, UINT hitTest) {
    // Returning false leaves the cursor to the default handling, as for the frame and for client
    // points away from the divider.
    if (hitTest != HTCLIENT) return false;
    POINT p{};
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
    // Once set, the dragged width holds for the life of this object, through new labels and even
    // after Destroy and another Create.
    labelColumnDragged = true;
    // The inner maximum keeps the upper bound from dropping below the lower one. In a window too
    // narrow for both minimum columns, the label column keeps its minimum and the value column
    // gives way.
    labelColumnWidth = std::min(std::max(x, kInspectorMinLabelColumn),
                                std::max(w - kInspectorMinValueColumn, kInspectorMinLabelColumn));
    InvalidateRect(window, nullptr, FALSE);
}

void DataInspectorWindow::OnLeftUp(POINT) {
    if (!dragging) return;
    // Cleared before ReleaseCapture, which itself sends a capture change. A capture lost in
    // another way ends the drag through OnCaptureChanged.
    dragging = false;
    ReleaseCapture();
}

void DataInspectorWindow::OnKey(UINT key, LPARAM) {
    // The high bit of GetKeyState tells that Ctrl is down. Without Ctrl, both keys fall through to
    // the switch and do nothing.
    if ((key == 'C' || key == VK_INSERT) && (GetKeyState(VK_CONTROL) & 0x8000)) {
        CopySelection();
        return;
    }
    const int count = static_cast<int>(labels.rows.size());
    switch (key) {
    case VK_RETURN:
    case VK_F2:
        if (selectedRow >= 0) BeginEdit(selectedRow);
        break;
    case VK_UP:
        if (selectedRow > 0) SelectRow(selectedRow - 1);
        break;
    case VK_DOWN:
        // With nothing selected the row is -1, so Down selects row 0 while Up does nothing.
        if (selectedRow + 1 < count) SelectRow(selectedRow + 1);
        break;
    default:
        break;
    }
}

// Closing only notifies the owner and leaves the window standing, so the stored visibility and the
// window can be changed together there.
void DataInspectorWindow::OnClose() {
    if (ownerWindow) PostMessageW(ownerWindow, WM_APP_INSPECTOR_CLOSED, 0, 0);
}

} // namespace ztr
