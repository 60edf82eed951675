#pragma once
// Owns the loaded struct pattern and drives the struct view: showing and hiding it, choosing,
// loading, reloading and unloading a definition, the value-format options and placing the view
// beside the main window. UI thread only; the main window forwards the view's messages here.

#include "base/WindowMessages.h"
#include "document/IReadOnlyDocument.h"
#include "ui/ThemeColours.h"
#include "structpattern/StructEvalRequest.h"
#include "structpattern/StructEvaluator.h"
#include "structpattern/StructPatternFile.h"
#include "structpattern/StructValueOptions.h"
#include "structpattern/ui/StructViewWindow.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace ztr {

// What the controller needs from the main window. Every callback may be left empty.
struct StructDefinitionHost {
    HWND mainWindow = nullptr;
    HINSTANCE instance = nullptr;
    // True while a save, clipboard transfer or search pumps messages: definition requests are
    // then ignored, so no file dialog or menu loop opens inside the pump.
    std::function<bool()> isBusy;
    // The open document, or null when none is open.
    std::function<const IReadOnlyDocument*()> openDocument;
    std::function<std::uint64_t()> caretOffset;
    // Selects bytes first..last in the hex view and scrolls them into view (a chosen row's field).
    std::function<void(std::uint64_t first, std::uint64_t last)> selectBytes;
    // The hex view's selection (first, last), or none.
    std::function<std::optional<std::pair<std::uint64_t, std::uint64_t>>()> selection;
    std::function<Theme()> theme;
    // Hands a request to the struct worker; the result comes back through ApplyResult.
    std::function<void(StructEvalRequest)> enqueueEvaluation;
    // Makes results in flight stale and drops a waiting request.
    std::function<void()> invalidateEvaluation;
    // The stored preferences changed; the owner writes the settings file.
    std::function<void(bool visible)> visibilityChanged;
    std::function<void(const StructValueOptions&)> optionsChanged;
    std::function<void()> refreshMenuChecks;
    // Lays out the main window and its side windows together; without it the view places itself.
    std::function<void()> arrange;
    // Replaces the system open dialog (returns false when cancelled).
    std::function<bool(HWND owner, std::wstring& path)> chooseFile;
};

// "dir\\name.zsp" or "dir/name.zsp" -> "name.zsp".
std::wstring DefinitionFileName(const std::wstring& path);

// The StructViewOption that `code` names applied to options; false for a code that names none.
bool ApplyStructOption(StructValueOptions& options, WPARAM code);

class StructDefinitionController {
public:
    explicit StructDefinitionController(StructDefinitionHost host);
    ~StructDefinitionController();
    StructDefinitionController(const StructDefinitionController&) = delete;
    StructDefinitionController& operator=(const StructDefinitionController&) = delete;

    // Takes the stored preferences at start-up without writing them back; shows the view if on.
    void Initialize(bool visible, const StructValueOptions& stored);
    // As Initialize, but the window waits for ShowIfVisible (start-up shows the hex view's frame first).
    void InitializeHidden(bool visible, const StructValueOptions& stored);
    // Creates, fills and places the window if it is on and not there yet.
    void ShowIfVisible();

    void SetStructViewVisible(bool on);
    // WM_APP_STRUCT_VIEW_CLOSED.
    void OnStructViewClosed();
    // WM_APP_STRUCT_CHOOSE_DEFINITION.
    void ChooseDefinitionFile();
    // Loads on a worker thread while this thread keeps dispatching messages, the view showing
    // "Loading…" and a Cancel button meanwhile. A cancelled load keeps the definition shown before.
    bool LoadDefinition(const std::wstring& path);
    bool Loading() const { return loading; }
    // What the Cancel button does.
    void CancelLoading();
    // WM_APP_STRUCT_RELOAD_DEFINITION.
    void ReloadDefinition();
    // WM_APP_STRUCT_UNLOAD_DEFINITION.
    void UnloadDefinition();
    // WM_APP_STRUCT_VIEW_OPTION with its wParam, a StructViewOption; other codes are ignored.
    void SetStructOption(WPARAM code);

    void ShowStructPlaceholder();
    void RequestStructEvaluation();
    // After the caret, the selection or the bytes changed: a request only when it would read other bytes at
    // another base, or the rows shown (or on their way) are of an older request; else the chosen field's row
    // is marked again from the rows the view has.
    void FollowView();
    // Requests handed to the worker since the controller was made.
    std::uint64_t RequestsSent() const { return requestsSent; }
    void ShowStructMemoryError();
    void PositionStructView();
    // The rows of a current struct worker result.
    void ApplyResult(std::vector<StructDisplayRow> rows);
    // The user chose row `row` of the view: its field's bytes are selected in the hex view. While that
    // selection stands, the struct stays where it was laid, though the caret moved to the field.
    void ChooseRow(int row);
    // Where the struct is laid over the document now: the caret, or where a chosen field's struct lay.
    std::uint64_t EvaluationBase();

    void SetTheme(Theme theme);
    // After a language change: new labels, then placeholder and evaluation.
    void RefreshLabels();
    // Destroys the view window; call before stopping the struct worker.
    void Shutdown();

    bool Visible() const { return visible; }
    const std::shared_ptr<const StructPatternFile>& Pattern() const { return pattern; }
    const std::wstring& DefinitionPath() const { return definitionPath; }
    const std::wstring& DefinitionName() const { return definitionName; }
    const StructValueOptions& Options() const { return options; }
    StructViewWindow& View() { return view; }
    const StructViewWindow& View() const { return view; }

private:
    enum class LoadOutcome { Loaded, Failed, Canceled, OutOfMemory };
    LoadOutcome LoadOnWorker(const std::wstring& path, StructPatternFile& out, std::wstring& error);
    bool ReadyToEvaluate();
    bool IsBusy() const { return host.isBusy && host.isBusy(); }
    bool EnsureWindow();
    bool ViewHasFocus() const;
    void RestoreFocus();
    std::wstring UnavailableText() const;
    std::wstring Info() const;
    // The texts the evaluation needs in the user's language.
    void Localize(StructEvalRequest& request) const;
    void Evaluate(bool always);

    StructDefinitionHost host;
    std::shared_ptr<const StructPatternFile> pattern;
    std::wstring definitionPath;
    std::wstring definitionName;
    StructValueOptions options;
    bool visible = false;
    bool loading = false;
    bool shutDown = false;
    std::stop_source loadStop;
    std::wstring loadingName;
    // The base of the last request and of the rows on screen.
    std::uint64_t requestedBase = 0;
    std::uint64_t shownBase = 0;
    // A chosen field: its row, its selection and the base of the struct it belongs to.
    struct ChosenField {
        int row;
        std::uint64_t base;
        std::pair<std::uint64_t, std::uint64_t> selection;
    };
    std::optional<ChosenField> chosen;
    // The request whose rows the view shows or will show; none once anything else took their place.
    std::optional<StructEvalRequest> sent;
    std::uint64_t requestsSent = 0;
    StructViewWindow view;
};

} // namespace ztr
