#include "hexview/HexView.h"

#include "hexview/FontMeasure.h"

namespace ztr {

bool HexView::EnsureDeviceResources() {
    TextStyle style;
    style.family = fontFamily;
    style.sizeDip = model.metrics.effectiveFontSize;
    style.bold = fontBold;
    style.italic = fontItalic;
    return text.SetStyle(style, model.dpi == 0 ? 96 : model.dpi);
}

void HexView::RecomputeLayout() {
    model.metrics.effectiveFontSize = model.metrics.fontSizeDip * model.metrics.zoom;
    EnsureDeviceResources();
    LayoutMeasurement measured;
    if (text.Factory() && text.Format()) {
        const float size = model.metrics.effectiveFontSize;
        if (hasMeasurement && measuredFamily == fontFamily && measuredBold == fontBold &&
            measuredItalic == fontItalic && measuredSize == size) {
            measured = model.Measurement();
        } else {
            measured = MeasureFont(text.Factory(), text.Format());
            measuredFamily = fontFamily;
            measuredBold = fontBold;
            measuredItalic = fontItalic;
            measuredSize = size;
            hasMeasurement = true;
        }
    }
    model.ApplyLayout(measured);
    UpdateScrollBars();
    Invalidate();
}

HexFrameInput HexView::FrameInput() const {
    HexFrameInput input;
    input.model = &model;
    input.bookmarks = bookmarks;
    input.encoding = encoding;
    input.theme = theme;
    input.hasFocus = hasFocus;
    input.caretBlinkOn = caretBlinkOn;
    input.highlightChanges = highlightChanges;
    input.marks = marks;
    return input;
}

const FrameBuffer& HexView::ComposeFrame() {
    EnsureDeviceResources();
    frame.Compose(FrameInput(), text);
    return frame.Buffer();
}

void HexView::OnPaint(HDC dc, const RECT& shown) {
    EnsureDeviceResources();
    // Someone else may have changed what the rows show and invalidated only part of the window.
    const std::vector<RECT> changed = frame.Compose(FrameInput(), text);
    if (frame.Buffer().Present(dc, shown) && firstPresentTime == 0) {
        GdiFlush();
        FILETIME now{};
        GetSystemTimePreciseAsFileTime(&now);
        firstPresentTime = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    }
    // Rows outside this paint are presented by the next one.
    for (const RECT& area : changed)
        if (area.left < shown.left || area.top < shown.top || area.right > shown.right || area.bottom > shown.bottom)
            InvalidateRect(window, &area, FALSE);
}

} // namespace ztr
