/*
 * Ties together the loaded definition, the struct view window and the evaluation requests given to
 * the host. A load runs on a worker thread and its result replaces the pattern only when complete;
 * then a placeholder is shown, a request is built at the current base, and the rows return through
 * ApplyResult. The last request is remembered so that FollowView can skip an equal one, and a
 * chosen field pins the base while its selection stands. Loading dispatches window messages, so
 * methods here can be entered again meanwhile; those that would change the definition or options
 * test the loading flag first.
 */
#include "structpattern/ui/StructDefinitionController.h"

#include "i18n/StringTable.h"
#include "structpattern/StructPatternLoader.h"
#include "structpattern/ui/DefinitionFileDialog.h"
#include "ui/SideWindowPlacement.h"

#include "base/UniqueHandle.h"

#include <algorithm>
#include <new>
#include <optional>
#include <thread>

namespace ztr {

std::wstring DefinitionFileName(const std::wstring& path) {
    // Either kind of slash separates, and a path that ends in one gives an empty name.
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool ApplyStructOption(StructValueOptions& o, WPARAM code) {
    const std::optional<StructViewOption> option = DecodeStructViewOption(code);
    // An unknown code is refused before anything is written, so the options are unchanged when
    // this returns false.
    if (!option) return false;
    switch (*option) {
    case StructViewOption::BytesAsHex: o.byteArrayFormat = ByteArrayFormat::Hex; break;
    case StructViewOption::BytesAsText: o.byteArrayFormat = ByteArrayFormat::Ascii; break;
    case StructViewOption::LittleEndian: o.byteOrder = ByteOrder::Little; break;
    case StructViewOption::BigEndian: o.byteOrder = ByteOrder::Big; break;
    case StructViewOption::HexNumbers: o.numericBase = NumericBase::Hex; break;
    case StructViewOption::DecimalNumbers: o.numericBase = NumericBase::Decimal; break;
    }
    return true;
}

// The handlers capture this, which stays valid because the controller cannot be copied or moved
// and owns the view that holds them.
StructDefinitionController::StructDefinitionController(StructDefinitionHost h) : host(std::move(h)) {
    view.SetBusyQuery([this] { return IsBusy(); });
    view.SetCancelHandler([this] { CancelLoading(); });
    view.SetRowChosenHandler([this](int row) { ChooseRow(row); });
}

StructDefinitionController::~StructDefinitionController() { Shutdown(); }

void StructDefinitionController::Initialize(bool on, const StructValueOptions& stored) {
    InitializeHidden(on, stored);
    ShowIfVisible();
}

void StructDefinitionController::InitializeHidden(bool on, const StructValueOptions& stored) {
    options = stored;
    view.SetOptions(options.byteArrayFormat, options.byteOrder, options.numericBase);
    visible = on;
}

void StructDefinitionController::ShowIfVisible() {
    // The order matters: EnsureWindow creates the window, so it comes last and runs only when the
    // view is on and has none yet.
    if (!visible || view.Window() || !EnsureWindow()) return;
    ShowStructPlaceholder();
    PositionStructView();
    RequestStructEvaluation();
}

bool StructDefinitionController::EnsureWindow() {
    if (view.Window()) return true;
    // After Shutdown no window may be created again, not even for a result that arrives late
    // through ApplyResult.
    if (shutDown) return false;
    view.SetOptions(options.byteArrayFormat, options.byteOrder, options.numericBase);
    const Theme theme = host.theme ? host.theme() : view.CurrentTheme();
    view.SetResizedCallback([this] { PositionStructView(); });
    return view.Create(host.mainWindow, host.instance, LoadStructViewLabels(), theme);
}

void StructDefinitionController::SetStructViewVisible(bool on) {
    sent.reset();
    // The owner is told only of a real change. The rest also runs when the state is the same, so
    // showing a visible view again refreshes its labels and rows.
    if (on != visible) {
        visible = on;
        if (host.visibilityChanged) host.visibilityChanged(visible);
    }
    if (on) {
        if (EnsureWindow()) {
            view.SetLabels(LoadStructViewLabels());
            // A view opened in the middle of a load has to show that load. The placeholder and
            // evaluation calls below then leave it alone, because ReadyToEvaluate is false while
            // loading.
            if (loading) view.ShowLoading(loadingName);
            ShowStructPlaceholder();
            PositionStructView();
            RequestStructEvaluation();
        }
    } else {
        view.Destroy();
        if (host.arrange) host.arrange(); // the windows left take the room
    }
    if (host.refreshMenuChecks) host.refreshMenuChecks();
}

void StructDefinitionController::OnStructViewClosed() { SetStructViewVisible(false); }

bool StructDefinitionController::ViewHasFocus() const {
    HWND w = view.Window();
    if (!w) return false;
    HWND focus = GetFocus();
    // The focus may be on a child control of the view, so comparing with the window itself is not
    // enough.
    return GetForegroundWindow() == w || focus == w || (focus && IsChild(w, focus));
}

void StructDefinitionController::RestoreFocus() {
    HWND w = view.Window();
    if (!w) return;
    SetActiveWindow(w);
    SetForegroundWindow(w);
    SetFocus(w);
}

void StructDefinitionController::ChooseDefinitionFile() {
    // A request posted before a save or search began may be dispatched by its message pump.
    if (IsBusy() || loading) return;
    // Read before the dialog opens, because the dialog takes the focus. The same answer picks the
    // dialog's owner and decides whether the focus goes back to the view after the load.
    const bool hadFocus = ViewHasFocus();
    HWND owner = hadFocus ? view.Window() : host.mainWindow;
    std::wstring path;
    const bool chosen = host.chooseFile ? host.chooseFile(owner, path) : ShowDefinitionOpenDialog(owner, path);
    if (!chosen) return;
    LoadDefinition(path);
    if (hadFocus) RestoreFocus();
}

StructDefinitionController::LoadOutcome
StructDefinitionController::LoadOnWorker(const std::wstring& path, StructPatternFile& out, std::wstring& error) {
    // A manual-reset event stays set, so a load that ends before the first wait below is still
    // noticed. The worker writes out, error and outcome by reference; this thread reads outcome
    // only after the join, which makes a lock unnecessary.
    UniqueHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // Without an event there is nothing to wait on, so the file is loaded on this thread; no
    // messages are dispatched and the load cannot be cancelled.
    if (!done) return LoadStructPatternFile(path, out, error) ? LoadOutcome::Loaded : LoadOutcome::Failed;
    // A stop request cannot be withdrawn, so each load needs a new source; the old one would
    // cancel this load at once if the previous load had been cancelled.
    loadStop = std::stop_source();
    // Set before any message is dispatched, so that a choose, reload or unload request arriving
    // during the load is ignored.
    loading = true;
    loadingName = DefinitionFileName(path);
    if (visible && EnsureWindow()) view.ShowLoading(loadingName);
    LoadOutcome outcome = LoadOutcome::Failed;
    std::jthread worker([&, token = loadStop.get_token(), signal = done.Get()] {
        // An exception that leaves a thread function ends the process, so running out of memory is
        // turned into an outcome here.
        try {
            outcome = LoadStructPatternFile(path, out, error, token) ? LoadOutcome::Loaded : LoadOutcome::Failed;
        } catch (const std::bad_alloc&) {
            outcome = LoadOutcome::OutOfMemory;
        }
        SetEvent(signal);
    });
    // The window stays alive meanwhile; a WM_QUIT is passed on to the main loop and ends the load.
    const HANDLE waits[] = {done.Get()};
    // Empties the message queue, then waits. WAIT_OBJECT_0 means the event is set and the loop
    // ends; WAIT_OBJECT_0 + 1 means new messages, so the loop goes round again.
    for (bool quit = false; !quit;) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // PeekMessageW has removed the WM_QUIT, so it is posted again for the main loop.
                // The pump must then stop at once, or it would fetch the same message over and
                // over.
                PostQuitMessage(static_cast<int>(message.wParam));
                loadStop.request_stop();
                quit = true;
                break;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Sleeps until the load ends or new messages arrive.
        if (!quit && MsgWaitForMultipleObjects(1, waits, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0) break;
    }
    // After a WM_QUIT this waits until the loader has reacted to the stop request. The locals the
    // worker refers to must not go away before it ends.
    worker.join();
    loading = false;
    // A load that finished in spite of a late cancel still counts as loaded. A failure after a
    // cancel is reported as the cancel, so the user sees no error for a load they gave up.
    if (outcome != LoadOutcome::Loaded && loadStop.stop_requested()) outcome = LoadOutcome::Canceled;
    return outcome;
}

void StructDefinitionController::CancelLoading() {
    // This only asks; LoadOnWorker goes on dispatching messages until the loader has really ended.
    if (loading) loadStop.request_stop();
}

bool StructDefinitionController::LoadDefinition(const std::wstring& path) {
    if (path.empty() || loading) return false;
    sent.reset(); // whatever comes of it, the view shows something else meanwhile
    std::wstring error;
    std::shared_ptr<StructPatternFile> fresh;
    LoadOutcome outcome = LoadOutcome::OutOfMemory;
    try {
        // The file is read into a new object, so the present pattern stays usable until the
        // outcome is known and a cancelled load can return to it.
        fresh = std::make_shared<StructPatternFile>();
        outcome = LoadOnWorker(path, *fresh, error);
    } catch (const std::bad_alloc&) {
        outcome = LoadOutcome::OutOfMemory;
    }
    switch (outcome) {
    case LoadOutcome::Loaded:
        definitionPath = path;
        definitionName = DefinitionFileName(path);
        // The shared pointer is replaced and the old object is not altered, so whoever still holds
        // the former definition keeps it whole.
        pattern = std::move(fresh);
        chosen.reset(); // a new definition is laid at the caret
        ShowStructPlaceholder();
        RequestStructEvaluation();
        return true;
    case LoadOutcome::Canceled:
        // Back to what was shown before.
        if (pattern) {
            ShowStructPlaceholder();
            RequestStructEvaluation();
        } else if (visible && EnsureWindow()) {
            view.ShowEmpty(view.Labels().emptyMessage);
        }
        return false;
    case LoadOutcome::OutOfMemory:
        // Both the partial result and the old definition are released before the error is shown,
        // which needs memory itself.
        fresh.reset();
        pattern.reset();
        definitionPath = path;
        definitionName = DefinitionFileName(path);
        if (host.invalidateEvaluation) host.invalidateEvaluation();
        if (visible && EnsureWindow()) ShowStructMemoryError();
        return false;
    case LoadOutcome::Failed:
        break;
    }
    // The path is kept although the load failed, so ReloadDefinition can try the same file again
    // once it has been corrected.
    definitionPath = path;
    definitionName = DefinitionFileName(path);
    pattern.reset();
    if (host.invalidateEvaluation) host.invalidateEvaluation(); // rows of the discarded definition must not come back
    if (visible && EnsureWindow()) view.ShowError(definitionName, error, std::wstring());
    return false;
}

void StructDefinitionController::ReloadDefinition() {
    if (IsBusy() || loading || definitionPath.empty()) return;
    const bool hadFocus = ViewHasFocus();
    // A copy, because LoadDefinition takes its parameter by reference and assigns definitionPath
    // itself.
    const std::wstring path = definitionPath;
    LoadDefinition(path);
    if (hadFocus) RestoreFocus();
}

void StructDefinitionController::UnloadDefinition() {
    if (IsBusy() || loading) return;
    sent.reset();
    pattern.reset();
    chosen.reset();
    // With the path gone, ReloadDefinition does nothing until another file is loaded.
    definitionPath.clear();
    definitionName.clear();
    if (host.invalidateEvaluation) host.invalidateEvaluation();
    if (visible && EnsureWindow()) view.ShowEmpty(view.Labels().emptyMessage);
}

void StructDefinitionController::SetStructOption(WPARAM code) {
    if (IsBusy() || loading) return;
    // The code is tried on a copy first. Choosing the value already in force then neither reports
    // a change to the owner nor evaluates again.
    StructValueOptions changed = options;
    if (!ApplyStructOption(changed, code)) return;
    if (changed.byteArrayFormat == options.byteArrayFormat && changed.byteOrder == options.byteOrder &&
        changed.numericBase == options.numericBase)
        return;
    options = changed;
    if (host.optionsChanged) host.optionsChanged(options);
    view.SetOptions(options.byteArrayFormat, options.byteOrder, options.numericBase);
    if (view.Window()) InvalidateRect(view.Window(), nullptr, FALSE);
    ShowStructPlaceholder();
    RequestStructEvaluation();
}

std::wstring StructDefinitionController::UnavailableText() const {
    std::wstring text = LookupText("inspector.data.value.unavailable");
    // A missing translation must not leave the value column blank.
    return text.empty() ? std::wstring(L"-") : text;
}

std::wstring StructDefinitionController::Info() const {
    return pattern ? FormatStructInfo(*pattern, view.Labels().info) : std::wstring();
}

void StructDefinitionController::Localize(StructEvalRequest& request) const {
    request.noBytesText = view.Labels().noBytes;
}

// Not const, because it forgets the chosen field once the selection differs. Example: a struct
// laid at 256 has a field at 272 to 275; choosing it moves the caret to 272, but while the
// selection is still (272, 275) the base stays 256. After any other selection the caret counts
// again, and selecting the same bytes later does not bring 256 back.
std::uint64_t StructDefinitionController::EvaluationBase() {
    const std::uint64_t caret = host.caretOffset ? host.caretOffset() : 0;
    if (!chosen) return caret;
    // Selecting the field moved the caret to it; the struct follows the caret again once the user
    // selects something else.
    const auto selection = host.selection ? host.selection() : std::nullopt;
    if (selection && *selection == chosen->selection) return chosen->base;
    chosen.reset();
    return caret;
}

void StructDefinitionController::ChooseRow(int row) {
    if (IsBusy() || loading || !pattern || !host.selectBytes) return;
    const std::vector<StructDisplayRow>& rows = view.Rows();
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return;
    const StructDisplayRow& field = rows[static_cast<std::size_t>(row)];
    const IReadOnlyDocument* document = host.openDocument ? host.openDocument() : nullptr;
    // A row without bytes has nothing to select, and last below would come out before its first
    // byte.
    if (field.byteCount == 0 || !document || !document->IsOpen()) return;
    const std::uint64_t size = document->Size();
    // This also keeps the subtraction below from wrapping. With size 100, offset 96 and count 8,
    // last becomes 96 + min(8, 4) - 1 = 99.
    if (field.byteOffset >= size) return; // the field lies wholly past the end
    // What the document holds of it.
    const std::uint64_t last = field.byteOffset + std::min(field.byteCount, size - field.byteOffset) - 1;
    // Taken before the selection is made: the hex view may report it at once.
    chosen = ChosenField{row, shownBase, {field.byteOffset, last}};
    host.selectBytes(field.byteOffset, last);
    if (host.selection) {
        if (const auto made = host.selection())
            chosen->selection = *made;
        else
            chosen.reset(); // nothing was selected (a transfer running): the struct keeps following the caret
    }
}

// False when there is nothing to evaluate: the view is hidden, or shows that no definition is loaded.
bool StructDefinitionController::ReadyToEvaluate() {
    // While a definition loads, the view keeps saying so.
    if (loading || !visible || !view.Window()) return false;
    if (!pattern) {
        view.ShowEmpty(view.Labels().emptyMessage);
        return false;
    }
    return true;
}

void StructDefinitionController::ShowStructPlaceholder() {
    sent.reset(); // the rows make way for the placeholder
    if (!ReadyToEvaluate()) return;
    try {
        const IReadOnlyDocument* document = host.openDocument ? host.openDocument() : nullptr;
        if (document && document->IsOpen()) {
            // With a document open the values come from the worker, so only the name and info are
            // shown until ApplyResult brings the rows.
            view.ShowRows(definitionName, {}, Info());
        } else {
            const std::uint64_t base = EvaluationBase();
            StructEvalRequest request = BuildStructEvalRequestWithoutData(base, pattern, UnavailableText(), options);
            Localize(request);
            // These rows are evaluated here and appear at once, so the requested and the shown
            // base are the same without waiting for ApplyResult.
            requestedBase = shownBase = base;
            view.ShowRows(definitionName, EvaluateStruct(request), Info());
        }
    } catch (const std::bad_alloc&) {
        ShowStructMemoryError();
    }
}

// Sends a request even when it equals the last one; only FollowView may skip it.
void StructDefinitionController::RequestStructEvaluation() { Evaluate(true); }

void StructDefinitionController::FollowView() { Evaluate(false); }

void StructDefinitionController::Evaluate(bool always) {
    if (!ReadyToEvaluate()) {
        // Forgotten so that the first FollowView after the view is ready again sends a request,
        // even for unchanged bytes.
        sent.reset();
        return;
    }
    try {
        const IReadOnlyDocument* document = host.openDocument ? host.openDocument() : nullptr;
        const std::uint64_t base = EvaluationBase();
        // The request copies only the bytes of the rows, so building it is cheap beside the worker's round trip.
        StructEvalRequest request = document && document->IsOpen()
                                        ? BuildStructEvalRequest(*document, base, pattern, UnavailableText(), options)
                                        : BuildStructEvalRequestWithoutData(base, pattern, UnavailableText(), options);
        Localize(request);
        // An equal request would produce the rows already shown or on their way, so only the mark
        // on the chosen row is renewed. It is left out while the rows on screen still belong to
        // another base.
        if (!always && sent && *sent == request) {
            if (chosen && shownBase == chosen->base) view.SelectRow(chosen->row);
            return;
        }
        // Stored before the request is handed over, because ApplyResult takes it as the base of
        // the rows that arrive.
        requestedBase = base;
        // A copy is kept for the next comparison, since the request itself is moved to the host.
        sent = request;
        ++requestsSent;
        if (host.enqueueEvaluation) host.enqueueEvaluation(std::move(request));
    } catch (const std::bad_alloc&) {
        sent.reset();
        // Otherwise the result of an earlier request could still arrive and replace the error
        // message.
        if (host.invalidateEvaluation) host.invalidateEvaluation();
        ShowStructMemoryError();
    }
}

void StructDefinitionController::ShowStructMemoryError() {
    // With no remembered request the next FollowView tries again, even if nothing has changed.
    sent.reset();
    if (view.Window()) view.ShowError(definitionName, LookupText("structview.memory_error"), std::wstring());
}

void StructDefinitionController::PositionStructView() {
    if (!host.mainWindow || !view.Window()) return;
    // The host's common layout takes precedence; the view is placed beside the main window here
    // only when there is none.
    if (host.arrange) {
        host.arrange();
        return;
    }
    RECT mainRect{};
    if (!GetWindowRect(host.mainWindow, &mainRect)) return;
    PlacePanel(host.mainWindow, view.Window(),
               PanelRectBeside(mainRect, MonitorWorkArea(host.mainWindow), view.WindowWidth(), PanelSide::Left));
}

void StructDefinitionController::ApplyResult(std::vector<StructDisplayRow> rows) {
    // Rows that arrive during a load are dropped so that the loading message stays. LoadDefinition
    // asks for new ones after a successful load, and after a cancelled one if a definition is
    // still there.
    if (loading || !visible || !EnsureWindow()) return;
    if (!pattern) {
        sent.reset();
        view.ShowEmpty(view.Labels().emptyMessage);
        return;
    }
    shownBase = requestedBase; // only the latest request's result arrives here
    view.ShowRows(definitionName, std::move(rows), Info());
    // A placeholder in between (new options, a new language) took the selection away.
    if (chosen && shownBase == chosen->base) view.SelectRow(chosen->row);
    PositionStructView();
}

void StructDefinitionController::SetTheme(Theme theme) {
    view.SetTheme(theme);
    RequestStructEvaluation();
}

void StructDefinitionController::RefreshLabels() {
    // Nothing is lost without a window, because EnsureWindow fetches the labels anew when it
    // creates one.
    if (!view.Window()) return;
    view.SetLabels(LoadStructViewLabels());
    ShowStructPlaceholder();
    RequestStructEvaluation();
}

void StructDefinitionController::Shutdown() {
    // Set first, so that nothing called from here on can create the window again. The destructor
    // calls Shutdown too, so it may run twice.
    shutDown = true;
    CancelLoading();
    view.Destroy();
}

} // namespace ztr
