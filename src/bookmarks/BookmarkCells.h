#pragma once
// The columns of the bookmark list and the text of each cell.

#include "bookmarks/Bookmark.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace ztr {

inline constexpr int kBookmarkColumnCount = 7;
inline constexpr int kBookmarkVisibleColumn = 0;
inline constexpr int kBookmarkColorColumn = 2;

struct BookmarkColumn {
    const char* headerKey;
    int width; // pixels at 96 DPI
};

extern const std::array<BookmarkColumn, kBookmarkColumnCount> kBookmarkColumns;

// "0x" and upper-case hexadecimal without leading zeros.
std::wstring FormatBookmarkOffset(std::uint64_t value);
// "#RRGGBB" of a COLORREF.
std::wstring FormatBookmarkColor(std::uint32_t color);

// formatCount writes the size with the UI language's digit grouping; without it the size is plain decimal.
std::wstring BookmarkCellText(const Bookmark& bookmark, int column, std::uint64_t documentSize,
                              const std::function<std::wstring(std::uint64_t)>& formatCount);

} // namespace ztr
