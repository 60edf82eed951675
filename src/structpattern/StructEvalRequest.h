#pragma once

#include "document/IReadOnlyDocument.h"
#include "structpattern/StructPatternFile.h"
#include "structpattern/StructValueOptions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ztr {

// The bytes of one row, keyed by the row's offset from the start of the entry struct.
struct ValueChunk {
    std::uint64_t relativeOffset = 0;
    std::vector<std::uint8_t> bytes; // at most kMaxChunkBytes
    friend bool operator==(const ValueChunk&, const ValueChunk&) = default;
};

// Everything one evaluation needs, copied so the worker never touches the document.
struct StructEvalRequest {
    std::uint64_t baseOffset = 0;
    std::vector<std::uint8_t> bytes; // contiguous mode
    bool chunked = false;
    std::uint64_t availableLength = 0; // chunked mode: document bytes from baseOffset on
    std::vector<ValueChunk> chunks;
    std::shared_ptr<const StructPatternFile> pattern;
    std::wstring unavailableText;
    std::wstring noBytesText; // an empty array or flexible array ("0 bytes" in the user's language)
    ByteArrayFormat byteArrayFormat = ByteArrayFormat::Ascii;
    ByteOrder byteOrder = ByteOrder::Little;
    NumericBase numericBase = NumericBase::Hex;
    // Equal requests evaluate to the same rows.
    friend bool operator==(const StructEvalRequest&, const StructEvalRequest&) = default;
};

// Enough for every value format: 16 bytes dumped, 8 bytes of a number, 64 bytes of text plus one.
inline constexpr std::size_t kMaxChunkBytes = 65;
// Rows shown before the list is cut off with a "..." row.
inline constexpr std::size_t kMaxStructDisplayRows = 256;
// A trailing flexible array is shown over at most this many bytes beyond the fixed part.
inline constexpr std::uint64_t kFlexibleDisplayBytes = 256;

// Reads only the bytes the displayed rows need (UI thread).
StructEvalRequest BuildStructEvalRequest(const IReadOnlyDocument& document, std::uint64_t baseOffset,
                                         std::shared_ptr<const StructPatternFile> pattern, std::wstring unavailableText,
                                         const StructValueOptions& options);

// Without a document: every value that needs a byte shows the unavailable text.
StructEvalRequest BuildStructEvalRequestWithoutData(std::uint64_t baseOffset,
                                                    std::shared_ptr<const StructPatternFile> pattern,
                                                    std::wstring unavailableText, const StructValueOptions& options);

} // namespace ztr
