/*
 * Searches a document for a query regardless of case, one window at a time. Create turns the query
 * into one of two forms: folded bytes with a fold table and a skip table, or folded code points
 * with a set of possible first bytes. FindFirst and FindLast look for that form in a buffer; the
 * two document searches slide a window over the document and hand each one to them. The public
 * methods leave a pattern unchanged once Create has built it. MatchAt reports no hit as 0, the
 * finders as SIZE_MAX.
 */
#include "search/FoldedSearch.h"

#include "base/Utf8.h"
#include "encoding/CaseFolding.h"
#include "encoding/TextEncoding.h"

#include <algorithm>
#include <span>

namespace ztr {
namespace {

bool IsDoubleByte(EncodingId encoding) {
    const EncodingFamily family = FamilyOf(encoding);
    return family == EncodingFamily::ShiftJis || family == EncodingFamily::DoubleByte;
}

// Returns the bytes taken, 2 or 4, or 0 when the data is too short or a surrogate lacks its
// partner; out is then left alone. MatchAt treats 0 as a mismatch, so a broken unit ends the
// comparison.
std::size_t DecodeUtf16(const std::uint8_t* data, std::size_t available, bool bigEndian, char32_t& out) {
    auto unit = [&](std::size_t at) -> char32_t {
        return bigEndian ? char32_t(data[at]) << 8 | data[at + 1] : char32_t(data[at + 1]) << 8 | data[at];
    };
    if (available < 2) return 0;
    const char32_t first = unit(0);
    if (first < 0xD800 || first > 0xDFFF) {
        out = first;
        return 2;
    }
    if (first > 0xDBFF || available < 4) return 0;
    const char32_t second = unit(2);
    if (second < 0xDC00 || second > 0xDFFF) return 0;
    // For example D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    out = 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    return 4;
}

// The first byte and the length of a code point in UTF-8 or UTF-16.
std::pair<std::uint8_t, std::size_t> EncodedStart(char32_t c, EncodingId encoding) {
    if (encoding == EncodingId::Utf8) {
        // U+00E9 takes 2 bytes, and its lead byte is 0xC0 | 3 = 0xC3.
        const std::size_t length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        const std::uint8_t lead = length == 1   ? static_cast<std::uint8_t>(c)
                                  : length == 2 ? static_cast<std::uint8_t>(0xC0 | (c >> 6))
                                  : length == 3 ? static_cast<std::uint8_t>(0xE0 | (c >> 12))
                                                : static_cast<std::uint8_t>(0xF0 | (c >> 18));
        return {lead, length};
    }
    // Above 0xFFFF the high surrogate comes first in either byte order. U+1F600 has the unit D83D,
    // so its first byte is D8 in big-endian and 3D in little-endian.
    const char32_t unit = c < 0x10000 ? c : 0xD800 + ((c - 0x10000) >> 10);
    const std::uint8_t lead =
        encoding == EncodingId::Utf16Be ? static_cast<std::uint8_t>(unit >> 8) : static_cast<std::uint8_t>(unit & 0xFF);
    return {lead, c < 0x10000 ? 2u : 4u};
}

} // namespace

std::optional<FoldedPattern> FoldedPattern::Create(std::wstring_view text, EncodingId encoding) {
    // Encoding comes first as a check: a query that is empty or cannot be written gets no pattern.
    // The byte-table finders rely on this, as they use m - 1 and foldedBytes[0] without a test.
    const std::optional<std::vector<std::uint8_t>> encoded = EncodeText(text, encoding);
    if (!encoded || encoded->empty()) return std::nullopt;
    FoldedPattern p;
    p.encodedLength = encoded->size();

    if (encoding == EncodingId::Utf8 || encoding == EncodingId::Utf16Le || encoding == EncodingId::Utf16Be) {
        p.kind = encoding == EncodingId::Utf8      ? Kind::Utf8
                 : encoding == EncodingId::Utf16Le ? Kind::Utf16Le
                                                   : Kind::Utf16Be;
        for (std::size_t i = 0; i < text.size(); ++i) {
            char32_t c = static_cast<char16_t>(text[i]);
            // A surrogate pair becomes one code point, because folding and matching go by whole
            // code points.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
                c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(text[i + 1]) - 0xDC00);
                ++i;
            }
            const char32_t folded = FoldCase(c);
            std::size_t longest = 0;
            // A hit may use a different case variant than the query, so the longest encoding
            // counts: variants of 1 and 3 bytes add 3 to maxLength. Only the first code point
            // fills firstByte, recognised by foldedText still being empty, so the push_back has to
            // stay after this loop.
            for (char32_t variant : CaseVariants(folded)) {
                const auto [lead, length] = EncodedStart(variant, encoding);
                longest = std::max(longest, length);
                if (p.foldedText.empty()) p.firstByte[lead] = true;
            }
            p.foldedText.push_back(folded);
            p.maxLength += longest;
        }
        return p;
    }

    for (int b = 0; b < 256; ++b) p.fold[b] = static_cast<std::uint8_t>(b);
    if (IsDoubleByte(encoding)) {
        // Lead and trail bytes share the ASCII range, so only ASCII letters fold.
        for (int b = 'A'; b <= 'Z'; ++b) p.fold[b] = static_cast<std::uint8_t>(b - 'A' + 'a');
    } else {
        // Finds the page's case pairs by encoding both sides of each folding below 0x10000. A pair
        // enters the table only if both sides take a single byte; other bytes keep the identity
        // mapping set above.
        for (char32_t c = 0; c < 0x10000; ++c) {
            const char32_t folded = FoldCase(c);
            if (folded == c || (c >= 0xD800 && c <= 0xDFFF) || folded > 0xFFFF) continue;
            const wchar_t from = static_cast<wchar_t>(c), to = static_cast<wchar_t>(folded);
            const auto fromBytes = EncodeText(std::wstring_view(&from, 1), encoding);
            const auto toBytes = EncodeText(std::wstring_view(&to, 1), encoding);
            if (fromBytes && toBytes && fromBytes->size() == 1 && toBytes->size() == 1)
                p.fold[(*fromBytes)[0]] = (*toBytes)[0];
        }
    }
    for (std::uint8_t b : *encoded) p.foldedBytes.push_back(p.fold[b]);
    const std::size_t m = p.foldedBytes.size();
    // Horspool skips, indexed by the raw byte so that the search needs no extra fold lookup. Later
    // positions overwrite earlier ones, so the rightmost match decides. The last position is left
    // out, which keeps each skip at least 1. For "cat", c skips 2, a skips 1 and t skips 3.
    for (int b = 0; b < 256; ++b) {
        p.shift[b] = m;
        for (std::size_t j = 0; j + 1 < m; ++j)
            if (p.foldedBytes[j] == p.fold[b]) p.shift[b] = m - 1 - j;
    }
    p.maxLength = m;
    return p;
}

std::size_t FoldedPattern::MatchAt(const std::uint8_t* data, std::size_t available) const {
    if (kind == Kind::ByteTable) {
        const std::size_t m = foldedBytes.size();
        if (available < m) return 0;
        for (std::size_t j = 0; j < m; ++j)
            if (fold[data[j]] != foldedBytes[j]) return 0;
        return m;
    }
    std::size_t pos = 0;
    for (char32_t expected : foldedText) {
        char32_t c = 0;
        const std::size_t length = kind == Kind::Utf8
                                       ? DecodeUtf8(data + pos, available - pos, c)
                                       : DecodeUtf16(data + pos, available - pos, kind == Kind::Utf16Be, c);
        // Each side is compared folded, while pos advances by the bytes really read; the returned
        // length can therefore differ from that of the query.
        if (length == 0 || FoldCase(c) != expected) return 0;
        pos += length;
    }
    return pos;
}

std::size_t FoldedPattern::FindFirst(const std::uint8_t* data, std::size_t length, std::size_t lastStart,
                                     std::size_t& hitLength) const {
    if (kind == Kind::ByteTable) {
        const std::size_t m = foldedBytes.size();
        if (length < m) return SIZE_MAX;
        // The check above keeps this subtraction from wrapping. Each start up to last has m bytes
        // behind it, so the loop reads within the buffer.
        const std::size_t last = std::min(lastStart, length - m);
        for (std::size_t i = 0; i <= last;) {
            std::size_t j = m - 1;
            while (fold[data[i + j]] == foldedBytes[j]) {
                if (j == 0) {
                    hitLength = m;
                    return i;
                }
                --j;
            }
            // The skip depends on the byte under the pattern's last position, wherever the
            // mismatch was. Looking for "cat" in "xxcat", the first try sees c at index 2, skips 2
            // and matches at 2.
            i += shift[data[i + m - 1]];
        }
        return SIZE_MAX;
    }
    // An empty buffer would wrap length - 1, so last becomes 0 and the loop's own length test
    // stops it.
    const std::size_t last = std::min(lastStart, length == 0 ? 0 : length - 1);
    for (std::size_t i = 0; i < length && i <= last; ++i) {
        if (!firstByte[data[i]]) continue;
        if (const std::size_t n = MatchAt(data + i, length - i)) {
            hitLength = n;
            return i;
        }
    }
    return SIZE_MAX;
}

std::size_t FoldedPattern::FindLast(const std::uint8_t* data, std::size_t length, std::size_t lastStart,
                                    std::size_t& hitLength) const {
    if (length == 0) return SIZE_MAX;
    // Clamping before adding 1 avoids overflow when lastStart is SIZE_MAX, and the decrement
    // inside the condition lets the unsigned index reach 0 and then stop. Starts too close to the
    // end for a whole hit are turned down by MatchAt.
    for (std::size_t i = std::min(lastStart, length - 1) + 1; i-- > 0;) {
        const bool candidate = kind == Kind::ByteTable ? fold[data[i]] == foldedBytes[0] : firstByte[data[i]];
        if (!candidate) continue;
        if (const std::size_t n = MatchAt(data + i, length - i)) {
            hitLength = n;
            return i;
        }
    }
    return SIZE_MAX;
}

namespace {

// Position and length stay 0 unless the status is Found, whatever the caller passes.
FoldedHit Hit(SearchStatus status, std::uint64_t position = 0, std::uint64_t length = 0) {
    FoldedHit hit;
    hit.outcome.status = status;
    hit.outcome.found = status == SearchStatus::Found;
    hit.outcome.position = hit.outcome.found ? position : 0;
    hit.length = hit.outcome.found ? length : 0;
    return hit;
}

} // namespace

// Each window holds a block of candidate starts and the longest hit's bytes beyond it, so every hit
// that starts in the block is seen whole.
FoldedHit SearchForwardFolded(const IReadOnlyDocument* document, const FoldedPattern& pattern, std::uint64_t start,
                              const SearchContinue& shouldContinue, const SearchProgress& progress) {
    if (!document || !document->IsOpen()) return Hit(SearchStatus::NotFound);
    const std::uint64_t n = document->Size();
    // The bytes a hit may need beyond its own first one. With MaxLength 3 this is 2, so a hit
    // starting at the block's last byte, c - 1, still ends inside c + 2. MaxLength must be at
    // least 1 here, or the subtraction wraps.
    const std::uint64_t extra = pattern.MaxLength() - 1;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(n, kSearchBlock + extra)));
    for (std::uint64_t pos = start; pos < n;) {
        if (progress) progress(pos, n);
        if (shouldContinue && !shouldContinue()) return Hit(SearchStatus::Cancelled);
        const std::uint64_t c = std::min(n - pos, kSearchBlock);
        const std::size_t got = document->ReadInto(
            pos, std::span<std::uint8_t>(buffer.data(),
                                         static_cast<std::size_t>(std::min<std::uint64_t>(c + extra, buffer.size()))));
        if (got == 0) break;
        std::size_t length = 0;
        // Starts are limited to the block although the window is longer; those in the extra bytes
        // belong to the next window, which begins at pos + c.
        const std::size_t hit = pattern.FindFirst(buffer.data(), got, static_cast<std::size_t>(c - 1), length);
        if (hit != SIZE_MAX) return Hit(SearchStatus::Found, pos + hit, length);
        pos += c;
    }
    if (progress) progress(n, n);
    return Hit(SearchStatus::NotFound);
}

FoldedHit SearchBackwardFolded(const IReadOnlyDocument* document, const FoldedPattern& pattern, std::uint64_t start,
                               const SearchContinue& shouldContinue, const SearchProgress& progress) {
    if (!document || !document->IsOpen() || document->Size() == 0) return Hit(SearchStatus::NotFound);
    const std::uint64_t n = document->Size();
    const std::uint64_t extra = pattern.MaxLength() - 1;
    // The highest start not yet tried. The clamp needs the check for an empty document above, as n
    // - 1 would wrap.
    std::uint64_t hi = std::min(start, n - 1);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(n, kSearchBlock + extra)));
    for (;;) {
        if (progress) progress(n - hi - 1, n);
        if (shouldContinue && !shouldContinue()) return Hit(SearchStatus::Cancelled);
        const std::uint64_t c = std::min<std::uint64_t>(hi + 1, kSearchBlock);
        // The window covers the starts w to hi and reads on past hi for the tail of a hit. If hi
        // were 9 and the block 4 bytes, c would be 4 and w 6, and the next round would begin at 5.
        const std::uint64_t w = hi + 1 - c;
        const std::size_t got = document->ReadInto(
            w, std::span<std::uint8_t>(buffer.data(),
                                       static_cast<std::size_t>(std::min<std::uint64_t>(c + extra, buffer.size()))));
        std::size_t length = 0;
        const std::size_t hit = pattern.FindLast(buffer.data(), got, static_cast<std::size_t>(c - 1), length);
        if (hit != SIZE_MAX) return Hit(SearchStatus::Found, w + hit, length);
        // Leaving here at the document's start keeps w - 1 from wrapping.
        if (w == 0) break;
        hi = w - 1;
    }
    if (progress) progress(n, n);
    return Hit(SearchStatus::NotFound);
}

} // namespace ztr

namespace ztr {

std::optional<std::uint64_t> ComputeFoldedSearchStart(const IReadOnlyDocument& document, const FoldedPattern& pattern,
                                                      SearchDirection direction, std::uint64_t caret,
                                                      const SearchSelection& selection) {
    return SearchStartFromSelection(document, direction, caret, selection, [&](std::uint64_t lo, std::uint64_t length) {
        // The length test comes before the read, so a large selection is not loaded just to be
        // refused. The match must also cover the selection exactly; a hit that is only its
        // beginning does not count.
        if (length > pattern.MaxLength()) return false;
        const ByteBlock block = document.Read(lo, length);
        return block.bytes.size() == length && pattern.MatchAt(block.bytes.data(), block.bytes.size()) == length;
    });
}

} // namespace ztr
