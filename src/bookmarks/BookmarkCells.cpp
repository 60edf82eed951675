/*
 * Turns a bookmark into the strings the list view shows. A list view index becomes a column id
 * through the column table, and the id then picks the formatting. Everything is computed on each
 * request from the bookmark and the document size, so a cell cannot go stale on its own.
 */
#include "bookmarks/BookmarkCells.h"

#include "bookmarks/BookmarkList.h"
#include "i18n/StringTable.h"

#include <algorithm>
#include <cwchar>

namespace ztr {

const std::array<BookmarkColumn, kBookmarkColumnCount> kBookmarkColumns{{
    {BookmarkColumnId::Visible, "bookmark.visible", 85},
    {BookmarkColumnId::Name, "bookmark.name", 150},
    {BookmarkColumnId::Color, "bookmark.color", 95},
    {BookmarkColumnId::Start, "bookmark.start", 90},
    {BookmarkColumnId::End, "bookmark.end", 90},
    {BookmarkColumnId::Size, "bookmark.size", 85},
    {BookmarkColumnId::State, "bookmark.state", 150},
}};

// A column absent from the table would give kBookmarkColumnCount, which BookmarkColumnAt turns
// into no column.
int BookmarkColumnIndex(BookmarkColumnId column) {
    const auto at = std::find_if(kBookmarkColumns.begin(), kBookmarkColumns.end(),
                                 [column](const BookmarkColumn& entry) { return entry.id == column; });
    return static_cast<int>(at - kBookmarkColumns.begin());
}

std::optional<BookmarkColumnId> BookmarkColumnAt(int index) {
    if (index < 0 || index >= kBookmarkColumnCount) return std::nullopt;
    return kBookmarkColumns[index].id;
}

std::wstring FormatBookmarkOffset(std::uint64_t value) {
    // Needs at most 19 characters: the prefix, 16 digits and the terminator.
    wchar_t buffer[24];
    std::swprintf(buffer, 24, L"0x%llX", static_cast<unsigned long long>(value));
    return buffer;
}

std::wstring FormatBookmarkColor(std::uint32_t color) {
    wchar_t buffer[16];
    // A COLORREF holds red in its lowest byte, so 0x003CBEFF comes out as #FFBE3C.
    std::swprintf(buffer, 16, L"#%02X%02X%02X", color & 0xFFu, (color >> 8) & 0xFFu, (color >> 16) & 0xFFu);
    return buffer;
}

std::wstring BookmarkCellText(const Bookmark& bookmark, BookmarkColumnId column, std::uint64_t documentSize,
                              const std::function<std::wstring(std::uint64_t)>& formatCount) {
    switch (column) {
    case BookmarkColumnId::Visible:
        return bookmark.visible ? L"\u25CF " + LookupText("bookmark.shown")
                                : L"\u25CB " + LookupText("bookmark.hidden");
    case BookmarkColumnId::Name:
        return bookmark.name;
    case BookmarkColumnId::Color:
        return FormatBookmarkColor(bookmark.color);
    case BookmarkColumnId::Start:
        return FormatBookmarkOffset(bookmark.start);
    case BookmarkColumnId::End:
        return FormatBookmarkOffset(bookmark.end);
    case BookmarkColumnId::Size: {
        // The end is inclusive: 0x10 to 0x1F is 16 bytes, and a single byte has start equal to
        // end.
        const std::uint64_t size = bookmark.end - bookmark.start + 1;
        return formatCount ? formatCount(size) : std::to_wstring(size);
    }
    case BookmarkColumnId::State:
        switch (BookmarkStateFor(bookmark, documentSize)) {
        case BookmarkRangeState::Outside:
            return LookupText("bookmark.outside");
        case BookmarkRangeState::Partial:
            return LookupText("bookmark.partial");
        case BookmarkRangeState::InRange:
            break;
        }
        // A bookmark wholly inside the document has an empty state cell.
        return {};
    }
    return {};
}

} // namespace ztr
