/*
 * Collects what the evaluation of a struct needs into one self-contained request.
 * BuildStructEvalRequest finds the entry layout, works out how many document bytes lie behind the
 * base offset, and lets ReadRow add one chunk for each row that has bytes to show. It walks rows
 * in the same order and with the same limit as EvaluateStruct, so the two loops must change
 * together.
 */
#include "structpattern/StructEvalRequest.h"

#include "structpattern/StructLayoutLookup.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace ztr {
namespace {

StructEvalRequest EmptyRequest(std::uint64_t baseOffset, std::shared_ptr<const StructPatternFile> pattern,
                               std::wstring unavailableText, const StructValueOptions& options, bool chunked) {
    // noBytesText is not filled here and stays empty unless the caller sets it.
    StructEvalRequest request;
    request.baseOffset = baseOffset;
    request.pattern = std::move(pattern);
    request.unavailableText = std::move(unavailableText);
    request.byteArrayFormat = options.byteArrayFormat;
    request.byteOrder = options.byteOrder;
    request.numericBase = options.numericBase;
    request.chunked = chunked;
    return request;
}

// True when the struct ends in a flexible array, directly or through trailing single nested structs.
bool EndsInFlexibleArray(const StructPatternFile& pattern, const StructLayout& entry) {
    const StructLayout* layout = &entry;
    // Bounded: a hand-built pattern could make the trailing members refer to each other.
    for (std::size_t steps = 0; steps <= pattern.layouts.size() && layout && !layout->rows.empty(); ++steps) {
        // Only the last row can make the end open, so earlier rows are not examined.
        const LayoutRow& last = layout->rows.back();
        if (last.flexible) return true;
        if (!IsSingleNestedStructRow(last)) return false;
        layout = FindStructLayout(pattern, last.structName);
    }
    return false;
}

void ReadRow(const IReadOnlyDocument& document, const LayoutRow& row, std::uint64_t parentOffset,
             StructEvalRequest& request) {
    const std::uint64_t rel = row.offset + parentOffset;
    // A sum smaller than one of its parts has wrapped around; such a row gets no chunk.
    if (rel < row.offset || rel > request.availableLength) return;
    const std::uint64_t room = request.availableLength - rel;
    std::uint64_t length = row.flexible ? room : row.totalSize;
    // A fixed row must fit completely: 8 bytes with 5 left get no chunk. This is tested before the
    // cut below, so a 4000-byte array needs all 4000 bytes present although just 65 are read.
    if (length > room) return;
    length = std::min<std::uint64_t>(length, kMaxChunkBytes);
    if (length == 0) return;
    // Read straight into the chunk, which the request carries to the worker.
    ValueChunk& chunk = request.chunks.emplace_back();
    chunk.relativeOffset = rel;
    chunk.bytes.resize(static_cast<std::size_t>(length));
    // Shrinks the chunk to the count ReadInto returns. The address cannot wrap, because rel is at
    // most availableLength, which never exceeds the document size minus baseOffset.
    chunk.bytes.resize(document.ReadInto(request.baseOffset + rel, chunk.bytes));
}

} // namespace

StructEvalRequest BuildStructEvalRequest(const IReadOnlyDocument& document, std::uint64_t baseOffset,
                                         std::shared_ptr<const StructPatternFile> pattern, std::wstring unavailableText,
                                         const StructValueOptions& options) {
    StructEvalRequest request = EmptyRequest(baseOffset, std::move(pattern), std::move(unavailableText), options, true);
    if (!request.pattern || !document.IsOpen()) return request;
    // The pattern parameter was moved from above, so the file must be reached through the request,
    // which keeps it alive.
    const StructPatternFile& file = *request.pattern;
    const StructLayout* entry = FindStructLayout(file, file.entryName);
    if (!entry) return request;

    const std::uint64_t size = document.Size();
    // A base at or past the end gives 0 instead of a wrapped difference.
    request.availableLength = baseOffset < size ? size - baseOffset : 0;
    if (EndsInFlexibleArray(file, *entry)) {
        // The cap must be set before any row is read, since a flexible row takes all the room
        // there is. With a 16-byte struct and 10000 bytes behind the base, 272 remain. The sum
        // saturates instead of overflowing.
        const std::uint64_t cap = entry->size > std::numeric_limits<std::uint64_t>::max() - kFlexibleDisplayBytes
                                      ? std::numeric_limits<std::uint64_t>::max()
                                      : entry->size + kFlexibleDisplayBytes;
        request.availableLength = std::min(request.availableLength, cap);
    }

    // Mirrors the display limit of the evaluation, so rows that are never shown are never read.
    std::size_t counter = 0;
    for (const LayoutRow& row : entry->rows) {
        if (counter >= kMaxStructDisplayRows) break;
        // A nested struct's own heading row counts too, although no bytes are read for it.
        ++counter;
        if (!IsSingleNestedStructRow(row)) {
            ReadRow(document, row, 0, request);
            continue;
        }
        const StructLayout* nested = FindStructLayout(file, row.structName);
        if (!nested) continue;
        for (const LayoutRow& child : nested->rows) {
            if (counter >= kMaxStructDisplayRows) break;
            ++counter;
            // Nesting is opened one level deep; a child at 4 in a struct at 16 is read at 20.
            ReadRow(document, child, row.offset, request);
        }
    }
    return request;
}

StructEvalRequest BuildStructEvalRequestWithoutData(std::uint64_t baseOffset,
                                                    std::shared_ptr<const StructPatternFile> pattern,
                                                    std::wstring unavailableText, const StructValueOptions& options) {
    // Contiguous mode with an empty byte vector, so there are no bytes at any offset.
    return EmptyRequest(baseOffset, std::move(pattern), std::move(unavailableText), options, false);
}

} // namespace ztr
