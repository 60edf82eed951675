#pragma once
// What the UI thread copies for the data inspector: self-contained, so the worker never reads
// the document.

#include "encoding/EncodingCatalog.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ztr {

// Enough for the widest integer row and for long character clusters.
inline constexpr std::size_t kInspectorRequestMaxBytes = 96;

struct InspectorRequest {
    std::uint64_t offset = 0;
    EncodingId encoding = EncodingId::Ascii;
    std::vector<std::uint8_t> bytes; // at most kInspectorRequestMaxBytes, empty without a document
    bool littleEndian = true;        // the byte order of the typed rows
};

} // namespace ztr
