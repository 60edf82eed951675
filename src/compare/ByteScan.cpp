/*
 * Finds where two byte buffers first differ or first agree. With SSE2, sixteen bytes are compared
 * at once and the result becomes a bit mask whose lowest set bit gives the index. Both scans go
 * from wide steps down to single bytes with one running index, so no read passes n.
 */
#include "compare/ByteScan.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define ZTR_SCAN_SSE2 1
#include <emmintrin.h>
#endif

namespace ztr {
namespace {

#if ZTR_SCAN_SSE2
// The mask must not be zero, as neither intrinsic defines a result for it; the callers test for
// that first.
unsigned LowestBit(unsigned mask) {
#if defined(_MSC_VER) && !defined(__clang__)
    unsigned long index = 0;
    _BitScanForward(&index, mask);
    return static_cast<unsigned>(index);
#else
    return static_cast<unsigned>(__builtin_ctz(mask));
#endif
}

// A bit per byte of sixteen: set where a and b hold the same byte.
unsigned EqualMask(const std::uint8_t* a, const std::uint8_t* b) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
}
#endif

} // namespace

std::size_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    std::size_t i = 0;
#if ZTR_SCAN_SSE2
    // Four vectors a round with one test: equal data, the common case, costs one branch per 64 bytes.
    for (; i + 64 <= n; i += 64) {
        const __m128i* pa = reinterpret_cast<const __m128i*>(a + i);
        const __m128i* pb = reinterpret_cast<const __m128i*>(b + i);
        const __m128i e0 = _mm_cmpeq_epi8(_mm_loadu_si128(pa), _mm_loadu_si128(pb));
        const __m128i e1 = _mm_cmpeq_epi8(_mm_loadu_si128(pa + 1), _mm_loadu_si128(pb + 1));
        const __m128i e2 = _mm_cmpeq_epi8(_mm_loadu_si128(pa + 2), _mm_loadu_si128(pb + 2));
        const __m128i e3 = _mm_cmpeq_epi8(_mm_loadu_si128(pa + 3), _mm_loadu_si128(pb + 3));
        const __m128i all = _mm_and_si128(_mm_and_si128(e0, e1), _mm_and_si128(e2, e3));
        // i stays at the start of this round, and the loop below finds the byte.
        if (_mm_movemask_epi8(all) != 0xFFFF) break;
    }
    for (; i + 16 <= n; i += 16) {
        const unsigned mask = EqualMask(a + i, b + i);
        // Inverted, the mask marks differing bytes; the & drops the upper bits that ~ sets. With i
        // = 64 and only byte 3 different, mask is 0xFFF7, its inverse 0x0008 and the result 67.
        if (mask != 0xFFFF) return i + LowestBit(~mask & 0xFFFF);
    }
#else
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x = 0, y = 0;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        // The byte loop finds which of the eight differs, so byte order does not matter.
        if (x != y) break;
    }
#endif
    for (; i < n; ++i)
        if (a[i] != b[i]) return i;
    return n;
}

std::size_t FirstEqual(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    std::size_t i = 0;
#if ZTR_SCAN_SSE2
    for (; i + 16 <= n; i += 16) {
        const unsigned mask = EqualMask(a + i, b + i);
        if (mask != 0) return i + LowestBit(mask);
    }
#endif
    for (; i < n; ++i)
        if (a[i] == b[i]) return i;
    return n;
}

} // namespace ztr
