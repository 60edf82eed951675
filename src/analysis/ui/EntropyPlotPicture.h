// The overview's entropy plot kept as a bitmap without the caret's marker, so that a caret move costs the
// two strips the marker leaves and takes rather than the whole plot.
#pragma once

#include "analysis/OverviewWorker.h"
#include "base/GdiObjects.h"
#include "ui/ThemeColours.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace ztr {

class EntropyPlotPicture {
public:
    // Draws the plot (frame, grid and bars) into the kept bitmap when its place, colours, marker width or
    // data differ from what the bitmap holds; true when it drew. `like` is a DC of the screen it goes to.
    bool Update(HDC like, const RECT& plot, const PanelPalette& palette, int markerWidth,
                const OverviewSnapshot& snapshot);
    // Puts the part of the plot within `area` (client coordinates) onto dc, the marker at caret included;
    // every pixel is set once, so a strip painted straight to the screen does not flicker.
    void Show(HDC dc, const RECT& area, std::uint64_t caret) const;
    // Where the marker of caret lies over the plot as drawn; empty when caret is outside its range.
    RECT MarkerStrip(std::uint64_t caret) const;
    // How often the whole plot was drawn.
    unsigned Redraws() const { return redraws; }

private:
    void Draw(HDC dc) const;

    UniqueBitmap bitmap; // destroyed after the DC it is selected into
    UniqueMemoryDc memory;
    RECT plot{};
    PanelPalette palette{};
    int markerWidth = 0;
    std::uint64_t offset = 0, length = 0;
    std::vector<float> entropy;
    unsigned redraws = 0;
};

} // namespace ztr
