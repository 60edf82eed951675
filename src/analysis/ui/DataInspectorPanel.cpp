/*
 * Connects the inspector window to its host: the host's callbacks supply theme, byte order, values
 * and placement, and the panel remembers whether the inspector should be visible. That wish is
 * kept apart from the window's existence, so InitializeHidden can record it and ShowIfVisible can
 * create the window later.
 */
#include "analysis/ui/DataInspectorPanel.h"

namespace ztr {

// The callbacks capture this, so the panel must stay at the same address while the window can call
// them.
DataInspectorPanel::DataInspectorPanel(DataInspectorHost h) : host(std::move(h)) {
    window.SetBusyQuery([this] { return host.isBusy && host.isBusy(); });
    window.SetEditHandlers(host.edit);
    window.SetPlacementRequest([this] { PositionInspector(); });
}

// Without a byte order callback, little endian is assumed.
InspectorLabels DataInspectorPanel::Labels() const { return LoadInspectorLabels(!host.littleEndian || host.littleEndian()); }

DataInspectorPanel::~DataInspectorPanel() { Shutdown(); }

bool DataInspectorPanel::Show() {
    const Theme theme = host.theme ? host.theme() : window.CurrentTheme();
    if (!window.Create(host.mainWindow, host.instance, Labels(), theme)) return false;
    PositionInspector();
    // Asked for last, because ApplyValues drops whatever arrives while no window exists.
    if (host.requestValues) host.requestValues();
    return true;
}

void DataInspectorPanel::Initialize(bool on) {
    visible = on;
    if (visible) Show();
}

void DataInspectorPanel::InitializeHidden(bool on) {
    visible = on;
    if (visible) window.FitWidthBeforeCreate(Labels(), WindowDpi(host.mainWindow));
}

void DataInspectorPanel::ShowIfVisible() {
    if (visible && window.Window() == nullptr) Show();
}

void DataInspectorPanel::SetInspectorVisible(bool on) {
    // The host hears of real changes only, while the window is shown or destroyed on each call.
    if (on != visible) {
        visible = on;
        if (host.visibilityChanged) host.visibilityChanged(visible);
    }
    if (on)
        Show();
    else {
        window.Destroy();
        if (host.arrange) host.arrange(); // the windows left take the room
    }
    if (host.refreshMenuChecks) host.refreshMenuChecks();
}

void DataInspectorPanel::OnInspectorClosed() { SetInspectorVisible(false); }

void DataInspectorPanel::PositionInspector() {
    if (host.arrange)
        host.arrange();
    else
        window.PositionBeside(host.mainWindow);
}

void DataInspectorPanel::ApplyValues(std::vector<std::wstring> values) {
    if (visible && window.Window()) window.SetValues(std::move(values));
}

void DataInspectorPanel::SetTheme(Theme theme) { window.SetTheme(theme); }

void DataInspectorPanel::RefreshLabels() {
    // Passes the new labels through Create with the theme already in use; with no window there is
    // nothing to refresh, as Show loads the labels itself.
    if (window.Window()) window.Create(host.mainWindow, host.instance, Labels(), window.CurrentTheme());
}

void DataInspectorPanel::Shutdown() { window.Destroy(); }

} // namespace ztr
