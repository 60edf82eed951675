/*
 * Replaces the hits of a query from a given start to the end of a document. ReplaceMatcher hides
 * whether the query is exact bytes or a folded pattern. ReplaceAll opens an edit step and leaves
 * the work to ReplaceBlocks, which reads a block, collects its hits and only then edits the
 * document. Positions found before the edits are corrected by a running size difference, so hits
 * have to be applied in ascending order.
 */
#include "search/ReplaceEngine.h"

#include "search/ByteFinder.h"

#include <algorithm>
#include <new>
#include <span>
#include <stdexcept>

namespace ztr {

// The finder keeps a pointer into exact instead of a copy, so exact must not change or move its
// bytes while the finder is in use. An empty query gets no finder and hence no hits.
ReplaceMatcher::ReplaceMatcher(std::vector<std::uint8_t> bytes) : exact(std::move(bytes)) {
    if (!exact.empty()) finder.emplace(exact.data(), exact.size());
}
ReplaceMatcher::ReplaceMatcher(FoldedPattern folded) : folded(std::move(folded)) {}

std::size_t ReplaceMatcher::MaxLength() const { return folded ? folded->MaxLength() : exact.size(); }
std::size_t ReplaceMatcher::QueryLength() const { return folded ? folded->EncodedLength() : exact.size(); }

bool ReplaceMatcher::FindFirst(const std::uint8_t* data, std::size_t length, std::size_t from, std::size_t lastStart,
                               std::size_t& hitStart, std::size_t& hitLength) const {
    if (from > lastStart || from >= length) return false;
    if (folded) {
        std::size_t n = 0;
        // The folded search sees a buffer that begins at from, so its result is relative: from 10
        // and at 3 mean a hit at 13.
        const std::size_t at = folded->FindFirst(data + from, length - from, lastStart - from, n);
        if (at == SIZE_MAX) return false;
        hitStart = from + at;
        hitLength = n;
        return true;
    }
    if (!finder) return false;
    const std::size_t at = finder->FindFirst(data, length, from);
    // The finder takes no upper limit for starts and returns length for no hit, so both cases are
    // sorted out here.
    if (at >= length || at > lastStart) return false;
    hitStart = at;
    hitLength = exact.size();
    return true;
}

bool ReplaceMatcher::IsHit(const std::vector<std::uint8_t>& bytes) const {
    // MatchAt returns 0 for a mismatch, which would equal the size of an empty selection; hence
    // the test for empty.
    if (folded) return !bytes.empty() && folded->MatchAt(bytes.data(), bytes.size()) == bytes.size();
    return !exact.empty() && bytes == exact;
}

namespace {

ReplaceAllResult ReplaceBlocks(IEditableDocument& document, const ReplaceMatcher& matcher,
                               const std::vector<std::uint8_t>& replacement, bool sameLengthOnly, std::uint64_t start,
                               const SearchContinue& shouldContinue, const SearchProgress& progress) {
    ReplaceAllResult result;
    result.lastEnd = start;
    const std::uint64_t extra = matcher.MaxLength() == 0 ? 0 : matcher.MaxLength() - 1;
    struct Hit {
        std::uint64_t start;
        std::size_t length;
    };
    std::vector<Hit> batch;
    std::vector<std::uint8_t> buffer;
    try {
        for (std::uint64_t pos = start; pos < document.Size();) {
            const std::uint64_t size = document.Size();
            if (progress) progress(pos, size);
            if (shouldContinue && !shouldContinue()) {
                result.status = ReplaceStatus::Cancelled;
                return result;
            }
            const std::uint64_t c = std::min(size - pos, kSearchBlock);
            buffer.resize(static_cast<std::size_t>(std::min(size - pos, c + extra)));
            // The buffer was sized to what the document still holds, so a short read counts as a
            // failure.
            if (document.ReadInto(pos, std::span<std::uint8_t>(buffer)) != buffer.size()) {
                result.status = ReplaceStatus::Failed;
                return result;
            }
            // Every hit that starts in this block; one reaching past it ends where the next block's search begins.
            batch.clear();
            std::size_t from = 0, hitStart = 0, hitLength = 0;
            while (matcher.FindFirst(buffer.data(), buffer.size(), from, static_cast<std::size_t>(c - 1), hitStart,
                                     hitLength)) {
                if (!sameLengthOnly || hitLength == replacement.size())
                    batch.push_back({pos + hitStart, hitLength});
                else
                    ++result.skipped;
                // Searching on after the whole hit, even a skipped one, keeps hits from
                // overlapping: "aa" is found once in "aaa".
                from = hitStart + hitLength;
            }
            // With c = 100 and a last hit of 5 bytes at 98, from is 103 and the next block starts
            // there, not inside the hit. The value still uses positions from before the edits.
            const std::uint64_t next = pos + std::max<std::uint64_t>(c, from);
            // Front to back, each hit moved by the size changes before it. The bytes both have in common
            // are overwritten where they differ and only the rest inserted or deleted, so that the edits
            // hold no more than the hits. Overwrites leave the document's offset indexes alone, and an
            // insertion or deletion past every earlier one updates only their tails: any length costs
            // the same per hit for any number of hits.
            std::int64_t delta = 0;
            // With hits of 3 bytes at 10 and 20 and a replacement of 5, the first edit makes delta
            // 2 and the second lands at 22.
            for (const Hit& hit : batch) {
                const std::uint64_t at = static_cast<std::uint64_t>(static_cast<std::int64_t>(hit.start) + delta);
                const std::uint8_t* old = buffer.data() + (hit.start - pos);
                const std::size_t common = std::min(hit.length, replacement.size());
                bool done = true;
                for (std::size_t i = 0; done && i < common; ++i)
                    if (old[i] != replacement[i]) done = document.OverwriteByte(at + i, replacement[i]);
                // Turning "cat" into "cart" overwrites t with r and inserts the final t at offset
                // 3. An empty replacement overwrites nothing and deletes the whole hit.
                if (done && replacement.size() > hit.length) {
                    done = document.InsertBytes(
                        at + hit.length,
                        std::vector<std::uint8_t>(replacement.begin() + static_cast<std::ptrdiff_t>(hit.length),
                                                  replacement.end()));
                } else if (done && replacement.size() < hit.length) {
                    done = document.DeleteRange(at + replacement.size(), hit.length - replacement.size());
                }
                if (!done) {
                    result.status = ReplaceStatus::Failed;
                    return result;
                }
                delta += static_cast<std::int64_t>(replacement.size()) - static_cast<std::int64_t>(hit.length);
                result.lastEnd = at + replacement.size();
                ++result.count;
            }
            // Adding delta moves past the inserted text, so a replacement that contains the query
            // is not searched again.
            pos = static_cast<std::uint64_t>(static_cast<std::int64_t>(next) + delta);
        }
    } catch (const std::bad_alloc&) {
        // The result lives outside the try block, so it still tells how many hits were replaced
        // before memory ran out.
        result.status = ReplaceStatus::Failed;
        return result;
    } catch (const std::length_error&) {
        result.status = ReplaceStatus::Failed;
        return result;
    }
    if (progress) progress(document.Size(), document.Size());
    return result;
}

} // namespace

ReplaceAllResult ReplaceAll(IEditableDocument& document, const ReplaceMatcher& matcher,
                            const std::vector<std::uint8_t>& replacement, bool sameLengthOnly, std::uint64_t start,
                            const SearchContinue& shouldContinue, const SearchProgress& progress) {
    EditCursor before;
    before.caret = start;
    // The scope must open before the first edit.
    EditStepScope step(&document, EditKind::Replace, before);
    const ReplaceAllResult result =
        ReplaceBlocks(document, matcher, replacement, sameLengthOnly, start, shouldContinue, progress);
    EditCursor after;
    // This also runs after a cancel or a failure, putting the caret behind the last completed
    // replacement.
    after.caret = result.count > 0 ? result.lastEnd : start;
    step.SetAfter(after);
    return result;
}

} // namespace ztr
