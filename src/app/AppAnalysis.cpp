// The struct view, the data inspector and their two workers, as the main window drives them.
#include "app/AppWindow.h"

#include "analysis/InspectorCharacters.h"
#include "analysis/InspectorRequest.h"
#include "analysis/InspectorRows.h"
#include "analysis/InspectorTypes.h"
#include "base/StartupTrace.h"
#include "base/WindowMessages.h"
#include "i18n/StringTable.h"

#include <utility>

namespace ztr {

void AppWindow::CreateAnalysisPanels() {
    auto busy = [this] { return !activity.Allows(Permit::SideWindows); };
    auto theme = [this] {
        return hexView.Window() != nullptr ? hexView.CurrentTheme() : ThemeFromIndex(settings.theme);
    };

    StructDefinitionHost structHost;
    structHost.mainWindow = mainWindow.Get();
    structHost.instance = instance;
    structHost.isBusy = busy;
    structHost.openDocument = [this]() -> const IReadOnlyDocument* { return document.IsOpen() ? &document : nullptr; };
    structHost.caretOffset = [this] { return hexView.Caret(); };
    structHost.selectBytes = [this](std::uint64_t first, std::uint64_t last) { hexView.SelectRange(first, last); };
    structHost.selection = [this]() -> std::optional<std::pair<std::uint64_t, std::uint64_t>> {
        if (!hexView.HasSelection()) return std::nullopt;
        return std::pair{hexView.SelectionFirst(), hexView.SelectionLast()};
    };
    structHost.theme = theme;
    structHost.enqueueEvaluation = [this](StructEvalRequest request) { structWorker.Enqueue(std::move(request)); };
    structHost.invalidateEvaluation = [this] { structWorker.Invalidate(); };
    structHost.visibilityChanged = [this](bool visible) {
        settings.structViewVisible = visible;
        SaveSettingsQuietly();
    };
    structHost.optionsChanged = [this](const StructValueOptions& options) {
        settings.byteArrayFormat = options.byteArrayFormat;
        settings.endian = options.byteOrder;
        settings.numericBase = options.numericBase;
        SaveSettingsQuietly();
        // The inspector's typed rows read in the same byte order.
        if (inspectorPanel) inspectorPanel->RefreshLabels();
        RequestInspectorValues();
    };
    structHost.refreshMenuChecks = [this] { RebuildMenu(); };
    structHost.arrange = [this] { ArrangeSideWindows(); };
    structDefinitions.emplace(std::move(structHost));

    DataInspectorHost inspectorHost;
    inspectorHost.mainWindow = mainWindow.Get();
    inspectorHost.instance = instance;
    inspectorHost.isBusy = busy;
    inspectorHost.theme = theme;
    inspectorHost.requestValues = [this] { RequestInspectorValues(); };
    inspectorHost.visibilityChanged = [this](bool visible) {
        settings.dataInspectorVisible = visible;
        SaveSettingsQuietly();
    };
    inspectorHost.refreshMenuChecks = [this] { RebuildMenu(); };
    inspectorHost.littleEndian = [this] { return InspectorLittleEndian(); };
    inspectorHost.edit.begin = [this](int row) { return BeginInspectorEdit(row); };
    inspectorHost.edit.commit = [this](int row, const std::wstring& text) { return CommitInspectorEdit(row, text); };
    inspectorHost.arrange = [this] { ArrangeSideWindows(); };
    inspectorPanel.emplace(std::move(inspectorHost));

    // Both take the stored preferences without writing them back. Requests made now wait in the
    // workers' slots until the workers start.
    StructValueOptions stored;
    stored.byteArrayFormat = settings.byteArrayFormat;
    stored.byteOrder = settings.endian;
    stored.numericBase = settings.numericBase;
    // Their windows follow the hex view's first frame (FinishStartup).
    structDefinitions->InitializeHidden(settings.structViewVisible, stored);
    inspectorPanel->InitializeHidden(settings.dataInspectorVisible);
}

namespace {

// A request whose answer has not come in this long is taken as lost (the worker drops what it cannot compute).
constexpr ULONGLONG kInspectorAnswerWaitMs = 500;

} // namespace

void AppWindow::ScheduleSideWindows() {
    if (!sideRefresh.posted) sideRefresh.posted = PostMessageW(mainWindow.Get(), WM_APP_SIDE_WINDOWS_DUE, 0, 0) != FALSE;
    if (sideRefresh.posted) return;
    overview.SetCaret(hexView.Caret());
    FollowViewInAnalysis();
}

// One request in flight: keys faster than the worker leave only the latest caret's request waiting.
void AppWindow::RequestInspectorValues() {
    if (!inspectorPanel || !inspectorPanel->Visible() || inspectorPanel->Window().Window() == nullptr) return;
    if (sideRefresh.inspectorInFlight && GetTickCount64() - sideRefresh.inspectorSentAt < kInspectorAnswerWaitMs) {
        sideRefresh.inspectorDue = true;
        return;
    }
    InspectorRequest request;
    request.offset = hexView.Caret();
    request.encoding = currentEncoding;
    request.littleEndian = InspectorLittleEndian();
    if (document.IsOpen()) {
        // Read straight into the request, which carries its own copy to the worker.
        request.bytes.resize(kInspectorRequestMaxBytes);
        request.bytes.resize(document.ReadInto(request.offset, request.bytes));
    }
    inspectorWorker.Enqueue(std::move(request), LoadInspectorTexts());
    sideRefresh.inspectorInFlight = true;
    sideRefresh.inspectorDue = false;
    sideRefresh.inspectorSentAt = GetTickCount64();
    ++sideRefresh.inspectorRequests;
}

void AppWindow::AcceptInspectorResult(LPARAM lParam) {
    auto record = inspectorWorker.AcceptResult(lParam);
    sideRefresh.inspectorInFlight = false;
    if (sideRefresh.inspectorDue) {
        RequestInspectorValues(); // these values are of a caret already left
        return;
    }
    if (record && inspectorPanel) inspectorPanel->ApplyValues(std::move(record->data));
}

bool AppWindow::InspectorLittleEndian() const { return settings.endian != ByteOrder::Big; }

// The value the row shows now, as the editor starts with it; empty when the bytes hold none.
std::optional<std::wstring> AppWindow::BeginInspectorEdit(int row) {
    if (!document.IsOpen() || row < 0 || static_cast<std::size_t>(row) >= kInspectorRowCount) return std::nullopt;
    std::vector<std::uint8_t> bytes(kInspectorRequestMaxBytes); // what the row was shown from
    bytes.resize(document.ReadInto(hexView.Caret(), bytes));
    if (const auto character = InspectorCharacterEditOf(static_cast<std::size_t>(row)))
        return InspectorCharacterText(*character, bytes, currentEncoding);
    const auto target = InspectorEditOf(static_cast<std::size_t>(row), InspectorLittleEndian());
    if (!target) return std::nullopt;
    const InspectorDecoded shown = DecodeInspectorType(target->type, bytes, target->littleEndian);
    return shown.status == InspectorDecodeStatus::Ok ? shown.text : std::wstring();
}

// Enter in the inspector's editor: the typed value over the bytes at the caret, in overwrite mode.
bool AppWindow::CommitInspectorEdit(int row, const std::wstring& text) {
    if (!activity.Allows(Permit::Commands) || !document.IsOpen() || row < 0) return false;
    const auto index = static_cast<std::size_t>(row);
    const auto character = InspectorCharacterEditOf(index);
    const auto target = InspectorEditOf(index, InspectorLittleEndian());
    if (!character && !target) return false;
    if (!hexView.Editable()) {
        ShowStatusMessage("status.readonly_blocked");
        return false;
    }
    const std::uint64_t caret = hexView.Caret();
    const std::uint64_t left = caret < document.Size() ? document.Size() - caret : 0;
    const InspectorEncoded encoded = character ? EncodeInspectorCharacter(*character, text, currentEncoding, left)
                                               : EncodeInspectorType(target->type, text, target->littleEndian, left);
    if (encoded.status == InspectorEncodeStatus::Invalid) {
        ShowStatusMessage("status.inspector_invalid_value");
        return false;
    }
    if (encoded.status == InspectorEncodeStatus::TooFewBytes) {
        ShowStatusMessage("status.inspector_too_few_bytes");
        return false;
    }
    return hexView.OverwriteAtCaret(encoded.bytes);
}

void AppWindow::RefreshAnalysis() {
    if (structDefinitions) structDefinitions->RequestStructEvaluation();
    RequestInspectorValues();
}

void AppWindow::FollowViewInAnalysis() {
    if (structDefinitions) structDefinitions->FollowView();
    RequestInspectorValues();
}

LRESULT AppWindow::OnAnalysisMessage(AppMessage message, WPARAM wParam, LPARAM lParam) {
    // Records are owned here from delivery on, so they are taken even before WM_CREATE ran.
    switch (message) {
    case AppMessage::InspectorResult:
        AcceptInspectorResult(lParam);
        return 0;
    case AppMessage::StructResult:
        if (lParam == 0) {
            if (structDefinitions && structWorker.IsCurrent(static_cast<std::uint64_t>(wParam))) {
                structDefinitions->ShowStructMemoryError();
            }
        } else if (auto record = structWorker.AcceptResult(lParam); record && structDefinitions) {
            structDefinitions->ApplyResult(std::move(record->data));
        }
        return 0;
    default:
        break;
    }
    if (!structDefinitions || !inspectorPanel) return 0;
    switch (message) {
    case AppMessage::InspectorClosed:
        inspectorPanel->OnInspectorClosed();
        break;
    case AppMessage::StructViewClosed:
        structDefinitions->OnStructViewClosed();
        break;
    case AppMessage::StructChooseDefinition:
        structDefinitions->ChooseDefinitionFile();
        break;
    case AppMessage::StructUnloadDefinition:
        structDefinitions->UnloadDefinition();
        break;
    case AppMessage::StructReloadDefinition:
        structDefinitions->ReloadDefinition();
        break;
    case AppMessage::StructViewOption:
        structDefinitions->SetStructOption(wParam);
        break;
    default:
        break;
    }
    return 0;
}

void AppWindow::ShutdownAnalysis() {
    // Windows first, then the workers: Stop drains the results still queued for the main window.
    if (inspectorPanel) inspectorPanel->Shutdown();
    if (structDefinitions) structDefinitions->Shutdown();
    inspectorWorker.Stop();
    structWorker.Stop();
}

} // namespace ztr
