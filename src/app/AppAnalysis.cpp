// The struct view, the data inspector and their two workers, as the main window drives them.
#include "app/AppWindow.h"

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
    stored.byteArrayFormat = settings.byteArrayFormat;
    stored.byteOrder = settings.endian;
    stored.numericBase = settings.numericBase;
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

LRESULT AppWindow::OnAnalysisMessage(AppMessage message, WPARAM wParam, LPARAM lParam) {
    // Records are owned here from delivery on, so they are taken even before WM_CREATE ran.
    switch (message) {
    case AppMessage::InspectorResult:
        if (auto record = inspectorWorker.AcceptResult(lParam); record && inspectorPanel) {
            inspectorPanel->ApplyValues(std::move(record->data));
        }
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
