// Text search that ignores case: the query and the document's bytes are compared after case folding
// in the search encoding. Single-byte code pages fold by a byte table (double-byte ones only in the
// ASCII range); UTF-8 and UTF-16 decode and fold each character, so a hit may differ in length from
// the query's own bytes.
#pragma once

#include "encoding/EncodingCatalog.h"
#include "search/SearchEngine.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ztr {

class FoldedPattern {
public:
    // No value when the text is empty or cannot be written in the encoding.
    static std::optional<FoldedPattern> Create(std::wstring_view text, EncodingId encoding);

    // Bytes a hit may take at most, and the bytes of the query itself (for the length limit).
    std::size_t MaxLength() const { return maxLength; }
    std::size_t EncodedLength() const { return encodedLength; }
    // Length of the hit that starts at data[0] within `available` bytes, or 0.
    std::size_t MatchAt(const std::uint8_t* data, std::size_t available) const;
    // The first (or last) start in [0, lastStart] of a hit that fits in `length` bytes; SIZE_MAX when none.
    std::size_t FindFirst(const std::uint8_t* data, std::size_t length, std::size_t lastStart,
                          std::size_t& hitLength) const;
    std::size_t FindLast(const std::uint8_t* data, std::size_t length, std::size_t lastStart,
                         std::size_t& hitLength) const;

private:
    enum class Kind { ByteTable, Utf8, Utf16Le, Utf16Be };
    Kind kind = Kind::ByteTable;
    std::uint8_t fold[256] = {};           // byte table: the class of each byte
    std::vector<std::uint8_t> foldedBytes; // byte table: the query's bytes, folded
    std::size_t shift[256] = {};           // byte table: skips on the folded last byte
    std::vector<char32_t> foldedText;      // Unicode: the query's code points, folded
    bool firstByte[256] = {};              // Unicode: bytes a hit can start with
    std::size_t maxLength = 0;
    std::size_t encodedLength = 0;
};

struct FoldedHit {
    SearchOutcome outcome;
    std::uint64_t length = 0; // bytes of the hit when found
};

// As SearchForward and SearchBackward, with a folded pattern.
FoldedHit SearchForwardFolded(const IReadOnlyDocument* document, const FoldedPattern& pattern, std::uint64_t start,
                              const SearchContinue& shouldContinue, const SearchProgress& progress);
FoldedHit SearchBackwardFolded(const IReadOnlyDocument* document, const FoldedPattern& pattern, std::uint64_t start,
                               const SearchContinue& shouldContinue, const SearchProgress& progress);

} // namespace ztr

namespace ztr {

// As ComputeSearchStart: a selection that is a hit of the folded pattern moves the start by one.
std::optional<std::uint64_t> ComputeFoldedSearchStart(const IReadOnlyDocument& document, const FoldedPattern& pattern,
                                                      SearchDirection direction, std::uint64_t caret,
                                                      const SearchSelection& selection);

} // namespace ztr
