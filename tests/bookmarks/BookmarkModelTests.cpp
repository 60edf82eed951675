/*
 * Checks the bookmark code that needs no window: the list with its limit, numbering and colours,
 * the state of a range against a document size, the cell texts, and the placement of the list
 * window under the main one. Most of it is table driven: list behaviour runs as scripts of steps,
 * states and placements as arrays of cases. One test uses a real document on disk, to show that
 * edits change a bookmark's state but not its offsets.
 */
#include "bookmarks/BookmarkCells.h"
#include "bookmarks/BookmarkList.h"
#include "ui/SideWindowPlacement.h"
#include "document/EditableDocument.h"
#include "i18n/StringTable.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ztr {
namespace {

// Red is in the low byte, as in a COLORREF: this value is shown as #FFBE3C.
constexpr std::uint32_t kAmber = 0x003CBEFF;
constexpr std::uint32_t kGreen = 0x0096BE41;
constexpr std::uint32_t kBlue = 0x00FF9B64;
constexpr std::uint32_t kViolet = 0x00DC78DC;

// One step of a scripted session with the list.
struct Step {
    enum Kind { Add, Delete, Clear } kind;
    // Passed to AddBookmark in this order, so a step may give the larger offset first.
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    // Looked at for Add steps only; the other kinds carry it as filler.
    AddBookmarkStatus status = AddBookmarkStatus::Added;
    // For Add, the index the call must return; for Delete, the entry to remove. Either way it is
    // also the entry whose name and colour are checked after the step.
    std::size_t index = 0;
    // Null skips the check of the bookmark itself, as is needed when the list is empty afterwards.
    const wchar_t* name = nullptr; // of the bookmark at index after the step
    std::uint32_t color = 0;
    std::size_t count = 0; // bookmarks after the step
};

struct Script {
    const char* title;
    std::vector<Step> steps;
};

class BookmarkListScripts : public testing::TestWithParam<Script> {};

// Replays one script on a fresh list and compares the list after each step, so a failure points at
// the step that caused it.
TEST_P(BookmarkListScripts, FollowsLimitNumberingAndColours) {
    BookmarkList list;
    int stepNumber = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(testing::Message() << "step " << ++stepNumber);
        switch (step.kind) {
        case Step::Add: {
            // Copied before the call, so that a refused add can be shown to have left the count
            // and the names as they were.
            const std::vector<Bookmark> before = list.Items();
            const AddBookmarkResult result = list.AddBookmark(step.start, step.end, L"Mark");
            EXPECT_EQ(result.status, step.status);
            if (step.status == AddBookmarkStatus::LimitReached) {
                ASSERT_EQ(list.Count(), before.size());
                for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(list.At(i).name, before[i].name);
            } else {
                // Holds for Exists as well: the index is then that of the bookmark already
                // covering the range.
                EXPECT_EQ(result.index, step.index);
            }
            break;
        }
        case Step::Delete:
            EXPECT_TRUE(list.Delete(step.index));
            break;
        case Step::Clear:
            list.ClearBookmarks();
            break;
        }
        // Must hold before At is used below, so a mismatch ends the test.
        ASSERT_EQ(list.Count(), step.count);
        if (step.name != nullptr) {
            const Bookmark& b = list.At(step.index);
            EXPECT_EQ(b.name, step.name);
            EXPECT_EQ(b.color, step.color);
            EXPECT_TRUE(b.visible);
            EXPECT_LE(b.start, b.end);
        }
    }
}

// The list holds three bookmarks at most, and numbers come from a running counter, not from the
// count. In the deleting script, Mark 1 to 3 lose index 1, so Mark 3 moves there; the next add is
// Mark 4 in violet at index 2. After index 0 goes too, the next is Mark 5, back to amber. Only
// Clear restarts the counter. The titles become test names, so they must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Scripts, BookmarkListScripts,
    testing::Values(Script{"CaretByte", {{Step::Add, 5, 5, AddBookmarkStatus::Added, 0, L"Mark 1", kAmber, 1}}},
                    Script{"BackwardSelectionIsOrdered",
                           {{Step::Add, 20, 10, AddBookmarkStatus::Added, 0, L"Mark 1", kAmber, 1}}},
                    Script{"SameRangeSelectsExisting",
                           {{Step::Add, 10, 20, AddBookmarkStatus::Added, 0, L"Mark 1", kAmber, 1},
                            {Step::Add, 0, 0, AddBookmarkStatus::Added, 1, L"Mark 2", kGreen, 2},
                            {Step::Add, 20, 10, AddBookmarkStatus::Exists, 0, L"Mark 1", kAmber, 2},
                            {Step::Add, 10, 21, AddBookmarkStatus::Added, 2, L"Mark 3", kBlue, 3},
                            // the limit does not hide an existing range
                            {Step::Add, 0, 0, AddBookmarkStatus::Exists, 1, L"Mark 2", kGreen, 3}}},
                    Script{"FourthIsRefused",
                           {{Step::Add, 1, 1, AddBookmarkStatus::Added, 0, nullptr, 0, 1},
                            {Step::Add, 2, 2, AddBookmarkStatus::Added, 1, nullptr, 0, 2},
                            {Step::Add, 3, 3, AddBookmarkStatus::Added, 2, nullptr, 0, 3},
                            {Step::Add, 4, 4, AddBookmarkStatus::LimitReached, 0, nullptr, 0, 3}}},
                    Script{"DeletingKeepsTheNumberRunning",
                           {{Step::Add, 1, 1, AddBookmarkStatus::Added, 0, nullptr, 0, 1},
                            {Step::Add, 2, 2, AddBookmarkStatus::Added, 1, nullptr, 0, 2},
                            {Step::Add, 3, 3, AddBookmarkStatus::Added, 2, L"Mark 3", kBlue, 3},
                            {Step::Delete, 0, 0, AddBookmarkStatus::Added, 1, L"Mark 3", kBlue, 2},
                            {Step::Add, 4, 4, AddBookmarkStatus::Added, 2, L"Mark 4", kViolet, 3},
                            {Step::Delete, 0, 0, AddBookmarkStatus::Added, 0, nullptr, 0, 2},
                            {Step::Add, 5, 5, AddBookmarkStatus::Added, 2, L"Mark 5", kAmber, 3}}},
                    Script{"ClearRestartsAtOne",
                           {{Step::Add, 1, 1, AddBookmarkStatus::Added, 0, nullptr, 0, 1},
                            {Step::Add, 2, 2, AddBookmarkStatus::Added, 1, L"Mark 2", kGreen, 2},
                            {Step::Clear, 0, 0, AddBookmarkStatus::Added, 0, nullptr, 0, 0},
                            {Step::Add, 2, 2, AddBookmarkStatus::Added, 0, L"Mark 1", kAmber, 1}}},
                    Script{"RangesPastTheEndAndHugeOffsets",
                           {{Step::Add, ~0ull, 0, AddBookmarkStatus::Added, 0, L"Mark 1", kAmber, 1},
                            {Step::Add, ~0ull, ~0ull, AddBookmarkStatus::Added, 1, L"Mark 2", kGreen, 2}}}),
    [](const testing::TestParamInfo<Script>& info) { return std::string(info.param.title); });

TEST(BookmarkList, EditsOfOneBookmarkAndTheirRefusals) {
    BookmarkList list;
    list.AddBookmark(1, 2, L"Mark");
    list.AddBookmark(3, 4, L"Mark");

    EXPECT_TRUE(list.Rename(1, L"  header "));
    EXPECT_EQ(list.At(1).name, L"  header "); // as typed
    // An empty name is refused and the old one stays.
    EXPECT_FALSE(list.Rename(1, L""));
    EXPECT_EQ(list.At(1).name, L"  header ");
    EXPECT_TRUE(list.Toggle(0));
    EXPECT_FALSE(list.At(0).visible);
    EXPECT_TRUE(list.Toggle(0));
    EXPECT_TRUE(list.At(0).visible);
    EXPECT_TRUE(list.SetColor(0, 0x00123456));
    EXPECT_EQ(list.At(0).color, 0x00123456u);

    // 2 is the first index past the two entries and 99 lies well beyond; every edit must report
    // failure for both and change nothing.
    for (std::size_t bad : {std::size_t{2}, std::size_t{99}}) {
        EXPECT_FALSE(list.Rename(bad, L"x"));
        EXPECT_FALSE(list.Toggle(bad));
        EXPECT_FALSE(list.SetColor(bad, 1));
        EXPECT_FALSE(list.Delete(bad));
    }
    EXPECT_EQ(list.Count(), 2u);

    EXPECT_TRUE(list.Delete(0));
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.At(0).start, 3u); // the gap closes
}

// Numbers start at one, so 5 gets the colour of 1 again.
TEST(BookmarkColors, RepeatEveryFourNumbers) {
    const std::uint32_t expected[] = {kAmber, kGreen, kBlue, kViolet, kAmber, kGreen, kBlue, kViolet};
    for (std::uint64_t number = 1; number <= 8; ++number)
        EXPECT_EQ(DefaultBookmarkColor(number), expected[number - 1]) << number;
}

struct StateCase {
    std::uint64_t start, end, size;
    BookmarkRangeState state;
};

// The end offset is inclusive: 0 to 9 fits in 10 bytes, while 0 to 10 is partial. A start at or
// past the size is outside, so everything is outside an empty document. In the last case, end plus
// one would wrap to 0 and must not make the range look as if it fits.
TEST(BookmarkState, AgainstTheDocumentSize) {
    const StateCase cases[] = {
        {0, 9, 10, BookmarkRangeState::InRange},
        {0, 10, 10, BookmarkRangeState::Partial},
        {9, 9, 10, BookmarkRangeState::InRange},
        {10, 10, 10, BookmarkRangeState::Outside},
        {5, 20, 10, BookmarkRangeState::Partial},
        {0, 0, 0, BookmarkRangeState::Outside},
        {~0ull, ~0ull, ~0ull, BookmarkRangeState::Outside},
    };
    for (const StateCase& c : cases) {
        Bookmark b;
        b.start = c.start;
        b.end = c.end;
        EXPECT_EQ(BookmarkStateFor(b, c.size), c.state) << c.start << "-" << c.end << " in " << c.size;
    }
}

class BookmarkCellTexts : public testing::Test {
protected:
    // Set before each test, so the expected texts do not depend on a language chosen earlier.
    void SetUp() override { SetStringTableLanguage(L"en-US"); }
};

TEST_F(BookmarkCellTexts, EveryColumn) {
    Bookmark b;
    b.start = 500;
    // Both ends belong to the range, so the size is 1234566 + 1 = 1234567, and the end is 1235066,
    // or 0x12D87A.
    b.end = 500 + 1234566;
    b.name = L"Header 1";
    b.color = 0x00FF9B64;
    b.visible = true;
    // The angle brackets make it visible which cells go through the grouping function: the size
    // does, the offsets do not.
    const auto grouping = [](std::uint64_t n) { return L"<" + std::to_wstring(n) + L">"; };

    using Column = BookmarkColumnId;
    EXPECT_EQ(BookmarkCellText(b, Column::Visible, 2000000, grouping), L"\u25CF " + LookupText("bookmark.shown"));
    EXPECT_EQ(BookmarkCellText(b, Column::Name, 2000000, grouping), L"Header 1");
    EXPECT_EQ(BookmarkCellText(b, Column::Color, 2000000, grouping), L"#649BFF");
    EXPECT_EQ(BookmarkCellText(b, Column::Start, 2000000, grouping), L"0x1F4");
    EXPECT_EQ(BookmarkCellText(b, Column::End, 2000000, grouping), L"0x12D87A");
    EXPECT_EQ(BookmarkCellText(b, Column::Size, 2000000, grouping), L"<1234567>");
    // Without a grouping function the plain digits are shown.
    EXPECT_EQ(BookmarkCellText(b, Column::Size, 2000000, nullptr), L"1234567");
    EXPECT_EQ(BookmarkCellText(b, Column::State, 2000000, grouping), L"");
    // A size of 1000 falls between start and end, so the range is partial; a size of 500 equals
    // the start, so it is outside. In range, the cell stays blank.
    EXPECT_EQ(BookmarkCellText(b, Column::State, 1000, grouping), LookupText("bookmark.partial"));
    EXPECT_EQ(BookmarkCellText(b, Column::State, 500, grouping), LookupText("bookmark.outside"));

    b.visible = false;
    EXPECT_EQ(BookmarkCellText(b, Column::Visible, 0, grouping), L"\u25CB " + LookupText("bookmark.hidden"));
}

// The list view's column indexes: each column at its place in the table, and no column beyond it.
TEST_F(BookmarkCellTexts, ColumnIndexesFollowTheTable) {
    using Column = BookmarkColumnId;
    // The loop runs to kBookmarkColumnCount, so a new column needs an entry here at its place in
    // the table.
    const Column order[] = {Column::Visible, Column::Name, Column::Color, Column::Start,
                            Column::End,     Column::Size, Column::State};
    for (int i = 0; i < kBookmarkColumnCount; ++i) {
        EXPECT_EQ(BookmarkColumnAt(i), order[i]) << i;
        EXPECT_EQ(BookmarkColumnIndex(order[i]), i) << i;
    }
    // One step past either end gives no column rather than a neighbouring one.
    EXPECT_EQ(BookmarkColumnAt(-1), std::nullopt);
    EXPECT_EQ(BookmarkColumnAt(kBookmarkColumnCount), std::nullopt);
}

TEST_F(BookmarkCellTexts, OffsetsAndColoursFormat) {
    EXPECT_EQ(FormatBookmarkOffset(0), L"0x0");
    // All 64 bits are shown, in upper case; small offsets are not padded with zeros.
    EXPECT_EQ(FormatBookmarkOffset(0xABCDEF0123456789ull), L"0xABCDEF0123456789");
    EXPECT_EQ(FormatBookmarkColor(0x003CBEFF), L"#FFBE3C");
    EXPECT_EQ(FormatBookmarkColor(0xFF000000), L"#000000"); // the high byte is no colour
}

// Bookmarks are plain offsets: edits that change the size never move them, only their state changes.
TEST(BookmarkEdits, SizeChangesLeaveRangesAndChangeTheirState) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"data.bin");
    ASSERT_TRUE(test::WriteFileBytes(path, test::RandomBytes(100, 7)));
    EditableDocument document;
    ASSERT_TRUE(document.Open(path));

    BookmarkList list;
    list.AddBookmark(10, 19, L"Mark");
    list.AddBookmark(90, 99, L"Mark");
    const std::vector<Bookmark> before = list.Items();
    // Asks the document for its size on each call, so it gives the states as of that moment.
    auto states = [&] {
        return std::vector<BookmarkRangeState>{BookmarkStateFor(list.At(0), document.Size()),
                                               BookmarkStateFor(list.At(1), document.Size())};
    };
    using S = BookmarkRangeState;
    EXPECT_EQ(states(), (std::vector<S>{S::InRange, S::InRange}));

    // Now 104 bytes; the inserted bytes push the content along, but the bookmarks stay at 10 to 19
    // and 90 to 99.
    ASSERT_TRUE(document.InsertBytes(0, {1, 2, 3, 4}));
    EXPECT_EQ(states(), (std::vector<S>{S::InRange, S::InRange}));
    // Byte 90 still exists but 99 does not, so the second range becomes partial.
    ASSERT_TRUE(document.DeleteRange(0, 10)); // 94 bytes
    EXPECT_EQ(states(), (std::vector<S>{S::InRange, S::Partial}));
    ASSERT_TRUE(document.DeleteRange(0, 85)); // 9 bytes
    EXPECT_EQ(states(), (std::vector<S>{S::Outside, S::Outside}));
    // The first range comes back from outside to partial, since offset 10 exists again and 19 does
    // not: the state follows the current size and not earlier ones.
    ASSERT_TRUE(document.InsertBytes(0, std::vector<std::uint8_t>(6, 0))); // 15 bytes
    EXPECT_EQ(states(), (std::vector<S>{S::Partial, S::Outside}));

    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(list.At(i).start, before[i].start);
        EXPECT_EQ(list.At(i).end, before[i].end);
    }
}

// The main window's rectangle and the work area go in with the DPI; the expected rectangles are
// those of both windows after docking.
struct DockCase {
    const char* title;
    RECT main;
    RECT work;
    UINT dpi;
    RECT expectedMain;
    RECT expectedList;
};

TEST(BookmarkDocking, BelowTheMainWindowInsideTheWorkArea) {
    const RECT work{0, 0, 1920, 1040};
    // The list takes a third of the work area's height, but no more than 200 px at 96 DPI, and the
    // main window gets at most what is left after the gap. For the shortened case that is 1040 -
    // 200 - 4 = 836. At 144 DPI it is 1040 - 300 - 6 = 734, and in the short work area 300 - 100 -
    // 4 = 196. A window that still fits keeps its size and is only moved.
    const DockCase cases[] = {
        // 200 high list, 4 px gap: fits below as it is
        {"fits", {100, 100, 900, 700}, work, 96, {100, 100, 900, 700}, {100, 704, 900, 904}},
        // taller than the work area minus list and gap: shortened
        {"shortened", {100, 0, 900, 1040}, work, 96, {100, 0, 900, 836}, {100, 840, 900, 1040}},
        // would leave at the bottom: moved up
        {"moved up", {100, 500, 900, 1000}, work, 96, {100, 336, 900, 836}, {100, 840, 900, 1040}},
        // wider than the work area and left of it
        {"narrowed", {-50, 10, 2000, 410}, work, 96, {0, 10, 1920, 410}, {0, 414, 1920, 614}},
        // right of the work area
        {"moved left", {1500, 10, 2100, 410}, work, 96, {1320, 10, 1920, 410}, {1320, 414, 1920, 614}},
        // 144 DPI: gap 6, list min(1040 / 3, 300) = 300
        {"dpi 144", {0, 0, 800, 900}, work, 144, {0, 0, 800, 734}, {0, 740, 800, 1040}},
        // a short work area: the list takes a third
        {"short work area", {0, 0, 800, 600}, {0, 0, 1024, 300}, 96, {0, 0, 800, 196}, {0, 200, 800, 300}},
        // a work area that does not start at the origin
        {"offset work area",
         {1900, 50, 2500, 450},
         {1920, 40, 3840, 1080},
         96,
         {1920, 50, 2520, 450},
         {1920, 454, 2520, 654}},
    };
    // RECT has no comparison operator of its own.
    auto same = [](const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    auto text = [](const RECT& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    };
    for (const DockCase& c : cases) {
        SCOPED_TRACE(c.title);
        const DockedPlacement p = ComputeDockedPlacement(c.main, c.work, c.dpi);
        EXPECT_TRUE(same(p.mainWindow, c.expectedMain)) << text(p.mainWindow);
        EXPECT_TRUE(same(p.listWindow, c.expectedList)) << text(p.listWindow);
        // The flag must be set exactly when the main window's rectangle differs from the one
        // passed in; of these cases, only the first leaves it as it was.
        EXPECT_EQ(p.mainWindowChanged, !same(c.main, c.expectedMain));
        EXPECT_EQ(p.offset.x, 0);
        // The offset runs from the main window's top left corner to the list's, so it covers the
        // window's height plus the gap: 600 + 4 = 604 in the first case.
        EXPECT_EQ(p.offset.y, p.listWindow.top - p.mainWindow.top);
    }
}

} // namespace
} // namespace ztr
