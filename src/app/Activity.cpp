#include "app/Activity.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

namespace ztr {
namespace {

constexpr std::size_t Row(Activity activity) { return static_cast<std::size_t>(activity); }
constexpr std::size_t Column(Permit permit) { return static_cast<std::size_t>(permit); }

// Rows: the activities in their order; columns: Commands, ViewCommands, SideWindows, DroppedFiles.
// A search drives the caret and selection itself, so what would move them waits; a drop onto a window
// with a document only starts another process, which a save does not mind.
constexpr bool kAllows[kActivities.size()][kPermits.size()] = {
    /* Idle              */ {true, true, true, true},
    /* Saving            */ {false, false, false, true},
    /* Searching         */ {true, false, false, true},
    /* ClipboardTransfer */ {false, false, false, false},
    /* Comparing         */ {false, false, false, true},
};

// Rows: what runs; columns: what would start, in the order of the activities. Only a search lets
// another activity start inside it: its pump leaves the menu bar and the view's keys alive.
constexpr bool kMayStart[kActivities.size()][kActivities.size()] = {
    /* Idle              */ {false, true, true, true, true},
    /* Saving            */ {false, false, false, false, false},
    /* Searching         */ {false, true, true, true, false},
    /* ClipboardTransfer */ {false, false, false, false, false},
    /* Comparing         */ {false, false, false, false, false},
};

// A save cannot stop halfway and a half-written temporary file is no state to close in, so a close
// during it is dropped; a transfer or a comparison stops at the next block.
constexpr CloseAnswer kClose[kActivities.size()] = {
    CloseAnswer::Now, CloseAnswer::Refused, CloseAnswer::Now, CloseAnswer::AfterActivity, CloseAnswer::AfterActivity,
};

} // namespace

bool Allows(Activity running, Permit permit) { return kAllows[Row(running)][Column(permit)]; }

bool MayStart(Activity next, Activity running) { return kMayStart[Row(running)][Row(next)]; }

CloseAnswer CloseWhile(Activity running) { return kClose[Row(running)]; }

StatusSource ChooseStatusSource(const ActivityState& activity, bool clipboardReportShown, bool transientShown) {
    const auto present = [&](StatusSource source) {
        switch (source) {
        case StatusSource::ClipboardReport: return clipboardReportShown;
        case StatusSource::TransientMessage: return transientShown;
        case StatusSource::SaveProgress: return activity.Running(Activity::Saving);
        case StatusSource::CompareProgress: return activity.Running(Activity::Comparing);
        case StatusSource::SearchProgress: return activity.Running(Activity::Searching);
        case StatusSource::StatusLine: return true;
        }
        return false;
    };
    return *std::find_if(kStatusPriority.begin(), kStatusPriority.end(), present);
}

Activity ActivityState::Current() const {
    // Nothing starts inside a transfer, so while one runs it is the innermost activity.
    if (transferRunning && transferRunning()) return Activity::ClipboardTransfer;
    return current;
}

bool ActivityState::Running(Activity activity) const {
    if (activity == Activity::Idle) return Current() == Activity::Idle;
    return Current() == activity || current == activity ||
           std::find(outer.begin(), outer.end(), activity) != outer.end();
}

bool ActivityState::Begin(Activity activity) {
    if (!MayStart(activity, Current())) return false;
    outer.push_back(current);
    current = activity;
    return true;
}

void ActivityState::End(Activity activity) {
    if (activity == Activity::Idle) return;
    if (current == activity) {
        current = outer.back(); // never empty: every Begin left what ran before
        outer.pop_back();
        return;
    }
    // Out of order: it ended under one that began inside it.
    const auto found = std::find(outer.rbegin(), outer.rend(), activity);
    if (found != outer.rend()) outer.erase(std::next(found).base());
}

CloseAnswer ActivityState::RequestClose() {
    const CloseAnswer answer = CloseWhile(Current());
    if (answer == CloseAnswer::AfterActivity) closeWaiting = true;
    return answer;
}

bool ActivityState::TakeWaitingClose() { return std::exchange(closeWaiting, false); }

} // namespace ztr
