/*
 * Packs each found string into a fixed-size record and unpacks it again by index. Append fills the
 * last chunk in order and At splits the index the same way, so record 65537 is slot 1 of chunk 1.
 * A length that does not fit beside the encoding bit goes to a side table keyed by index.
 */
#include "analysis/StringList.h"

#include <algorithm>

namespace ztr {

void StringList::Clear() {
    chunks.clear();
    longLengths.clear();
    size = 0;
}

void StringList::Append(const FoundString& found) {
    // Holds for the empty list too (0 == 0 * kChunk), so the first record also gets its chunk
    // here.
    if (size == chunks.size() * kChunk) chunks.push_back(std::make_unique<Record[]>(kChunk));
    Record& record = chunks[size / kChunk][size % kChunk];
    record.offsetLow = static_cast<std::uint32_t>(found.offset);
    record.offsetHigh = static_cast<std::uint32_t>(found.offset >> 32);
    std::uint32_t length = kLong;
    if (found.length < kLong) {
        length = static_cast<std::uint32_t>(found.length);
    } else {
        // size is still this record's index and only grows between clears, which keeps the table
        // sorted for the binary search in At.
        longLengths.emplace_back(size, found.length); // a run of two thousand million characters
    }
    record.lengthAndEncoding = length | (found.encoding == StringEncoding::Utf16Le ? kEncodingBit : 0);
    ++size;
}

FoundString StringList::At(std::size_t index) const {
    const Record& record = chunks[index / kChunk][index % kChunk];
    FoundString found;
    found.offset = (std::uint64_t{record.offsetHigh} << 32) | record.offsetLow;
    found.encoding = (record.lengthAndEncoding & kEncodingBit) != 0 ? StringEncoding::Utf16Le : StringEncoding::Ascii;
    found.length = record.lengthAndEncoding & ~kEncodingBit;
    if (found.length == kLong) {
        const auto it = std::lower_bound(longLengths.begin(), longLengths.end(), index,
                                         [](const auto& entry, std::size_t at) { return entry.first < at; });
        if (it != longLengths.end() && it->first == index) found.length = it->second;
    }
    return found;
}

std::size_t StringList::MemoryBytes() const {
    return chunks.size() * kChunk * sizeof(Record) + chunks.capacity() * sizeof(chunks[0]) +
           longLengths.capacity() * sizeof(longLengths[0]);
}

} // namespace ztr
