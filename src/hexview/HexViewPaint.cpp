#include "hexview/HexView.h"

#include "hexview/FontMeasure.h"
#include "base/StartupTrace.h"
#include "base/WindowMessages.h"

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
    if (const std::optional<MonospaceMetrics>& mono = text.Monospace()) {
        // GDI's numbers for a monospaced font are DirectWrite's, without loading DirectWrite for them.
        measured.valid = true;
        measured.hasLineHeight = true;
        measured.lineHeight = mono->lineHeightDip;
        measured.hexCellWidth = mono->advanceDip;
        measured.textCellWidth = mono->advanceDip;
    } else if (text.Factory() && text.AsciiFormat()) {
        const float size = model.metrics.effectiveFontSize;
        if (hasMeasurement && measuredFamily == fontFamily && measuredBold == fontBold &&
            measuredItalic == fontItalic && measuredSize == size) {
            measured = model.Measurement();
        } else {
            measured = MeasureFont(text.Factory(), text.AsciiFormat());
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
    StartupMark("hex view paint");
    EnsureDeviceResources();
    StartupMark("hex view device resources");
    // Someone else may have changed what the rows show and invalidated only part of the window.
    const std::vector<RECT> changed = frame.Compose(FrameInput(), text);
    StartupMark("hex view composed");
    const bool presented = frame.Buffer().Present(dc, shown);
    if (presented) ++presentCount;
    if (presented && firstPresentTime == 0) {
        GdiFlush();
        FILETIME now{};
        GetSystemTimePreciseAsFileTime(&now);
        firstPresentTime = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
        StartupMark("first frame presented");
        StartupTraceFinish();
        if (HWND parent = GetParent(window)) PostMessageW(parent, WM_APP_FIRST_FRAME_PRESENTED, 0, 0);
    }
    // Rows outside this paint are presented by the next one.
    for (const RECT& area : changed)
        if (area.left < shown.left || area.top < shown.top || area.right > shown.right || area.bottom > shown.bottom)
            InvalidateRect(window, &area, FALSE);
}

void HexView::PresentNow() {
    if (!window || !IsWindowVisible(window)) return;
    UpdateWindow(window);
    // A zero wait for nothing: some window systems hand painted pixels to the screen only when the thread
    // waits, and the side windows' work queued behind this change would otherwise be shown with it.
    MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

} // namespace ztr
