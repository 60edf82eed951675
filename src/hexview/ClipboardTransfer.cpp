// Copy and paste of bytes as hexadecimal text, in steps with progress and cancellation. Text that another
// program put on the clipboard is pasted in the text column as characters of the current encoding.

#include "hexview/ClipboardTransfer.h"

#include "base/WindowMessages.h"
#include "encoding/TextEncoding.h"
#include "ui/ClipboardText.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <stdexcept>

namespace ztr {

namespace {

constexpr std::uint64_t kCopyChunkBytes = 1048576;
// A multiple of three, so that Base64 groups never straddle chunks (not required, but cheaper).
constexpr std::uint64_t kCopyAsChunkBytes = 3 * 349525;
constexpr std::size_t kPasteReportUnits = 262144;
// Beyond this, 6 bytes of text per byte would overflow 64 bits.
constexpr std::uint64_t kMaxCopyBytes = 0x2AAAAAAAAAAAAAAAull;

// Set beside the text of a copy: hexadecimal text that stands for bytes, pasted as bytes in either column.
UINT CopiedBytesFormat() {
    static const UINT format = RegisterClipboardFormatW(L"Zantor.CopiedBytes");
    return format;
}

} // namespace

bool ClipboardTransfer::RequestCancel() {
    if (!busy || cancelLocked) return false;
    cancelRequested = true;
    return true;
}

bool ClipboardTransfer::Report(ClipboardPhase phase, std::uint64_t done, std::uint64_t total) {
    if (progressCallback) {
        ClipboardProgress progress;
        progress.phase = phase;
        progress.done = done;
        progress.total = total;
        progress.operation = operation;
        if (!progressCallback(progress) && busy && !cancelLocked) cancelRequested = true;
    }
    return !cancelRequested;
}

// The last report that may still cancel: what follows changes the clipboard or the document.
bool ClipboardTransfer::Commit(std::uint64_t total) {
    if (!Report(ClipboardPhase::Committing, total, total)) return false;
    cancelLocked = true;
    return true;
}

bool ClipboardTransfer::Run(ClipboardOperation kind, const std::function<bool()>& body) {
    if (busy) return false;
    busy = true;
    operation = kind;
    cancelRequested = false;
    cancelLocked = false;
    bool result = false;
    try {
        result = body();
    } catch (const std::bad_alloc&) {
        result = false;
    } catch (const std::length_error&) {
        result = false;
    }
    Finish(result);
    return result;
}

void ClipboardTransfer::Finish(bool succeeded) {
    busy = false;
    cancelLocked = false;
    if (!progressCallback) return;
    ClipboardProgress finished;
    finished.phase = ClipboardPhase::Finished;
    finished.operation = operation;
    finished.succeeded = succeeded;
    finished.cancelled = cancelRequested;
    try {
        progressCallback(finished);
    } catch (const std::bad_alloc&) {}
}

UniqueGlobal ClipboardTransfer::BuildHexText(const IReadOnlyDocument& document, std::uint64_t start, std::uint64_t n) {
    if (n == 0 || n > kMaxCopyBytes || n > SIZE_MAX / (kHexTextUnitsPerByte * sizeof(wchar_t))) return {};
    if (!Report(ClipboardPhase::Transferring, 0, n)) return {};

    const SIZE_T bytes = static_cast<SIZE_T>(n) * kHexTextUnitsPerByte * sizeof(wchar_t);
    UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, bytes));
    if (!block) return {};
    ScopedGlobalLock lock(block.Get());
    if (!lock) return {};
    auto* text = static_cast<wchar_t*>(lock.Pointer());
    // One chunk of bytes beside the text, reused for every chunk.
    std::vector<std::uint8_t> chunkBytes(static_cast<std::size_t>(std::min(kCopyChunkBytes, n)));
    std::uint64_t done = 0;
    while (done < n) {
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(chunkBytes.size(), n - done));
        if (document.ReadInto(start + done, std::span<std::uint8_t>(chunkBytes.data(), chunk)) < chunk) return {};
        FormatHexBytes(chunkBytes.data(), chunk, text + static_cast<std::size_t>(done) * kHexTextUnitsPerByte);
        done += chunk;
        if (!Report(ClipboardPhase::Transferring, done, n)) return {};
    }
    text[static_cast<std::size_t>(n) * kHexTextUnitsPerByte - 1] = L'\0';
    lock.Unlock();
    return block;
}

UniqueGlobal ClipboardTransfer::BuildCopyAsText(const IReadOnlyDocument& document, std::uint64_t start, std::uint64_t n,
                                                CopyAsFormat format) {
    const std::optional<std::uint64_t> length = CopyAsTextLength(format, n);
    if (n == 0 || !length || *length >= SIZE_MAX / sizeof(wchar_t) - 1) return {};
    const std::size_t units = static_cast<std::size_t>(*length) + 1; // and the terminator
    if (!Report(ClipboardPhase::Transferring, 0, n)) return {};

    UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, units * sizeof(wchar_t)));
    if (!block) return {};
    ScopedGlobalLock lock(block.Get());
    if (!lock) return {};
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
    if (!append(writer.Begin(scratch.data()))) return {};
    std::uint64_t done = 0;
    while (done < n) {
        const std::uint64_t chunk = std::min(kCopyAsChunkBytes, n - done);
        const std::span<std::uint8_t> piece(bytes.data(), static_cast<std::size_t>(chunk));
        if (document.ReadInto(start + done, piece) < chunk) return {};
        if (!append(writer.Write(piece.data(), piece.size(), scratch.data()))) return {};
        done += chunk;
        if (!Report(ClipboardPhase::Transferring, done, n)) return {};
    }
    if (!append(writer.Finish(scratch.data())) || used != units - 1) return {};
    text[used] = L'\0';
    lock.Unlock();
    return block;
}

bool ClipboardTransfer::Publish(HWND owner, UniqueGlobal& block, std::uint64_t count, bool markAsBytes,
                                const ClipboardRetry& retry) {
    if (!block || !Commit(count)) return false;
    return PublishClipboardText(owner, block, markAsBytes ? CopiedBytesFormat() : 0, retry);
}

bool ClipboardTransfer::ScanChunks(const wchar_t* text, std::size_t units, std::uint64_t doneBase, std::uint64_t total,
                                   HexScanState& state, std::uint8_t* out, std::uint64_t capacity) {
    for (std::size_t index = 0; index < units; index += kPasteReportUnits) {
        if (!Report(ClipboardPhase::Transferring, doneBase + index, total)) return false;
        const std::size_t length = std::min(kPasteReportUnits, units - index);
        switch (ScanHexText(text + index, length, state, out, capacity)) {
        case HexScanResult::Complete:
            return true;
        case HexScanResult::Invalid:
            return false;
        case HexScanResult::NeedMore:
            break;
        }
    }
    return false; // no terminator inside the block
}

PasteBytes ClipboardTransfer::BytesFromHexText(const wchar_t* text, std::size_t units) {
    PasteBytes result;
    const std::uint64_t total = static_cast<std::uint64_t>(units) * 2; // the text is scanned twice
    HexScanState counting;
    if (!ScanChunks(text, units, 0, total, counting, nullptr, 0)) {
        if (!cancelRequested) result.blocked = kPasteNotHex;
        return result;
    }
    if (!Report(ClipboardPhase::Transferring, units, total)) return result;

    result.bytes.resize(static_cast<std::size_t>(counting.count));
    HexScanState converting;
    if (!ScanChunks(text, units, units, total, converting, result.bytes.data(), result.bytes.size())) return result;
    result.ok = converting.count == counting.count && !converting.pendingDigit;
    return result;
}

PasteBytes ClipboardTransfer::BytesFromCharacters(const wchar_t* text, std::size_t units, EncodingId encoding) {
    PasteBytes result;
    const wchar_t* end = std::find(text, text + units, L'\0');
    if (end == text || end == text + units) return result; // nothing, or no terminator inside the block
    std::optional<std::vector<std::uint8_t>> encoded =
        EncodeText(std::wstring_view(text, static_cast<std::size_t>(end - text)), encoding);
    if (!encoded) {
        // Part of the text would be lost or changed: nothing is pasted.
        result.blocked = kPasteUnencodable;
        return result;
    }
    result.bytes = std::move(*encoded);
    result.ok = true;
    return result;
}

PasteBytes ClipboardTransfer::ReadPaste(HWND owner, bool asCharacters, EncodingId encoding) {
    if (!Report(ClipboardPhase::Transferring, 0, 1)) return {};
    ScopedClipboard clipboard(owner);
    if (!clipboard.IsOpen()) return {};
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data) return {};
    ScopedGlobalLock lock(data);
    if (!lock) return {};
    const SIZE_T size = GlobalSize(data);
    if (size < 2) return {};
    const std::size_t units = size / sizeof(wchar_t);
    const auto* text = static_cast<const wchar_t*>(lock.Pointer());

    // The text column takes text as characters, unless it is the bytes of a copy from a view.
    const bool characters = asCharacters && IsClipboardFormatAvailable(CopiedBytesFormat()) == FALSE;
    PasteBytes result = characters ? BytesFromCharacters(text, units, encoding) : BytesFromHexText(text, units);
    if (!result.ok) return result;
    if (!Commit(characters ? 1 : static_cast<std::uint64_t>(units) * 2)) return {};
    return result;
}

} // namespace ztr
