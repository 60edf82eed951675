#pragma once
// The struct view: a tool window beside the main window that lists the evaluated entry struct.
// It only shows what it is given; every request about the definition is posted to the owner.

#include "structpattern/StructEvaluator.h"
#include "ui/ThemeColours.h"
#include "ui/ThemedControls.h"
#include "structpattern/StructValueOptions.h"
#include "base/GdiObjects.h"
#include "structpattern/ui/StructViewLayout.h"
#include "ui/SideWindowPlacement.h"
#include "ui/WindowBase.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ztr {

inline constexpr wchar_t kStructViewClassName[] = L"Zantor.StructViewWindow";

inline constexpr int kStructOpenButtonId = 4101;
inline constexpr int kStructInfoButtonId = 4102;
inline constexpr int kStructCloseButtonId = 4103;
inline constexpr int kStructReloadButtonId = 4104;
inline constexpr int kStructCancelButtonId = 4105;

struct StructViewLabels {
    std::wstring title;
    std::wstring definitionCaption;
    std::wstring nameColumn, sizeColumn, offsetColumn, valueColumn;
    std::wstring emptyMessage;
    std::wstring openButton, reloadButton, closeButton, infoButton, cancelButton;
    std::wstring loadingMessage;
    std::wstring errorPrefix;
    std::wstring byteArrayMenu, byteArrayHex, byteArrayAscii;
    std::wstring endianMenu, endianLittle, endianBig;
    std::wstring numericBaseMenu, numericBaseHex, numericBaseDec;
    StructInfoLabels info;
    std::wstring noBytes; // the value of an empty array
};

// The labels in the current language.
StructViewLabels LoadStructViewLabels();

// The value-format popup: three submenus of two items numbered 1..6, the current choice checked.
HMENU CreateStructValueFormatMenu(const StructViewLabels& labels, const StructValueOptions& options);

class StructViewWindow : public WindowBase<StructViewWindow> {
public:
    StructViewWindow() = default;
    ~StructViewWindow();

    // Creates the window (hidden) owned by owner; true when it exists afterwards.
    bool Create(HWND owner, HINSTANCE instance, const StructViewLabels& labels, Theme theme);
    // Destroys the window and its fonts; widths, options and the info toggle are kept.
    void Destroy();

    void SetLabels(const StructViewLabels& newLabels);
    void ShowEmpty(const std::wstring& emptyMessage);
    void ShowError(const std::wstring& name, const std::wstring& errorMessage, const std::wstring& info);
    void ShowRows(const std::wstring& name, std::vector<StructDisplayRow> newRows, const std::wstring& info);
    // "Loading…" with a Cancel button, while a definition loads; the other buttons do nothing meanwhile.
    void ShowLoading(const std::wstring& name);
    void SetOptions(ByteArrayFormat byteArrayFormat, ByteOrder byteOrder, NumericBase numericBase);
    void SetTheme(Theme newTheme);
    // Selects a row (or none with -1) and scrolls it into view, as the owner restores it; not a choice.
    void SelectRow(int row);

    std::wstring CopyAsText() const;
    bool CopyToClipboard() const;

    // While the query answers true (a save, clipboard transfer or search is pumping messages),
    // the buttons, F5 and the value-format menu do nothing.
    void SetBusyQuery(std::function<bool()> query) { busyQuery = std::move(query); }
    // Called at once (not posted) when the Cancel button of the loading state is pressed.
    void SetCancelHandler(std::function<void()> handler) { cancelHandler = std::move(handler); }
    // Called at once when the user chooses a row (a click, Up, Down or Enter), with its index; never
    // for a selection that new rows bring.
    void SetRowChosenHandler(std::function<void(int row)> handler) { rowChosenHandler = std::move(handler); }

    StructViewState State() const { return state; }
    const std::wstring& DefinitionName() const { return definitionName; }
    const std::wstring& Message() const { return message; }
    const std::wstring& InfoText() const { return infoText; }
    const std::vector<StructDisplayRow>& Rows() const { return rows; }
    const StructViewLabels& Labels() const { return labels; }
    StructValueOptions Options() const { return options; }
    int SelectedRow() const { return selectedRow; }
    int ScrollX() const { return scrollX; }
    int ScrollY() const { return scrollY; }
    int ContentWidth() const { return contentWidth; }
    int ContentHeight() const { return contentHeight; }
    int InfoHeight() const { return infoHeight; }
    const StructColumnWidths& ColumnWidths() const { return columnWidths; }
    // The remembered outer width in pixels of the current DPI.
    int WindowWidth() const;
    const StructMetrics& Metrics() const { return metrics; }
    // Called when the user has finished sizing the window.
    void SetResizedCallback(std::function<void()> callback) { resized = std::move(callback); }
    bool InfoVisible() const { return infoVisible; }
    Theme CurrentTheme() const { return theme; }

    // What the last compose of the kept picture drew: all of it, or this many rows.
    struct ComposeReport {
        bool whole = false;
        int rows = 0;
    };
    ComposeReport LastCompose() const { return lastCompose; }
    // The kept picture brought up to date and copied into dc, and the whole picture drawn afresh into dc,
    // both of the client's size (for comparing the two).
    bool PaintRetainedInto(HDC dc);
    void PaintWholeInto(HDC dc);

private:
    friend class WindowBase<StructViewWindow>;
    // Window, sizing and state (StructViewWindow.cpp)
    static LRESULT CALLBACK EditProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                          DWORD_PTR data);
    bool OnCreate();
    void OnNcDestroy();
    void OnSize(UINT kind, int width, int height);
    void OnMinMaxInfo(MINMAXINFO& info) const;
    void OnDpiChanged(UINT newDpi);
    void AfterDpiChanged() { Layout(); }
    LRESULT OnControlColour(HDC dc, HWND) const { return ControlOnWindowBackground(dc); }
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        return themed.Filter(message, wParam, lParam);
    }
    bool OnCommand(UINT id, UINT code, HWND) { return code == BN_CLICKED && OnButton(static_cast<int>(id)); }
    void OnCaptureChanged() { dragging = false; }
    void OnCopy() { CopyToClipboard(); }
    void OnClose();
    void OnExitSizeMove() {
        if (resized) resized();
    }

    bool IsBusy() const { return busyQuery && busyQuery(); }
    void PostToOwner(UINT msg, WPARAM wParam = 0) const;
    void CreateChildren();
    void CreateFonts();
    void ApplyFonts();
    void UpdateButtons();
    void Layout();
    int MeasureInfoHeight(int clientWidth) const;
    void UpdateScrollBars();
    void ScrollTo(int x, int y);
    void EnsureColumnMinimums();
    void SetSelection(int row);
    // The user's choice: selected and handed to the owner's handler.
    void ChooseRow(int row);
    void ScrollRowIntoView(int row);
    // Metrics and fonts for the window's DPI; column widths and scroll offsets follow it.
    void ApplyDpi();
    std::array<int, 4> ButtonLabelWidths() const;
    int VisibleTableHeight() const;
    void InvalidateTable();

    // Painting (StructViewWindowPaint.cpp)
    void OnPaint(HDC target, const RECT& area);
    void Draw(HDC dc, int w, int h);
    void DrawTable(HDC dc, int w, int h, const PanelPalette& palette);
    // One row; alone: over an earlier picture, so its background and dividers are drawn first.
    void DrawRow(HDC dc, int row, int w, const PanelPalette& palette);
    void DrawRowAlone(HDC dc, int row, int w, int h, const PanelPalette& palette);
    // Brings the kept picture up to the window's state; the areas it drew, empty when nothing changed.
    std::vector<RECT> ComposeRetained(HDC reference, int w, int h);
    // After new values: the changed rows composed now and only they invalidated.
    void InvalidateChangedRows();
    // Everything but the rows' texts and the selection that the picture depends on.
    std::wstring PictureKey(int w, int h) const;
    std::pair<int, int> VisibleRowRange(int h) const;

    // Input (StructViewWindowInput.cpp); OnButton and OnSetCursor answer whether they took the message.
    void OpenValueFormatMenu();
    bool OnButton(int id);
    void OnLeftDown(POINT point, UINT keys, bool doubleClick);
    void OnMouseMove(POINT point);
    void OnLeftUp(POINT point);
    bool OnSetCursor(HWND over, UINT hitTest);
    void OnMouseWheel(int delta, UINT keys);
    void OnKey(UINT key, LPARAM);
    void OnScroll(int bar, WPARAM request);

    HWND ownerWindow = nullptr;
    HINSTANCE instance = nullptr;
    UINT metricsDpi = kBaseDpi; // the DPI metrics, column widths and scroll offsets are for
    StructMetrics metrics;
    Theme theme = Theme::CoolSlate;
    ThemedControls themed;
    StructViewLabels labels;
    StructViewState state = StructViewState::Empty;
    std::wstring definitionName;
    std::wstring message;
    std::wstring infoText;
    std::vector<StructDisplayRow> rows;
    HWND openButton = nullptr, reloadButton = nullptr, closeButton = nullptr, infoButton = nullptr;
    HWND cancelButton = nullptr;
    HWND infoEdit = nullptr, messageEdit = nullptr;
    UniqueFont titleFont, headerFont;
    int selectedRow = -1;
    int scrollX = 0, scrollY = 0;
    int contentWidth = 0, contentHeight = 0;
    int infoHeight = 0;
    int titleRight = 0; // where the buttons begin: the title ends before them
    StructColumnWidths columnWidths = kStructColumnDefaults;
    bool dragging = false;
    int dragColumn = -1;
    int dragStartX = 0;
    StructColumnWidths dragStartWidths = kStructColumnDefaults;
    RememberedWidth windowWidth{700, 96};
    std::function<void()> resized;
    bool infoVisible = false;
    bool inLayout = false;
    StructValueOptions options;
    std::function<bool()> busyQuery;
    std::function<void()> cancelHandler;
    std::function<void(int)> rowChosenHandler;

    // The picture last painted, kept between paints: new values draw only the rows whose texts changed.
    struct RetainedPicture {
        UniqueMemoryDc dc;
        UniqueBitmap bitmap; // selected into dc only while drawing or presenting
        int width = 0;
        int height = 0;
        std::wstring key;
        int firstRow = 0;
        std::vector<StructDisplayRow> rows; // the visible rows from firstRow, as drawn
        int selectedRow = -1;
    };
    RetainedPicture picture;
    ComposeReport lastCompose;
};

} // namespace ztr
