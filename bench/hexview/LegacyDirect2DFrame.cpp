/*
 * Draws a complete hex view frame with Direct2D on WM_PAINT of a child window. The window
 * procedure finds its object through the window's user data and hands WM_PAINT to Paint, which
 * first builds whatever resources are absent, then renders and records what EndDraw returned. The
 * model supplied through SetInput feeds both steps: its metrics size the font, its DPI scales the
 * target, and its rows are the content, so without one a paint draws nothing. The factories last
 * as long as the object, while the text format and render target are dropped after a failure and
 * rebuilt by the next paint.
 */
#include "LegacyDirect2DFrame.h"

#include "hexview/RowDecoration.h"
#include "hexview/TextColumn.h"
#include "ui/ThemeColours.h"

#include <dwrite_2.h>

#include <algorithm>

namespace ztr::bench {

namespace {

constexpr wchar_t kClassName[] = L"ZantorBench.LegacyDirect2DView";

D2D1_COLOR_F ToD2D(const RgbaColor& c) { return D2D1::ColorF(c.r, c.g, c.b, c.a); }

// Takes a size where Direct2D wants the far edges: Rect(10, 20, 5, 8) yields left 10, top 20,
// right 15, bottom 28.
D2D1_RECT_F Rect(float left, float top, float width, float height) {
    return D2D1::RectF(left, top, left + width, top + height);
}

// Lets glyphs that carry their own colour layers, such as emoji, appear in those colours instead
// of the brush colour.
constexpr D2D1_DRAW_TEXT_OPTIONS kTextOptions = D2D1_DRAW_TEXT_OPTIONS_ENABLE_COLOR_FONT;

} // namespace

// The user data is cleared before DestroyWindow so that the messages sent during destruction go to
// DefWindowProcW and not to an object already being torn down. If the parent destroyed the window
// earlier, WM_NCDESTROY has set the handle to null and there is nothing left to destroy.
LegacyDirect2DFrame::~LegacyDirect2DFrame() {
    if (window) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
}

// The handle is stored by WindowProcedure during WM_NCCREATE, not from the return value here, so
// messages handled while the window is still being created already see it.
bool LegacyDirect2DFrame::Create(HWND parent, HINSTANCE instance, int x, int y, int width, int height) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &LegacyDirect2DFrame::WindowProcedure;
    wc.hInstance = instance;
    wc.lpszClassName = kClassName;
    // The class stays registered after the first frame, so a second frame in the same process gets
    // ERROR_CLASS_ALREADY_EXISTS, which counts as success.
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    // The last argument carries the object to WM_NCCREATE, where the window procedure picks it up.
    return CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, x, y, width, height, parent,
                           nullptr, instance, this) != nullptr;
}

LRESULT CALLBACK LegacyDirect2DFrame::WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Binds window and object before the lookup below, so that WM_NCCREATE itself already finds
    // self. It still ends in DefWindowProcW, whose TRUE result lets the creation go on.
    if (message == WM_NCCREATE) {
        auto* self = static_cast<LegacyDirect2DFrame*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window = hwnd;
    }
    auto* self = reinterpret_cast<LegacyDirect2DFrame*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Null before WM_NCCREATE and after the binding has been cleared; such messages get the
    // default handling only.
    if (self) {
        switch (message) {
        case WM_PAINT:
            self->Paint();
            return 0;
        // Reports the background as erased without touching it. RenderFrame clears the target
        // itself, so erasing first would only add flicker.
        case WM_ERASEBKGND:
            return 1;
        // The last message a window receives. The render target is bound to this handle, so it is
        // released here, and both links between window and object are cut before the default
        // handling finishes.
        case WM_NCDESTROY:
            self->DropDeviceDependent();
            self->window = nullptr;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            break;
        default:
            break;
        }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The format is dropped because EnsureDeviceResources compares only the font size and would not
// notice a new family or weight. The new font shows at the next paint; no repaint is requested
// here.
void LegacyDirect2DFrame::SetFont(const std::wstring& family, bool bold, bool italic) {
    fontFamily = family;
    fontBold = bold;
    fontItalic = italic;
    textFormat.Reset();
}

// Keeps the factories, so the next EnsureDeviceResources has only the text format and the target
// to make again.
void LegacyDirect2DFrame::DropDeviceDependent() {
    textFormat.Reset();
    renderTarget.Reset();
}

// As the view did it: factories once, the text format per font size, the target per window.
bool LegacyDirect2DFrame::EnsureDeviceResources() {
    if (!input.model) return false;
    const HexViewModel& model = *input.model;
    if (!d2dFactory) {
        // A single-threaded factory does no locking, so what it creates must stay on one thread;
        // WM_PAINT arrives on the thread that owns the window.
        if (FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr,
                                     reinterpret_cast<void**>(d2dFactory.Put()))))
            d2dFactory.Reset();
        if (!d2dFactory) return false;
    }
    if (!dwriteFactory) {
        if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                       reinterpret_cast<IUnknown**>(dwriteFactory.Put()))))
            dwriteFactory.Reset();
        if (!dwriteFactory) return false;
    }
    // Exact float comparison is enough, because formatSize is a plain copy of the same metric: a
    // step from 12 to 13.5 rebuilds the format, an unchanged size keeps it.
    if (textFormat && formatSize != model.metrics.effectiveFontSize) textFormat.Reset();
    if (!textFormat) {
        if (FAILED(dwriteFactory->CreateTextFormat(
                fontFamily.c_str(), nullptr, fontBold ? DWRITE_FONT_WEIGHT_BOLD : DWRITE_FONT_WEIGHT_NORMAL,
                fontItalic ? DWRITE_FONT_STYLE_ITALIC : DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL,
                model.metrics.effectiveFontSize, L"", textFormat.Put())))
            textFormat.Reset();
        if (!textFormat) return false;
        formatSize = model.metrics.effectiveFontSize;
        // Text starts at the top left of its rectangle and stays on one line. With wrapping on, a
        // hex pair slightly wider than its two character cells could break onto a second line.
        textFormat->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
        textFormat->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_NEAR);
        textFormat->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_LEADING);
        // System font fallback is an extra: where the newer interfaces cannot be had, the format
        // is used as it stands and the function goes on.
        ComPtr<IDWriteFactory2> factory2;
        ComPtr<IDWriteTextFormat1> format1;
        if (dwriteFactory.As(factory2) && textFormat.As(format1)) {
            ComPtr<IDWriteFontFallback> fallback;
            if (SUCCEEDED(factory2->GetSystemFontFallback(fallback.Put())) && fallback)
                format1->SetFontFallback(fallback.Get());
        }
    }
    if (!renderTarget && window) {
        RECT rc{};
        GetClientRect(window, &rc);
        // The target's size is given in physical pixels. The clamp keeps a negative extent from
        // turning into a huge unsigned one.
        const D2D1_SIZE_U pixels = D2D1::SizeU(static_cast<UINT32>(std::max<LONG>(rc.right - rc.left, 0)),
                                               static_cast<UINT32>(std::max<LONG>(rc.bottom - rc.top, 0)));
        if (FAILED(d2dFactory->CreateHwndRenderTarget(
                D2D1::RenderTargetProperties(),
                D2D1::HwndRenderTargetProperties(window, pixels, D2D1_PRESENT_OPTIONS_NONE), renderTarget.Put())))
            renderTarget.Reset();
        if (renderTarget) {
            // With the DPI set, all coordinates in RenderFrame are DIPs: at 144 DPI a cell 10
            // units wide covers 15 pixels. A DPI of 0 in the model counts as 96.
            const float d = static_cast<float>(model.dpi == 0 ? 96 : model.dpi);
            renderTarget->SetDpi(d, d);
        }
    }
    // Succeeds without a target when there is no window, which is why Paint tests renderTarget
    // again on its own.
    return renderTarget || !window;
}

// The former frame, call for call: per-frame brushes, clip pushes per column, one DrawText per offset digit and
// per hex pair, one text layout per text cell.
bool LegacyDirect2DFrame::RenderFrame(ID2D1RenderTarget* target, HRESULT& endDrawResult) {
    // False means that BeginDraw was not reached and S_OK here says nothing about a frame; true
    // means EndDraw ran, and its result, good or bad, is in endDrawResult.
    endDrawResult = S_OK;
    if (!target || !dwriteFactory || !textFormat || !input.model) return false;
    const HexViewModel& model = *input.model;
    const std::vector<Bookmark>* bookmarks = input.bookmarks;
    const HexPalette palette = ThemePalette(ThemeFromIndex(input.theme));
    ComPtr<ID2D1SolidColorBrush> backgroundBrush, textBrush, offsetBrush, selectionBrush, caretBrush;
    // The brushes are made before BeginDraw, so a failure can return without leaving a drawing
    // pass open on the target.
    if (FAILED(target->CreateSolidColorBrush(ToD2D(palette.background), backgroundBrush.Put())) ||
        FAILED(target->CreateSolidColorBrush(ToD2D(palette.text), textBrush.Put())) ||
        FAILED(target->CreateSolidColorBrush(ToD2D(palette.offsetText), offsetBrush.Put())) ||
        FAILED(target->CreateSolidColorBrush(ToD2D(palette.selection), selectionBrush.Put())) ||
        FAILED(target->CreateSolidColorBrush(ToD2D(palette.caret), caretBrush.Put())))
        return false;

    target->BeginDraw();
    target->Clear(ToD2D(palette.background));

    if (model.IsOpen()) {
        const HexMetrics& m = model.metrics;
        const std::uint64_t visibleRows = model.VisibleRows();
        const bool hasEndRow = model.HasEndRow();
        const std::uint64_t size = model.Size();
        // The row holding the position just past the last byte: size 40 gives row 2 with 8 bytes,
        // size 32 gives row 2 with none.
        const std::uint64_t endRow = size / 16;
        const bool wideOffsets = model.WideOffsets();
        const float hexStart = model.HexStart();
        const float textStart = model.TextStart();
        const float hexAreaLeft = model.HexAreaLeft();
        const float contentRight = model.ContentRight();
        // Two digits and a gap one character wide.
        const float hexCell = 3.0f * m.hexCharWidth;
        TextColumnBuilder textColumn(model.document, input.encoding);

        for (std::uint64_t i = 0; i < visibleRows; ++i) {
            const std::uint64_t r = model.topRow + i;
            const std::uint64_t rowStart = r * 16;
            const ByteBlock block = model.document->Read(rowStart, 16);
            const std::size_t count = std::min<std::size_t>(block.bytes.size(), 16);
            // An empty read ends the frame, except on the end row, which has no bytes to draw but
            // still gets its offset and, if the caret is there, the caret.
            if (count == 0 && !(hasEndRow && r == endRow)) break;
            const float y = m.margin + static_cast<float>(i) * m.rowHeight;
            const std::wstring offsetText = FormatRowOffset(rowStart, wideOffsets);
            const std::vector<std::wstring> cells = textColumn.Cells(rowStart, block.bytes);

            const D2D1_RECT_F rowClip = D2D1::RectF(hexAreaLeft, y, contentRight, y + m.rowHeight);
            // Text cells may reach one row above and below their own, so tall glyphs are not cut
            // off. With y 20 and row height 16 the clip runs from 4 to 52; near the top it stops
            // at 0.
            const D2D1_RECT_F extendedClip =
                D2D1::RectF(hexAreaLeft, std::max(y - m.rowHeight, 0.0f), contentRight, y + 2.0f * m.rowHeight);

            RowDecorationInput decorationInput;
            decorationInput.rowStart = rowStart;
            decorationInput.bytesRead = count;
            decorationInput.bookmarks = bookmarks;
            decorationInput.hasSelection = model.hasSelection;
            decorationInput.selectionMin = model.SelectionMin();
            decorationInput.selectionMax = model.SelectionMax();
            // Caret 37 lies in row 2, column 5.
            const bool caretInRow = model.caret / 16 == r;
            decorationInput.overwriteCaretInRow = caretInRow && !model.Inserting();
            decorationInput.caretColumn = model.caret % 16;
            const RowDecoration decoration = DecorateRow(decorationInput);

            // Bookmarks, selection and caret are painted in that order and before the characters,
            // so the text stays on top of them.
            target->PushAxisAlignedClip(rowClip, D2D1_ANTIALIAS_MODE_ALIASED);
            if (bookmarks && !bookmarks->empty()) {
                ComPtr<ID2D1SolidColorBrush> bookmarkBrush;
                // One brush per row, recoloured for each marked byte. If it cannot be made, the
                // row merely goes without its bookmark colours.
                if (SUCCEEDED(target->CreateSolidColorBrush(D2D1::ColorF(0.0f, 0.0f, 0.0f, kBookmarkAlpha),
                                                            bookmarkBrush.Put()))) {
                    for (std::size_t c = 0; c < count; ++c) {
                        const int index = decoration.bookmark[c];
                        // Must come before the index is converted to an unsigned subscript below.
                        if (index == RowDecoration::kNoBookmark) continue;
                        bookmarkBrush->SetColor(
                            ToD2D(ColorRefToRgba((*bookmarks)[static_cast<std::size_t>(index)].color, kBookmarkAlpha)));
                        // The fill includes the gap after the digits, so neighbouring marked bytes
                        // form an unbroken band.
                        target->FillRectangle(Rect(hexStart + static_cast<float>(c) * hexCell, y, hexCell, m.rowHeight),
                                              bookmarkBrush.Get());
                        target->FillRectangle(
                            Rect(textStart + static_cast<float>(c) * m.textCharWidth, y, m.textCharWidth, m.rowHeight),
                            bookmarkBrush.Get());
                    }
                }
            }
            for (std::size_t c = 0; c < count; ++c) {
                if (!decoration.selected[c]) continue;
                target->FillRectangle(Rect(hexStart + static_cast<float>(c) * hexCell, y, hexCell, m.rowHeight),
                                      selectionBrush.Get());
                target->FillRectangle(
                    Rect(textStart + static_cast<float>(c) * m.textCharWidth, y, m.textCharWidth, m.rowHeight),
                    selectionBrush.Get());
            }
            // Overwriting shows a filled, outlined box over the byte in both columns, whatever the
            // focus or blink state. Inserting shows a bar 2 units wide at the left edge of the
            // byte, and only with focus and in the lit phase of the blink.
            if (caretInRow) {
                const float column = static_cast<float>(model.caret % 16);
                // Covers the two digits without the gap: with characters 7 wide, column 5 starts
                // 105 from hexStart and the box is 14 wide.
                const D2D1_RECT_F hexCaret = Rect(hexStart + column * hexCell, y, 2.0f * m.hexCharWidth, m.rowHeight);
                const D2D1_RECT_F textCaret =
                    Rect(textStart + column * m.textCharWidth, y, m.textCharWidth, m.rowHeight);
                if (!model.Inserting()) {
                    target->FillRectangle(hexCaret, selectionBrush.Get());
                    target->FillRectangle(textCaret, selectionBrush.Get());
                    target->DrawRectangle(hexCaret, caretBrush.Get(), 1.0f);
                    target->DrawRectangle(textCaret, caretBrush.Get(), 1.0f);
                } else if (input.hasFocus && input.caretBlinkOn) {
                    target->FillRectangle(Rect(hexCaret.left, y, 2.0f, m.rowHeight), caretBrush.Get());
                    target->FillRectangle(Rect(textCaret.left, y, 2.0f, m.rowHeight), caretBrush.Get());
                }
            }
            target->PopAxisAlignedClip();

            target->PushAxisAlignedClip(Rect(m.margin, y, m.offsetColumnWidth, m.rowHeight),
                                        D2D1_ANTIALIAS_MODE_ALIASED);
            // Each digit is placed by its index, so the columns line up by the metrics even if the
            // font's own advance differs slightly.
            for (std::size_t k = 0; k < offsetText.size(); ++k) {
                target->DrawText(
                    &offsetText[k], 1, textFormat.Get(),
                    Rect(m.margin + static_cast<float>(k) * m.hexCharWidth, y, m.hexCharWidth, m.rowHeight),
                    offsetBrush.Get(), kTextOptions, DWRITE_MEASURING_MODE_NATURAL);
            }
            target->PopAxisAlignedClip();

            target->PushAxisAlignedClip(rowClip, D2D1_ANTIALIAS_MODE_ALIASED);
            for (std::size_t j = 0; j < count; ++j) {
                const auto pair = HexPair(block.bytes[j]);
                target->DrawText(
                    pair.data(), 2, textFormat.Get(),
                    Rect(hexStart + static_cast<float>(j) * hexCell, y, 2.0f * m.hexCharWidth, m.rowHeight),
                    textBrush.Get(), kTextOptions, DWRITE_MEASURING_MODE_NATURAL);
            }
            target->PopAxisAlignedClip();

            target->PushAxisAlignedClip(extendedClip, D2D1_ANTIALIAS_MODE_ALIASED);
            for (std::size_t c = 0; c < cells.size() && c < 16; ++c) {
                const std::wstring& cell = cells[c];
                // An empty cell draws nothing, and its column stays blank because positions come
                // from the index c.
                if (cell.empty()) continue;
                // Width by UTF-16 units, at least one character. With characters 7 wide, a
                // three-unit cell gives 21 and a layout box of 42, while a single unit gets the
                // minimum box of 28.
                const float w = std::max(static_cast<float>(cell.size()) * m.textCharWidth, m.textCharWidth);
                ComPtr<IDWriteTextLayout> layout;
                if (FAILED(dwriteFactory->CreateTextLayout(cell.c_str(), static_cast<UINT32>(cell.size()),
                                                           textFormat.Get(), std::max(4.0f * m.textCharWidth, 2.0f * w),
                                                           3.0f * m.rowHeight, layout.Put())) ||
                    !layout)
                    continue;
                target->DrawTextLayout(D2D1::Point2F(textStart + static_cast<float>(c) * m.textCharWidth, y),
                                       layout.Get(), textBrush.Get(), kTextOptions);
            }
            target->PopAxisAlignedClip();
        }
    }
    // Drawing calls return no errors of their own; a failure in one of them surfaces here.
    endDrawResult = target->EndDraw();
    return true;
}

// Every path pairs BeginPaint with EndPaint. BeginPaint validates the update region, so even a
// paint that draws nothing does not make WM_PAINT come back endlessly.
void LegacyDirect2DFrame::Paint() {
    PAINTSTRUCT ps{};
    BeginPaint(window, &ps);
    if (!EnsureDeviceResources() || !renderTarget || !dwriteFactory || !textFormat) {
        EndPaint(window, &ps);
        return;
    }
    HRESULT endDraw = S_OK;
    // The brushes could not be made, so the target is given up and the next paint starts with a
    // new one. The frame is not counted and lastEndDraw keeps its earlier value.
    if (!RenderFrame(renderTarget.Get(), endDraw)) {
        DropDeviceDependent();
        EndPaint(window, &ps);
        return;
    }
    lastEndDraw = endDraw;
    // Counts frames that reached EndDraw, including failed ones, so the count should be read
    // together with LastEndDraw.
    ++framesDrawn;
    // The device behind the target is gone, and the target is unusable from then on; the next
    // paint builds another.
    if (endDraw == static_cast<HRESULT>(D2DERR_RECREATE_TARGET)) DropDeviceDependent();
    EndPaint(window, &ps);
}

} // namespace ztr::bench
