/*
 * Keeps the bookmark ranges and their running number, with no window or document of its own.
 * Callers address a bookmark by its position, which is checked before each change.
 */
#include "bookmarks/BookmarkList.h"

#include <algorithm>
#include <array>
#include <new>

namespace ztr {

// Number 5 gives (5 - 1) % 4 = 0, the first colour again. Deleting does not lower the running
// number, so the fourth colour is reached although fewer bookmarks exist at once.
std::uint32_t DefaultBookmarkColor(std::uint64_t number) {
    static constexpr std::array<std::uint32_t, 4> colors{0x003CBEFF, 0x0096BE41, 0x00FF9B64, 0x00DC78DC};
    return colors[(number - 1) % colors.size()];
}

// With a size of 100, the range 90 to 99 is in range, 90 to 100 is partial and 100 to 110 is
// outside. In an empty document every bookmark is outside.
BookmarkRangeState BookmarkStateFor(const Bookmark& bookmark, std::uint64_t documentSize) {
    if (bookmark.start >= documentSize) return BookmarkRangeState::Outside;
    if (bookmark.end >= documentSize) return BookmarkRangeState::Partial;
    return BookmarkRangeState::InRange;
}

AddBookmarkResult BookmarkList::AddBookmark(std::uint64_t start, std::uint64_t end, const std::wstring& baseName) {
    const std::uint64_t lo = std::min(start, end);
    const std::uint64_t hi = std::max(start, end);
    for (std::size_t i = 0; i < bookmarks.size(); ++i) {
        // Only an identical range counts as a duplicate; overlaps are allowed. This runs before
        // the limit check, so a full list still finds an existing range.
        if (bookmarks[i].start == lo && bookmarks[i].end == hi) return {AddBookmarkStatus::Exists, i};
    }
    if (bookmarks.size() >= kMaxBookmarks) return {AddBookmarkStatus::LimitReached, 0};
    try {
        Bookmark bookmark;
        bookmark.start = lo;
        bookmark.end = hi;
        bookmark.name = baseName + L" " + std::to_wstring(nextBookmarkNumber);
        bookmark.color = DefaultBookmarkColor(nextBookmarkNumber);
        bookmark.visible = true;
        bookmarks.push_back(std::move(bookmark));
    } catch (const std::bad_alloc&) {
        return {AddBookmarkStatus::OutOfMemory, 0};
    }
    // Advanced only after the insertion succeeded, so a failed add uses up no number.
    ++nextBookmarkNumber;
    return {AddBookmarkStatus::Added, bookmarks.size() - 1};
}

void BookmarkList::ClearBookmarks() {
    bookmarks.clear();
    nextBookmarkNumber = 1;
}

bool BookmarkList::Delete(std::size_t index) {
    if (!IsValidIndex(index)) return false;
    // Later bookmarks move down one place, so an index kept from before may now mean another
    // bookmark.
    bookmarks.erase(bookmarks.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool BookmarkList::Toggle(std::size_t index) {
    if (!IsValidIndex(index)) return false;
    bookmarks[index].visible = !bookmarks[index].visible;
    return true;
}

bool BookmarkList::Rename(std::size_t index, const std::wstring& name) {
    if (!IsValidIndex(index) || name.empty()) return false;
    try {
        bookmarks[index].name = name;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool BookmarkList::SetColor(std::size_t index, std::uint32_t color) {
    if (!IsValidIndex(index)) return false;
    bookmarks[index].color = color;
    return true;
}

} // namespace ztr
