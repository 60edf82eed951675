// Copy, cut and paste of bytes as hexadecimal text, in steps with progress and cancellation. Text that
// another program put on the clipboard is pasted in the text column as characters of the current encoding.

#include "hexview/HexView.h"

#include "base/WindowMessages.h"
#include "base/GlobalMemory.h"
#include "hexview/HexText.h"
#include "hexview/PasteTarget.h"
#include "encoding/TextEncoding.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <span>
#include <stdexcept>
#include <vector>

namespace ztr {

namespace {

constexpr std::uint64_t kCopyChunkBytes = 1048576;
constexpr std::size_t kPasteReportUnits = 262144;
// Beyond this, 6 bytes of text per byte would overflow 64 bits.
constexpr std::uint64_t kMaxCopyBytes = 0x2AAAAAAAAAAAAAAAull;

// Set beside the text of a copy: hexadecimal text that stands for bytes, pasted as bytes in either column.
UINT CopiedBytesFormat() {
    static const UINT format = RegisterClipboardFormatW(L"Zantor.CopiedBytes");
    return format;
}

// Called with the clipboard open and emptied by this copy; without the mark the copy still holds.
void MarkCopiedBytes() {
    const UINT format = CopiedBytesFormat();
    if (format == 0) return;
    UniqueGlobal mark(GlobalAlloc(GMEM_MOVEABLE, 1));
    if (!mark) return;
    if (SetClipboardData(format, mark.Get()) != nullptr) mark.Release();
}

} // namespace

bool HexView::CanCopy() const { return !clipboardBusy && model.IsOpen() && model.hasSelection; }

bool HexView::CanPaste() const {
    return !clipboardBusy && model.editable && model.IsEditableOpen() &&
           IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
}

bool HexView::RequestClipboardCancel() {
    if (!clipboardBusy || cancelLocked) return false;
    cancelRequested = true;
    return true;
}

void HexView::Report(const ClipboardProgress& progress) {
    if (!clipboardProgress) return;
    if (!clipboardProgress(progress) && clipboardBusy && !cancelLocked) cancelRequested = true;
}

bool HexView::RunClipboardOperation(bool cut, bool paste) {
    // Cut and paste edit the document: refused up front, so nothing reaches the clipboard.
    if (clipboardBusy || ((cut || paste) && !model.editable)) return false;
    clipboardBusy = true;
    cancelRequested = false;
    cancelLocked = false;
    bool result = false;
    try {
        result = paste ? PasteFromClipboard() : CopySelection(cut);
        if (result && cut && !paste) {
            EditStepScope step(model.editableDocument, EditKind::Cut, model.CursorNow());
            result = DeleteSelection();
            step.SetAfter(model.CursorNow());
        }
    } catch (const std::bad_alloc&) {
        result = false;
    } catch (const std::length_error&) {
        result = false;
    }
    FinishClipboardTransfer(result, cut, paste);
    return result;
}

void HexView::FinishClipboardTransfer(bool succeeded, bool cut, bool paste) {
    clipboardBusy = false;
    cancelLocked = false;
    if (!clipboardProgress) return;
    ClipboardProgress finished;
    finished.phase = ClipboardPhase::Finished;
    finished.isCut = cut;
    finished.succeeded = succeeded;
    finished.cancelled = cancelRequested;
    finished.isPaste = paste;
    try {
        clipboardProgress(finished);
    } catch (const std::bad_alloc&) {}
}

bool HexView::CopySelection(bool cut) {
    if (!model.hasSelection || !model.IsOpen()) return false;
    const std::uint64_t start = model.SelectionMin();
    const std::uint64_t n = model.SelectionMax() - start + 1;
    if (n > kMaxCopyBytes || n > SIZE_MAX / (kHexTextUnitsPerByte * sizeof(wchar_t))) return false;

    ClipboardProgress progress;
    progress.isCut = cut;
    progress.total = n;
    Report(progress);
    if (cancelRequested) return false;

    const SIZE_T bytes = static_cast<SIZE_T>(n) * kHexTextUnitsPerByte * sizeof(wchar_t);
    UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, bytes));
    if (!block) return false;
    {
        ScopedGlobalLock lock(block.Get());
        if (!lock) return false;
        auto* text = static_cast<wchar_t*>(lock.Pointer());
        // One chunk of bytes beside the text, reused for every chunk.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(kCopyChunkBytes, n)));
        std::uint64_t done = 0;
        while (done < n) {
            const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), n - done));
            if (model.document->ReadInto(start + done, std::span<std::uint8_t>(bytes.data(), chunk)) < chunk)
                return false;
            FormatHexBytes(bytes.data(), chunk, text + static_cast<std::size_t>(done) * kHexTextUnitsPerByte);
            done += chunk;
            progress.done = done;
            Report(progress);
            if (cancelRequested) return false;
        }
        text[static_cast<std::size_t>(n) * kHexTextUnitsPerByte - 1] = L'\0';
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
    MarkCopiedBytes();
    return true;
}

bool HexView::ScanPasteText(const wchar_t* text, std::size_t units, std::uint64_t doneBase, ClipboardProgress& progress,
                            HexScanState& state, std::uint8_t* out, std::uint64_t capacity) {
    for (std::size_t index = 0; index < units; index += kPasteReportUnits) {
        progress.done = doneBase + index;
        Report(progress);
        if (cancelRequested) return false;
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

bool HexView::ReadHexPaste(const wchar_t* text, std::size_t units, ClipboardProgress& progress,
                           std::vector<std::uint8_t>& bytes) {
    progress.total = static_cast<std::uint64_t>(units) * 2; // the text is scanned twice
    HexScanState counting;
    if (!ScanPasteText(text, units, 0, progress, counting, nullptr, 0)) {
        if (!cancelRequested) NotifyParent(WM_APP_PASTE_BLOCKED, kPasteNotHex);
        return false;
    }
    progress.done = units;
    Report(progress);
    if (cancelRequested) return false;

    bytes.resize(static_cast<std::size_t>(counting.count));
    HexScanState converting;
    if (!ScanPasteText(text, units, units, progress, converting, bytes.data(), bytes.size())) return false;
    return converting.count == counting.count && !converting.pendingDigit;
}

bool HexView::ReadTextPaste(const wchar_t* text, std::size_t units, std::vector<std::uint8_t>& bytes) {
    const wchar_t* end = std::find(text, text + units, L'\0');
    if (end == text || end == text + units) return false; // nothing, or no terminator inside the block
    std::optional<std::vector<std::uint8_t>> encoded =
        EncodeText(std::wstring_view(text, static_cast<std::size_t>(end - text)), encoding);
    if (!encoded) {
        // Part of the text would be lost or changed: nothing is pasted.
        NotifyParent(WM_APP_PASTE_BLOCKED, kPasteUnencodable);
        return false;
    }
    bytes = std::move(*encoded);
    return true;
}

bool HexView::PasteFromClipboard() {
    if (!model.IsEditableOpen()) return false;
    ClipboardProgress progress;
    progress.isPaste = true;
    progress.total = 1;
    Report(progress);
    if (cancelRequested) return false;

    ScopedClipboard clipboard(window);
    if (!clipboard.IsOpen()) return false;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data) return false;
    ScopedGlobalLock lock(data);
    if (!lock) return false;
    const SIZE_T size = GlobalSize(data);
    if (size < 2) return false;
    const std::size_t units = size / sizeof(wchar_t);
    const auto* text = static_cast<const wchar_t*>(lock.Pointer());

    // The text column takes text as characters, unless it is the bytes of a copy from a view.
    const bool asCharacters = model.textColumnActive && IsClipboardFormatAvailable(CopiedBytesFormat()) == FALSE;
    std::vector<std::uint8_t> bytes;
    if (!(asCharacters ? ReadTextPaste(text, units, bytes) : ReadHexPaste(text, units, progress, bytes))) return false;

    progress.phase = ClipboardPhase::Committing;
    progress.done = progress.total;
    Report(progress);
    if (cancelRequested) return false;

    cancelLocked = true;
    lock.Unlock();
    clipboard.Close();

    const std::uint64_t count = bytes.size();
    const PasteTarget target = ChoosePasteTarget(model.hasSelection, model.SelectionMin(), model.SelectionMax(),
                                                 model.caret, model.Size(), model.Inserting(), count);
    if (target.blocked != 0) {
        NotifyParent(WM_APP_PASTE_BLOCKED, target.blocked);
        return false;
    }
    EditStepScope step(model.editableDocument, EditKind::Paste, model.CursorNow());
    // Taken, not copied, by a document that can: the bytes are then held once.
    if (!model.editableDocument->ReplaceRangeTaking(target.offset, target.replaceCount, bytes)) return false;

    model.hasPendingNibble = false;
    model.RelayoutForSize();
    model.ClearSelectionAndAnchors();
    model.caret = std::min(model.CaretLimit(), target.offset + count);
    step.SetAfter(model.CursorNow());
    EnsureCaretVisible();
    Invalidate();
    NotifyChanged();
    return true;
}

} // namespace ztr
