// The menu bar, the edit context menu and the state changes the menus offer.
#include "app/AppWindow.h"

#include "app/Menus.h"
#include "app/StatusBar.h"
#include "i18n/StringTable.h"
#include "settings/SettingsStartup.h"

#include <utility>
#include <vector>

namespace ztr {

void AppWindow::SaveSettingsQuietly() {
    settings.appVersion = kAppVersion;
    const std::vector<std::wstring> recent = settings.recentFiles;
    SettingsNotice notice = SettingsNotice::None;
    const bool saved = SaveSettingsChanges(settings, settingsBaseline, settingsPath, &notice);
    if (notice == SettingsNotice::KeptBadCopy) ShowStatusMessage("status.settings_kept_bad");
    if (saved) {
        settingsFailureShown = false;
        // Files that other instances opened meanwhile belong in this menu too.
        if (settings.recentFiles != recent) RebuildMenu();
    } else if (!std::exchange(settingsFailureShown, true)) {
        ShowStatusMessage("status.settings_save_failed");
    }
}

void AppWindow::RebuildMenu() {
    if (!mainWindow || menuBatched) return;
    MenuState state;
    state.recentFiles = &settings.recentFiles;
    state.favorites = &settings.encodingFavorites;
    state.language = StringTableLanguage();
    state.systemLanguageTag = EffectiveLanguage();
    UniqueMenu bar = BuildMenuBar(commands, state);
    if (!bar) return; // the old menu stays

    // Swapped in one step: taking the old bar off first would resize the client area twice.
    HWND window = mainWindow.Get();
    if (!SetMenu(window, bar.Get())) return;
    menuBar = std::move(bar); // the old bar is detached now and destroyed here
    // A window not yet shown draws its bar when it is (this costs milliseconds at start-up).
    if (IsWindowVisible(window)) DrawMenuBar(window);
}

void AppWindow::RefreshMenuBarStates() {
    if (menuBar) RefreshMenuStates(menuBar.Get(), commands);
}

void AppWindow::ShowEditContextMenu(POINT screenPoint) {
    if (!activity.Allows(Permit::Commands)) return;
    UniqueMenu popup = BuildEditContextMenu(commands);
    if (!popup) return;
    const UINT chosen = static_cast<UINT>(TrackPopupMenuEx(popup.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                           screenPoint.x, screenPoint.y, mainWindow.Get(), nullptr));
    if (chosen != 0 && activity.Allows(Permit::Commands)) commands.Execute(chosen);
    FocusView();
}

void AppWindow::SetEncoding(EncodingId id) {
    currentEncoding = id;
    if (hexView.Encoding() != id) hexView.SetEncoding(id); // repaints the view
    settings.encoding = id;
    SaveSettingsQuietly();
    RebuildMenu();
    UpdateStatus();
    RequestInspectorValues(); // its text rows decode in this encoding
    compare.ApplyLook();
}

void AppWindow::SetTheme(Theme theme) {
    if (hexView.CurrentTheme() != theme) hexView.SetTheme(theme);
    settings.theme = ThemeIndex(theme);
    SaveSettingsQuietly();
    SetStatusBarBackground(statusBar, theme);
    if (inspectorPanel) inspectorPanel->SetTheme(theme);
    overview.SetTheme(theme);
    compare.ApplyLook();
    ThemeSideLists(theme);
    if (structDefinitions) structDefinitions->SetTheme(theme); // also re-evaluates
    RebuildMenu();
    UpdateStatus();
}

void AppWindow::SetLanguage(const std::wstring& tag) {
    SetStringTableLanguage(tag);
    settings.language = StringTableLanguage();
    SaveSettingsQuietly();
    RebuildMenu();
    UpdateTitle();
    UpdateStatus();
    if (structDefinitions) structDefinitions->RefreshLabels(); // also re-evaluates
    if (inspectorPanel) inspectorPanel->RefreshLabels();
    editHistory.Relabel();
    overview.RefreshLabels();
    strings.Relabel();
    compare.Relabel();
    RequestInspectorValues();
    ReportLanguageFileProblem();
}

void AppWindow::ReportLanguageFileProblem() {
    const std::wstring file = TakeLanguageFileProblem();
    if (file.empty()) return;
    ShowStatusMessage("status.language_file_bad");
    transientMessage += L" " + file;
    UpdateStatus();
}

} // namespace ztr
