#include "search/SearchEngine.h"

#include "search/ByteFinder.h"

#include <algorithm>
#include <cwctype>

namespace ztr {

namespace {

bool IsTrimmed(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

int HexDigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

SearchOutcome Outcome(SearchStatus status, std::uint64_t position = 0) {
    SearchOutcome o;
    o.status = static_cast<std::uint32_t>(status);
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
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

SearchOutcome SearchForward(const IReadOnlyDocument* document, const std::vector<std::uint8_t>& pattern,
                            std::uint64_t start, const SearchContinue& shouldContinue, const SearchProgress& progress) {
    if (!document || !document->IsOpen() || pattern.empty()) return Outcome(SearchStatus::NotFound);
    const std::uint64_t n = document->Size();
    const std::size_t m = pattern.size();
    if (start >= n || m > n) return Outcome(SearchStatus::NotFound);

    const ByteFinder finder(pattern.data(), m);
    std::vector<std::uint8_t> carry; // the last m - 1 bytes of the previous block
    std::vector<std::uint8_t> seam;  // carry + the first m - 1 bytes of the block
    std::uint64_t pos = start;
    while (pos < n) {
        if (progress) progress(pos, n);
        if (shouldContinue && !shouldContinue()) return Outcome(SearchStatus::Cancelled);
        const ByteBlock block = document->Read(pos, std::min(n - pos, kSearchBlock));
        if (block.bytes.empty()) break;
        const std::vector<std::uint8_t>& bytes = block.bytes;

        // Hits that begin in the carry end within the block's first m - 1 bytes: search that seam
        // alone instead of copying the whole block behind the carry.
        if (!carry.empty()) {
            seam.assign(carry.begin(), carry.end());
            seam.insert(seam.end(), bytes.begin(), bytes.begin() + std::min(bytes.size(), m - 1));
            const std::size_t hit = finder.FindFirst(seam.data(), seam.size());
            if (hit < carry.size()) return Outcome(SearchStatus::Found, pos - carry.size() + hit);
        }
        const std::size_t hit = finder.FindFirst(bytes.data(), bytes.size());
        if (hit < bytes.size()) return Outcome(SearchStatus::Found, pos + hit);

        if (m > 1) {
            // The new carry is the last m - 1 bytes of carry + block.
            const std::size_t keep = m - 1;
            if (bytes.size() >= keep) {
                carry.assign(bytes.end() - static_cast<std::ptrdiff_t>(keep), bytes.end());
            } else {
                carry.insert(carry.end(), bytes.begin(), bytes.end());
                if (carry.size() > keep) carry.erase(carry.begin(), carry.end() - static_cast<std::ptrdiff_t>(keep));
            }
        }
        pos += bytes.size();
    }
    if (progress) progress(n, n);
    return Outcome(SearchStatus::NotFound);
}

SearchOutcome SearchBackward(const IReadOnlyDocument* document, const std::vector<std::uint8_t>& pattern,
                             std::uint64_t start, const SearchContinue& shouldContinue,
                             const SearchProgress& progress) {
    if (!document || !document->IsOpen() || pattern.empty()) return Outcome(SearchStatus::NotFound);
    const std::uint64_t n = document->Size();
    const std::size_t m = pattern.size();
    if (m > n) return Outcome(SearchStatus::NotFound);

    const ByteFinder finder(pattern.data(), m);
    std::uint64_t hi = std::min<std::uint64_t>(n - m, start);
    for (;;) {
        if (progress) progress(hi >= n ? 0 : n - hi - 1, n);
        if (shouldContinue && !shouldContinue()) return Outcome(SearchStatus::Cancelled);
        const std::uint64_t c = std::min<std::uint64_t>(hi + 1, kSearchBlock);
        const std::uint64_t w = hi + 1 - c;
        const ByteBlock block = document->Read(w, m + c - 1);
        const std::size_t hit =
            finder.FindLast(block.bytes.data(), block.bytes.size(), static_cast<std::size_t>(c - 1));
        if (hit != SIZE_MAX) return Outcome(SearchStatus::Found, w + hit);
        if (w == 0) break;
        hi = w - 1;
    }
    if (progress) progress(n, n);
    return Outcome(SearchStatus::NotFound);
}

std::optional<std::uint64_t> ComputeSearchStart(const IReadOnlyDocument& document,
                                                const std::vector<std::uint8_t>& pattern, SearchDirection direction,
                                                std::uint64_t caret, const SearchSelection& selection) {
    if (!selection.exists) return caret;
    const std::uint64_t lo = std::min(selection.anchor, selection.active);
    const std::uint64_t hi = std::max(selection.anchor, selection.active);
    bool matches = false;
    if (hi - lo + 1 == pattern.size()) {
        const ByteBlock block = document.Read(lo, pattern.size());
        matches = block.bytes == pattern;
    }
    if (!matches) return lo;
    if (direction == SearchDirection::Next) {
        const std::uint64_t size = document.Size();
        if (size == 0 || lo >= size - 1) return std::nullopt;
        return lo + 1;
    }
    if (lo == 0) return std::nullopt;
    return lo - 1;
}

} // namespace ztr
