/*
 * Works out at which offset the double-byte character covering a given byte begins. Each finder
 * first tries the caller's SyncCache; failing that, it scans backward over ambiguous bytes until a
 * boundary can be told. FindCharacterStart then walks forward from there pair by pair, while the
 * Shift_JIS finder settles an uncached lookup by the parity of the run. A result goes back into
 * the cache as the starting point for later targets.
 */
#include "encoding/CharacterSync.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace ztr {

namespace {

// Read size of both scans and also the reach of the cache: from a cached position less than this
// far behind the target, WalkForward needs only one read.
constexpr std::uint64_t kBlockSize = 65536;

// The pair test decodes through the platform; each answer is kept, because a long run of
// ambiguous bytes asks the same few pairs over and over. 0 unknown, 1 valid, 2 invalid.
template <EncodingId Encoding>
bool IsValidPair(std::uint8_t lead, std::uint8_t trail) {
    // One table per instantiation, so encodings do not share answers; the pair 0xB0 0xA1 uses slot
    // 0xB0A1. Relaxed order is enough because each slot stands alone: threads that race on a pair
    // decode it twice.
    static std::array<std::atomic<std::uint8_t>, 65536> known{};
    std::atomic<std::uint8_t>& slot = known[(static_cast<std::size_t>(lead) << 8) | trail];
    const std::uint8_t state = slot.load(std::memory_order_relaxed);
    if (state != 0) return state == 1;
    const DoubleByteScheme scheme = *DoubleByteSchemeFor(Encoding);
    const std::uint8_t pair[2] = {lead, trail};
    const DecodedChar decoded = DecodeDoubleByte(ByteSpan(pair, 2), scheme.codePage, scheme.isLead, scheme.isTrail);
    const bool valid = decoded.valid && decoded.byteLength == 2;
    slot.store(valid ? 1 : 2, std::memory_order_relaxed);
    return valid;
}

// A cached boundary serves only targets at or after it, and position <= target must be tested
// before the unsigned subtraction, which would otherwise wrap. The document is known by its
// address alone, so changed contents go unnoticed until the cache is reset.
bool UsableCache(const SyncCache& cache, const IReadOnlyDocument* document, std::uint64_t target, BytePredicate isLead,
                 BytePredicate isTrail, PairPredicate isValidPair) {
    return cache.valid && cache.document == document && cache.isLead == isLead && cache.isTrail == isTrail &&
           cache.isValidPair == isValidPair && cache.position <= target && target - cache.position < kBlockSize;
}

struct BackwardRun {
    std::uint64_t count = 0; // bytes matching the predicate just before the target
    bool hasStopper = false; // a non-matching byte ends the run (else the run reaches offset 0)
    std::uint8_t stopper = 0;
    bool capped = false; // the run goes on past the scan limit
};

// Counts the bytes before target for which inRun holds, block by block towards offset 0; no value
// means a short read. Target 100000 reads 34464 to 99999, then 0 to 34463.
std::optional<BackwardRun> ScanBackward(const IReadOnlyDocument& document, std::uint64_t target,
                                        bool (*inRun)(std::uint8_t, BytePredicate, BytePredicate), BytePredicate isLead,
                                        BytePredicate isTrail) {
    BackwardRun run;
    std::uint64_t end = target;
    while (end > 0) {
        const std::uint64_t start = end > kBlockSize ? end - kBlockSize : 0;
        const ByteBlock block = document.Read(start, end - start);
        if (block.bytes.size() != end - start) return std::nullopt;
        for (std::size_t i = block.bytes.size(); i-- > 0;) {
            const std::uint8_t b = block.bytes[i];
            if (!inRun(b, isLead, isTrail)) {
                run.hasStopper = true;
                run.stopper = b;
                return run;
            }
            if (++run.count >= kMaxSyncScanBytes) {
                run.capped = true;
                return run;
            }
        }
        end = start;
    }
    return run;
}

// Walks character by character from a known boundary s up to the target.
std::optional<std::uint64_t> WalkForward(const IReadOnlyDocument& document, std::uint64_t s, std::uint64_t target,
                                         BytePredicate isLead, BytePredicate isTrail, PairPredicate isValidPair) {
    std::uint64_t p = s;
    while (p < target) {
        // The extra byte brings in the one at target, so that it can be tested as a trail.
        const std::uint64_t count = std::min(target - p + 1, kBlockSize);
        const ByteBlock block = document.Read(p, count);
        if (block.bytes.size() != count) return std::nullopt;
        const std::vector<std::uint8_t>& b = block.bytes;
        std::size_t i = 0;
        // The last byte of a block is not paired here but opens the next read, so no pair is
        // split. As p < target makes count at least 2, every round moves forward.
        while (i + 1 < b.size()) {
            const bool pair = isLead(b[i]) && isTrail(b[i + 1]) && (!isValidPair || isValidPair(b[i], b[i + 1]));
            if (pair && p + i + 1 == target) return p + i;
            i += pair ? 2 : 1;
        }
        p += i;
    }
    return target;
}

bool IsLeadAndTrail(std::uint8_t b, BytePredicate isLead, BytePredicate isTrail) { return isLead(b) && isTrail(b); }
bool IsLeadOnly(std::uint8_t b, BytePredicate isLead, BytePredicate) { return isLead(b); }

void Remember(SyncCache& cache, const IReadOnlyDocument* document, BytePredicate isLead, BytePredicate isTrail,
              PairPredicate isValidPair, std::uint64_t position) {
    cache = SyncCache{document, isLead, isTrail, isValidPair, position, true};
}

} // namespace

PairPredicate DoubleBytePairTest(EncodingId encoding) {
    switch (encoding) {
    case EncodingId::Windows949:
        return IsValidPair<EncodingId::Windows949>;
    case EncodingId::EucKr:
        return IsValidPair<EncodingId::EucKr>;
    case EncodingId::Big5:
        return IsValidPair<EncodingId::Big5>;
    case EncodingId::Gbk:
        return IsValidPair<EncodingId::Gbk>;
    default:
        return nullptr;
    }
}

std::optional<std::uint64_t> FindCharacterStart(const IReadOnlyDocument* document, std::uint64_t target,
                                                BytePredicate isLead, BytePredicate isTrail, PairPredicate isValidPair,
                                                SyncCache& cache) {
    if (!document || target >= document->Size()) return std::nullopt;
    std::uint64_t s = 0;
    if (UsableCache(cache, document, target, isLead, isTrail, isValidPair)) {
        s = cache.position;
    } else {
        const std::optional<BackwardRun> run = ScanBackward(*document, target, IsLeadAndTrail, isLead, isTrail);
        if (!run) return std::nullopt;
        if (run->capped) {
            s = target;
        } else if (run->hasStopper) {
            // A stopper that is a lead but no trail must begin a character; one that is no lead
            // must end one. With target 100, a count of 3 and a lead at 96, s is 96; if 96-97 and
            // 98-99 are valid pairs, the walk gives 100. Without a stopper s stays 0.
            s = isLead(run->stopper) ? target - run->count - 1 : target - run->count;
        }
    }
    const std::optional<std::uint64_t> start = WalkForward(*document, s, target, isLead, isTrail, isValidPair);
    if (start) Remember(cache, document, isLead, isTrail, isValidPair, *start);
    return start;
}

std::optional<std::uint64_t> FindShiftJisCharacterStart(const IReadOnlyDocument* document, std::uint64_t target,
                                                        SyncCache& cache) {
    if (!document || target >= document->Size()) return std::nullopt;
    std::optional<std::uint64_t> start;
    if (UsableCache(cache, document, target, IsShiftJisLead, IsShiftJisTrail, nullptr)) {
        start = WalkForward(*document, cache.position, target, IsShiftJisLead, IsShiftJisTrail, nullptr);
    } else {
        // Every lead byte is also a trail byte: an odd run of them before the target makes it a trail.
        const std::optional<BackwardRun> run =
            ScanBackward(*document, target, IsLeadOnly, IsShiftJisLead, IsShiftJisTrail);
        if (!run) return std::nullopt;
        // The stopper is not consulted: being no lead, it cannot begin a pair, so a character
        // starts right after it.
        start = run->capped ? target : target - run->count % 2;
    }
    if (start) Remember(cache, document, IsShiftJisLead, IsShiftJisTrail, nullptr, *start);
    return start;
}

} // namespace ztr
