#pragma once

#include "document/IReadOnlyDocument.h"
#include "encoding/CharacterSync.h"
#include "encoding/EncodingCatalog.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ztr {

// The text cells of consecutive rows of one paint; keeps the decoders' resynchronisation memory between rows,
// starting afresh with every paint so that no edit or encoding change can leave a stale boundary behind.
class TextColumnBuilder {
public:
    TextColumnBuilder(const IReadOnlyDocument* document, EncodingId encoding);
    std::vector<std::wstring> Cells(std::uint64_t rowStart, const std::vector<std::uint8_t>& rowBytes);

private:
    const IReadOnlyDocument* document;
    EncodingId encoding;
    SyncCache cache;
};

} // namespace ztr
