// The application: the one object that owns the main window, the document and every other piece,
// from start-up to shutdown. Lives on the UI thread only.
#pragma once

#include "app/Activity.h"
#include "app/CommandRegistry.h"
#include "app/CommandTable.h"
#include "app/DesktopLayout.h"
#include "app/StatusFormat.h"
#include "base/UserHandles.h"
#include "base/WindowMessages.h"
#include "analysis/ui/DataInspectorPanel.h"
#include "analysis/InspectorWorker.h"
#include "analysis/ui/OverviewWindow.h"
#include "analysis/StructWorker.h"
#include "analysis/ui/StringsWindow.h"
#include "app/EditHistoryWindow.h"
#include "bookmarks/ui/BookmarkController.h"
#include "compare/ui/CompareWindow.h"
#include "document/EditableDocument.h"
#include "hexview/HexView.h"
#include "search/ui/RunSearch.h"
#include "settings/AppSettings.h"
#include "structpattern/ui/StructDefinitionController.h"
#include "ui/SideWindowPlacement.h"
#include "ui/WindowBase.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ztr {

class AppWindow : public WindowBase<AppWindow> {
public:
    AppWindow();
    ~AppWindow();

    // Reads and writes the settings at path instead of the usual place; call before Initialize.
    void UseSettingsFile(std::wstring path) { settingsPathOverride = std::move(path); }
    // Starts a further process of the program; tests replace it so that no process is started.
    using ProcessStarter = std::function<bool(const std::wstring& executable, std::wstring& commandLine)>;
    void UseProcessStarter(ProcessStarter starter) { startProcess = std::move(starter); }
    // Everything from loading the settings to showing the main window; false means the program ends.
    bool Initialize(HINSTANCE instance, std::optional<std::wstring> initialPath);

    void SetEncoding(EncodingId id);

    bool OpenDocument(const std::wstring& path);
    // Compares the document with the file at path in the compare window; says why when it cannot open it.
    bool CompareWith(const std::wstring& path);
    // `Zantor.exe --compare A B`: B is compared with A once the main window shows.
    void CompareAtStartup(std::wstring path) { startupCompare = std::move(path); }
    CompareWindow& Comparison() { return compare; }
    bool SaveFile(bool saveAs);

    // The hex view's clipboard progress reports; always true (cancelling goes through the pump).
    bool OnClipboardProgress(const ClipboardProgress& report);

    HWND MainWindow() const { return mainWindow.Get(); }
    HWND StatusBar() const { return statusBar; }
    HWND BookmarkListWindow() const { return bookmarks.Window(); }
    const BookmarkController& Bookmarks() const { return bookmarks; }
    EditHistoryWindow& EditHistory() { return editHistory; }
    const OverviewWindow& Overview() const { return overview; }
    StringsWindow& Strings() { return strings; }
    HACCEL Accelerators() const { return accelerators.Get(); }
    HMENU MenuBar() const { return menuBar.Get(); }
    const EditableDocument& Document() const { return document; }
    const HexView& View() const { return hexView; }
    const AppSettings& Settings() const { return settings; }
    const CommandRegistry& Commands() const { return commands; }
    const std::wstring& StatusLine() const { return statusLine; }
    const std::wstring& MessageLine() const { return messageLine; }
    bool TransientMessageActive() const { return transientMessageActive; }
    const std::wstring& FileSizeText() const { return fileSizeText; }
    const std::wstring& SelectionText() const { return selectionText; }
    EncodingId CurrentEncoding() const { return currentEncoding; }
    // The save, search, clipboard transfer, … running now, or Idle.
    Activity CurrentActivity() const { return activity.Current(); }

    // The struct view and the data inspector (null before WM_CREATE) and their workers.
    StructDefinitionController* StructDefinitions() { return structDefinitions ? &*structDefinitions : nullptr; }
    DataInspectorPanel* Inspector() { return inspectorPanel ? &*inspectorPanel : nullptr; }
    // Fresh requests to both workers after the caret, the content or the document changed.
    void RefreshAnalysis();
    // The side windows after a change the hex view reported: the struct view only when its rows would differ.
    void FollowViewInAnalysis();
    // How many requests the inspector's worker was given (a burst of keys gives few).
    std::uint64_t InspectorRequestsSent() const { return sideRefresh.inspectorRequests; }
    // Whether the side windows still wait for something the last change asked (a posted refresh, an answer).
    bool SideWindowsPending() const {
        return sideRefresh.posted || sideRefresh.inspectorInFlight || sideRefresh.inspectorDue;
    }

private:
    // Used only by the main window's own files.
    // The main window's messages (AppWindow.cpp).
    friend class WindowBase<AppWindow>;
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void AdoptMainWindow();
    bool OnCreate();
    void OnMove();
    void OnSize(UINT kind, int width, int height);
    void OnPaint(HDC dc, const RECT& area);
    void OnExitSizeMove();
    void OnMinMaxInfo(MINMAXINFO& info) const;
    bool OnFocus(bool gained);
    void OnClose();
    bool OnActivateApp(bool active);
    bool OnCommand(UINT id, UINT code, HWND control);
    bool OnExitMenuLoop();
    void OnInitMenuPopup(HMENU menu, bool windowMenu);
    void AfterDpiChanged();
    // From WM_CREATE: commands, menu, child windows, settings, the start-up file.
    void InitializeUi();
    // Status bar at the bottom, the hex view above it.
    void LayoutChildren();
    void RegisterCommands();
    // The facts the enable rules look at, as they are now.
    CommandState CurrentCommandState() const;
    // The command table; its actions reach the members below.
    static const CommandRow kCommandRows[];
    friend std::span<const CommandRow> AppCommandRows();
    // Actions of the command table too long for a row of it.
    enum class SearchDialogKind : std::uint8_t { Find, Replace };
    void ShowSearch(SearchDialogKind kind);
    void FindAgain(SearchDirection direction);
    SearchHost MakeSearchHost();
    // After a search dialog or a search again: a search left running by the host ends.
    void EndSearch(const SearchHost& host);
    void ToggleReadOnly();
    void ChangeFavorites(bool (*change)(std::vector<EncodingId>&, EncodingId));
    void ShowGoTo();
    void ShowFont();
    void ShowChecksums();
    void ShowOverview(bool activate = true);
    void StartOverview();
    void ShowStrings(bool activate = true);
    void ReopenAnalysisWindows();
    std::wstring AskFileToOpen(const char* titleKey);
    void ShowCompareDialog();
    CompareHost MakeCompareHost();
    // What start-up put off until the hex view's first frame was on the screen: the workers, the side windows.
    void FinishStartup();
    // Builds the menu bar afresh; while start-up batches it, nothing (start-up builds it once at its end).
    void RebuildMenu();
    // The enabled and checked states of the whole menu bar, as the commands have them now.
    void RefreshMenuBarStates();
    void ShowEditContextMenu(POINT screenPoint);
    void SetTheme(Theme theme);
    void ThemeSideLists(Theme theme); // the bookmark list, edit history and strings windows
    void SetLanguage(const std::wstring& tag);
    void ShowOpenDialog();
    bool OpenInNewInstance(const std::wstring& path);
    bool ConfirmSaveChanges();
    // The file dialog of Save As; false when cancelled.
    bool AskSaveAsPath(std::wstring& destination);
    // One save with the saving state around it; on failure says why and offers what can keep the edits.
    bool RunSave(bool saveAs, const std::wstring& destination, SaveRule rule);
    bool OnSaveFailed(bool saveAs, const std::wstring& destination, SaveRule rule);
    // After a save refused because another program changed or holds the file: write over it, save
    // elsewhere, or leave it (the default).
    bool OfferSaveOverChange(bool saveAs, const std::wstring& destination);
    void CloseDocument();
    // After a document was opened or closed: no bookmarks, their list hidden and unchecked.
    void ResetBookmarks();
    void CheckExternalChange();
    // Gives the keyboard back to the hex view after a dialog, message box, menu or save, unless another
    // window of the program took it on purpose.
    void FocusView();
    void AddRecentFile(const std::wstring& path);
    void UpdateTitle();
    void UpdateStatus();
    void UpdateStatusAfterViewChange();
    // The status texts as they are now, and all of them as one value to compare with what the bar shows.
    void ComposeStatus();
    void RefreshBookmarkRows();
    std::wstring StatusSnapshot() const;
    std::wstring BuildStatusLine() const;
    void ShowStatusMessage(const char* key, bool beep = true);
    void OnSaveProgress(std::uint64_t done, std::uint64_t total);
    void PumpPendingMessages();
    const std::wstring& SettingsPath() const { return settingsPath; }
    const InspectorWorker& InspectorWorkerForTests() const { return inspectorWorker; }
    const StructWorker& StructWorkerForTests() const { return structWorker; }
    void RequestInspectorValues();
    void AcceptInspectorResult(LPARAM lParam);
    // The side windows catch up with the view at the next turn of the message queue.
    void ScheduleSideWindows();
    bool InspectorLittleEndian() const;
    std::optional<std::wstring> BeginInspectorEdit(int row);
    bool CommitInspectorEdit(int row, const std::wstring& text);

    bool RegisterWindowClasses();
    bool CreateMainWindow();
    bool CreateChildWindows();
    bool CreateStatusBar();
    void ApplySettings();
    // Ends an activity begun here; a close that waited for it is asked again.
    void EndActivity(Activity finished);
    // Asks the running activity to stop (for a close that waits for it).
    void RequestActivityStop();
    void OnDestroy();
    void OnDropFiles(HDROP drop);
    bool OnDrawItem(const DRAWITEMSTRUCT& item);
    // Writes this instance's changed settings; a failure is told once in the status bar.
    void SaveSettingsQuietly();
    // Says once in the status bar that a language file could not be used and the English texts stand in.
    void ReportLanguageFileProblem();
    // The language the number formatters use: the UI language setting.
    std::wstring FormatLocale() const;
    bool OnTimer(UINT_PTR id);
    LRESULT OnPrivateMessage(AppMessage message, WPARAM wParam, LPARAM lParam);
    void DestroyCompanionWindows();
    void CreateAnalysisPanels();
    LRESULT OnAnalysisMessage(AppMessage message, WPARAM wParam, LPARAM lParam);
    // The main window and every open side window laid out together (AppSideWindows.cpp).
    void ArrangeSideWindows();
    std::array<HWND, kSideWindowCount> OpenSideWindows(std::array<SIZE, kSideWindowCount>& current) const;
    // The side windows the settings open that start-up has not created yet; they take their room already.
    std::array<bool, kSideWindowCount> SideWindowsToCome(std::array<SIZE, kSideWindowCount>& current) const;
    void WishSideWindows(const std::array<HWND, kSideWindowCount>& handles, const std::array<bool, kSideWindowCount>& open,
                         const std::array<SIZE, kSideWindowCount>& current, UINT scale, DesktopLayoutRequest& request);
    SIZE MainSizeToGrowTo(const std::array<bool, kSideWindowCount>& open, const RECT& main, UINT scale);
    void ShutdownAnalysis();
    std::wstring Text(const char* key) const;
    UINT WindowDpi() const;

    // Bookmark list window state; Tab keys addressed to it go through dialog navigation.
    BookmarkController bookmarks;
    EditHistoryWindow editHistory;
    OverviewWindow overview;
    StringsWindow strings;
    CompareWindow compare;
    std::optional<std::wstring> startupCompare;

    bool externalChangePromptOpen = false;

    // Side window layout: the widths the user gave them (a width the layout set itself is not a wish), and
    // whether the user is moving or sizing the main window, which the layout then leaves as it is.
    struct SideWidth {
        RememberedWidth wanted;
        RememberedWidth wantedHeight; // of a window in the strip along the bottom; none until the user sizes it
        int lastSet = -1;
        int lastSetHeight = -1;
        UINT lastSetDpi = 0;
    };
    std::array<SideWidth, kSideWindowCount> sideWidths{};
    bool arrangingSideWindows = false;
    bool menuBatched = false; // start-up builds the menu bar once, at its end
    bool startupDeferred = false; // until the hex view's first frame: no side windows, no workers
    bool settingsSaveAfterStartup = false;
    bool sideWindowsToCome = false; // the side windows of the settings keep their room until they exist
    bool mainInSizeMove = false;
    RememberedWidth mainWanted;    // the main window's width as the user last left it
    RememberedWidth mainWantedHeight; // and its height
    bool mainShortenedByStrip = false; // the layout moved its bottom edge up above the strip
    int sizeMoveStartWidth = 0;    // the main window's width when the user took hold of it
    int sizeMoveStartHeight = 0;
    std::size_t lastOpenSideWindows = 0;

    // Window and resource handles. Child windows are destroyed with the main window.
    HINSTANCE instance = nullptr;
    UniqueWindow mainWindow;
    HWND statusBar = nullptr;
    UniqueAccelerator accelerators;
    UniqueMenu menuBar;

    // Status texts and clipboard progress reporting.
    std::wstring shownTitle;  // what the main window's title was last set to
    std::wstring shownStatus; // StatusSnapshot() as the bar was last told
    std::uint64_t bookmarkRowsSize = 0; // the document size the bookmark list's rows were last drawn for
    std::wstring fileSizeText;
    std::wstring selectionText;
    std::wstring statusLine;
    std::wstring messageLine;
    bool clipboardMessageShown = false;
    std::wstring clipboardMessage;
    std::uint64_t lastClipboardRepaint = 0;

    CommandRegistry commands;

    bool transientMessageActive = false;
    std::wstring transientMessage;

    // What runs now (save, search, clipboard transfer, …); the rules of what may happen meanwhile are its own.
    ActivityState activity{[this] { return hexView.ClipboardBusy(); }};

    // Save state.
    std::wstring saveProgressText;
    SaveProgressThrottle saveThrottle; // the last percentage shown and when

    // Search state.
    std::wstring searchProgressText;

    AppSettings settings;
    // The settings as this instance last read or wrote them: a save writes only what changed since.
    AppSettings settingsBaseline;
    // Told once: a failed settings write is not repeated in the status bar until a write works again.
    bool settingsFailureShown = false;
    // What start-up has to say about the settings file, shown once the status bar exists.
    const char* startupNotice = nullptr;

    EditableDocument document;

    // The shell's copy of the text encoding, used by the menu and the data inspector.
    EncodingId currentEncoding = EncodingId::Ascii;

    // Struct view and data inspector; built in WM_CREATE, when the main window handle exists.
    std::optional<StructDefinitionController> structDefinitions;
    std::optional<DataInspectorPanel> inspectorPanel;

    HexView hexView;

    std::optional<std::wstring> initialPath;
    std::wstring settingsPath;
    std::wstring settingsPathOverride;
    ProcessStarter startProcess;

    // Last: bound to the main window once it exists, stopped in WM_DESTROY.
    // The side windows after a change of the view: one posted refresh per burst, one inspector request in flight.
    struct SideRefresh {
        bool posted = false;
        bool inspectorInFlight = false;
        bool inspectorDue = false; // the caret moved on while a request was in flight
        ULONGLONG inspectorSentAt = 0;
        std::uint64_t inspectorRequests = 0;
    };
    SideRefresh sideRefresh;
    InspectorWorker inspectorWorker;
    StructWorker structWorker;
};

} // namespace ztr
