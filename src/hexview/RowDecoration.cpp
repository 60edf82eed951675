/*
 * Works out how the 16 cells of a row are filled, and writes offsets and bytes as hexadecimal
 * digits. DecorateRow settles the selection first, then lays bookmarks over the cells, and last
 * takes the bookmark away again where the selection or the caret has precedence.
 */
#include "hexview/RowDecoration.h"

namespace ztr {

RowDecoration DecorateRow(const RowDecorationInput& input) {
    RowDecoration row;
    row.bookmark.fill(RowDecoration::kNoBookmark);
    // Cells past the bytes read stay unselected and without a bookmark, so a short row is
    // decorated only as far as its data.
    const std::size_t count = input.bytesRead < 16 ? input.bytesRead : 16;
    for (std::size_t c = 0; c < count; ++c) {
        const std::uint64_t offset = input.rowStart + c;
        row.selected[c] = input.hasSelection && offset >= input.selectionMin && offset <= input.selectionMax;
    }
    if (input.bookmarks == nullptr || input.bookmarks->empty()) return row;
    const auto& list = *input.bookmarks;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Bookmark& mark = list[i];
        if (!mark.visible || mark.end < input.rowStart) continue;
        for (std::size_t c = 0; c < count; ++c) {
            const std::uint64_t offset = input.rowStart + c;
            if (offset >= mark.start && offset <= mark.end) row.bookmark[c] = static_cast<int>(i);
        }
    }
    for (std::size_t c = 0; c < count; ++c) {
        if (row.selected[c] || (input.overwriteCaretInRow && c == input.caretColumn))
            row.bookmark[c] = RowDecoration::kNoBookmark;
    }
    return row;
}

std::wstring FormatRowOffset(std::uint64_t offset, bool wide) {
    static const wchar_t digits[] = L"0123456789ABCDEF";
    const int count = wide ? 16 : 8;
    std::wstring text(static_cast<std::size_t>(count), L'0');
    // Filled from the right, four bits per digit. With 8 digits the bits above the low 32 are
    // dropped, so larger offsets need wide.
    for (int i = count - 1; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = digits[offset & 0xF];
        offset >>= 4;
    }
    return text;
}

std::array<wchar_t, 2> HexPair(std::uint8_t value) {
    static const wchar_t digits[] = L"0123456789ABCDEF";
    return {digits[value >> 4], digits[value & 0xF]};
}

} // namespace ztr
