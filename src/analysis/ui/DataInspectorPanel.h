#pragma once
// Switches the data inspector on and off, keeps it beside the main window and hands it the
// values of the inspector worker. UI thread only; the main window forwards its messages here.

#include "analysis/ui/DataInspectorWindow.h"
#include "ui/ThemeColours.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ztr {

// What the panel needs from the main window. Every callback may be left empty.
struct DataInspectorHost {
    HWND mainWindow = nullptr;
    HINSTANCE instance = nullptr;
    std::function<bool()> isBusy;
    std::function<Theme()> theme;
    // Reads the bytes at the caret and enqueues them on the inspector worker.
    std::function<void()> requestValues;
    // The stored visibility changed; the owner writes the settings file.
    std::function<void(bool visible)> visibilityChanged;
    std::function<void()> refreshMenuChecks;
    // The byte order of the typed rows (their labels name it); little-endian when left empty.
    std::function<bool()> littleEndian;
    // Editing a value in place.
    InspectorEditHandlers edit;
    // Lays out the main window and its side windows together; without it the inspector places itself.
    std::function<void()> arrange;
};

class DataInspectorPanel {
public:
    explicit DataInspectorPanel(DataInspectorHost host);
    ~DataInspectorPanel();
    DataInspectorPanel(const DataInspectorPanel&) = delete;
    DataInspectorPanel& operator=(const DataInspectorPanel&) = delete;

    // Takes the stored visibility at start-up without writing it back; shows the window if on.
    void Initialize(bool visible);
    // As Initialize, but the window waits for ShowIfVisible (start-up shows the hex view's frame first).
    void InitializeHidden(bool on);
    // Creates and places the window if it is on and not there yet.
    void ShowIfVisible();
    void SetInspectorVisible(bool on);
    // WM_APP_INSPECTOR_CLOSED.
    void OnInspectorClosed();
    void PositionInspector();
    // The values of a current inspector worker result; ignored while switched off.
    void ApplyValues(std::vector<std::wstring> values);
    void SetTheme(Theme theme);
    // After the language or the byte order changed.
    void RefreshLabels();
    // Destroys the window; call before stopping the inspector worker.
    void Shutdown();

    bool Visible() const { return visible; }
    DataInspectorWindow& Window() { return window; }
    const DataInspectorWindow& Window() const { return window; }

private:
    bool Show();
    InspectorLabels Labels() const;

    DataInspectorHost host;
    bool visible = true;
    DataInspectorWindow window;
};

} // namespace ztr
