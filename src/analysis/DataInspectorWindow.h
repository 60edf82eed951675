#pragma once
// The data inspector: a tool window beside the main window listing the twelve inspector rows,
// composed in memory from cached text sprites and presented with GDI. It shows the values it is given.

#include "analysis/DataInspectorLayout.h"
#include "ui/ThemeColours.h"
#include "ui/FrameBuffer.h"
#include "ui/SideWindowPlacement.h"
#include "ui/TextRasterizer.h"
#include "ui/WindowBase.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ztr {

inline constexpr wchar_t kDataInspectorClassName[] = L"Zantor.DataInspectorWindow";

struct InspectorLabels {
    std::wstring title;
    std::wstring nameColumn;
    std::wstring valueColumn;
    std::vector<std::wstring> rows; // twelve, in row order
};

// The labels in the current language.
InspectorLabels LoadInspectorLabels();

class DataInspectorWindow : public WindowBase<DataInspectorWindow> {
public:
    DataInspectorWindow() = default;
    ~DataInspectorWindow();

    // Creates the window (hidden); when it exists already, takes the labels and theme only.
    bool Create(HWND owner, HINSTANCE instance, const InspectorLabels& newLabels, Theme newTheme);
    // Destroys the window and its drawing resources; widths and selection are kept.
    void Destroy();

    void SetValues(std::vector<std::wstring> newValues);
    void SetTheme(Theme newTheme);
    // Next to the main window's right edge; hidden while the main window is minimized.
    void PositionBeside(HWND mainWindow);
    // Puts the selected value on the clipboard; false without a selection.
    bool CopySelection() const;

    // While the query answers true (a clipboard transfer, save or search is pumping messages),
    // copying does nothing.
    void SetBusyQuery(std::function<bool()> query) { busyQuery = std::move(query); }
    // Asked when the window grew to fit its labels or the user sized it; without it the window goes beside
    // its owner by itself.
    void SetPlacementRequest(std::function<void()> request) { placementRequest = std::move(request); }

    // The texts the next paint draws, with their rectangles in DIPs.
    std::vector<InspectorDrawnText> DrawnTexts() const;
    float EffectiveLabelColumn() const;
    float ClientWidthDips() const;

    const std::vector<std::wstring>& Values() const { return values; }
    const InspectorLabels& Labels() const { return labels; }
    int SelectedRow() const { return selectedRow; }
    float LabelColumnWidth() const { return labelColumnWidth; }
    // The label column its longest label needs in the current language and DPI, in DIPs.
    float FittedLabelColumn() const { return fittedLabelColumn; }
    // The remembered outer width in pixels of the current DPI.
    int WindowWidth() const;
    Theme CurrentTheme() const { return theme; }
    // How many paints composed and presented a frame (tests check that drawing ran).
    int CompletedPaints() const { return completedPaints; }
    // The picture the last paint presented; empty before the first paint and after Destroy.
    const FrameBuffer& Frame() const;
    // How many rasterised texts are kept for the next paints.
    std::size_t CachedTexts() const { return text ? text->CachedCount() : 0; }

private:
    friend class WindowBase<DataInspectorWindow>;
    void OnPaint(HDC dc, const RECT& area);
    void OnSize(UINT kind, int width, int height);
    void OnMinMaxInfo(MINMAXINFO& info) const;
    void OnDpiChanged(UINT newDpi);
    bool OnSetCursor(HWND over, UINT hitTest);
    void OnLeftDown(POINT point, UINT keys, bool doubleClick);
    void OnMouseMove(POINT point);
    void OnLeftUp(POINT point);
    void OnCaptureChanged() { dragging = false; }
    void OnKey(UINT key, LPARAM);
    void OnCopy() { CopySelection(); }
    void OnClose();
    void OnExitSizeMove() { RequestPlacement(); }
    void RequestPlacement();
    void OnNcDestroy() { ReleaseDeviceResources(); }

    void ReleaseDeviceResources();
    bool Compose();
    float LineHeight(const std::wstring& text);
    int Px(float dips) const;
    PixelRect PxRect(float left, float top, float right, float bottom) const;
    float ToDips(int pixels) const;
    bool EnsureTextStyle();
    void GrowToFitLabels();
    void MeasureLabels();

    HWND ownerWindow = nullptr;
    HINSTANCE instance = nullptr;
    Theme theme = Theme::CoolSlate;
    InspectorLabels labels;
    std::vector<std::wstring> values;
    RememberedWidth windowWidth{520, 96};
    int selectedRow = -1;
    float labelColumnWidth = kInspectorMinLabelColumn;
    bool labelColumnDragged = false; // the user's width holds over the fitted one
    float fittedLabelColumn = kInspectorMinLabelColumn;
    float fittedValueColumn = kInspectorMinValueColumn;
    bool dragging = false;
    int completedPaints = 0;
    std::function<bool()> busyQuery;
    std::function<void()> placementRequest;

    std::optional<FrameBuffer> frame;
    std::optional<TextRasterizer> text;
    std::unordered_map<std::wstring, float> lineHeights; // layout height in DIPs per drawn text
};

} // namespace ztr
