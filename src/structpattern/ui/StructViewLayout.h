#pragma once
// Geometry of the struct view in client pixels, apart from the window so it can be checked directly.

#include "structpattern/StructEvaluator.h"

#include <windows.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace ztr {

enum class StructViewState : int { Empty = 0, Rows = 1, Error = 2, Loading = 3 };

// Column order everywhere: offset, value, size, name.
using StructColumnWidths = std::array<int, 4>;
inline constexpr StructColumnWidths kStructColumnDefaults{72, 220, 72, 280};
inline constexpr StructColumnWidths kStructColumnMinimums{56, 80, 56, 120};
inline constexpr int kStructRowHeight = 32;
inline constexpr int kStructTitleBandHeight = 62;
inline constexpr int kStructHeaderTop = 62; // plus the info panel height
inline constexpr int kStructTableTop = 96;  // plus the info panel height
inline constexpr int kStructDividerSlop = 6;
inline constexpr int kStructMinTrackWidth = 520;
inline constexpr int kStructMinTrackHeight = 260;

// The constants above at a DPI: every length of the view in pixels of that DPI.
struct StructMetrics {
    UINT dpi = 96;
    int rowHeight = kStructRowHeight;
    int titleBandHeight = kStructTitleBandHeight;
    int headerTop = kStructHeaderTop;
    int tableTop = kStructTableTop;
    int dividerSlop = kStructDividerSlop;
    StructColumnWidths defaults = kStructColumnDefaults;
    StructColumnWidths minimums = kStructColumnMinimums;
    int minTrackWidth = kStructMinTrackWidth;
    int minTrackHeight = kStructMinTrackHeight;
    // A length given at 96 DPI, in pixels of this DPI.
    int Px(int at96) const;
};
StructMetrics StructMetricsFor(UINT dpi);
inline const StructMetrics kStructMetrics96{};

int StructColumnStart(const StructColumnWidths& widths, int column, int scrollX,
                      const StructMetrics& m = kStructMetrics96);
int StructColumnDivider(const StructColumnWidths& widths, int column, int scrollX,
                        const StructMetrics& m = kStructMetrics96);
int StructContentWidth(const StructColumnWidths& widths, const StructMetrics& m = kStructMetrics96);
int StructContentHeight(std::size_t rowCount, const StructMetrics& m = kStructMetrics96);

// The column whose divider lies under a point of the header band, or -1.
int StructDividerAt(const StructColumnWidths& widths, int scrollX, int infoHeight, int x, int y,
                    const StructMetrics& m = kStructMetrics96);
// The row under a client point, or -1 (above the table or past the last row).
int StructRowAt(int y, int infoHeight, int scrollY, std::size_t rowCount, const StructMetrics& m = kStructMetrics96);
// The small value-format menu button at the right end of the value caption.
RECT StructMenuButtonRect(const StructColumnWidths& widths, int scrollX, int infoHeight,
                          const StructMetrics& m = kStructMetrics96);

// Buttons in the title band, right-aligned: open, reload, close, info.
struct StructButtonRects {
    RECT open, reload, close, info;
};
// labelWidths (open, reload, close, info; 0 = unknown): a button grows to fit its label with padding.
StructButtonRects StructButtonLayout(int clientWidth, const StructMetrics& m = kStructMetrics96,
                                     const std::array<int, 4>& labelWidths = {});

// Keeps a scroll position inside [0, content - visible].
int ClampStructScroll(int position, int content, int visible);

// Width given to DrawText when measuring the info text for a client width.
int StructInfoTextWidth(int clientWidth, const StructMetrics& m = kStructMetrics96);

struct StructCopyTexts {
    std::wstring title;
    std::wstring definitionLine;
    std::wstring errorPrefix;
    std::wstring offsetCaption, valueCaption, sizeCaption, nameCaption;
};

// "Caption: name", or "Caption: -" with no definition.
std::wstring StructDefinitionLine(const std::wstring& caption, const std::wstring& definitionName);

// The view as tab-separated text with CRLF line ends.
std::wstring BuildStructCopyText(const StructCopyTexts& texts, StructViewState state, const std::wstring& message,
                                 const std::vector<StructDisplayRow>& rows);

} // namespace ztr
