#include "bookmarks/BookmarkCells.h"

#include "bookmarks/BookmarkList.h"
#include "i18n/StringTable.h"

#include <cwchar>

namespace ztr {

const std::array<BookmarkColumn, kBookmarkColumnCount> kBookmarkColumns{{
    {"bookmark.visible", 85},
    {"bookmark.name", 150},
    {"bookmark.color", 95},
    {"bookmark.start", 90},
    {"bookmark.end", 90},
    {"bookmark.size", 85},
    {"bookmark.state", 150},
}};

std::wstring FormatBookmarkOffset(std::uint64_t value) {
    wchar_t buffer[24];
    std::swprintf(buffer, 24, L"0x%llX", static_cast<unsigned long long>(value));
    return buffer;
}

std::wstring FormatBookmarkColor(std::uint32_t color) {
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"#%02X%02X%02X", color & 0xFFu, (color >> 8) & 0xFFu, (color >> 16) & 0xFFu);
    return buffer;
}

std::wstring BookmarkCellText(const Bookmark& bookmark, int column, std::uint64_t documentSize,
                              const std::function<std::wstring(std::uint64_t)>& formatCount) {
    switch (column) {
    case 0:
        return bookmark.visible ? L"\u25CF " + LookupText("bookmark.shown")
                                : L"\u25CB " + LookupText("bookmark.hidden");
    case 1:
        return bookmark.name;
    case 2:
        return FormatBookmarkColor(bookmark.color);
    case 3:
        return FormatBookmarkOffset(bookmark.start);
    case 4:
        return FormatBookmarkOffset(bookmark.end);
    case 5: {
        const std::uint64_t size = bookmark.end - bookmark.start + 1;
        return formatCount ? formatCount(size) : std::to_wstring(size);
    }
    case 6:
        switch (BookmarkStateFor(bookmark, documentSize)) {
        case BookmarkRangeState::Outside:
            return LookupText("bookmark.outside");
        case BookmarkRangeState::Partial:
            return LookupText("bookmark.partial");
        case BookmarkRangeState::InRange:
            break;
        }
        return {};
    default:
        return {};
    }
}

} // namespace ztr
