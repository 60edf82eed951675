#pragma once
// The columns of the bookmark list and the text of each cell.

#include "bookmarks/Bookmark.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ztr {

enum class BookmarkColumnId : std::uint8_t { Visible, Name, Color, Start, End, Size, State };

inline constexpr int kBookmarkColumnCount = 7;

struct BookmarkColumn {
    BookmarkColumnId id;
    const char* headerKey;
    int width; // pixels at 96 DPI
};

// The columns left to right: a column's place here is its index in the list view.
extern const std::array<BookmarkColumn, kBookmarkColumnCount> kBookmarkColumns;

// The list view's column index of a column, and the column at an index (none outside the table).
int BookmarkColumnIndex(BookmarkColumnId column);
std::optional<BookmarkColumnId> BookmarkColumnAt(int index);

// "0x" and upper-case hexadecimal without leading zeros.
std::wstring FormatBookmarkOffset(std::uint64_t value);
// "#RRGGBB" of a COLORREF.
std::wstring FormatBookmarkColor(std::uint32_t color);

// formatCount writes the size with the UI language's digit grouping; without it the size is plain decimal.
std::wstring BookmarkCellText(const Bookmark& bookmark, BookmarkColumnId column, std::uint64_t documentSize,
                              const std::function<std::wstring(std::uint64_t)>& formatCount);

} // namespace ztr
