// The struct view, the data inspector and their two workers, as the main window drives them.
#include "app/AppWindow.h"

#include "base/WindowMessages.h"
#include "i18n/StringTable.h"

#include <utility>

namespace ztr {

void AppWindow::CreateAnalysisPanels() {
    auto busy = [this] { return saveInProgress || IsBusy() || searchRunning; };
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
        settings.byteArrayFormat = static_cast<std::uint32_t>(options.byteArrayFormat);
        settings.endian = static_cast<std::uint32_t>(options.byteOrder);
        settings.numericBase = static_cast<std::uint32_t>(options.numericBase);
        SaveSettingsQuietly();
    };
    structHost.refreshMenuChecks = [this] { RebuildMenu(); };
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
    inspectorPanel.emplace(std::move(inspectorHost));

    // Both take the stored preferences without writing them back. Requests made now wait in the
    // workers' slots until the workers start.
    StructValueOptions stored;
    stored.byteArrayFormat = settings.byteArrayFormat == 1 ? ByteArrayFormat::Ascii : ByteArrayFormat::Hex;
    stored.byteOrder = settings.endian == 1 ? ByteOrder::Big : ByteOrder::Little;
    stored.numericBase = settings.numericBase == 1 ? NumericBase::Decimal : NumericBase::Hex;
    structDefinitions->Initialize(settings.structViewVisible, stored);
    inspectorPanel->Initialize(settings.dataInspectorVisible);
}

void AppWindow::RequestInspectorValues() {
    if (!inspectorPanel || !inspectorPanel->Visible() || inspectorPanel->Window().Window() == nullptr) return;
    InspectorRequest request;
    request.offset = hexView.Caret();
    request.encoding = currentEncoding;
    if (document.IsOpen()) {
        // Read straight into the request, which carries its own copy to the worker.
        request.bytes.resize(kInspectorRequestMaxBytes);
        request.bytes.resize(document.ReadInto(request.offset, request.bytes));
    }
    inspectorWorker.Enqueue(std::move(request), LookupText("inspector.data.value.unavailable"));
}

void AppWindow::RefreshAnalysis() {
    if (structDefinitions) structDefinitions->RequestStructEvaluation();
    RequestInspectorValues();
}

void AppWindow::PositionAnalysisPanels() {
    if (inspectorPanel) inspectorPanel->PositionInspector();
    if (structDefinitions) structDefinitions->PositionStructView();
}

LRESULT AppWindow::OnAnalysisMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Records are owned here from delivery on, so they are taken even before WM_CREATE ran.
    switch (message) {
    case WM_APP_INSPECTOR_RESULT:
        if (auto record = inspectorWorker.AcceptResult(lParam); record && inspectorPanel) {
            inspectorPanel->ApplyValues(std::move(record->data));
        }
        return 0;
    case WM_APP_STRUCT_RESULT:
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
    case WM_APP_INSPECTOR_CLOSED:
        inspectorPanel->OnInspectorClosed();
        break;
    case WM_APP_STRUCT_VIEW_CLOSED:
        structDefinitions->OnStructViewClosed();
        break;
    case WM_APP_STRUCT_CHOOSE_DEFINITION:
        structDefinitions->ChooseDefinitionFile();
        break;
    case WM_APP_STRUCT_UNLOAD_DEFINITION:
        structDefinitions->UnloadDefinition();
        break;
    case WM_APP_STRUCT_RELOAD_DEFINITION:
        structDefinitions->ReloadDefinition();
        break;
    case WM_APP_STRUCT_VIEW_OPTION:
        structDefinitions->SetStructOption(static_cast<unsigned>(wParam));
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
