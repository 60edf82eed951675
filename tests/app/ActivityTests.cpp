// The activity rules: what each activity lets run, what may start inside it, what a close does, and
// which message the status bar shows; and the activity value through nested runs.
#include "app/Activity.h"
#include "app/CommandTable.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>

namespace ztr {
namespace {

// Checks the activity rules in two layers. The free functions Allows, CloseWhile, MayStart and
// CommandEnabled are asked about each activity and compared with a hand-written table or with one
// another. ActivityState is then driven through Begin and End, and through a callback that reports
// a clipboard transfer, to see which activity counts as current, when a waiting close comes back
// and which source fills the status bar. Each test builds its own state, so their order does not
// matter; Name only labels failures.
const char* Name(Activity activity) {
    switch (activity) {
    case Activity::Idle: return "Idle";
    case Activity::Saving: return "Saving";
    case Activity::Searching: return "Searching";
    case Activity::ClipboardTransfer: return "ClipboardTransfer";
    case Activity::Comparing: return "Comparing";
    }
    return "?";
}

// Rows are filled by position, so a field added or moved here must change at the same place in
// each row of kExpected. The bool columns take the constants 0 and 1; any other number would be a
// narrowing error.
struct ActivityRow {
    Activity activity;
    bool commands, viewCommands, sideWindows, droppedFiles;
    CloseAnswer close;
    // What may start inside it: Saving, Searching, ClipboardTransfer, Comparing.
    bool startSaving, startSearching, startTransfer, startComparing;
};

// One row per activity, one column per question.
constexpr ActivityRow kExpected[] = {
    {Activity::Idle, 1, 1, 1, 1, CloseAnswer::Now, 1, 1, 1, 1},
    {Activity::Saving, 0, 0, 0, 1, CloseAnswer::Refused, 0, 0, 0, 0},
    {Activity::Searching, 1, 0, 0, 1, CloseAnswer::Now, 1, 1, 1, 0},
    {Activity::ClipboardTransfer, 0, 0, 0, 0, CloseAnswer::AfterActivity, 0, 0, 0, 0},
    {Activity::Comparing, 0, 0, 0, 1, CloseAnswer::AfterActivity, 0, 0, 0, 0},
};

TEST(ActivityRules, EachActivityAgainstEachQuestion) {
    // Adding an activity to kActivities without a row here stops the build. Only the counts are
    // compared, so a doubled row would not be noticed.
    static_assert(std::size(kExpected) == kActivities.size());
    for (const ActivityRow& row : kExpected) {
        SCOPED_TRACE(Name(row.activity));
        EXPECT_EQ(Allows(row.activity, Permit::Commands), row.commands);
        EXPECT_EQ(Allows(row.activity, Permit::ViewCommands), row.viewCommands);
        EXPECT_EQ(Allows(row.activity, Permit::SideWindows), row.sideWindows);
        EXPECT_EQ(Allows(row.activity, Permit::DroppedFiles), row.droppedFiles);
        EXPECT_EQ(CloseWhile(row.activity), row.close);
        // The activity to start comes first, the one already running second. Swapping them changes
        // the answer: a save may start inside a search (1), but a search may not start inside a
        // save (0).
        EXPECT_EQ(MayStart(Activity::Saving, row.activity), row.startSaving);
        EXPECT_EQ(MayStart(Activity::Searching, row.activity), row.startSearching);
        EXPECT_EQ(MayStart(Activity::ClipboardTransfer, row.activity), row.startTransfer);
        EXPECT_EQ(MayStart(Activity::Comparing, row.activity), row.startComparing);
        // Idle needs no column in the table because the answer is the same for each row, the Idle
        // row included.
        EXPECT_FALSE(MayStart(Activity::Idle, row.activity)) << "Idle is no activity to start";
    }
}

// The rules agree with one another: what holds back commands holds back the narrower permits too,
// and what lets nothing start lets no command run either, since commands are how activities start.
TEST(ActivityRules, NarrowerPermitsFollowTheStandardRule) {
    // The implications run one way. A search allows commands yet denies view commands and side
    // windows, so it skips the first block; saving, transferring and comparing go through it.
    for (const Activity activity : kActivities) {
        SCOPED_TRACE(Name(activity));
        if (!Allows(activity, Permit::Commands)) {
            EXPECT_FALSE(Allows(activity, Permit::ViewCommands));
            EXPECT_FALSE(Allows(activity, Permit::SideWindows));
            for (const Activity next : kActivities) {
                EXPECT_FALSE(MayStart(next, activity)) << Name(next);
            }
        }
        if (Allows(activity, Permit::SideWindows)) {
            EXPECT_TRUE(Allows(activity, Permit::ViewCommands));
        }
    }
}

// The command table reads the activity through the same rules: a command without a rule of its own
// follows the standard rule, and one that moves the selection also waits for a search.
TEST(ActivityRules, CommandTableFollowsTheActivity) {
    for (const Activity activity : kActivities) {
        SCOPED_TRACE(Name(activity));
        CommandState state;
        // Only the activity varies between rounds. The open, editable, 16-byte document stays
        // fixed, so a differing result comes from the activity rules.
        state.activity = activity;
        state.documentOpen = true;
        state.size = 16;
        state.editable = true;
        EXPECT_EQ(CommandEnabled(commands::FileOpen, state), Allows(activity, Permit::Commands));
        EXPECT_EQ(CommandEnabled(commands::HelpAbout, state), Allows(activity, Permit::Commands));
        // Searching is where the two permits part: FileOpen stays enabled through Commands, while
        // EditSelectAll is disabled through ViewCommands.
        EXPECT_EQ(CommandEnabled(commands::EditSelectAll, state), Allows(activity, Permit::ViewCommands));
        EXPECT_EQ(CommandEnabled(commands::ToolsChecksums, state), Allows(activity, Permit::ViewCommands));
    }
}

TEST(ActivityState, NestedRunsReturnToWhatRanBefore) {
    ActivityState state;
    EXPECT_EQ(state.Current(), Activity::Idle);
    EXPECT_TRUE(state.Running(Activity::Idle));

    ASSERT_TRUE(state.Begin(Activity::Searching));
    ASSERT_TRUE(state.Begin(Activity::Saving)) << "a save from the menu while a search pumps";
    EXPECT_EQ(state.Current(), Activity::Saving);
    // Running looks through the whole nesting, whereas Current names only the innermost activity.
    // Idle counts as running only when nothing else does.
    EXPECT_TRUE(state.Running(Activity::Searching));
    EXPECT_FALSE(state.Running(Activity::Idle));
    // A refused Begin must leave no trace. Below, a single End for Searching is enough to get back
    // to Idle, which shows that this attempt was not counted.
    EXPECT_FALSE(state.Begin(Activity::Searching)) << "nothing starts inside a save";
    EXPECT_EQ(state.Current(), Activity::Saving);

    state.End(Activity::Saving);
    EXPECT_EQ(state.Current(), Activity::Searching);
    EXPECT_FALSE(state.Running(Activity::Saving));
    state.End(Activity::Saving); // not running: nothing happens
    EXPECT_EQ(state.Current(), Activity::Searching);
    state.End(Activity::Searching);
    EXPECT_EQ(state.Current(), Activity::Idle);
    state.End(Activity::Idle);
    EXPECT_EQ(state.Current(), Activity::Idle);
}

// Each successful Begin needs its own End, even for the same activity: two searches begun and one
// ended leave one running.
TEST(ActivityState, SearchInsideSearchAndEndsOutOfOrder) {
    ActivityState state;
    ASSERT_TRUE(state.Begin(Activity::Searching));
    ASSERT_TRUE(state.Begin(Activity::Searching));
    state.End(Activity::Searching);
    EXPECT_EQ(state.Current(), Activity::Searching) << "the outer search still runs";
    ASSERT_TRUE(state.Begin(Activity::Saving));
    // End goes by the activity named, not by what is innermost, so the save stays current and
    // later returns straight to Idle.
    state.End(Activity::Searching); // the search under the save ends first
    EXPECT_EQ(state.Current(), Activity::Saving);
    EXPECT_FALSE(state.Running(Activity::Searching));
    state.End(Activity::Saving);
    EXPECT_EQ(state.Current(), Activity::Idle);
}

// The transfer runs in the view, which only says whether it runs; while it does it is the activity.
TEST(ActivityState, TransferRunByTheViewIsTheInnermostActivity) {
    // Declared before the state because the callback holds a reference to it. The flag is read
    // anew at each question, so a transfer needs neither Begin nor End.
    bool transfer = false;
    ActivityState state([&transfer] { return transfer; });
    ASSERT_TRUE(state.Begin(Activity::Searching));
    transfer = true;
    EXPECT_EQ(state.Current(), Activity::ClipboardTransfer);
    EXPECT_TRUE(state.Running(Activity::ClipboardTransfer));
    EXPECT_TRUE(state.Running(Activity::Searching));
    EXPECT_FALSE(state.Allows(Permit::Commands));
    EXPECT_FALSE(state.Begin(Activity::Saving));
    transfer = false;
    EXPECT_EQ(state.Current(), Activity::Searching);
    EXPECT_TRUE(state.Allows(Permit::Commands));
}

TEST(ActivityState, CloseWaitsOnlyForWhatCanStop) {
    bool transfer = true;
    ActivityState state([&transfer] { return transfer; });
    EXPECT_EQ(state.RequestClose(), CloseAnswer::AfterActivity);
    // Asking to close twice still leaves a single waiting close, which the first TakeWaitingClose
    // hands out and clears.
    EXPECT_EQ(state.RequestClose(), CloseAnswer::AfterActivity);
    transfer = false;
    EXPECT_TRUE(state.TakeWaitingClose());
    EXPECT_FALSE(state.TakeWaitingClose()) << "asked again once, not twice";

    ASSERT_TRUE(state.Begin(Activity::Saving));
    EXPECT_EQ(state.RequestClose(), CloseAnswer::Refused);
    state.End(Activity::Saving);
    EXPECT_FALSE(state.TakeWaitingClose()) << "a close refused during a save does not come back";
    // A close answered with Now is settled at once and leaves nothing waiting.
    EXPECT_EQ(state.RequestClose(), CloseAnswer::Now);
    EXPECT_FALSE(state.TakeWaitingClose());

    ASSERT_TRUE(state.Begin(Activity::Comparing));
    EXPECT_EQ(state.RequestClose(), CloseAnswer::AfterActivity);
    state.End(Activity::Comparing);
    EXPECT_TRUE(state.TakeWaitingClose());
}

TEST(ActivityStatus, MessagePriority) {
    struct Case {
        const char* what;
        std::initializer_list<Activity> running; // outermost first
        bool clipboardReport, transient;
        StatusSource expected;
    };
    // The rows fix the order: a clipboard report beats a transient message, which beats the
    // progress of the innermost activity; the plain status line is what remains. With a report and
    // a message both present, ClipboardReport wins.
    const Case cases[] = {
        {"nothing", {}, false, false, StatusSource::StatusLine},
        {"a search", {Activity::Searching}, false, false, StatusSource::SearchProgress},
        {"a save", {Activity::Saving}, false, false, StatusSource::SaveProgress},
        {"a save inside a search", {Activity::Searching, Activity::Saving}, false, false, StatusSource::SaveProgress},
        {"a comparison", {Activity::Comparing}, false, false, StatusSource::CompareProgress},
        {"a message during a save", {Activity::Saving}, false, true, StatusSource::TransientMessage},
        {"a message during a search", {Activity::Searching}, false, true, StatusSource::TransientMessage},
        {"a message alone", {}, false, true, StatusSource::TransientMessage},
        {"a transfer's report over a message", {}, true, true, StatusSource::ClipboardReport},
        {"a transfer's report inside a search", {Activity::Searching}, true, false, StatusSource::ClipboardReport},
    };
    for (const Case& c : cases) {
        ActivityState state;
        // The outermost-first order matters, since Begin applies the nesting rules: Searching then
        // Saving is accepted, while the reverse would be refused and fail here.
        for (const Activity activity : c.running) ASSERT_TRUE(state.Begin(activity)) << c.what;
        EXPECT_EQ(ChooseStatusSource(state, c.clipboardReport, c.transient), c.expected) << c.what;
    }
}

} // namespace
} // namespace ztr
