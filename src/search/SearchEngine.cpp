/*
 * Parses search queries and finds a byte pattern in a document without loading it whole. The
 * forward and backward searches read block by block, ask before each block whether to go on, and
 * take care that a hit crossing a block border is found. Both report through SearchOutcome, where
 * a failed read ends up as "not found", not as an error. The start helpers choose the offset to
 * pass in, stepping past a selection that is itself a hit so that repeated searches move on.
 */
#include "search/SearchEngine.h"

#include "search/ByteFinder.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <span>

namespace ztr {

namespace {

bool IsTrimmed(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// Returns -1 for anything but a hex digit, which ParseHexQuery uses to reject the query.
int HexDigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Keeps the fields consistent: found follows the status, and the position is 0 unless there is a
// hit.
SearchOutcome Outcome(SearchStatus status, std::uint64_t position = 0) {
    SearchOutcome o;
    o.status = status;
    o.found = status == SearchStatus::Found;
    o.position = o.found ? position : 0;
    return o;
}

} // namespace

std::wstring TrimSearchQuery(const std::wstring& query) {
    std::size_t begin = 0, end = query.size();
    while (begin < end && IsTrimmed(query[begin])) ++begin;
    while (end > begin && IsTrimmed(query[end - 1])) --end;
    return query.substr(begin, end - begin);
}

// White space is dropped wherever it stands, even inside a byte, so "4 865" gives 48 65. An empty
// query, an odd number of digits or any other character gives no result.
std::optional<std::vector<std::uint8_t>> ParseHexQuery(const std::wstring& text) {
    std::wstring digits;
    digits.reserve(text.size());
    for (wchar_t c : text)
        if (!std::iswspace(c)) digits.push_back(c);
    if (digits.empty() || digits.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(digits.size() / 2);
    // Only the digits 0-9, A-F, a-f count: a sign would be accepted by the C library's conversion.
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = HexDigitValue(digits[i]);
        const int low = HexDigitValue(digits[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // "4F" becomes 4 * 16 + 15 = 79.
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

// Both directions read every block into one buffer they own and scan it there. A scanning thread
// beside the reads measured slower under Wine, whose thread hand-offs cost more than a block's scan.
SearchOutcome SearchForward(const IReadOnlyDocument* document, const std::vector<std::uint8_t>& pattern,
                            std::uint64_t start, const SearchContinue& shouldContinue, const SearchProgress& progress) {
    // Finds the first hit beginning at or after start. Bytes before start are never read, so a hit
    // that begins earlier and reaches past it doesn't count.
    if (!document || !document->IsOpen() || pattern.empty()) return Outcome(SearchStatus::NotFound);
    const std::uint64_t n = document->Size();
    const std::size_t m = pattern.size();
    if (start >= n || m > n) return Outcome(SearchStatus::NotFound);

    const ByteFinder finder(pattern.data(), m);
    std::vector<std::uint8_t> carry; // the last m - 1 bytes of the previous block
    std::vector<std::uint8_t> seam;  // carry + the first m - 1 bytes of the block
    carry.reserve(m);
    seam.reserve(2 * m);
    std::optional<std::uint64_t> hit;
    auto scan = [&](std::span<const std::uint8_t> bytes, std::uint64_t pos) {
        // Hits that begin in the carry end within the block's first m - 1 bytes: search that seam
        // alone instead of copying the whole block behind the carry.
        if (!carry.empty()) {
            // The seam goes first because its hits begin before those in the block. For ABCD with
            // a carry of xAB and a block starting with CD, the seam matches at 1 and the hit is
            // pos - 3 + 1 = pos - 2.
            seam.assign(carry.begin(), carry.end());
            seam.insert(seam.end(), bytes.begin(), bytes.begin() + std::min(bytes.size(), m - 1));
            const std::size_t at = finder.FindFirst(seam.data(), seam.size());
            // Only a start inside the carry counts; the at most m - 1 block bytes behind it can't
            // hold a whole hit.
            if (at < carry.size()) {
                hit = pos - carry.size() + at;
                return false;
            }
        }
        const std::size_t at = finder.FindFirst(bytes.data(), bytes.size());
        if (at < bytes.size()) {
            hit = pos + at;
            return false;
        }
        // A single byte can't straddle two blocks, so it needs no carry.
        if (m > 1) {
            // The new carry is the last m - 1 bytes of carry + block.
            const std::size_t keep = m - 1;
            if (bytes.size() >= keep) {
                carry.assign(bytes.end() - static_cast<std::ptrdiff_t>(keep), bytes.end());
            } else {
                // A read may return fewer than m - 1 bytes, and a hit may then span more than two
                // reads. With m = 5, a carry of 4 and a block of 2, the 6 bytes are cut to the
                // last 4.
                carry.insert(carry.end(), bytes.begin(), bytes.end());
                if (carry.size() > keep) carry.erase(carry.begin(), carry.end() - static_cast<std::ptrdiff_t>(keep));
            }
        }
        return true;
    };
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(n - start, kSearchBlock)));
    std::uint64_t pos = start;
    while (pos < n) {
        if (progress) progress(pos, n);
        if (shouldContinue && !shouldContinue()) return Outcome(SearchStatus::Cancelled);
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(n - pos, buffer.size()));
        const std::size_t got = document->ReadInto(pos, std::span<std::uint8_t>(buffer.data(), want));
        // No bytes means no headway, so the loop ends here instead of repeating the same read
        // forever.
        if (got == 0) break;
        if (!scan(std::span<const std::uint8_t>(buffer.data(), got), pos)) return Outcome(SearchStatus::Found, *hit);
        // Moves on by what was read, not by what was requested, so a short read leaves no gap.
        pos += got;
    }
    if (progress) progress(n, n);
    return Outcome(SearchStatus::NotFound);
}

SearchOutcome SearchBackward(const IReadOnlyDocument* document, const std::vector<std::uint8_t>& pattern,
                             std::uint64_t start, const SearchContinue& shouldContinue,
                             const SearchProgress& progress) {
    // Finds the last hit beginning at or before start; the hit itself may extend beyond start.
    if (!document || !document->IsOpen() || pattern.empty()) return Outcome(SearchStatus::NotFound);
    const std::uint64_t n = document->Size();
    const std::size_t m = pattern.size();
    if (m > n) return Outcome(SearchStatus::NotFound);

    const ByteFinder finder(pattern.data(), m);
    // hi is the highest start still to be tried. A hit must fit in the document: with n = 100, m =
    // 4 and start = 99, hi is 96. The check above keeps n - m from wrapping.
    std::uint64_t hi = std::min<std::uint64_t>(n - m, start);
    std::optional<std::uint64_t> hit;
    // Each window holds the candidates [w, w + c) and the m - 1 bytes after them, so a short window
    // (a failed read) only offers the starts it fully holds.
    auto scan = [&](std::span<const std::uint8_t> bytes, std::uint64_t w) {
        const std::size_t at = finder.FindLast(bytes.data(), bytes.size(), SIZE_MAX);
        if (at == SIZE_MAX) return true;
        hit = w + at;
        return false;
    };
    // hi only decreases, so the first window is the largest and this buffer serves them all.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(hi + 1, kSearchBlock) + m - 1));
    for (;;) {
        if (progress) progress(hi >= n ? 0 : n - hi - 1, n);
        if (shouldContinue && !shouldContinue()) return Outcome(SearchStatus::Cancelled);
        // The window covers the c starts from w to hi. Neighbouring windows share m - 1 bytes but
        // no starts, so no carry is needed.
        const std::uint64_t c = std::min<std::uint64_t>(hi + 1, kSearchBlock);
        const std::uint64_t w = hi + 1 - c;
        const std::size_t got =
            document->ReadInto(w, std::span<std::uint8_t>(buffer.data(), static_cast<std::size_t>(m + c - 1)));
        if (!scan(std::span<const std::uint8_t>(buffer.data(), got), w)) return Outcome(SearchStatus::Found, *hit);
        // Has to come before the subtraction, which would wrap around at 0.
        if (w == 0) break;
        hi = w - 1;
    }
    if (progress) progress(n, n);
    return Outcome(SearchStatus::NotFound);
}

std::optional<std::uint64_t> ComputeSearchStart(const IReadOnlyDocument& document,
                                                const std::vector<std::uint8_t>& pattern, SearchDirection direction,
                                                std::uint64_t caret, const SearchSelection& selection) {
    // A selection of another length is ruled out without reading, and a short read counts as no
    // hit.
    return SearchStartFromSelection(document, direction, caret, selection, [&](std::uint64_t lo, std::uint64_t length) {
        if (length != pattern.size()) return false;
        std::vector<std::uint8_t> selected(pattern.size());
        return document.ReadInto(lo, selected) == pattern.size() && selected == pattern;
    });
}

std::optional<std::uint64_t>
SearchStartFromSelection(const IReadOnlyDocument& document, SearchDirection direction, std::uint64_t caret,
                         const SearchSelection& selection,
                         const std::function<bool(std::uint64_t lo, std::uint64_t length)>& isHit) {
    // Both ends of the selection are inclusive, so anchor 5 and active 8 mean 4 bytes. A selection
    // that isn't a hit is searched from its lower end, whichever way it was drawn.
    if (!selection.exists) return caret;
    const std::uint64_t lo = std::min(selection.anchor, selection.active);
    const std::uint64_t hi = std::max(selection.anchor, selection.active);
    if (!isHit(lo, hi - lo + 1)) return lo;
    if (direction == SearchDirection::Next) {
        const std::uint64_t size = document.Size();
        // No result means that no start is left in this direction.
        if (size == 0 || lo >= size - 1) return std::nullopt;
        // One byte on, not a whole hit, so overlapping hits are found: in AAA, after AA at 0 comes
        // AA at 1.
        return lo + 1;
    }
    if (lo == 0) return std::nullopt;
    return lo - 1;
}

} // namespace ztr
