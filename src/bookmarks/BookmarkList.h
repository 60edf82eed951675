#pragma once
// The bookmarks of the open document: at most three ranges, numbered and coloured in creation order.
// Window-free, so that its rules are reachable without a window.

#include "bookmarks/Bookmark.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ztr {

inline constexpr std::size_t kMaxBookmarks = 3;

enum class AddBookmarkStatus {
    Added = 0,
    Exists = 1,
    LimitReached = 2,
    OutOfMemory = 3,
};

struct AddBookmarkResult {
    AddBookmarkStatus status = AddBookmarkStatus::Added;
    std::size_t index = 0; // the new bookmark, or the one that already has the range
};

// Where a bookmark lies against a document of the given size.
enum class BookmarkRangeState {
    InRange,
    Partial, // starts inside, ends past the end
    Outside, // starts at or past the end
};

// Amber, green, blue, violet, repeating; number is the bookmark's running number (1 for the first).
std::uint32_t DefaultBookmarkColor(std::uint64_t number);
BookmarkRangeState BookmarkStateFor(const Bookmark& bookmark, std::uint64_t documentSize);

class BookmarkList {
public:
    // The ends may come in either order. The name is baseName, a space and the running number.
    AddBookmarkResult AddBookmark(std::uint64_t start, std::uint64_t end, const std::wstring& baseName);
    void ClearBookmarks();

    // Each returns false and changes nothing when index is not a bookmark.
    bool Delete(std::size_t index);
    bool Toggle(std::size_t index);
    // An empty name is refused: the old one stays.
    bool Rename(std::size_t index, const std::wstring& name);
    bool SetColor(std::size_t index, std::uint32_t color);

    bool IsValidIndex(std::size_t index) const { return index < bookmarks.size(); }
    std::size_t Count() const { return bookmarks.size(); }
    const Bookmark& At(std::size_t index) const { return bookmarks[index]; }
    // Stays at the same address for the list's lifetime: the hex view keeps a pointer to it.
    const std::vector<Bookmark>& Items() const { return bookmarks; }
    std::uint64_t NextBookmarkNumber() const { return nextBookmarkNumber; }

private:
    std::vector<Bookmark> bookmarks;
    std::uint64_t nextBookmarkNumber = 1;
};

} // namespace ztr
