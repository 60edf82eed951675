/*
 * Runs the life of the main window: reads the settings, creates the window, builds its children
 * and panels, routes messages and tears it all down. Start-up has two halves. Initialize creates
 * the window, which runs InitializeUi from inside the creation call; the status bar, the worker
 * threads and the side windows wait for FinishStartup, set off by the first presented frame or by
 * a timer. Until then startupDeferred and sideWindowsToCome make the layout keep room for what is
 * not there yet. Later messages pass OnMessage first, then the handlers, and most user actions ask
 * the shared activity state whether they are allowed at that moment.
 */
#include "app/AppWindow.h"

#include "base/LazyShell32.h"
#include "base/StartupTrace.h"
#include "base/WindowClass.h"

#include "app/Accelerators.h"
#include "base/WindowMessages.h"
#include "app/AppResources.h"
#include "app/MainWindowLayout.h"
#include "app/Menus.h"
#include "app/StatusBar.h"
#include "app/StatusFormat.h"
#include "app/WindowClasses.h"
#include "app/WindowPlacement.h"
#include "ui/LazyComctl32.h"
#include "ui/PromptDialog.h"
#include "encoding/EncodingCatalog.h"
#include "i18n/StringTable.h"
#include "settings/ModulePath.h"
#include "settings/SettingsLocation.h"
#include "settings/SettingsStartup.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <utility>
#include <cmath>
#include <vector>

namespace ztr {
namespace {

// AppStatus.cpp starts this timer under a constant of its own, so the two values must stay equal;
// the ids of one window must also differ from each other, or setting one timer would replace
// another.
constexpr UINT_PTR kTimerStatusMessage = 1;
constexpr UINT_PTR kTimerExternalChange = 2;
// Start-up finishes without a first frame too (a window that starts minimised presents none).
constexpr UINT_PTR kTimerFinishStartup = 3;
// The latest moment for the second half of start-up when no first frame is reported.
constexpr UINT kFinishStartupLatestMs = 1000;
constexpr UINT kExternalChangePollMs = 1000;
constexpr UINT kHexViewControlId = 2001;

} // namespace

AppWindow::AppWindow() {
    // The predicate asks the activity at each call, so commands follow the state of a running
    // operation without being told of it.
    commands.SetStandardPredicate([this] { return activity.Allows(Permit::Commands); });
}

// Side windows go before the main window that owns them, and a save put off during start-up is
// made while the settings still exist.
AppWindow::~AppWindow() {
    if (std::exchange(settingsSaveAfterStartup, false)) SaveSettingsQuietly();
    DestroyCompanionWindows();
    // Messages of a window torn down here must not reach members that are already gone.
    if (HWND window = mainWindow.Release()) {
        // The link to this object is cut before DestroyWindow, which sends its messages before it
        // returns. The menu is detached because Windows destroys an attached menu with its window,
        // while menuBar frees it itself below.
        ForgetWindowOwner(window);
        SetMenu(window, nullptr);
        DestroyWindow(window);
    }
    menuBar.Reset();
    accelerators.Reset();
}

std::wstring AppWindow::Text(const char* key) const { return LookupText(key); }

// Falls back to kBaseDpi while there is no window, so callers that scale by the result never get
// zero.
UINT AppWindow::WindowDpi() const {
    UINT dpi = mainWindow ? GetDpiForWindow(mainWindow.Get()) : 0;
    return dpi == 0 ? kBaseDpi : dpi;
}

// The settings and the path have to be in place before CreateMainWindow, because InitializeUi
// applies the one and opens the other before that call returns. False means that the window class,
// the window or the accelerators could not be made; a missing view class alone does not stop the
// program.
bool AppWindow::Initialize(HINSTANCE moduleInstance, std::optional<std::wstring> path) {
    instance = moduleInstance;
    initialPath = std::move(path);
    SetStringTableBaseDirectory(ResourceBaseDirectory());
    settingsPath = settingsPathOverride.empty() ? ResolveSettingsPath() : settingsPathOverride;
    SettingsNotice notice = SettingsNotice::None;
    settings = LoadSettingsAtStartup(settingsPath, &notice);
    settingsBaseline = settings;
    StartupMark("settings read");
    // Only the text key is kept here; the message is shown further down, once there is a window to
    // carry it and its timer.
    if (notice == SettingsNotice::KeptBadCopy) startupNotice = "status.settings_kept_bad";
    if (notice == SettingsNotice::KeptBadCopyReadPart) startupNotice = "status.settings_kept_bad_part";

    HexView::RegisterWindowClass(instance); // without it the program runs, showing no view
    if (!RegisterWindowClasses()) return false;
    StartupMark("window classes");
    if (!CreateMainWindow()) return false;
    StartupMark("main window created");
    // Room for the side windows that are on, so that they need not cover the main window.
    int leftRoom = 0, rightRoom = 0;
    // The struct view takes its room on the left and the inspector on the right, each with one
    // pixel more than its width: a panel 520 wide asks for 521. A hidden panel asks for 0.
    if (structDefinitions && structDefinitions->Visible()) leftRoom = structDefinitions->View().WindowWidth() + 1;
    if (inspectorPanel && inspectorPanel->Visible()) rightRoom = inspectorPanel->Window().WindowWidth() + 1;
    PlaceNewWindow(mainWindow.Get(), leftRoom, rightRoom);
    StartupMark("placed");
    // FinishStartup stops this timer and ignores a second call, so it does not matter whether the
    // frame or the timer comes first.
    SetTimer(mainWindow.Get(), kTimerFinishStartup, kFinishStartupLatestMs, nullptr);

    accelerators.Reset();
    accelerators = CreateAppAccelerators();
    if (!accelerators) return false;
    StartupMark("accelerators");

    ShowWindow(mainWindow.Get(), SW_SHOW);
    StartupMark("shown");
    // Paints at once instead of waiting for the message loop, which has not started yet.
    UpdateWindow(mainWindow.Get());
    StartupMark("updated");
    // The status bar does not exist yet; ShowStatusMessage still fills the texts, and OnPaint
    // draws them in the strip kept for the bar.
    if (startupNotice != nullptr) ShowStatusMessage(std::exchange(startupNotice, nullptr));
    ReportLanguageFileProblem();
    // The member is emptied before the comparison starts, while the path taken from it lives on
    // until the call returns.
    if (startupCompare) CompareWith(*std::exchange(startupCompare, std::nullopt));
    return true;
}

bool AppWindow::RegisterWindowClasses() {
    HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_ZANTOR_APP));
    // A class background given as a system colour is its index plus one, so that no colour is
    // mistaken for a null brush.
    return Register(instance, kMainWindowClassName, LoadCursorW(nullptr, IDC_ARROW),
                    reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), 0, icon);
}

bool AppWindow::CreateMainWindow() {
    // WS_EX_ACCEPTFILES is what DragAcceptFiles sets, without loading the shell at start-up.
    HWND window =
        CreateWindowExW(WS_EX_ACCEPTFILES, kMainWindowClassName, L"Zantor", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
    // A creation that fails after WM_NCCREATE has already stored the handle in mainWindow; the
    // system has destroyed that window, so the handle is only forgotten.
    if (window == nullptr) {
        mainWindow.Release();
        return false;
    }
    return true;
}

// A second main window of the same object replaces the first.
void AppWindow::AdoptMainWindow() {
    // Called at WM_NCCREATE, when window is already the new handle. The older window is cut off
    // from this object before it is destroyed; otherwise its WM_DESTROY could run OnDestroy, which
    // takes down the companion windows and ends the message loop.
    HWND older = mainWindow.Release();
    if (older != nullptr && older != window) {
        ForgetWindowOwner(older);
        DestroyWindow(older);
    }
    mainWindow.Reset(window);
}

// The order matters: the settings are applied to a view that must exist by then, and the document
// is opened after the panels are made and laid out.
void AppWindow::InitializeUi() {
    StartupMark("WM_CREATE");
    // Both flags are set before the first layout, which then leaves room for the status bar and
    // for the side windows that are still to come.
    startupDeferred = true;
    sideWindowsToCome = true;
    // Every step below changes the menu; it is built once, when they are done.
    menuBatched = true;
    RegisterCommands();
    StartupMark("commands");
    CreateChildWindows();
    StartupMark("status bar and hex view");
    ApplySettings();
    StartupMark("settings applied (font)");
    CreateAnalysisPanels();
    StartupMark("side window panels");
    LayoutChildren();
    SetStatusBarBackground(statusBar, hexView.CurrentTheme());
    UpdateTitle();
    UpdateStatus();
    StartupMark("layout, title, status");
    if (initialPath) {
        // The path is taken out of the member first, so a second main window of this object would
        // not open the file again.
        std::wstring path = std::move(*initialPath);
        initialPath.reset();
        OpenDocument(path);
        StartupMark("document opened");
    }
    menuBatched = false;
    RebuildMenu();
    LayoutChildren(); // the menu bar took its height from the client area
    StartupMark("menu bar, layout");
}

// The common controls load with the status bar, after the first frame, into the strip the layout kept for it.
bool AppWindow::CreateStatusBar() {
    // A second call changes nothing. The bar is created with no size, and LayoutChildren gives it
    // one.
    if (statusBar != nullptr) return true;
    InitCommonControlClasses(ICC_BAR_CLASSES | ICC_LINK_CLASS);
    statusBar = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                                mainWindow.Get(), nullptr, instance, nullptr);
    if (statusBar == nullptr) return false;
    SetStatusBarBackground(statusBar, hexView.CurrentTheme());
    LayoutChildren();
    // The full update is needed here: it alone hands the text part to the owner to draw, while
    // UpdateStatusAfterViewChange merely repaints. The earlier UpdateStatus ran without a bar.
    UpdateStatus();
    return true;
}

// Creates the view and gives each companion its host, a set of callbacks into this object. The
// hosts are set even when the view fails; the result tells only whether the view's window exists.
// Its size of 100 by 100 holds until the first LayoutChildren.
bool AppWindow::CreateChildWindows() {
    hexView.Create(mainWindow.Get(), instance, 0, 0, 100, 100, kHexViewControlId);
    if (hexView.Window() != nullptr) InvalidateRect(hexView.Window(), nullptr, FALSE);
    StartupMark("hex view");
    hexView.SetDocument(&document);
    BookmarkHost host;
    host.mainWindow = mainWindow.Get();
    host.instance = instance;
    host.view = &hexView;
    host.document = &document;
    // Asked the other way round from canRead below: busy is true when side windows are not
    // permitted.
    host.busy = [this] { return !activity.Allows(Permit::SideWindows); };
    host.layoutMainWindow = [this] { LayoutChildren(); };
    host.shownChanged = [this](bool) { RefreshMenuBarStates(); };
    host.promptText = [this](const BookmarkPromptRequest& request) {
        PromptDialogTexts texts;
        texts.title = request.title;
        texts.prompt = request.prompt;
        texts.ok = request.okLabel;
        texts.cancel = request.cancelLabel;
        return RunPromptDialog(request.owner, instance, texts, request.initialText);
    };
    host.formatCount = [this](std::uint64_t count) { return FormatNumber(FormatLocale(), std::to_wstring(count), 0); };
    bookmarks.SetHost(std::move(host));
    EditHistoryHost history;
    history.owner = mainWindow.Get();
    history.instance = instance;
    history.document = &document;
    history.canMove = [this] { return hexView.Editable() && activity.Allows(Permit::SideWindows); };
    history.showCursor = [this](const EditCursor& cursor) { hexView.ShowEditCursor(cursor); };
    history.shownChanged = [this](bool) { RebuildMenu(); };
    history.arrange = [this] { ArrangeSideWindows(); };
    editHistory.SetHost(std::move(history));
    StringsHost stringsHost;
    stringsHost.owner = mainWindow.Get();
    stringsHost.instance = instance;
    stringsHost.document = &document;
    stringsHost.select = [this](std::uint64_t offset, std::uint64_t length) {
        // SelectRange takes the last byte, not the end: offset 16 with length 4 selects 16 to 19.
        // A length of 0 has no last byte, and at offset 0 the subtraction would wrap to the
        // largest 64-bit number.
        if (length == 0 || !activity.Allows(Permit::SideWindows)) return;
        hexView.SelectRange(offset, offset + length - 1);
        hexView.EnsureCaretVisible();
    };
    stringsHost.canRead = [this] { return activity.Allows(Permit::SideWindows); };
    stringsHost.arrange = [this] { ArrangeSideWindows(); };
    stringsHost.shownChanged = [this](bool shown) {
        // Saved at once, as the next start reads this setting to decide whether to keep room for
        // the strings window.
        settings.stringsVisible = shown;
        SaveSettingsQuietly();
    };
    strings.SetHost(std::move(stringsHost));
    compare.SetHost(MakeCompareHost());
    hexView.SetBookmarks(bookmarks.Items());
    // The view reports its transfers here, and the Finished report is what ends the clipboard
    // activity and lets a waiting close go on.
    hexView.SetClipboardProgressCallback(
        [this](const ClipboardProgress& report) { return OnClipboardProgress(report); });
    return hexView.Window() != nullptr;
}

// Encoding and theme are set only when they differ from what the view has; the font, the
// highlighting and the side lists are set each time.
void AppWindow::ApplySettings() {
    currentEncoding = settings.encoding;
    if (hexView.Encoding() != currentEncoding) hexView.SetEncoding(currentEncoding);
    if (hexView.CurrentTheme() != ThemeFromIndex(settings.theme)) hexView.SetTheme(ThemeFromIndex(settings.theme));
    hexView.SetFont(settings.fontFamily, settings.fontSize, settings.fontBold, settings.fontItalic);
    hexView.SetHighlightChanges(settings.highlightChanges);
    ThemeSideLists(ThemeFromIndex(settings.theme));
}

void AppWindow::ThemeSideLists(Theme theme) {
    bookmarks.SetTheme(theme);
    editHistory.SetTheme(theme);
    strings.SetTheme(theme);
}

// Gives the status bar its height, the view the rest of the client area, and then arranges the
// side windows. Does nothing until both the main window and the view exist.
void AppWindow::LayoutChildren() {
    if (!mainWindow || hexView.Window() == nullptr) return;
    RECT client{};
    GetClientRect(mainWindow.Get(), &client);
    // Before the bar exists its room is kept, so that the hex view keeps its size when the bar comes.
    int statusHeight = startupDeferred ? StatusBarHeight(WindowDpi()) : 0;
    if (statusBar != nullptr) {
        // The new minimum height takes effect with the WM_SIZE that follows. The bar then places
        // itself along the bottom of its parent, so its real height is measured afterwards.
        SendMessageW(statusBar, SB_SETMINHEIGHT, StatusBarMinHeight(WindowDpi()), 0);
        SendMessageW(statusBar, WM_SIZE, 0, 0);
        RECT bar{};
        if (GetWindowRect(statusBar, &bar)) statusHeight = bar.bottom - bar.top;
        InvalidateRect(statusBar, nullptr, TRUE);
    }
    RECT view = HexViewRectForClient(client, statusHeight);
    MoveWindow(hexView.Window(), view.left, view.top, view.right - view.left, view.bottom - view.top, TRUE);
    // This may resize the main window and so bring LayoutChildren back for the new client area;
    // arrangingSideWindows keeps the inner call from arranging again.
    ArrangeSideWindows();
}

// Sees each message before the ordinary handlers. A value is the final answer; nullopt lets the
// message go on to them, as it does after the size and display messages noted here.
std::optional<LRESULT> AppWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Must come before the comparison below, which would otherwise treat the new window as a
    // foreign one.
    if (message == WM_NCCREATE) AdoptMainWindow();
    // After WM_DESTROY the handle is forgotten: the last messages of the window get default handling.
    if (mainWindow.Get() != window) return Default(message, wParam, lParam);
    if (message == WM_ENTERSIZEMOVE) { // the side windows follow; the layout waits for the end
        mainInSizeMove = true;
        RECT r{};
        // OnExitSizeMove compares with these. Started at 1200 wide and ended at 1200 means the
        // window was only moved, and the width chosen earlier stays.
        sizeMoveStartWidth = GetWindowRect(window, &r) ? r.right - r.left : 0;
        sizeMoveStartHeight = r.bottom - r.top;
    }
    if ((message == WM_SETTINGCHANGE && wParam == SPI_SETWORKAREA) || message == WM_DISPLAYCHANGE)
        ArrangeSideWindows();
    const std::optional<AppMessage> privateMessage = DecodeAppMessage(message);
    if (!privateMessage) return std::nullopt;
    // The time is the message's own result, so it is answered here and not in OnPrivateMessage.
    if (*privateMessage == AppMessage::FirstFrameTime) return static_cast<LRESULT>(hexView.FirstPresentTime());
    return OnPrivateMessage(*privateMessage, wParam, lParam);
}

bool AppWindow::OnCreate() {
    InitializeUi();
    SetTimer(window, kTimerExternalChange, kExternalChangePollMs, nullptr);
    return true;
}

// The side windows appear in the places the layout kept for them, so the main window does not move.
void AppWindow::FinishStartup() {
    if (!startupDeferred || !mainWindow) return;
    // Cleared first, so that a repeated call returns at the top and the layout stops reserving
    // height for a bar once it measures the real one.
    startupDeferred = false;
    KillTimer(mainWindow.Get(), kTimerFinishStartup);
    CreateStatusBar();
    if (std::exchange(settingsSaveAfterStartup, false)) SaveSettingsQuietly();
    inspectorWorker.Start(mainWindow.Get());
    structWorker.Start(mainWindow.Get());
    if (structDefinitions) structDefinitions->ShowIfVisible();
    if (inspectorPanel) inspectorPanel->ShowIfVisible();
    ReopenAnalysisWindows();
    // Stays set until the windows above exist. Cleared sooner, the number of open side windows
    // would drop, and MainSizeToGrowTo would take that for a window being closed and let the main
    // window grow.
    sideWindowsToCome = false;
    ArrangeSideWindows();
}

// Until the status bar exists its strip shows what the bar will, so that it does not flash in another colour.
void AppWindow::OnPaint(HDC dc, const RECT& area) {
    // The children are cut out of the clip region, so the fill below does not paint over them.
    for (HWND child : {hexView.Window(), statusBar}) {
        RECT r{};
        if (child == nullptr || !GetWindowRect(child, &r)) continue;
        // Passing two points converts the whole rectangle from screen to client coordinates.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
    FillRect(dc, &area, GetSysColorBrush(COLOR_WINDOW));
    if (statusBar != nullptr || !startupDeferred) return;
    RECT client{};
    GetClientRect(window, &client);
    DRAWITEMSTRUCT item{};
    item.hDC = dc;
    item.rcItem = client;
    // In a window lower than the bar the strip starts at the top: with 10 pixels of client height
    // and a bar of 22, the larger of 0 and -12 is 0.
    item.rcItem.top = std::max(client.top, client.bottom - StatusBarHeight(WindowDpi()));
    StatusBarContent content{statusLine, messageLine, selectionText, fileSizeText, transientMessageActive};
    DrawStatusBar(item, content, hexView.CurrentTheme(), WindowDpi(), !IsZoomed(window));
}

void AppWindow::OnMove() { ArrangeSideWindows(); }

void AppWindow::OnSize(UINT, int, int) {
    LayoutChildren();
    // Reaches the bar also when LayoutChildren returned early for want of a view.
    if (statusBar != nullptr) SendMessageW(statusBar, WM_SIZE, 0, 0);
}

bool AppWindow::OnFocus(bool gained) {
    if (!gained || hexView.Window() == nullptr) return false;
    SetFocus(hexView.Window());
    return true;
}

// A close during an activity is refused, or kept until the activity ends: RequestActivityStop asks
// it to stop, and EndActivity posts WM_CLOSE again. Otherwise the window goes only if
// ConfirmSaveChanges agrees.
void AppWindow::OnClose() {
    switch (activity.RequestClose()) {
    case CloseAnswer::Refused:
        return;
    case CloseAnswer::AfterActivity:
        RequestActivityStop();
        return;
    case CloseAnswer::Now:
        break;
    }
    if (ConfirmSaveChanges()) {
        // OnDestroy runs inside this call and has already released the handle when it returns.
        DestroyWindow(window);
        mainWindow.Release();
    }
}

// Coming back to the program looks for changes made to the file meanwhile; the default handling follows.
bool AppWindow::OnActivateApp(bool active) {
    // Posted under the poll timer's id, so the check runs through OnTimer from the message loop
    // and not in the middle of the activation.
    if (active) PostMessageW(window, WM_TIMER, kTimerExternalChange, 0);
    return false;
}

bool AppWindow::OnCommand(UINT id, UINT, HWND) {
    if (!activity.Allows(Permit::Commands)) return true; // dropped, also for ids that are no command
    // An id that is no command is left to the default handling.
    if (!commands.Execute(id)) return false;
    FocusView();
    return true;
}

bool AppWindow::OnExitMenuLoop() {
    FocusView();
    return false;
}

void AppWindow::OnInitMenuPopup(HMENU menu, bool windowMenu) {
    // The window menu holds no commands of ours.
    if (!windowMenu) RefreshMenuStates(menu, commands);
}

namespace {

const char* PasteRefusalKey(WPARAM code) {
    // A code that cannot be decoded is treated as PastEnd and reported as an overflow.
    switch (DecodePasteRefusal(code).value_or(PasteRefusal::PastEnd)) {
    case PasteRefusal::SizeMismatch: return "status.paste_size_mismatch";
    case PasteRefusal::NotHex: return "status.paste_not_hex";
    case PasteRefusal::Unencodable: return "status.paste_unencodable";
    case PasteRefusal::PastEnd: break;
    }
    return "status.paste_overflow";
}

} // namespace

LRESULT AppWindow::OnPrivateMessage(AppMessage message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case AppMessage::EditContextMenu:
        // Only the main view's request opens the menu. lParam is the address of the point, so the
        // sender has to keep the point alive until this returns.
        if (reinterpret_cast<HWND>(wParam) == hexView.Window() && lParam != 0 && activity.Allows(Permit::Commands)) {
            ShowEditContextMenu(*reinterpret_cast<const POINT*>(lParam));
        }
        break;
    case AppMessage::ViewChanged:
        // The view has presented its frame already; the side windows follow once per burst of changes.
        compare.DocumentEdited(); // nothing unless the main view edited
        UpdateTitle();
        UpdateStatusAfterViewChange();
        ScheduleSideWindows();
        break;
    case AppMessage::FirstFramePresented:
        FinishStartup();
        break;
    case AppMessage::SideWindowsDue:
        // Cleared before the work, so that a change arriving during it can ask for another
        // refresh.
        sideRefresh.posted = false;
        overview.SetCaret(hexView.Caret());
        FollowViewInAnalysis();
        break;
    case AppMessage::ReadOnlyBlocked:
        ShowStatusMessage("status.readonly_blocked");
        break;
    case AppMessage::RefreshStatus:
        UpdateStatus();
        break;
    case AppMessage::OverwriteBlocked:
        // Any reason other than an empty document is reported as the end of the file.
        ShowStatusMessage(DecodeOverwriteRefusal(wParam) == OverwriteRefusal::EmptyDocument ? "status.overwrite_empty"
                                                                                             : "status.overwrite_eof");
        break;
    case AppMessage::PasteBlocked:
        ShowStatusMessage(PasteRefusalKey(wParam));
        break;
    case AppMessage::Unencodable:
        ShowStatusMessage("status.unencodable");
        break;
    default:
        return OnAnalysisMessage(message, wParam, lParam);
    }
    return 0;
}

bool AppWindow::OnTimer(UINT_PTR id) {
    if (id == kTimerFinishStartup) {
        FinishStartup();
        return true;
    }
    if (id == kTimerExternalChange) {
        CheckExternalChange();
        return true;
    }
    if (id != kTimerStatusMessage) return false;
    // Windows timers repeat, so the message timer is stopped at its first tick. It serves both
    // ShowStatusMessage and the clipboard failures, and a newer message restarts it.
    KillTimer(mainWindow.Get(), kTimerStatusMessage);
    transientMessageActive = false;
    transientMessage.clear();
    UpdateStatus();
    return true;
}

// The first file that opens goes into this window if it has none; the files after it go to new
// instances. With three files dropped on an empty window and the first failing, the second opens
// here and the third elsewhere.
void AppWindow::OnDropFiles(HDROP drop) {
    const Shell32Functions& shell = Shell32();
    if (shell.dragQueryFile == nullptr || shell.dragFinish == nullptr) return;
    if (!activity.Allows(Permit::DroppedFiles)) {
        // The drop's memory belongs to the receiver, so it is released also when the files are
        // turned down.
        shell.dragFinish(drop);
        return;
    }
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = shell.dragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    bool documentOpen = document.IsOpen();
    for (UINT i = 0; i < count; ++i) {
        // Without a buffer the call returns the length less the closing null, hence the extra
        // character in the buffer and in the size passed below.
        UINT length = shell.dragQueryFile(drop, i, nullptr, 0);
        if (length == 0) continue;
        std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
        UINT copied = shell.dragQueryFile(drop, i, buffer.data(), length + 1);
        std::wstring path(buffer.data(), copied);
        if (!documentOpen) {
            if (OpenDocument(path)) documentOpen = true;
        } else {
            OpenInNewInstance(path);
        }
    }
    shell.dragFinish(drop);
}

// The base moved the window to the suggested rectangle already.
void AppWindow::AfterDpiChanged() {
    // The view takes the new DPI and recomputes its measures before the layout, because
    // ArrangeSideWindows reads its model for the comfortable main width.
    hexView.SetDpi(dpi);
    hexView.RecomputeLayout();
    LayoutChildren();
    UpdateStatus();
}

// Both OnDestroy and the destructor come through here, so each step has to accept being called
// when its window is already gone.
void AppWindow::DestroyCompanionWindows() {
    bookmarks.DestroyBookmarkWindow();
    editHistory.Destroy();
    strings.Destroy();
    compare.Destroy();
    ShutdownAnalysis();
}

void AppWindow::OnDestroy() {
    if (std::exchange(settingsSaveAfterStartup, false)) SaveSettingsQuietly(); // closed before start-up ended
    DestroyCompanionWindows();
    accelerators.Reset();
    // Detached before menuBar frees it, as the system would otherwise destroy the menu along with
    // the window.
    if (mainWindow) SetMenu(mainWindow.Get(), nullptr);
    menuBar.Reset();
    KillTimer(mainWindow.Get(), kTimerExternalChange);
    KillTimer(mainWindow.Get(), kTimerStatusMessage);
    // The window is being destroyed by the system; only the handle is forgotten.
    mainWindow.Release();
    PostQuitMessage(0);
}

void AppWindow::EndActivity(Activity finished) {
    activity.End(finished);
    // The close is posted, not carried out here, because the caller may still be inside the
    // operation that ends, as OnClipboardProgress is.
    if (mainWindow && activity.TakeWaitingClose()) PostMessageW(mainWindow.Get(), WM_CLOSE, 0, 0);
}

// Only asks; the activity ends later through EndActivity. Activities other than these two get no
// request here.
void AppWindow::RequestActivityStop() {
    if (activity.Current() == Activity::ClipboardTransfer) hexView.RequestClipboardCancel(); // ignored once it can no longer stop
    if (activity.Current() == Activity::Comparing) compare.Cancel();
}

void AppWindow::FocusView() {
    HWND view = hexView.Window();
    HWND main = mainWindow.Get();
    // Focus is moved only while the main window is the active one, so a command does not pull it
    // out of a side window or a dialog.
    if (view == nullptr || main == nullptr || !IsWindowEnabled(view) || GetActiveWindow() != main) return;
    HWND focus = GetFocus();
    // Focus is taken over from nowhere, from the main window itself or from another of its
    // children, and left alone in any other window.
    if (focus == view || (focus != nullptr && focus != main && !IsChild(main, focus))) return;
    SetFocus(view);
}

} // namespace ztr
