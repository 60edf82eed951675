#pragma once

#include "hexview/HexMetrics.h"

#include <dwrite.h>

namespace ztr {

// Measures line height and the widest hexadecimal and printable ASCII characters of a text format.
LayoutMeasurement MeasureFont(IDWriteFactory* factory, IDWriteTextFormat* format);

} // namespace ztr
