#include "search/ByteFinder.h"

#include <bit>
#include <cstring>
#include <emmintrin.h>

namespace ztr {

namespace {

inline unsigned LowestBit(unsigned mask) { return static_cast<unsigned>(std::countr_zero(mask)); }
inline unsigned HighestBit(unsigned mask) { return 31u - static_cast<unsigned>(std::countl_zero(mask)); }

// Patterns up to this length use the first/last-byte vector filter; longer ones skip with
// Boyer-Moore-Horspool, whose shifts then pay off.
constexpr std::size_t kFilterLimit = 64;

constexpr std::size_t kNoHit = SIZE_MAX; // as FindLast says "none"

// Tests starts sixteen at a time by the pattern's first and last bytes, one mask bit a candidate, and
// compares the middle only on candidates. Patterns of at least two bytes.
class EdgeFilter {
public:
    EdgeFilter(const std::uint8_t* pattern, std::size_t length)
        : pattern(pattern), length(length), first(_mm_set1_epi8(static_cast<char>(pattern[0]))),
          last(_mm_set1_epi8(static_cast<char>(pattern[length - 1]))) {}

    // Whether any of the sixty-four starts from `at` is a candidate: one branch for them all.
    bool AnyOf64(const std::uint8_t* at) const {
        const __m128i c0 = Candidates(at), c1 = Candidates(at + 16);
        const __m128i c2 = Candidates(at + 32), c3 = Candidates(at + 48);
        return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(c0, c1), _mm_or_si128(c2, c3))) != 0;
    }
    // The lowest, or the highest, of the sixteen starts from `i` where the pattern stands; kNoHit for none.
    std::size_t FirstOf16(const std::uint8_t* data, std::size_t i) const {
        for (unsigned mask = Mask(data + i); mask != 0; mask &= mask - 1) {
            const unsigned bit = LowestBit(mask);
            if (MiddleMatches(data + i + bit)) return i + bit;
        }
        return kNoHit;
    }
    std::size_t LastOf16(const std::uint8_t* data, std::size_t i) const {
        for (unsigned mask = Mask(data + i); mask != 0;) {
            const unsigned bit = HighestBit(mask);
            if (MiddleMatches(data + i + bit)) return i + bit;
            mask &= ~(1u << bit);
        }
        return kNoHit;
    }

private:
    __m128i Candidates(const std::uint8_t* at) const {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + length - 1));
        return _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last));
    }
    unsigned Mask(const std::uint8_t* at) const { return static_cast<unsigned>(_mm_movemask_epi8(Candidates(at))); }
    bool MiddleMatches(const std::uint8_t* at) const { return std::memcmp(at + 1, pattern + 1, length - 2) == 0; }

    const std::uint8_t* pattern;
    std::size_t length;
    __m128i first;
    __m128i last;
};

} // namespace

// Sixty-four bytes per step with one branch: the data sits in the cache after its read, so the scan
// is bound by instructions, not by memory.
const std::uint8_t* FindByte(const std::uint8_t* p, const std::uint8_t* end, std::uint8_t value) {
    const __m128i needle = _mm_set1_epi8(static_cast<char>(value));
    while (end - p >= 64) {
        const __m128i e0 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), needle);
        const __m128i e1 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), needle);
        const __m128i e2 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)), needle);
        const __m128i e3 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)), needle);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(e0, e1), _mm_or_si128(e2, e3))) != 0) break;
        p += 64;
    }
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, needle)));
        if (mask) return p + LowestBit(mask);
        p += 16;
    }
    for (; p < end; ++p)
        if (*p == value) return p;
    return end;
}

const std::uint8_t* FindByteReverse(const std::uint8_t* begin, const std::uint8_t* end, std::uint8_t value) {
    const __m128i needle = _mm_set1_epi8(static_cast<char>(value));
    const std::uint8_t* p = end;
    while (p - begin >= 64) {
        const std::uint8_t* at = p - 64;
        const __m128i e0 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), needle);
        const __m128i e1 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16)), needle);
        const __m128i e2 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 32)), needle);
        const __m128i e3 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 48)), needle);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(e0, e1), _mm_or_si128(e2, e3))) != 0) break;
        p = at;
    }
    while (p - begin >= 16) {
        p -= 16;
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, needle)));
        if (mask) return p + HighestBit(mask);
    }
    while (p > begin)
        if (*--p == value) return p;
    return nullptr;
}

ByteFinder::ByteFinder(const std::uint8_t* pattern_, std::size_t length) : pattern(pattern_), patternLength(length) {
    for (auto& s : shift) s = length;
    for (std::size_t i = 0; i + 1 < length; ++i) shift[pattern[i]] = length - 1 - i;
}

std::size_t ByteFinder::FindFirst(const std::uint8_t* data, std::size_t length, std::size_t from) const {
    const std::size_t m = patternLength;
    if (m == 0 || length < m || from > length - m) return length;
    if (m == 1) {
        const std::uint8_t* hit = FindByte(data + from, data + length, pattern[0]);
        return static_cast<std::size_t>(hit - data);
    }
    const std::size_t lastStart = length - m;
    std::size_t i = from;
    if (m <= kFilterLimit) {
        const EdgeFilter filter(pattern, m);
        // Sixty-four starts per step with one branch; a step with a candidate checks its four
        // sixteens in order.
        while (i + 64 <= lastStart + 1) {
            if (filter.AnyOf64(data + i)) {
                for (const std::size_t stop = i + 64; i < stop; i += 16)
                    if (const std::size_t hit = filter.FirstOf16(data, i); hit != kNoHit) return hit;
                continue;
            }
            i += 64;
        }
        for (; i + 16 <= lastStart + 1; i += 16)
            if (const std::size_t hit = filter.FirstOf16(data, i); hit != kNoHit) return hit;
        for (; i <= lastStart; ++i)
            if (data[i] == pattern[0] && std::memcmp(data + i + 1, pattern + 1, m - 1) == 0) return i;
        return length;
    }
    const std::uint8_t lastByte = pattern[m - 1];
    while (i <= lastStart) {
        const std::uint8_t c = data[i + m - 1];
        if (c == lastByte && std::memcmp(data + i, pattern, m - 1) == 0) return i;
        i += shift[c];
    }
    return length;
}

std::size_t ByteFinder::FindLast(const std::uint8_t* data, std::size_t length, std::size_t maxStart) const {
    const std::size_t m = patternLength;
    if (m == 0 || length < m) return SIZE_MAX;
    std::size_t top = length - m;
    if (maxStart < top) top = maxStart;
    if (m == 1) {
        const std::uint8_t* hit = FindByteReverse(data, data + top + 1, pattern[0]);
        return hit ? static_cast<std::size_t>(hit - data) : SIZE_MAX;
    }
    std::size_t end = top + 1; // candidates are [0, end)
    if (m <= kFilterLimit) {
        // The forward filter mirrored: sixteen starts at a time by their first and last bytes.
        const EdgeFilter filter(pattern, m);
        // Sixty-four starts per step with one branch; a step with a candidate checks its four
        // sixteens from the top.
        while (end >= 64) {
            if (filter.AnyOf64(data + end - 64)) {
                for (const std::size_t stop = end - 64; end > stop; end -= 16)
                    if (const std::size_t hit = filter.LastOf16(data, end - 16); hit != kNoHit) return hit;
                continue;
            }
            end -= 64;
        }
        for (; end >= 16; end -= 16)
            if (const std::size_t hit = filter.LastOf16(data, end - 16); hit != kNoHit) return hit;
        while (end > 0) {
            const std::size_t i = --end;
            if (data[i] == pattern[0] && data[i + m - 1] == pattern[m - 1] &&
                std::memcmp(data + i + 1, pattern + 1, m - 2) == 0)
                return i;
        }
        return SIZE_MAX;
    }
    // Scan downwards with the first byte as the filter, checking the rest on candidates.
    for (;;) {
        const std::uint8_t* hit = FindByteReverse(data, data + end, pattern[0]);
        if (!hit) return SIZE_MAX;
        const std::size_t at = static_cast<std::size_t>(hit - data);
        if (data[at + m - 1] == pattern[m - 1] && std::memcmp(data + at + 1, pattern + 1, m - 2) == 0) return at;
        end = at;
    }
}

} // namespace ztr
