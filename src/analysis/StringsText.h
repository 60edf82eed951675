// The text of found strings, read from the document when it is shown, filtered or copied.
#pragma once

#include "analysis/StringsScan.h"
#include "document/IReadOnlyDocument.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ztr {

// Reads the document a block at a time around the strings asked for: strings come in nearly the order of
// their offsets, so a whole list costs about one pass over the document. With a block of 0 it reads each
// text alone and keeps nothing, for the few rows a list shows.
class StringTextReader {
public:
    static constexpr std::size_t kStreamBlock = std::size_t{1} << 20;
    // Enough for the longest text shown.
    static constexpr std::size_t kMinimumBlock = 2 * kFoundStringTextLimit;

    explicit StringTextReader(const IReadOnlyDocument* document = nullptr, std::size_t block = kStreamBlock)
        : document(document), block(block == 0 ? 0 : std::max(block, kMinimumBlock)) {}
    void SetDocument(const IReadOnlyDocument* newDocument);
    // Forgets what it read, so that what it reads next is the document as it is then.
    void Forget() { bufferLength = 0; }
    // Its first kFoundStringTextLimit characters; shorter when the document no longer has them all.
    const std::string& Text(const FoundString& found);

private:
    const IReadOnlyDocument* document = nullptr;
    std::size_t block;
    std::vector<std::uint8_t> buffer;
    std::uint64_t bufferStart = 0;
    std::size_t bufferLength = 0;
    std::string text;
};

} // namespace ztr
