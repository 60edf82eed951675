#pragma once
// Finding where the character that holds a byte begins, for the double-byte encodings.

#include "encoding/CharacterDecoding.h"
#include "document/IReadOnlyDocument.h"

#include <cstdint>
#include <optional>

namespace ztr {

using PairPredicate = bool (*)(std::uint8_t lead, std::uint8_t trail);

// The last character boundary found; owned by the caller and reset at the start of each paint.
// A cache filled for another document or other predicates is ignored.
struct SyncCache {
    const IReadOnlyDocument* document = nullptr;
    BytePredicate isLead = nullptr;
    BytePredicate isTrail = nullptr;
    PairPredicate isValidPair = nullptr; // none for Shift_JIS
    std::uint64_t position = 0;
    bool valid = false;
};

// The pair test of Windows949, EucKr, Big5 and Gbk: the two bytes decode as one character.
PairPredicate DoubleBytePairTest(EncodingId encoding);

// Offset of the character containing the byte at target (target, or target - 1 when a pair starts
// there); no value without a document, past its end, or when a read comes back short.
std::optional<std::uint64_t> FindCharacterStart(const IReadOnlyDocument* document, std::uint64_t target,
                                                BytePredicate isLead, BytePredicate isTrail, PairPredicate isValidPair,
                                                SyncCache& cache);
std::optional<std::uint64_t> FindShiftJisCharacterStart(const IReadOnlyDocument* document, std::uint64_t target,
                                                        SyncCache& cache);

// How far back the scan for a boundary looks through bytes that could be either half of a pair.
// Real text breaks such runs within a line; past this the row start is taken as the boundary.
inline constexpr std::uint64_t kMaxSyncScanBytes = 256 * 1024;

} // namespace ztr
