#pragma once

#include "base/GdiObjects.h"

#include <optional>
#include <string>

namespace ztr {

// What DirectWrite's layout gives a monospaced font, in DIPs, found from the font's design units through GDI:
// the advance of every printable ASCII character, the line height and the baseline below the line's top.
struct MonospaceMetrics {
    float advanceDip = 0.0f;
    float lineHeightDip = 0.0f;
    float baselineDip = 0.0f;
};

// Nothing unless GDI has a TrueType face of exactly that family whose printable ASCII characters all advance
// alike and whose line spacing DirectWrite takes from the same numbers (no typographic-metrics flag). Bold and
// italic are left to DirectWrite, whose simulated styles GDI does not draw alike.
std::optional<MonospaceMetrics> MeasureMonospaceWithGdi(const std::wstring& family, float sizeDip, bool bold,
                                                        bool italic);

// Widths of texts in a font GDI has, from the design advances of their glyphs, as DirectWrite lays them out before
// kerning: what a panel needs to know its width before DirectWrite is loaded.
class GdiDesignWidths {
public:
    explicit GdiDesignWidths(const std::wstring& family);
    GdiDesignWidths(const GdiDesignWidths&) = delete;
    GdiDesignWidths& operator=(const GdiDesignWidths&) = delete;
    ~GdiDesignWidths();

    // In DIPs at sizeDip; nothing when the face is not exactly the family or lacks a character of the text.
    std::optional<float> Width(const std::wstring& text, float sizeDip) const;

private:
    UniqueMemoryDc dc;
    UniqueFont font;
    HGDIOBJ previous = nullptr;
    unsigned emSquare = 0;
};

} // namespace ztr
