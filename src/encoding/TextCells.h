#pragma once
// The text column: one cell per byte of a row, decoded in the current encoding.

#include "encoding/CharacterSync.h"
#include "encoding/EncodingCatalog.h"
#include "document/IReadOnlyDocument.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ztr {

// A cell holds the character starting at its byte (with any marks attached), "." for a byte that
// starts nothing readable, or nothing for a byte that continues a character shown elsewhere.
using TextCells = std::vector<std::wstring>;

// Exactly one cell per byte of rowBytes. document may be null; then no context outside the row is
// read. Rows are expected in increasing order with one cache per paint, which keeps the
// synchronisation of the multi-byte encodings to about one row of work per row.
TextCells BuildTextCells(const IReadOnlyDocument* document, std::uint64_t rowStart,
                         std::span<const std::uint8_t> rowBytes, EncodingId encoding, SyncCache& cache);

} // namespace ztr
