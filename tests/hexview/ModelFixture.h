#pragma once
// A view model laid out as a monospace font of 8-DIP cells would lay it out, in a client area of a given size.

#include "hexview/HexViewModel.h"

#include <windows.h>

namespace ztr::test {

inline LayoutMeasurement MonospaceMeasurement() {
    LayoutMeasurement m;
    m.valid = true;
    m.hasLineHeight = true;
    m.lineHeight = 18.0f; // rows are then 1.35 x 16 = 21.6 DIPs high
    m.hexCellWidth = 8.0f;
    m.textCellWidth = 8.0f;
    return m;
}

inline void LayOut(HexViewModel& model, const IReadOnlyDocument* document, IEditableDocument* editable,
                   int widthPx = 640, int heightPx = 424, unsigned dpi = 96) {
    model.Attach(document, editable);
    model.dpi = dpi;
    model.clientWidthPx = widthPx;
    model.clientHeightPx = heightPx;
    model.ApplyLayout(MonospaceMeasurement());
    model.ClampState();
}

// Client pixel at the middle of a hex or text cell of a row on screen.
inline POINT CellCenter(const HexViewModel& model, int rowOnScreen, int column, bool textColumn) {
    const auto& m = model.metrics;
    const float x = textColumn ? model.TextStart() + (column + 0.5f) * m.textCharWidth
                               : model.HexStart() + (column * 3 + 1.0f) * m.hexCharWidth;
    const float y = m.margin + (rowOnScreen + 0.5f) * m.rowHeight;
    const float scale = static_cast<float>(model.dpi) / 96.0f;
    return POINT{static_cast<LONG>(x * scale), static_cast<LONG>(y * scale)};
}

} // namespace ztr::test
