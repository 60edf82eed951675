// Copy as source text: the selection converted into one clipboard block in chunks, with the progress
// reports and cancellation of a copy.
#include "hexview/HexView.h"

#include "base/GlobalMemory.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <stdexcept>
#include <vector>

namespace ztr {
namespace {

// A multiple of three, so that Base64 groups never straddle chunks (not required, but cheaper).
constexpr std::uint64_t kCopyAsChunkBytes = 3 * 349525;

} // namespace

bool HexView::RunCopyAs(CopyAsFormat format) {
    if (clipboardBusy) return false;
    clipboardBusy = true;
    cancelRequested = false;
    cancelLocked = false;
    bool result = false;
    try {
        result = CopySelectionAs(format);
    } catch (const std::bad_alloc&) {
        result = false;
    } catch (const std::length_error&) {
        result = false;
    }
    FinishClipboardTransfer(result, false, false);
    return result;
}

bool HexView::CopySelectionAs(CopyAsFormat format) {
    if (!model.hasSelection || !model.IsOpen()) return false;
    const std::uint64_t start = model.SelectionMin();
    const std::uint64_t n = model.SelectionMax() - start + 1;
    const std::optional<std::uint64_t> length = CopyAsTextLength(format, n);
    if (!length || *length >= SIZE_MAX / sizeof(wchar_t) - 1) return false;
    const std::size_t units = static_cast<std::size_t>(*length) + 1; // and the terminator

    ClipboardProgress progress;
    progress.total = n;
    Report(progress);
    if (cancelRequested) return false;

    UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, units * sizeof(wchar_t)));
    if (!block) return false;
    {
        ScopedGlobalLock lock(block.Get());
        if (!lock) return false;
        auto* text = static_cast<wchar_t*>(lock.Pointer());
        // Each piece is formatted into a scratch buffer first: the block is never written past its end.
        std::vector<wchar_t> scratch(CopyAsWriter::MaxWriteUnits(static_cast<std::size_t>(kCopyAsChunkBytes)));
        std::size_t used = 0;
        auto append = [&](std::size_t count) {
            if (count > units - 1 - used) return false;
            std::memcpy(text + used, scratch.data(), count * sizeof(wchar_t));
            used += count;
            return true;
        };
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(kCopyAsChunkBytes, n)));
        CopyAsWriter writer(format, n);
        if (!append(writer.Begin(scratch.data()))) return false;
        std::uint64_t done = 0;
        while (done < n) {
            const std::uint64_t chunk = std::min(kCopyAsChunkBytes, n - done);
            const std::span<std::uint8_t> piece(bytes.data(), static_cast<std::size_t>(chunk));
            if (model.document->ReadInto(start + done, piece) < chunk) return false;
            if (!append(writer.Write(piece.data(), piece.size(), scratch.data()))) return false;
            done += chunk;
            progress.done = done;
            Report(progress);
            if (cancelRequested) return false;
        }
        if (!append(writer.Finish(scratch.data())) || used != units - 1) return false;
        text[used] = L'\0';
    }

    progress.phase = ClipboardPhase::Committing;
    progress.done = n;
    Report(progress);
    if (cancelRequested) return false;

    cancelLocked = true;
    ScopedClipboard clipboard(window);
    if (!clipboard.IsOpen() || !EmptyClipboard()) return false;
    if (!SetClipboardData(CF_UNICODETEXT, block.Get())) return false;
    block.Release(); // the clipboard owns it now
    return true;
}

} // namespace ztr
