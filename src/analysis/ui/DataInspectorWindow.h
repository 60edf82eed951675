#pragma once
// The data inspector: a tool window beside the main window listing the inspector rows, composed in
// memory from cached text sprites and presented with GDI. It shows the values it is given and edits
// one of them in place through the handlers its owner sets.

#include "analysis/ui/DataInspectorLayout.h"
#include "analysis/InspectorValues.h"
#include "base/GdiObjects.h"
#include "ui/ThemeColours.h"
#include "ui/ThemedControls.h"
#include "ui/FrameBuffer.h"
#include "ui/SideWindowPlacement.h"
#include "ui/TextRasterizer.h"
#include "ui/WindowBase.h"

#include <windows.h>

#include <functional>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ztr {

inline constexpr wchar_t kDataInspectorClassName[] = L"Zantor.DataInspectorWindow";

struct InspectorLabels {
    std::wstring title;
    std::wstring nameColumn;
    std::wstring valueColumn;
    std::vector<std::wstring> rows; // in row order
    bool littleEndian = true;       // the order the typed rows are named in
    std::wstring littleEndianItem, bigEndianItem; // the context menu that chooses it
};

// The labels in the current language, the typed rows named in the given byte order.
InspectorLabels LoadInspectorLabels(bool littleEndian = true);

// What rows without a value say, in the current language.
InspectorTexts LoadInspectorTexts();

// How the owner takes part in editing a value in place.
struct InspectorEditHandlers {
    // The text an edit of the row starts with; nothing when it cannot be edited (the handler says why).
    std::function<std::optional<std::wstring>(int row)> begin;
    // Writes the typed value; false keeps the editor open (the handler said why).
    std::function<bool(int row, const std::wstring& text)> commit;
};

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

    void SetEditHandlers(InspectorEditHandlers handlers) { editHandlers = std::move(handlers); }
    // Opens the editor over the row's value (Enter, F2, a double-click); false when it cannot.
    bool BeginEdit(int row);
    // Enter in the editor: hands the text to the owner; true when it was written and the editor closed.
    bool CommitEdit();
    // Escape: closes the editor and writes nothing.
    void CancelEdit();
    int EditingRow() const { return editRow; }
    HWND EditControl() const { return editControl; }

    // The row shown first under the header; rows scroll when the window is shorter than the list.
    int FirstRow() const { return firstRow; }
    void ScrollToRow(int row);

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
    // Before the window exists: widens WindowWidth to what these labels need, as Create would, so that a layout
    // made before Create keeps the place the window takes.
    void FitWidthBeforeCreate(const InspectorLabels& labels, UINT ownerDpi);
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
    void OnMouseWheel(int delta, UINT keys);
    void OnContextMenu(POINT screen);
    void OnScroll(int bar, WPARAM request);
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCopy() { CopySelection(); }
    void OnClose();
    void OnExitSizeMove() { RequestPlacement(); }
    void RequestPlacement();
    void OnNcDestroy() {
        editControl = nullptr;
        editRow = -1;
        ReleaseDeviceResources();
    }
    static LRESULT CALLBACK EditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                          DWORD_PTR data);

    void ReleaseDeviceResources();
    bool Compose();
    float LineHeight(const std::wstring& text);
    static bool IsPlainAscii(std::wstring_view text);
    void DrawGlyphRun(FrameBuffer& frame, std::wstring_view text, float left, float top, PixelColor ink,
                      const PixelRect& clip);
    int Px(float dips) const;
    PixelRect PxRect(float left, float top, float right, float bottom) const;
    float ToDips(int pixels) const;
    bool EnsureTextStyle();
    void GrowToFitLabels();
    void MeasureLabels();
    // False when a text cannot be measured (then the columns keep what they had).
    bool FitColumns(const std::function<std::optional<float>(const std::wstring&)>& width);
    void SelectRow(int row);
    void UpdateScrollBar();
    void PlaceEditor();
    void InvalidateRow(int row);
    void CloseEditor();
    float ClientHeightDips() const;

    HWND ownerWindow = nullptr;
    HINSTANCE instance = nullptr;
    Theme theme = Theme::CoolSlate;
    ThemedControls themed;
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
    int firstRow = 0;
    InspectorEditHandlers editHandlers;
    HWND editControl = nullptr; // a child of the window, destroyed with it
    int editRow = -1;
    unsigned editGeneration = 0; // tells a late focus loss from the editor opened after it
    UniqueFont editFont;
    std::function<void()> placementRequest;

    std::optional<FrameBuffer> frame;
    std::optional<TextRasterizer> text;
    std::unordered_map<std::wstring, float> lineHeights; // layout height in DIPs per drawn text
    std::array<float, 128> glyphAdvances{};              // DIPs per ASCII character, -1 until measured
    UINT glyphAdvanceDpi = 0;
};

} // namespace ztr
