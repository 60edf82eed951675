/*
 * Shows a modal dialog that computes the checksums of a document range and offers each digest for
 * copying. The computation runs on the dialog's own thread: ComputeChecksums calls back into a
 * message pump, so the window keeps reacting while it works. Handlers can therefore run in the
 * middle of Compute, and they set flags instead of destroying the window. Compute acts on those
 * flags once the calculation has returned, then either closes the dialog or shows the outcome. The
 * digests can be copied only after a complete run.
 */
#include "analysis/ChecksumDialog.h"

#include "i18n/NumberFormat.h"
#include "i18n/StringTable.h"
#include "ui/ClipboardText.h"
#include "ui/DialogFont.h"
#include "ui/ModalDialog.h"

#include <algorithm>
#include <array>

namespace ztr {
namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
constexpr int kClientWidth = 640;
constexpr int kRowTop = 64;
constexpr int kRowHeight = 30;
// Five rows, one for each algorithm: 64 + 5 * 30 + 10 = 224, which makes the client height 224 +
// 26 + 12 = 262. Another algorithm needs the row count changed here too.
constexpr int kButtonTop = kRowTop + 5 * kRowHeight + 10;
constexpr int kClientHeight = kButtonTop + 26 + 12;
constexpr UINT kStartMessage = WM_USER + 1;

// Lives on the stack of ShowChecksumDialog for the whole modal run. running is true only inside
// ComputeChecksums. cancelRequested stops the calculation, and closeRequested also makes Compute
// destroy the window afterwards.
struct ChecksumDialogState : DialogWindow<ChecksumDialogState> {
    bool OnCreate();
    void OnCommand(UINT id, UINT code, HWND control);
    void OnClose();

    const ChecksumDialogRequest* request = nullptr;
    bool started = false;
    bool running = false;
    bool cancelRequested = false;
    bool closeRequested = false; // Cancel, Escape or the close box while computing: stop, then close
    ChecksumResult result;
    HWND dialog = nullptr;
    HWND status = nullptr;
    HWND closeButton = nullptr;
    HWND copyAll = nullptr;
    std::array<HWND, kChecksumAlgorithmCount> values{};
    std::array<HWND, kChecksumAlgorithmCount> copyButtons{};
    // Starts at -1 so that a first report of 0 percent counts as a change.
    int lastPercent = -1;
    ULONGLONG lastTick = 0;
};

// The algorithm names are the same in every language, but go through the language files like every text.
std::wstring AlgorithmLabel(std::size_t algorithm) {
    // The order must match that of the digests in ChecksumResult, since the same index picks the
    // label, the value field, the copy button and the digest.
    static const char* const kKeys[kChecksumAlgorithmCount] = {"dialog.checksum.crc32", "dialog.checksum.md5",
                                                               "dialog.checksum.sha1", "dialog.checksum.sha256",
                                                               "dialog.checksum.sha512"};
    return LookupText(kKeys[algorithm]);
}

std::wstring RangeText(const ChecksumDialogRequest& request) {
    std::wstring text;
    // The end shown is inclusive: offset 0x100 with length 0x10 ends at 0x10F. An empty selection
    // has no last byte, and length - 1 would wrap around, so it takes the other branch.
    if (request.isSelection && request.length > 0) {
        text = LookupText("dialog.checksum.selection") + L" " + FormatHexOffset(request.offset, 8) + L"\u2013" +
               FormatHexOffset(request.offset + request.length - 1, 8);
    } else {
        text = LookupText("dialog.checksum.whole_document");
    }
    return text + L", " + FormatByteCount(request.length, request.locale);
}

void EnableResults(ChecksumDialogState& state, bool enable) {
    for (HWND button : state.copyButtons) EnableWindow(button, enable ? TRUE : FALSE);
    EnableWindow(state.copyAll, enable ? TRUE : FALSE);
}

void CreateControls(HWND window, ChecksumDialogState& state) {
    CreateDialogChild(window, 0, L"STATIC", RangeText(*state.request), SS_NOPREFIX, 12, 12, kClientWidth - 24, 20,
                      3201);
    state.status = CreateDialogChild(window, 0, L"STATIC", LookupText("dialog.checksum.computing"), SS_NOPREFIX, 12, 36,
                                     kClientWidth - 24, 20, kChecksumStatusId);
    const std::wstring copy = LookupText("dialog.checksum.copy");
    // Button widths follow the translated caption plus 24 for margins, with a minimum. The value
    // field takes what remains, 640 - 96 - 12 - 8 - 76 = 448 at the narrowest button.
    const int copyWidth = std::max(76, DialogTextWidth(window, copy) + 24);
    for (std::size_t a = 0; a < kChecksumAlgorithmCount; ++a) {
        const int y = kRowTop + static_cast<int>(a) * kRowHeight;
        CreateDialogChild(window, 0, L"STATIC", AlgorithmLabel(a), SS_NOPREFIX, 12, y + 3, 80, 20,
                          3203 + static_cast<int>(a));
        state.values[a] =
            CreateDialogChild(window, WS_EX_CLIENTEDGE, L"EDIT", L"", WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL, 96, y,
                              kClientWidth - 96 - 12 - 8 - copyWidth, 24, kChecksumValueId + static_cast<int>(a));
        state.copyButtons[a] = CreateDialogChild(window, 0, L"BUTTON", copy, WS_TABSTOP, kClientWidth - 12 - copyWidth,
                                                 y, copyWidth, 24, kChecksumCopyId + static_cast<int>(a));
    }
    const std::wstring copyAllText = LookupText("dialog.checksum.copy_all");
    const int copyAllWidth = std::max(96, DialogTextWidth(window, copyAllText) + 24);
    state.copyAll = CreateDialogChild(window, 0, L"BUTTON", copyAllText, WS_TABSTOP, 12, kButtonTop, copyAllWidth, 26,
                                      kChecksumCopyAllId);
    const std::wstring cancel = LookupText("dialog.common.cancel"), close = LookupText("dialog.common.close");
    // This button changes its caption from Cancel to Close after the calculation, so it is made
    // wide enough for both. Its id stays IDCANCEL throughout.
    const int closeWidth = std::max({88, DialogTextWidth(window, cancel) + 24, DialogTextWidth(window, close) + 24});
    state.closeButton = CreateDialogChild(window, 0, L"BUTTON", cancel, WS_TABSTOP | BS_DEFPUSHBUTTON,
                                          kClientWidth - 12 - closeWidth, kButtonTop, closeWidth, 26, IDCANCEL);
    ApplyDialogFont(window);
    // There is nothing to copy yet; Compute enables the buttons after a complete run.
    EnableResults(state, false);
    SetFocus(state.closeButton);
}

// Dispatches what is queued, through the dialog manager so that Escape and Enter reach the Cancel button.
void PumpDialog(ChecksumDialogState& state) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // This loop has taken the quit message away from the loops outside it, so it is posted
        // again for them, and the calculation is told to stop.
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            state.cancelRequested = true;
            return;
        }
        // A message dispatched earlier in this loop may have destroyed the dialog, so the handle
        // is tested before each use.
        if (state.dialog != nullptr && IsWindow(state.dialog) && IsDialogMessageW(state.dialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void ShowProgress(ChecksumDialogState& state, std::uint64_t done, std::uint64_t total) {
    // An empty range counts as complete, which also avoids dividing by zero. Multiplying in
    // floating point keeps done * 100 from overflowing 64 bits.
    const int percent = total == 0 ? 100 : static_cast<int>(static_cast<long double>(done) * 100.0L / total);
    const ULONGLONG now = GetTickCount64();
    // Repaints only for a new percentage and at least 50 ms after the last one. A skipped value is
    // not stored, so a later call can still show the progress.
    if (percent == state.lastPercent || now - state.lastTick < 50) return;
    state.lastPercent = percent;
    state.lastTick = now;
    const std::wstring text = LookupText("dialog.checksum.computing") + L" " + std::to_wstring(percent) + L"%";
    SetWindowTextW(state.status, text.c_str());
    // Paints at once instead of waiting for the pump to reach the paint message.
    UpdateWindow(state.status);
}

void Compute(ChecksumDialogState& state) {
    const ChecksumDialogRequest& request = *state.request;
    // While this is set, RequestClose only raises flags, because the window must outlast the
    // callbacks below.
    state.running = true;
    state.result = ComputeChecksums(
        *request.document, request.offset, request.length,
        [&state] {
            PumpDialog(state);
            return !state.cancelRequested;
        },
        [&state](std::uint64_t done, std::uint64_t total) { ShowProgress(state, done, total); });
    state.running = false;
    // Messages pumped during the calculation may have destroyed the window, and then no control is
    // left to update.
    if (state.dialog == nullptr || !IsWindow(state.dialog)) return;
    // Carries out the close that RequestClose put off, whatever the status of the result.
    if (state.closeRequested) {
        state.done = true;
        DestroyWindow(state.dialog);
        return;
    }

    const char* key = "dialog.checksum.done";
    switch (state.result.status) {
    case ChecksumStatus::Done:
        break;
    case ChecksumStatus::Cancelled:
        key = "dialog.checksum.cancelled";
        break;
    case ChecksumStatus::ReadFailed:
        key = "dialog.checksum.read_failed";
        break;
    case ChecksumStatus::HashFailed:
        key = "dialog.checksum.hash_failed";
        break;
    }
    SetWindowTextW(state.status, LookupText(key).c_str());
    // Nothing is left to cancel in any of the outcomes, so the button now only closes.
    SetWindowTextW(state.closeButton, LookupText("dialog.common.close").c_str());
    if (state.result.status != ChecksumStatus::Done) return;
    for (std::size_t a = 0; a < kChecksumAlgorithmCount; ++a)
        SetWindowTextW(state.values[a], DigestText(state.result.digests[a]).c_str());
    EnableResults(state, true);
    SetFocus(state.copyButtons[3]); // SHA-256, the one most often compared
}

// An index from 0 copies that digest alone; a negative one copies all, one "label: digest" line
// for each algorithm.
void CopyResult(ChecksumDialogState& state, int index) {
    if (state.result.status != ChecksumStatus::Done) return;
    std::wstring text;
    if (index < 0) {
        for (std::size_t a = 0; a < kChecksumAlgorithmCount; ++a) {
            text += AlgorithmLabel(a);
            text += L": " + DigestText(state.result.digests[a]) + L"\r\n";
        }
    } else {
        text = DigestText(state.result.digests[static_cast<std::size_t>(index)]);
    }
    if (!PutClipboardText(state.dialog, text)) MessageBeep(MB_ICONEXCLAMATION);
}

void RequestClose(HWND window, ChecksumDialogState* state) {
    // Closing during the calculation is put off: PumpDialog is then running inside Compute, which
    // still uses the window and finishes the close itself.
    if (state != nullptr && state->running) {
        state->cancelRequested = true;
        state->closeRequested = true;
        return;
    }
    if (state != nullptr) state->done = true;
    DestroyWindow(window);
}

bool ChecksumDialogState::OnCreate() {
    dialog = window;
    CreateControls(window, *this);
    // Posted rather than sent, so it waits in the queue until window creation has returned to a
    // message loop.
    PostMessageW(window, kStartMessage, 0, 0);
    return true;
}

void ChecksumDialogState::OnCommand(UINT id, UINT, HWND) {
    const int command = static_cast<int>(id);
    // IsDialogMessageW turns Escape into IDCANCEL, so the key, the button and the close box all
    // end in RequestClose.
    if (command == IDCANCEL || command == IDOK)
        RequestClose(window, this);
    else if (command == kChecksumCopyAllId)
        CopyResult(*this, -1);
    else if (command >= kChecksumCopyId && command < kChecksumCopyId + static_cast<int>(kChecksumAlgorithmCount))
        CopyResult(*this, command - kChecksumCopyId);
}

void ChecksumDialogState::OnClose() { RequestClose(window, this); }

} // namespace

// Blocks until the dialog is closed. Without an open document it returns ReadFailed, and
// HashFailed when the window class is not available, both before any window is shown.
ChecksumStatus ShowChecksumDialog(const ChecksumDialogRequest& request) {
    if (request.document == nullptr || !request.document->IsOpen()) return ChecksumStatus::ReadFailed;
    if (!ChecksumDialogState::EnsureClass(kChecksumDialogClassName, request.instance))
        return ChecksumStatus::HashFailed;
    ChecksumDialogState state;
    // Only borrowed: the caller's request must stay valid until this function returns, which
    // outlasts the state.
    state.request = &request;
    state.RunModal({kChecksumDialogClassName, kStyle, kExStyle}, request.owner, request.instance,
                   LookupText("dialog.checksum.title"), SIZE{kClientWidth, kClientHeight}, [&state] {
                       // The flag is set before Compute starts, so a repeated or nested call of
                       // this step returns at once and the checksums are computed a single time.
                       if (state.started || state.done) return;
                       state.started = true;
                       Compute(state);
                   });
    // The result means something only once Compute has run; a dialog that ended before that
    // reports Cancelled.
    return state.started ? state.result.status : ChecksumStatus::Cancelled;
}

} // namespace ztr
