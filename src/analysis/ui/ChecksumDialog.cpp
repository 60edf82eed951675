/*
 * Runs a modal window that hashes a document range and shows each digest beside a Copy button.
 * ShowChecksumDialog keeps the state on its stack and starts Compute from the callback it gives
 * RunModal. Compute does not return until the hashing ends, so its continue callback pumps the
 * message queue, which keeps the window painting and Cancel working. Closing during that time
 * therefore only sets flags, and Compute destroys the window once ComputeChecksums has returned.
 * One algorithm index ties together labels, digest boxes, Copy buttons, control ids and digests.
 */
#include "analysis/ui/ChecksumDialog.h"

#include "i18n/NumberFormat.h"
#include "i18n/StringTable.h"
#include "ui/ClipboardText.h"
#include "ui/ModalDialog.h"

#include <algorithm>
#include <array>
#include <string>

namespace ztr {
namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
constexpr UINT kStartMessage = WM_USER + 1;
// The range, the status (3202 in the header) and the labels from 3203 to 3207 stay below the
// digest boxes, which start at 3210.
constexpr int kRangeId = 3201;
constexpr int kLabelId = 3203; // + algorithm index
// Must match the place of SHA-512 in the key list of AlgorithmLabel; it selects the two-line box
// in CreateControls and its extra height in Layout.
constexpr std::size_t kSha512 = 4;
// A digest line holds 64 hexadecimal digits (SHA-256); the longer SHA-512 takes two lines.
constexpr std::size_t kDigitsPerLine = 64;

// Shared by the window's handlers and the running computation. The handlers are entered from
// PumpDialog while Compute is still on the stack, so they must leave the window alive as long as
// running is set.
struct ChecksumDialogState : DialogWindow<ChecksumDialogState> {
    bool OnCreate();
    SIZE Layout();
    void OnCommand(UINT id, UINT code, HWND control);
    void OnClose();

    const ChecksumDialogRequest* request = nullptr;
    // Set on the first call of the RunModal callback, so that later calls do not compute again.
    bool started = false;
    bool running = false;
    // Read by the continue callback after each pump. Without closeRequested it stops the hashing
    // but leaves the window open with the cancelled text.
    bool cancelRequested = false;
    bool closeRequested = false; // Cancel, Escape or the close box while computing: stop, then close
    ChecksumResult result;
    HWND dialog = nullptr;
    HWND status = nullptr;
    HWND closeButton = nullptr;
    HWND copyAll = nullptr;
    std::array<HWND, kChecksumAlgorithmCount> values{};
    std::array<HWND, kChecksumAlgorithmCount> copyButtons{};
    // No real percentage is -1, so the first report counts as a change.
    int lastPercent = -1;
    ULONGLONG lastTick = 0;
};

// The algorithm names are the same in every language, but go through the language files like every text.
std::wstring AlgorithmLabel(std::size_t algorithm) {
    // The order defines the algorithm index: 0 is CRC-32, 3 is SHA-256, 4 is SHA-512. Changing it
    // means changing kSha512 and the button that Compute focuses as well.
    static const char* const kKeys[kChecksumAlgorithmCount] = {"dialog.checksum.crc32", "dialog.checksum.md5",
                                                               "dialog.checksum.sha1", "dialog.checksum.sha256",
                                                               "dialog.checksum.sha512"};
    return LookupText(kKeys[algorithm]);
}

std::wstring RangeText(const ChecksumDialogRequest& request) {
    std::wstring text;
    // The end shown is inclusive: offset 0x10 with length 0x10 ends at 0x1F. An empty selection
    // has no last byte, and subtracting 1 would name the byte before it, so it takes the other
    // branch.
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

// The buffer has one place more than the text length for the terminator GetWindowTextW writes. The
// returned count leaves the terminator out, so the resize trims it and an empty caption gives an
// empty string.
std::wstring WindowText(HWND control) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The digest as its box shows it: in lines of 64 digits.
std::wstring ShownDigest(const std::wstring& digest) {
    std::wstring shown;
    // The 128 digits of SHA-512 are cut at 0 and 64, giving two lines with one break between them.
    // A digest of 64 digits or fewer stays on one line. CopyResult works from the unbroken digest
    // instead.
    for (std::size_t i = 0; i < digest.size(); i += kDigitsPerLine) {
        if (!shown.empty()) shown += L"\r\n";
        shown += digest.substr(i, kDigitsPerLine);
    }
    return shown;
}

// Creates the controls without size or position. The order of creation is also the tab order: each
// digest box, its Copy button, then Copy All and Cancel.
void CreateControls(HWND window, ChecksumDialogState& state) {
    CreateDialogChild(window, 0, L"STATIC", RangeText(*state.request), SS_NOPREFIX, 0, 0, 0, 0, kRangeId);
    state.status = CreateDialogChild(window, 0, L"STATIC", LookupText("dialog.checksum.computing"), SS_NOPREFIX, 0, 0,
                                     0, 0, kChecksumStatusId);
    const std::wstring copy = LookupText("dialog.checksum.copy");
    for (std::size_t a = 0; a < kChecksumAlgorithmCount; ++a) {
        // Each name just before its digest box: its access key leads there.
        CreateDialogChild(window, 0, L"STATIC", AlgorithmLabel(a), 0, 0, 0, 0, 0,
                          kLabelId + static_cast<int>(a));
        // A single-line edit would not show the line break that ShownDigest puts into SHA-512,
        // hence the multiline style for that box alone.
        const DWORD lines = a == kSha512 ? ES_MULTILINE : ES_AUTOHSCROLL;
        state.values[a] = CreateDialogChild(window, WS_EX_CLIENTEDGE, L"EDIT", L"", WS_TABSTOP | ES_READONLY | lines, 0,
                                            0, 0, 0, kChecksumValueId + static_cast<int>(a));
        state.copyButtons[a] =
            CreateDialogChild(window, 0, L"BUTTON", copy, WS_TABSTOP, 0, 0, 0, 0, kChecksumCopyId + static_cast<int>(a));
    }
    state.copyAll = CreateDialogChild(window, 0, L"BUTTON", LookupText("dialog.checksum.copy_all"), WS_TABSTOP, 0, 0, 0,
                                      0, kChecksumCopyAllId);
    state.closeButton = CreateDialogChild(window, 0, L"BUTTON", LookupText("dialog.common.cancel"),
                                          WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0, IDCANCEL);
    // Comes after the controls exist, because Layout reads captions back from them and moves them.
    state.Arrange();
    EnableResults(state, false);
    // The Copy buttons have just been disabled, and Cancel is the action that matters while the
    // hashing runs.
    SetFocus(state.closeButton);
}

// The range and the progress above a table of algorithm, digest and Copy, each digest box as wide as 64
// digits need in the dialog's font; Copy All and Close below.
SIZE ChecksumDialogState::Layout() {
    const DialogUnits& u = Units();
    const HFONT font = Font();
    const int margin = u.X(kDialogMargin), top = u.Y(kDialogMargin), gap = u.X(kDialogGap);
    int labelWidth = 0;
    for (std::size_t a = 0; a < kChecksumAlgorithmCount; ++a)
        labelWidth = std::max<int>(labelWidth, DialogTextSize(font, AlgorithmLabel(a)).cx);
    // Digits of a proportional face differ in width: room for the widest in every place.
    int widestDigit = 0;
    for (wchar_t digit : std::wstring(L"0123456789abcdef"))
        widestDigit = std::max<int>(widestDigit, DialogTextSize(font, std::wstring(1, digit), false).cx);
    const int digits = widestDigit * static_cast<int>(kDigitsPerLine);
    const int valueWidth = digits + u.X(8);
    const int copyWidth = DialogButtonWidth(u, font, LookupText("dialog.checksum.copy"));
    // Compute changes this button's caption from Cancel to Close, so it is sized for the wider of
    // the two and needs no second layout.
    const int closeWidth = std::max(DialogButtonWidth(u, font, LookupText("dialog.common.cancel")),
                                    DialogButtonWidth(u, font, LookupText("dialog.common.close")));
    const int copyAllWidth = DialogButtonWidth(u, font, WindowText(copyAll));
    // The table sets the minimum width. The bottom buttons, the range text and the status texts
    // can only widen it.
    int width = labelWidth + gap + valueWidth + gap + copyWidth;
    width = std::max(width, copyAllWidth + gap + closeWidth);
    for (int id : {kRangeId, kChecksumStatusId})
        width = std::max<int>(width, DialogTextSize(font, WindowText(GetDlgItem(window, id)), false).cx);
    // The progress and the outcome replace "Computing...": room for the longest of them.
    for (const char* key : {"dialog.checksum.done", "dialog.checksum.cancelled", "dialog.checksum.read_failed",
                            "dialog.checksum.hash_failed"})
        width = std::max<int>(width, DialogTextSize(font, LookupText(key), false).cx);
    width = std::max<int>(width, DialogTextSize(font, LookupText("dialog.checksum.computing") + L" 100%", false).cx);

    const int line = u.Y(kDialogLabelHeight);
    int y = top;
    MoveWindow(GetDlgItem(window, kRangeId), margin, y, width, line, TRUE);
    y += line + u.Y(3);
    MoveWindow(status, margin, y, width, line, TRUE);
    y += line + u.Y(kDialogMargin);
    const int field = u.Y(kDialogEditHeight);
    // The Copy column is placed from the right edge and the digest box fills what lies between.
    // When a long status text widens the window, the boxes take the extra room and the columns
    // stay aligned.
    const int valueLeft = margin + labelWidth + gap, copyLeft = margin + width - copyWidth;
    for (std::size_t a = 0; a < kChecksumAlgorithmCount; ++a) {
        // One more text line for the second half of SHA-512. Its label and Copy button keep their
        // usual height, so they line up with the first line of digits.
        const int height = a == kSha512 ? field + u.height : field;
        MoveWindow(GetDlgItem(window, kLabelId + static_cast<int>(a)), margin, y + (field - line) / 2, labelWidth, line,
                   TRUE);
        MoveWindow(values[a], valueLeft, y, copyLeft - gap - valueLeft, height, TRUE);
        MoveWindow(copyButtons[a], copyLeft, y, copyWidth, field, TRUE);
        y += height + u.Y(kDialogGap);
    }
    y += u.Y(kDialogGap);
    const int buttonHeight = u.Y(kDialogButtonHeight);
    MoveWindow(copyAll, margin, y, copyAllWidth, buttonHeight, TRUE);
    MoveWindow(closeButton, margin + width - closeWidth, y, closeWidth, buttonHeight, TRUE);
    return SIZE{width + 2 * margin, y + buttonHeight + top};
}

// Dispatches what is queued, through the dialog manager so that Escape and Enter reach the Cancel button.
void PumpDialog(ChecksumDialogState& state) {
    MSG message{};
    // The null window handle takes the messages of all windows on this thread, so the other
    // windows are served during the hashing too.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // PeekMessageW has removed the quit message, so it is posted again for the outer loop.
            // The return must follow at once, or this loop would fetch the same message again
            // without end.
            PostQuitMessage(static_cast<int>(message.wParam));
            state.cancelRequested = true;
            return;
        }
        // A message dispatched earlier in this loop may have destroyed the dialog, so its handle
        // is tested each time before use.
        if (state.dialog != nullptr && IsWindow(state.dialog) && IsDialogMessageW(state.dialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void ShowProgress(ChecksumDialogState& state, std::uint64_t done, std::uint64_t total) {
    // An empty range counts as complete, which avoids a division by zero. Floating point keeps the
    // product with 100 from overflowing for large ranges; 1 of 3 bytes gives 33.
    const int percent = total == 0 ? 100 : static_cast<int>(static_cast<long double>(done) * 100.0L / total);
    const ULONGLONG now = GetTickCount64();
    // Repaints at most every 50 ms and only for a new percentage, so that reporting does not slow
    // the hashing. A skipped last report does no harm, since Compute replaces the text with the
    // outcome.
    if (percent == state.lastPercent || now - state.lastTick < 50) return;
    state.lastPercent = percent;
    state.lastTick = now;
    const std::wstring text = LookupText("dialog.checksum.computing") + L" " + std::to_wstring(percent) + L"%";
    SetWindowTextW(state.status, text.c_str());
    // Paints at once instead of waiting until the queue is pumped again.
    UpdateWindow(state.status);
}

void Compute(ChecksumDialogState& state) {
    const ChecksumDialogRequest& request = *state.request;
    state.running = true;
    state.result = ComputeChecksums(
        *request.document, request.offset, request.length,
        [&state] {
            // Pumping comes first, so a Cancel click waiting in the queue stops the hashing in
            // this same call.
            PumpDialog(state);
            return !state.cancelRequested;
        },
        [&state](std::uint64_t done, std::uint64_t total) { ShowProgress(state, done, total); });
    state.running = false;
    // The window may have been destroyed while messages were pumped; its controls must not be
    // touched then.
    if (state.dialog == nullptr || !IsWindow(state.dialog)) return;
    // Carries out the close that RequestClose put off. No outcome is shown, because the window
    // goes away.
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
    SetWindowTextW(state.closeButton, LookupText("dialog.common.close").c_str());
    // After a cancel or a failure the digest boxes stay empty and the Copy buttons disabled.
    if (state.result.status != ChecksumStatus::Done) return;
    for (std::size_t a = 0; a < kChecksumAlgorithmCount; ++a)
        SetWindowTextW(state.values[a], ShownDigest(DigestText(state.result.digests[a])).c_str());
    // Must precede SetFocus, since a disabled button cannot take the focus.
    EnableResults(state, true);
    SetFocus(state.copyButtons[3]); // SHA-256, the one most often compared
}

// Copies one digest, or with a negative index a line for each algorithm made of its name, a colon
// and the digest. The digests come from the result and not from the boxes, so SHA-512 is copied
// without a line break.
void CopyResult(ChecksumDialogState& state, int index) {
    if (state.result.status != ChecksumStatus::Done) return;
    std::wstring text;
    if (index < 0) {
        for (std::size_t a = 0; a < kChecksumAlgorithmCount; ++a) {
            std::wstring name = AlgorithmLabel(a);
            std::erase(name, L'&'); // the access key is the window's, not the text's
            text += name;
            text += L": " + DigestText(state.result.digests[a]) + L"\r\n";
        }
    } else {
        text = DigestText(state.result.digests[static_cast<std::size_t>(index)]);
    }
    if (!PutClipboardText(state.dialog, text)) MessageBeep(MB_ICONEXCLAMATION);
}

// While Compute is running, destroying the window here would pull it away beneath the hashing, so
// the request is only recorded. Otherwise the window closes immediately, with done set before it
// is destroyed.
void RequestClose(HWND window, ChecksumDialogState* state) {
    if (state != nullptr && state->running) {
        state->cancelRequested = true;
        state->closeRequested = true;
        return;
    }
    if (state != nullptr) state->done = true;
    DestroyWindow(window);
}

bool ChecksumDialogState::OnCreate() {
    PrepareFont();
    dialog = window;
    CreateControls(window, *this);
    // Posted, not sent, so that creation returns before the message is taken from the queue.
    PostMessageW(window, kStartMessage, 0, 0);
    return true;
}

void ChecksumDialogState::OnCommand(UINT id, UINT, HWND) {
    const int command = static_cast<int>(id);
    // Enter and Escape arrive here as IDOK and IDCANCEL, and both mean close.
    if (command == IDCANCEL || command == IDOK)
        RequestClose(window, this);
    else if (command == kChecksumCopyAllId)
        CopyResult(*this, -1);
    else if (command >= kChecksumCopyId && command < kChecksumCopyId + static_cast<int>(kChecksumAlgorithmCount))
        CopyResult(*this, command - kChecksumCopyId);
}

void ChecksumDialogState::OnClose() { RequestClose(window, this); }

} // namespace

// The state keeps a pointer to the request, which must stay valid until the window has closed. The
// two early returns report a failure status without showing a window.
ChecksumStatus ShowChecksumDialog(const ChecksumDialogRequest& request) {
    if (request.document == nullptr || !request.document->IsOpen()) return ChecksumStatus::ReadFailed;
    if (!ChecksumDialogState::EnsureClass(kChecksumDialogClassName, request.instance))
        return ChecksumStatus::HashFailed;
    ChecksumDialogState state;
    state.request = &request;
    state.RunModal({kChecksumDialogClassName, kStyle, kExStyle}, request.owner, request.instance,
                   LookupText("dialog.checksum.title"), SIZE{1, 1}, [&state] {
                       if (state.started || state.done) return;
                       state.started = true;
                       Compute(state);
                   });
    // A window that closed before the computation began has no result, so it counts as cancelled.
    return state.started ? state.result.status : ChecksumStatus::Cancelled;
}

} // namespace ztr
