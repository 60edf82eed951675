// What the main window is doing now, and everything that depends on it: which commands and windows may
// act, whether another long operation may start, whether the window may close, and which message the
// status bar shows. Window-free, so that the rules can be checked against every activity directly.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace ztr {

// The long operations that run on the UI thread and pump messages meanwhile (or, for a worker, whose
// result the window waits for).
enum class Activity : std::uint8_t { Idle, Saving, Searching, ClipboardTransfer, Comparing };
inline constexpr std::array kActivities{Activity::Idle, Activity::Saving, Activity::Searching,
                                        Activity::ClipboardTransfer, Activity::Comparing};

// The kinds of request that an activity may hold back.
enum class Permit : std::uint8_t {
    Commands,     // the command table's standard rule: menu items, keys, the context menu, WM_COMMAND
    ViewCommands, // commands that move the caret or selection or read the document as a whole
    SideWindows,  // the bookmark list, edit history, struct view and data inspector act; the external-change check
    DroppedFiles, // files dropped onto the window are opened
};
inline constexpr std::array kPermits{Permit::Commands, Permit::ViewCommands, Permit::SideWindows,
                                     Permit::DroppedFiles};

bool Allows(Activity running, Permit permit);

// Whether `next` may begin while `running` runs (it then runs inside it, and `running` goes on afterwards).
bool MayStart(Activity next, Activity running);

enum class CloseAnswer : std::uint8_t {
    Now,           // ask about unsaved changes and close
    AfterActivity, // ask the activity to stop and close once it has ended
    Refused,       // the request is dropped
};
CloseAnswer CloseWhile(Activity running);

// Where the status bar's message line comes from, highest priority first.
enum class StatusSource : std::uint8_t {
    ClipboardReport,  // the running clipboard transfer's progress, once it has reported
    TransientMessage, // a message shown for a few seconds
    SaveProgress,
    CompareProgress,
    SearchProgress,
    StatusLine, // nothing else to say: the message line stays empty
};
inline constexpr std::array kStatusPriority{StatusSource::ClipboardReport, StatusSource::TransientMessage,
                                            StatusSource::SaveProgress,    StatusSource::CompareProgress,
                                            StatusSource::SearchProgress,  StatusSource::StatusLine};

class ActivityState;
StatusSource ChooseStatusSource(const ActivityState& activity, bool clipboardReportShown, bool transientShown);

// The one activity value. An activity that begins while another runs returns to it when it ends. The
// clipboard transfer is run by the hex view, which only says whether it runs: `transferRunning` asks it.
class ActivityState {
public:
    explicit ActivityState(std::function<bool()> transferRunning = {}) : transferRunning(std::move(transferRunning)) {}

    Activity Current() const;
    // True when `activity` runs, as the current one or under it.
    bool Running(Activity activity) const;
    bool Allows(Permit permit) const { return ztr::Allows(Current(), permit); }

    // False, and nothing changes, when the rules do not let it start now.
    bool Begin(Activity activity);
    // Ends the innermost run of `activity`; nothing when it does not run.
    void End(Activity activity);

    // The rule for a close request now; AfterActivity leaves the close waiting.
    CloseAnswer RequestClose();
    // After an activity ended: true once when a close waited for it (the caller closes again).
    bool TakeWaitingClose();

private:
    std::function<bool()> transferRunning;
    Activity current = Activity::Idle;
    std::vector<Activity> outer; // what runs under the current one, outermost first
    bool closeWaiting = false;
};

} // namespace ztr
