#pragma once
// One clipboard transfer at a time: its busy state, progress reports and cancellation, the text a copy
// publishes and the bytes a paste reads. The edit of the document that a cut or paste makes is the view's.

#include "base/GlobalMemory.h"
#include "document/IReadOnlyDocument.h"
#include "encoding/EncodingCatalog.h"
#include "hexview/ClipboardProgress.h"
#include "hexview/CopyAsText.h"
#include "hexview/HexText.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace ztr {

// What a paste read from the clipboard; `blocked` is the WM_APP_PASTE_BLOCKED code to report, or 0.
struct PasteBytes {
    bool ok = false;
    std::vector<std::uint8_t> bytes;
    WPARAM blocked = 0;
};

class ClipboardTransfer {
public:
    void SetProgressCallback(ClipboardProgressCallback callback) { progressCallback = std::move(callback); }

    bool Busy() const { return busy; }
    bool CancelRequested() const { return cancelRequested; }
    bool CancelLocked() const { return cancelLocked; }
    // Asks the running transfer to stop at its next report; false when none runs or it can no longer stop.
    bool RequestCancel();

    // Runs `body` as the one transfer: refused while another runs; running out of memory fails it.
    // Every transfer ends with a Finished report, after the busy state is cleared.
    bool Run(ClipboardOperation operation, const std::function<bool()>& body);

    // Copy: the text of `count` bytes from `start`, built in chunks with a report after each; an empty
    // block when it failed or was cancelled. Cut is a copy as far as the clipboard is concerned.
    UniqueGlobal BuildHexText(const IReadOnlyDocument& document, std::uint64_t start, std::uint64_t count);
    UniqueGlobal BuildCopyAsText(const IReadOnlyDocument& document, std::uint64_t start, std::uint64_t count,
                                 CopyAsFormat format);
    // Reports Committing and, unless that cancels, puts the block on the clipboard; from then on the
    // transfer can no longer be cancelled. markAsBytes: a paste into a text column takes it as bytes.
    bool Publish(HWND owner, UniqueGlobal& block, std::uint64_t count, bool markAsBytes,
                 const ClipboardRetry& retry = PublishRetry());

    // Paste: the clipboard's text as bytes, hexadecimal pairs or, when `asCharacters` and the text is not
    // the bytes of a copy, characters of `encoding`. A success ends in the Committing report, after which
    // the transfer can no longer be cancelled.
    PasteBytes ReadPaste(HWND owner, bool asCharacters, EncodingId encoding);
    // The parts of ReadPaste that need no clipboard: `units` of text, its terminator among them.
    PasteBytes BytesFromHexText(const wchar_t* text, std::size_t units);
    static PasteBytes BytesFromCharacters(const wchar_t* text, std::size_t units, EncodingId encoding);

private:
    // False once the transfer is cancelled, by the callback's answer or by a request.
    bool Report(ClipboardPhase phase, std::uint64_t done, std::uint64_t total);
    bool Commit(std::uint64_t total);
    void Finish(bool succeeded);
    bool ScanChunks(const wchar_t* text, std::size_t units, std::uint64_t doneBase, std::uint64_t total,
                    HexScanState& state, std::uint8_t* out, std::uint64_t capacity);

    ClipboardProgressCallback progressCallback;
    ClipboardOperation operation = ClipboardOperation::Copy;
    bool busy = false;
    bool cancelRequested = false;
    bool cancelLocked = false;
};

} // namespace ztr
