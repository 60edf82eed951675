/*
 * Passes each row's bytes to BuildTextCells along with one SyncCache, which starts out invalid and
 * is then shared by the successive calls on the same builder.
 */
#include "hexview/TextColumn.h"

#include "encoding/TextCells.h"

namespace ztr {

TextColumnBuilder::TextColumnBuilder(const IReadOnlyDocument* document, EncodingId encoding)
    : document(document), encoding(encoding) {
    cache.valid = false;
}

std::vector<std::wstring> TextColumnBuilder::Cells(std::uint64_t rowStart, const std::vector<std::uint8_t>& rowBytes) {
    return BuildTextCells(document, rowStart, std::span<const std::uint8_t>(rowBytes.data(), rowBytes.size()), encoding,
                          cache);
}

} // namespace ztr
