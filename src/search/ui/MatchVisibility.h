// Keeping a found match visible beside the search dialog: where the match is on the screen and where the
// dialog goes so that it no longer covers it. Window-free, so that both can be checked directly.
#pragma once

#include "hexview/HexViewModel.h"

#include <windows.h>

#include <cstdint>

namespace ztr {

// The view's client rectangle (pixels) around the visible part of bytes first..last, from the hex column to
// the text column; one row: from the first byte's hex cell to the last byte's character. Empty when no byte of
// the range is on the visible rows.
RECT RangeClientRect(const HexViewModel& model, std::uint64_t first, std::uint64_t last);

// The dialog moved the least distance that leaves `keep` uncovered, staying inside the work area: below, above,
// right or left of it, gap pixels away. Unchanged when it does not cover keep; when no position inside the work
// area clears keep, the one that covers the least of it.
RECT DialogRectClearOf(const RECT& dialog, const RECT& keep, const RECT& workArea, int gap);

} // namespace ztr
