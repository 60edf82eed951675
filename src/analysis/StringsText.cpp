/*
 * Turns found strings back into text, reading the document only when the wanted bytes are not in
 * the buffer. The returned reference is to one shared string, so the next call to Text overwrites
 * it.
 */
#include "analysis/StringsText.h"

#include <algorithm>
#include <span>

namespace ztr {

void StringTextReader::SetDocument(const IReadOnlyDocument* newDocument) {
    document = newDocument;
    bufferLength = 0;
}

const std::string& StringTextReader::Text(const FoundString& found) {
    text.clear();
    if (document == nullptr) return text;
    const std::size_t charSize = found.encoding == StringEncoding::Utf16Le ? 2 : 1;
    const std::size_t bytes =
        static_cast<std::size_t>(std::min<std::uint64_t>(found.length, kFoundStringTextLimit)) * charSize;
    // The whole text must be buffered, not just its start. Comparing the offsets first keeps the
    // unsigned subtraction from wrapping.
    const bool inside = block != 0 && found.offset >= bufferStart && found.offset - bufferStart + bytes <= bufferLength;
    if (!inside) {
        const std::size_t want = block == 0 ? bytes : block;
        if (buffer.size() < want) buffer.resize(want);
        bufferStart = found.offset;
        bufferLength = document->ReadInto(found.offset, std::span<std::uint8_t>(buffer.data(), want));
    }
    const std::size_t from = static_cast<std::size_t>(found.offset - bufferStart);
    // After a short read this is less than bytes, possibly 0, and the text comes out shorter.
    const std::size_t have = std::min(bytes, bufferLength - std::min(from, bufferLength));
    text = DecodeStringText(std::span<const std::uint8_t>(buffer.data() + from, have), found.encoding);
    return text;
}

} // namespace ztr
