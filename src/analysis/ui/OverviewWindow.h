// The file overview: the entropy along the document (or the selection) and its byte histogram, counted by
// an OverviewWorker while the window shows progress; a click on the entropy plot moves the caret there.
#pragma once

#include "analysis/OverviewWorker.h"
#include "analysis/ui/EntropyPlotPicture.h"
#include "base/DpiScaling.h"
#include "base/GdiObjects.h"
#include "ui/ThemeColours.h"
#include "ui/WindowBase.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ztr {

inline constexpr wchar_t kOverviewClassName[] = L"Zantor.Overview";
// The window's controls by their ids.
enum OverviewControlId : int { kOverviewCancelId = 3301, kOverviewRefreshId = 3302, kOverviewLogScaleId = 3303 };

struct OverviewHost {
    std::function<void(std::uint64_t)> moveCaret; // a click on the entropy plot
    std::function<void()> refresh;                // Refresh: start again over what is selected now
    // False while the document must not be read (a save replacing its file); the window tries again later.
    std::function<bool()> mayRead;
    std::function<void()> arrange;               // its place among the side windows, before it shows or hides
    std::function<void(bool shown)> shownChanged; // opened or closed by the user
};

class OverviewWindow : public WindowBase<OverviewWindow> {
public:
    OverviewWindow();
    ~OverviewWindow();
    bool Create(HWND owner, HINSTANCE instance, OverviewHost host, Theme theme);
    // Cancels what runs and counts [offset, offset + length) of the document, which must stay open.
    bool Start(const IReadOnlyDocument& document, std::uint64_t offset, std::uint64_t length, bool selection,
               const std::wstring& locale);
    void Cancel();
    // Shown where the side windows' layout puts it; activate: it takes the focus.
    void Show(bool activate = true);
    bool Shown() const { return shown; }
    void SetTheme(Theme newTheme);
    void RefreshLabels();
    void SetCaret(std::uint64_t offset);

    bool LogScale() const { return logScale; }
    void SetLogScale(bool on);
    const OverviewWorker& Worker() const { return worker; }
    // In client coordinates; the area a click maps to an offset.
    RECT EntropyPlot() const { return entropyPlot; }
    RECT HistogramPlot() const { return histogramPlot; }
    // How often the entropy plot was drawn whole (a caret move copies strips of the kept picture instead).
    unsigned EntropyPlotRedraws() const { return entropyPicture.Redraws(); }
    std::wstring StatusText() const;

private:
    friend class WindowBase<OverviewWindow>;
    std::optional<LRESULT> OnMessage(UINT message, WPARAM, LPARAM);
    void OnSize(UINT, int, int);
    void OnPaint(HDC dc, const RECT& area);
    void OnDpiChanged(UINT dpi);
    void AfterDpiChanged() { Arrange(); }
    void OnCommand(UINT id, UINT code, HWND control);
    void OnTimer(UINT_PTR id);
    void OnLeftDown(POINT point, UINT keys, bool doubleClick);
    bool OnKey(UINT key, LPARAM);
    void OnClose();
    void OnExitSizeMove() {
        if (host.arrange) host.arrange();
    }
    std::optional<LRESULT> OnControlColour(HDC dc, HWND control);

    int Scale(int value) const { return ScaleForDpi(value, Dpi()); }
    void Arrange();
    void UpdateControls();
    void Draw(HDC dc, const RECT& client, const OverviewSnapshot& s);
    bool UpdateEntropyPicture(HDC dc, const OverviewSnapshot& s);

    OverviewWorker worker;
    OverviewHost host;
    Theme theme = kDefaultPanelTheme;
    UniqueFont font;
    UniqueBrush background;
    HWND cancelButton = nullptr, refreshButton = nullptr, logCheck = nullptr; // children, destroyed with it
    bool logScale = false;
    bool shown = false;
    bool selection = false;
    std::wstring locale;
    std::uint64_t caret = 0;
    RECT statusLine{};
    RECT entropyPlot{};
    RECT histogramPlot{};
    RECT entropyLabel{};
    RECT histogramLabel{};
    EntropyPlotPicture entropyPicture;
    RECT shownMarker{}; // where the caret's marker was last painted
};

} // namespace ztr
