#pragma once

#include "bookmarks/Bookmark.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ztr {

// How each cell of one row is filled before text is drawn over it.
struct RowDecoration {
    static constexpr int kNoBookmark = -1;
    std::array<int, 16> bookmark{}; // index into the bookmark list drawn in the cell, or kNoBookmark
    std::array<bool, 16> selected{};
};

struct RowDecorationInput {
    std::uint64_t rowStart = 0;
    std::size_t bytesRead = 0;
    const std::vector<Bookmark>* bookmarks = nullptr;
    bool hasSelection = false;
    std::uint64_t selectionMin = 0;
    std::uint64_t selectionMax = 0;
    bool overwriteCaretInRow = false; // the overwrite caret is drawn in this row at caretColumn
    std::uint64_t caretColumn = 0;
};

// The later bookmark wins where ranges overlap; selection and the overwrite caret hide bookmark colour.
RowDecoration DecorateRow(const RowDecorationInput& input);

// Upper-case hexadecimal offset, 16 digits for documents of 4 GiB or more, else 8.
std::wstring FormatRowOffset(std::uint64_t offset, bool wide);

// Two upper-case hexadecimal digits.
std::array<wchar_t, 2> HexPair(std::uint8_t value);

} // namespace ztr
