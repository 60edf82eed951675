/*
 * Tests the search history, the query limits, searches run against a hex view, and the search and
 * replace dialogs. SearchRunTest ties a document, a view and settings to a SearchHost whose
 * callbacks record messages, saves and state changes, so RunSearch can be checked without a main
 * window. The dialog calls return only when the dialog is closed, so a TimerScript is set up
 * before each call and drives the dialog from inside. A script step returns false to be tried
 * again and true to go on. What the steps see is kept in locals and checked after the dialog is
 * gone.
 */
#include "DialogDriver.h"
#include "MemoryDocument.h"
#include "MessagePump.h"
#include "OwnerWindow.h"

#include "hexview/HexView.h"
#include "i18n/StringTable.h"
#include "search/SearchHistory.h"
#include "search/ui/RunSearch.h"
#include "search/ui/SearchDialog.h"

#include <gtest/gtest.h>

namespace ztr {
namespace {

using test::FindDialog;
using test::TimerScript;

TEST(SearchHistory, NewestFirstWithoutDuplicatesPerKindAndAtMostSixteen) {
    std::vector<SearchHistoryEntry> history;
    // An entry needs both a query and a kind; without either the list stays as it is and false is
    // returned.
    EXPECT_FALSE(AddSearchHistory(history, L"text", L""));
    EXPECT_FALSE(AddSearchHistory(history, L"", L"abc"));
    EXPECT_TRUE(history.empty());

    AddSearchHistory(history, L"text", L"abc");
    AddSearchHistory(history, L"hex", L"abc");  // same characters, other kind: a separate entry
    AddSearchHistory(history, L"text", L"ABC"); // case counts
    AddSearchHistory(history, L"text", L"abc"); // moves to the front, once
    // Before the last call the order was text ABC, hex abc, text abc. The repeated entry goes from
    // the back to the front, and the other two keep their order.
    const std::vector<SearchHistoryEntry> expected{{L"text", L"abc"}, {L"text", L"ABC"}, {L"hex", L"abc"}};
    EXPECT_EQ(history, expected);
    // Filtering by kind keeps the newest-first order.
    EXPECT_EQ(HistoryQueries(history, L"text"), (std::vector<std::wstring>{L"abc", L"ABC"}));
    EXPECT_EQ(HistoryQueries(history, L"hex"), (std::vector<std::wstring>{L"abc"}));

    history.clear();
    // One more than the list holds, so exactly one entry has to fall off the back.
    for (int i = 0; i < 17; ++i) AddSearchHistory(history, L"hex", std::to_wstring(i));
    ASSERT_EQ(history.size(), 16u);
    EXPECT_EQ(history.front().query, L"16");
    EXPECT_EQ(history.back().query, L"1"); // the oldest, 0, is gone
}

// The limit counts characters, while patterns are limited to 4096 bytes. With two bytes to a
// character 2048 of them fill that. UTF-8 keeps 4096, so a query within the limit can still be too
// long once converted.
TEST(SearchQueryLengthLimit, HalvedForWideAndDoubleByteEncodings) {
    for (EncodingId id : {EncodingId::Utf16Le, EncodingId::Utf16Be, EncodingId::ShiftJis, EncodingId::Windows949,
                          EncodingId::EucKr, EncodingId::Big5, EncodingId::Gbk})
        EXPECT_EQ(SearchQueryLengthLimit(id), 2048u);
    for (EncodingId id : {EncodingId::Ascii, EncodingId::Utf8, EncodingId::Tis620, EncodingId::Windows1251})
        EXPECT_EQ(SearchQueryLengthLimit(id), 4096u);
}

// A hex view over an in-memory document inside an owner window, and a host that records what the
// search tells the main window.
class SearchRunTest : public ::testing::Test {
protected:
    // The host points at the fixture's own members, so a test can change the document, the
    // settings or a callback after this and the next search uses the change.
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a view
        // that was not created.
        ASSERT_TRUE(view.Create(owner.Window(), GetModuleHandleW(nullptr), 0, 0, 760, 540, 100));
        host.document = &document;
        host.view = &view;
        host.settings = &settings;
        host.saveSettings = [this] { ++saves; };
        // Keeps each change in order, so tests can check the first, the last and those between.
        host.setSearchState = [this](bool running, const std::wstring& text) {
            stateChanges.emplace_back(running, text);
        };
        // Takes the place of a message box, which would wait for a click and hold up the test.
        // Each message that comes through here also has its caption checked.
        host.showMessage = [this](HWND, const std::wstring& text, const std::wstring& caption, UINT type) {
            messages.push_back(text);
            EXPECT_EQ(caption, LookupText("dialog.search.title"));
            lastType = type;
        };
        host.pumpMessages = [] { test::PumpPending(); };
    }

    // The view is given the document again after the bytes change; tests that write to
    // document.bytes themselves do the same.
    void Load(std::vector<std::uint8_t> bytes) {
        document.bytes = std::move(bytes);
        view.SetDocument(&document);
    }

    // Clears the messages first, so a check after a run sees only what that run said. The state
    // changes and the save count go on adding up across runs.
    SearchOutcome Run(SearchKind kind, const std::wstring& query, SearchDirection direction) {
        messages.clear();
        return RunSearch(host, SearchDialogResult{kind, query}, direction, nullptr);
    }

    // The selection as [first, last], or none.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> Selection() const {
        // A selection may run backwards, with its first end above its last, so the ends are put in
        // order before they are compared.
        if (!view.HasSelection()) return std::nullopt;
        return std::make_pair(std::min(view.SelectionFirst(), view.SelectionLast()),
                              std::max(view.SelectionFirst(), view.SelectionLast()));
    }

    // Members are destroyed in reverse order, so the view goes before the document it shows and
    // the window it lies in.
    test::OwnerWindow owner;
    test::MemoryDocument document;
    HexView view;
    AppSettings settings;
    SearchHost host;
    int saves = 0;
    std::vector<std::pair<bool, std::wstring>> stateChanges;
    std::vector<std::wstring> messages;
    UINT lastType = 0;
};

using Range = std::pair<std::uint64_t, std::uint64_t>;

TEST_F(SearchRunTest, RepeatedNextMovesOnAndStopsAtTheLastByte) {
    std::vector<std::uint8_t> bytes(64, 0);
    // Hits on the first byte, in the middle and on the last byte, so both ends of the document are
    // covered.
    bytes[0] = bytes[40] = bytes[63] = 0xAB;
    Load(bytes);
    // With no selection the search includes the byte at the caret, which makes the first hit 0.
    // After that each run must go on behind the selected hit, or it would find the same one again.
    view.SetCaret(0, false);
    const std::optional<Range> hits[] = {Range{0, 0}, Range{40, 40}, Range{63, 63}};
    for (const auto& hit : hits) {
        EXPECT_TRUE(Run(SearchKind::Hex, L"ab", SearchDirection::Next).found);
        EXPECT_EQ(Selection(), hit);
        EXPECT_TRUE(messages.empty());
    }
    // The selected hit is the last byte: not found at once, selection kept, no searching state.
    stateChanges.clear();
    EXPECT_FALSE(Run(SearchKind::Hex, L"AB", SearchDirection::Next).found);
    EXPECT_EQ(messages, std::vector<std::wstring>{LookupText("error.search_bytes_not_found")});
    // Not finding anything is information; a query that can't be used is reported with the error
    // icon instead.
    EXPECT_EQ(lastType, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(Selection(), (Range{63, 63}));
    EXPECT_TRUE(stateChanges.empty());
}

// Match case off finds any case (hits of their own length in UTF-8); Wrap around goes on from the other end,
// and both choices are kept in the settings.
TEST_F(SearchRunTest, MatchCaseOffAndWrapAround) {
    // The words lie at 3 to 8, 13 to 18 and 23 to 30. The literal is split after \xAA because the
    // 'e' that follows would otherwise be read as part of the hex escape.
    const std::string text = "xx Zantor .. ZANTOR .. \xE2\x84\xAA" "elvin";
    Load(std::vector<std::uint8_t>(text.begin(), text.end()));
    host.encoding = EncodingId::Utf8;
    view.SetCaret(0, false);
    // Unlike the fixture's Run, this one passes the two options as well.
    auto run = [this](const std::wstring& query, SearchDirection direction, bool matchCase, bool wrap) {
        messages.clear();
        SearchDialogResult result{SearchKind::Text, query, matchCase, wrap};
        return RunSearch(host, result, direction, nullptr);
    };
    // Neither spelling in the text is all lower case, so matching case finds nothing and the caret
    // stays at 0 for the next call.
    EXPECT_FALSE(run(L"zantor", SearchDirection::Next, true, false).found);
    EXPECT_TRUE(run(L"zantor", SearchDirection::Next, false, false).found);
    EXPECT_EQ(Selection(), (Range{3, 8}));
    EXPECT_FALSE(settings.searchMatchCase);
    EXPECT_TRUE(run(L"zantor", SearchDirection::Next, false, false).found);
    EXPECT_EQ(Selection(), (Range{13, 18}));
    // No more hits ahead: without wrapping not found, with it the first one again.
    EXPECT_FALSE(run(L"zantor", SearchDirection::Next, false, false).found);
    EXPECT_EQ(messages, std::vector<std::wstring>{LookupText("error.search_not_found")});
    // The failed search before this kept the selection at 13, so the search starts behind the last
    // hit and has to go round to reach 3.
    EXPECT_TRUE(run(L"zantor", SearchDirection::Next, false, true).found);
    EXPECT_EQ(Selection(), (Range{3, 8}));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(settings.searchWrapAround);
    // Backwards from the first hit wraps to the last one.
    EXPECT_TRUE(run(L"Zantor", SearchDirection::Previous, false, true).found);
    EXPECT_EQ(Selection(), (Range{13, 18}));
    // The Kelvin sign (three bytes) folds to k: the hit is longer than the query.
    view.SetCaret(0, false);
    EXPECT_TRUE(run(L"KELVIN", SearchDirection::Next, false, false).found);
    // Three bytes for the sign and five for "elvin" make eight, although the query has six
    // characters.
    EXPECT_EQ(Selection(), (Range{23, 30}));
}

TEST_F(SearchRunTest, PreviousFindsTheHitAtTheCaretThenMovesBackAndStopsAtZero) {
    std::vector<std::uint8_t> bytes(200, 0);
    const std::uint8_t word[] = {'a', 'b', 'c'};
    for (std::size_t at : {0u, 100u}) std::copy(std::begin(word), std::end(word), bytes.begin() + at);
    Load(bytes);
    // The hit at 100 begins at the caret and reaches beyond it, yet a search backwards must count
    // it.
    view.SetCaret(100, false);
    EXPECT_TRUE(Run(SearchKind::Text, L"abc", SearchDirection::Previous).found);
    EXPECT_EQ(Selection(), (Range{100, 102}));
    EXPECT_TRUE(Run(SearchKind::Text, L"abc", SearchDirection::Previous).found);
    EXPECT_EQ(Selection(), (Range{0, 2}));
    // The selected hit begins at 0, so nothing lies before it and the search must not find the
    // same hit again.
    EXPECT_FALSE(Run(SearchKind::Text, L"abc", SearchDirection::Previous).found);
    EXPECT_EQ(messages, std::vector<std::wstring>{LookupText("error.search_not_found")});
    // A selection that is not the pattern is searched from its start.
    view.SelectRange(1, 150);
    // The selection covers 1 to 150. Searching from its start finds the hit at 100; going on
    // behind its end would find nothing, and the hit at 0 lies before it.
    EXPECT_TRUE(Run(SearchKind::Text, L"abc", SearchDirection::Next).found);
    EXPECT_EQ(Selection(), (Range{100, 102}));
}

TEST_F(SearchRunTest, QueriesAreTrimmedConvertedAndRecordedOnlyWhenValid) {
    std::vector<std::uint8_t> bytes(32, 0);
    // "abc" in single bytes for the first search that succeeds, and further on the bytes 41 00,
    // which are "A" in UTF-16 little endian.
    bytes[10] = 'a';
    bytes[11] = 'b';
    bytes[12] = 'c';
    bytes[20] = 'A';
    bytes[21] = 0;
    Load(bytes);

    struct Case {
        SearchKind kind;
        const wchar_t* query;
        const char* errorKey; // null: found
    };
    // Hex queries fail on a 0x prefix, an odd number of digits, a sign, or nothing but white
    // space; text queries fail when nothing is left after trimming.
    const Case invalid[] = {
        {SearchKind::Text, L"   ", "error.search_invalid_text"}, {SearchKind::Text, L"", "error.search_invalid_text"},
        {SearchKind::Hex, L"0x41", "error.search_invalid_hex"},  {SearchKind::Hex, L"486", "error.search_invalid_hex"},
        {SearchKind::Hex, L"-1", "error.search_invalid_hex"},    {SearchKind::Hex, L" \t", "error.search_invalid_hex"},
    };
    for (const auto& c : invalid) {
        view.SetCaret(0, false);
        EXPECT_FALSE(Run(c.kind, c.query, SearchDirection::Next).found);
        EXPECT_EQ(messages, std::vector<std::wstring>{LookupText(c.errorKey)});
        EXPECT_EQ(lastType, static_cast<UINT>(MB_ICONERROR));
    }
    // A refused query leaves no trace: no history entry, no save and no searching state.
    EXPECT_TRUE(settings.searchHistory.empty());
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(stateChanges.empty());

    view.SetCaret(0, false);
    EXPECT_TRUE(Run(SearchKind::Text, L"  abc  ", SearchDirection::Next).found);
    EXPECT_EQ(Selection(), (Range{10, 12}));
    // The trimmed text is recorded, not what was typed, so the same query with other spaces around
    // it gives no second entry.
    EXPECT_EQ(settings.searchHistory, (std::vector<SearchHistoryEntry>{{L"text", L"abc"}}));
    EXPECT_EQ(settings.appVersion, L"v2.05");
    EXPECT_EQ(saves, 1);
    // At least two, since percentages may come between the start and the end. The last change must
    // switch the state off and clear the text.
    ASSERT_GE(stateChanges.size(), 2u);
    EXPECT_EQ(stateChanges.front(), std::make_pair(true, LookupText("status.searching")));
    EXPECT_EQ(stateChanges.back(), std::make_pair(false, std::wstring()));

    host.encoding = EncodingId::Utf16Le;
    view.SetCaret(0, false);
    // The same kind of query now becomes two bytes per character, so the selection covers the zero
    // byte too.
    EXPECT_TRUE(Run(SearchKind::Text, L"A", SearchDirection::Next).found);
    EXPECT_EQ(Selection(), (Range{20, 21}));
}

TEST_F(SearchRunTest, PatternsUpTo4096BytesAreAccepted) {
    std::vector<std::uint8_t> bytes(8192, 0x11);
    Load(bytes);
    std::wstring hex4096;
    // Three characters per byte give 12288, the last a space that is trimmed away.
    for (int i = 0; i < 4096; ++i) hex4096 += L"11 ";
    view.SetCaret(5, false);
    EXPECT_TRUE(Run(SearchKind::Hex, hex4096, SearchDirection::Next).found);
    // All bytes are alike, so the match starts right at the caret: 5 to 4100.
    EXPECT_EQ(Selection(), (Range{5, 5 + 4095}));

    // The string still ends in a space, so this adds byte 4097, one too many. The refusal keeps
    // the old selection.
    EXPECT_FALSE(Run(SearchKind::Hex, hex4096 + L"11", SearchDirection::Next).found);
    EXPECT_EQ(messages, std::vector<std::wstring>{LookupText("error.search_too_long")});
    EXPECT_EQ(Selection(), (Range{5, 5 + 4095}));
    EXPECT_EQ(settings.searchHistory.size(), 1u); // only the accepted one

    // 1366 characters of three UTF-8 bytes each are 4098 bytes.
    view.SetCaret(0, false);
    EXPECT_FALSE(Run(SearchKind::Text, std::wstring(1366, L'\u20AC'), SearchDirection::Next).found);
    host.encoding = EncodingId::Utf8;
    EXPECT_FALSE(Run(SearchKind::Text, std::wstring(1366, L'\u20AC'), SearchDirection::Next).found);
    // What counts is the length after conversion, as 1366 characters alone would be far below the
    // limit.
    EXPECT_EQ(messages, std::vector<std::wstring>{LookupText("error.search_too_long")});
}

// The real dialog over the view: typing, Enter, the history list, the type switch and cancellation.
TEST_F(SearchRunTest, DialogSearchesOnEnterAndKeepsItsHistoryPerType) {
    std::vector<std::uint8_t> bytes(4096, 0);
    bytes[300] = 0x48;
    bytes[301] = 0x65;
    Load(bytes);
    // The newest entry is a hex one, so the dialog has to open with the hex type, index 0.
    settings.searchHistory = {{L"hex", L"00 11"}, {L"text", L"earlier text"}};
    // A double-byte encoding, so the text limit read further down must be the halved one.
    host.encoding = EncodingId::ShiftJis;
    host.showMessage = nullptr; // the real message boxes

    int typeShown = -1;
    LRESULT hexLimit = 0;
    LRESULT textLimit = 0;
    std::vector<std::wstring> hexItems;
    std::vector<std::wstring> textItems;
    std::wstring textKept;
    // Reads the entries of a combo box's list. CB_GETLBTEXT is given no buffer size, so entries
    // here must stay below 256 characters.
    const auto items = [](HWND box) {
        std::vector<std::wstring> list;
        const LRESULT count = SendMessageW(box, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            wchar_t text[256] = {};
            SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            list.push_back(text);
        }
        return list;
    };
    // Set by the first step and used by the second, so it lives outside both.
    HWND dialog = nullptr;
    TimerScript script({
        [&] {
            dialog = FindDialog(kSearchDialogClassName);
            if (dialog == nullptr) return false;
            // Only reached once the window exists; until then the step returns false and is tried
            // again.
            const SearchDialogState* state = SearchDialogStateOf(dialog);
            typeShown = static_cast<int>(SendMessageW(GetDlgItem(dialog, kSearchTypeBoxId), CB_GETCURSEL, 0, 0));
            hexLimit = SendMessageW(state->queryEdit, EM_GETLIMITTEXT, 0, 0);
            SendMessageW(state->queryEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L" 48 65 "));
            // The text is sent, so it is in place at once, but the key is posted: it then comes
            // through the dialog's message loop as a typed key does, and the step returns before
            // the search starts.
            PostMessageW(state->queryEdit, WM_KEYDOWN, VK_RETURN, 0);
            return true;
        },
        [&] {
            // A selection in the view is the sign that the search started by Enter has found its
            // hit; reading the list earlier would show the old history.
            if (!view.HasSelection()) return false;
            const SearchDialogState* state = SearchDialogStateOf(dialog);
            hexItems = items(state->queryBox);
            HWND typeBox = GetDlgItem(dialog, kSearchTypeBoxId);
            SendMessageW(typeBox, CB_SETCURSEL, 1, 0);
            // CB_SETCURSEL does not notify the parent, so the notification a user's choice would
            // cause is sent by hand.
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kSearchTypeBoxId, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(typeBox));
            textItems = items(state->queryBox);
            textKept = test::TextOf(state->queryBox);
            textLimit = SendMessageW(state->queryEdit, EM_GETLIMITTEXT, 0, 0);
            PostMessageW(state->queryEdit, WM_KEYDOWN, VK_ESCAPE, 0);
            return true;
        },
    });
    // Returns only after the second step has posted Escape, so the script must already be running
    // here.
    ShowSearchDialog(host, owner.Window(), nullptr);
    EXPECT_FALSE(script.TimedOut());
    EXPECT_TRUE(script.Finished());
    // The remaining checks need the dialog to be gone, with the owner window enabled again.
    EXPECT_EQ(FindDialog(kSearchDialogClassName), nullptr);
    EXPECT_EQ(typeShown, 0);
    EXPECT_EQ(Selection(), (Range{300, 301}));
    // The new query comes first, trimmed, and the text entry is not listed under hex.
    EXPECT_EQ(hexItems, (std::vector<std::wstring>{L"48 65", L"00 11"}));
    EXPECT_EQ(textItems, std::vector<std::wstring>{L"earlier text"});
    // Switching the type leaves the edit field as typed, spaces included; only the recorded query
    // is trimmed.
    EXPECT_EQ(textKept, L" 48 65 ");
    // 4096 bytes of two digits with a space between each pair: 8192 + 4095 = 12287.
    EXPECT_EQ(hexLimit, 12287);
    EXPECT_EQ(textLimit, 2048);
    EXPECT_EQ(settings.searchHistory.front(), (SearchHistoryEntry{L"hex", L"48 65"}));
    EXPECT_TRUE(IsWindowEnabled(owner.Window()));
}

// The dialog comes back with the last search: its type, and its query selected so that typing replaces it.
TEST_F(SearchRunTest, DialogOpensWithTheLastSearchSelected) {
    Load(std::vector<std::uint8_t>(64, 0));
    // The text entry is the newest, so the dialog should open on text, index 1, although there is
    // a hex entry as well.
    settings.searchHistory = {{L"text", L"last words"}, {L"hex", L"00 11"}};
    int typeShown = -1;
    std::wstring queryShown;
    // Starts with values that differ from the expected 0 and 10, so the checks fail if the
    // selection was never read.
    DWORD selStart = 1, selEnd = 0;
    TimerScript script({[&] {
        HWND dialog = FindDialog(kSearchDialogClassName);
        if (dialog == nullptr) return false;
        const SearchDialogState* state = SearchDialogStateOf(dialog);
        typeShown = static_cast<int>(SendMessageW(GetDlgItem(dialog, kSearchTypeBoxId), CB_GETCURSEL, 0, 0));
        queryShown = test::TextOf(state->queryBox);
        SendMessageW(state->queryEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
                     reinterpret_cast<LPARAM>(&selEnd));
        PostMessageW(state->queryEdit, WM_KEYDOWN, VK_ESCAPE, 0);
        return true;
    }});
    ShowSearchDialog(host, owner.Window(), nullptr);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(typeShown, 1);
    EXPECT_EQ(queryShown, L"last words");
    EXPECT_EQ(selStart, 0u);
    // "last words" has ten characters, so 0 to 10 selects all of it.
    EXPECT_EQ(selEnd, 10u);

    // Without a history: hexadecimal and empty.
    settings.searchHistory.clear();
    TimerScript empty({[&] {
        HWND dialog = FindDialog(kSearchDialogClassName);
        if (dialog == nullptr) return false;
        typeShown = static_cast<int>(SendMessageW(GetDlgItem(dialog, kSearchTypeBoxId), CB_GETCURSEL, 0, 0));
        queryShown = test::TextOf(SearchDialogStateOf(dialog)->queryBox);
        // This time the dialog is closed by WM_CLOSE, where the script above used Escape.
        PostMessageW(dialog, WM_CLOSE, 0, 0);
        return true;
    }});
    ShowSearchDialog(host, owner.Window(), nullptr);
    EXPECT_EQ(typeShown, 0);
    EXPECT_EQ(queryShown, L"");
}

// A match that wraps onto the next row below the view is scrolled up until its last byte shows.
TEST_F(SearchRunTest, FoundMatchIsScrolledWhollyIntoView) {
    // 400 rows of 16 bytes, so there is room to scroll down to row 300 below.
    std::vector<std::uint8_t> bytes(16 * 400, 0);
    Load(bytes);
    // The number of visible rows is taken from the view, and the match is placed by it. With 20
    // rows it would begin at 319, the last byte of row 19, and end at 321 in row 20.
    const std::uint64_t visible = view.Model().VisibleRows();
    ASSERT_GT(visible, 2u);
    // Starts on the last visible row, at its last byte, and ends two bytes into the next row.
    const std::uint64_t start = (visible - 1) * 16 + 15;
    document.bytes[start] = 0xDE;
    document.bytes[start + 1] = 0xAD;
    document.bytes[start + 2] = 0xBE;
    view.SetDocument(&document);
    EXPECT_TRUE(Run(SearchKind::Hex, L"DE AD BE", SearchDirection::Next).found);
    EXPECT_EQ(Selection(), (Range{start, start + 2}));
    const std::uint64_t top = view.Model().topRow;
    // Together these bounds keep both rows of the match in view: with 20 visible rows, the top row
    // has to be between 1 and 19.
    EXPECT_LE(top, start / 16);
    EXPECT_GE(top + visible - 1, (start + 2) / 16);

    // Searching back up to a match above the view brings its first row to the top.
    std::fill(document.bytes.begin() + static_cast<std::ptrdiff_t>(start),
              document.bytes.begin() + static_cast<std::ptrdiff_t>(start) + 3, std::uint8_t{0});
    // The match further down has just been zeroed, so this one is the only hit a search from row
    // 300 can reach.
    document.bytes[5] = 0xDE;
    document.bytes[6] = 0xAD;
    document.bytes[7] = 0xBE;
    view.ScrollToRow(300);
    view.SetCaret(300 * 16, false);
    EXPECT_TRUE(Run(SearchKind::Hex, L"DE AD BE", SearchDirection::Previous).found);
    EXPECT_EQ(view.Model().topRow, 0u);
}

// Zeros read at a slow disk's pace, so that a search lasts long enough for the pump to run often.
class SlowZeros : public test::SizedDocument {
public:
    using SizedDocument::SizedDocument;
    // The wait is per call, whatever its size, so the length of a search follows from the number
    // of reads.
    std::size_t ReadInto(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        Sleep(10);
        return SizedDocument::ReadInto(offset, out);
    }
};

TEST_F(SearchRunTest, MessagesArePumpedAndProgressShownByTimeNotPerBlock) {
    SlowZeros zeros(32 * kSearchBlock); // some 320 ms of reading, one block each 10 ms
    host.document = &zeros;
    view.SetDocument(&zeros);
    int pumps = 0;
    // Takes the place of the fixture's pump to count the calls, but still handles the waiting
    // messages.
    host.pumpMessages = [&] {
        ++pumps;
        test::PumpPending();
    };
    const ULONGLONG start = GetTickCount64();
    // The document holds only zeros, so the search has to read it to the end.
    EXPECT_FALSE(Run(SearchKind::Hex, L"01", SearchDirection::Next).found);
    const ULONGLONG elapsed = GetTickCount64() - start;
    // One pump per 50 ms, and at least one during any search that lasts longer than that.
    EXPECT_GE(pumps, 1);
    // The bound uses the measured time, because Sleep may take longer than asked. For 320 ms it
    // allows 320 / 50 + 1 = 7 pumps.
    EXPECT_LE(static_cast<ULONGLONG>(pumps), elapsed / 50 + 1) << elapsed << " ms";
    // A pump for each of the 32 blocks would reach this number.
    EXPECT_LT(pumps, 32);
    // Each percentage shown once, in rising order, between "Searching" and the end.
    ASSERT_GE(stateChanges.size(), 3u);
    EXPECT_EQ(stateChanges.front(), std::make_pair(true, LookupText("status.searching")));
    EXPECT_EQ(stateChanges.back(), std::make_pair(false, std::wstring()));
    // Starts at 2 so that the first pair compared is the first two percentages, and stops before
    // the closing entry. With only three changes there is nothing to compare.
    for (std::size_t i = 2; i + 1 < stateChanges.size(); ++i) EXPECT_NE(stateChanges[i], stateChanges[i - 1]);
}

TEST_F(SearchRunTest, CloseDuringASearchCancelsItAndLeavesTheDialogOpen) {
    // Long enough for many pumps, with no hit.
    SlowZeros zeros(64 * kSearchBlock);
    host.document = &zeros;
    view.SetDocument(&zeros);
    int pumps = 0;
    bool closedDuringSearch = false;
    // On the second pump the search is surely under way. The close message is posted first and
    // handled by the PumpPending that follows, so it reaches the dialog while its own callback is
    // still running.
    host.pumpMessages = [&] {
        if (++pumps == 2)
            if (HWND dialog = FindDialog(kSearchDialogClassName)) PostMessageW(dialog, WM_CLOSE, 0, 0);
        test::PumpPending();
    };
    std::vector<SearchStatus> outcomes;
    bool openAfterCancel = false;
    TimerScript script({
        [&] {
            HWND dialog = FindDialog(kSearchDialogClassName);
            if (dialog == nullptr) return false;
            SendMessageW(SearchDialogStateOf(dialog)->queryEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"01"));
            // Posted, because a sent click could keep this step from returning until the search is
            // over.
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        },
        [&] {
            // The callback adds an outcome only when RunSearch has returned, so from here on the
            // search has ended.
            if (outcomes.empty()) return false;
            openAfterCancel = FindDialog(kSearchDialogClassName) != nullptr;
            // The first close only cancelled the search; with none running, this second one closes
            // the dialog and lets RunSearchDialog return.
            PostMessageW(FindDialog(kSearchDialogClassName), WM_CLOSE, 0, 0);
            return true;
        },
    });
    RunSearchDialog(owner.Window(), nullptr, SearchDialogTexts{}, L"", {}, 4096, SearchOptions{},
                    [&](const SearchDialogResult& result, SearchDirection direction, HWND dialog) {
                        outcomes.push_back(RunSearch(host, result, direction, dialog).status);
                        // Looked up while still inside the callback: the dialog must keep its
                        // state until the search it started has returned.
                        closedDuringSearch = SearchDialogStateOf(dialog) == nullptr;
                    });
    EXPECT_FALSE(script.TimedOut());
    EXPECT_EQ(outcomes, std::vector<SearchStatus>{SearchStatus::Cancelled});
    EXPECT_FALSE(closedDuringSearch);
    EXPECT_TRUE(openAfterCancel);
    // Cancelling is the user's own choice, so neither a message nor a selection follows, but the
    // searching state must still be switched off.
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(view.HasSelection());
    EXPECT_EQ(stateChanges.back(), std::make_pair(false, std::wstring()));
}

} // namespace
} // namespace ztr

namespace ztr {
namespace {

// The option boxes show the options handed in, Match case is for text only, and the dialog hands back
// what was left ticked.
TEST(SearchDialogOptions, CheckBoxesShowAndReturnTheOptions) {
    test::OwnerWindow owner;
    SearchOptions start;
    start.matchCase = false;
    start.wrapAround = true;
    // Each flag starts as the opposite of what is expected, so a script that never ran can't pass.
    bool matchShown = true, wrapShown = false, enabledForHex = true, enabledForText = false;
    TimerScript script({
        [&] {
            HWND dialog = FindDialog(kSearchDialogClassName);
            if (dialog == nullptr) return false;
            matchShown = SendMessageW(GetDlgItem(dialog, kSearchMatchCaseId), BM_GETCHECK, 0, 0) == BST_CHECKED;
            wrapShown = SendMessageW(GetDlgItem(dialog, kSearchWrapAroundId), BM_GETCHECK, 0, 0) == BST_CHECKED;
            // With no history the dialog opens on the hex type, where letter case has no meaning.
            enabledForHex = IsWindowEnabled(GetDlgItem(dialog, kSearchMatchCaseId)) != FALSE;
            HWND typeBox = GetDlgItem(dialog, kSearchTypeBoxId);
            SendMessageW(typeBox, CB_SETCURSEL, 1, 0);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kSearchTypeBoxId, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(typeBox));
            enabledForText = IsWindowEnabled(GetDlgItem(dialog, kSearchMatchCaseId)) != FALSE;
            // The box starts unticked, so one click ticks it. No search is run before the close,
            // so the options must come back from closing alone.
            SendMessageW(GetDlgItem(dialog, kSearchMatchCaseId), BM_CLICK, 0, 0);
            PostMessageW(dialog, WM_CLOSE, 0, 0);
            return true;
        },
    });
    // The search callback is empty, as no step here presses a search button.
    const SearchOptions chosen =
        RunSearchDialog(owner.Window(), nullptr, SearchDialogTexts{}, L"", {}, 4096, start, {});
    EXPECT_TRUE(script.Finished());
    EXPECT_FALSE(matchShown);
    EXPECT_TRUE(wrapShown);
    EXPECT_FALSE(enabledForHex);
    EXPECT_TRUE(enabledForText);
    EXPECT_TRUE(chosen.matchCase);
    EXPECT_TRUE(chosen.wrapAround);
}

// Both forms of the dialog: the buttons stand right-aligned in one row, a gap of the dialog's units apart, in tab
// order from the left, and each runs what it names once the click has been handled, with the controls disabled meanwhile.
TEST(SearchDialogButtons, RowLayoutTabOrderAndWhatEachButtonRuns) {
    struct Case {
        bool replaceMode;
        std::vector<int> row; // left to right
        // Pressed in this order; the text is the name that `record` is expected to note for the
        // button.
        std::vector<std::pair<int, std::string>> clicks;
    };
    // Cancel is in both rows but not among the clicks, since it would end the dialog before the
    // others had run. IDOK finds the next hit in both forms.
    const Case cases[] = {
        {false, {kSearchPreviousId, IDOK, IDCANCEL}, {{kSearchPreviousId, "previous"}, {IDOK, "next"}}},
        {true,
         {IDOK, kReplaceButtonId, kReplaceAllButtonId, IDCANCEL},
         {{IDOK, "next"}, {kReplaceButtonId, "replace hit"}, {kReplaceAllButtonId, "replace all"}}},
    };
    // Labels of quite different lengths, so buttons can differ in width and the row is checked by
    // its gaps and right edge instead of fixed positions.
    SearchDialogTexts texts;
    texts.previous = L"Previous";
    texts.next = L"Find the next one";
    texts.close = L"Close";
    texts.replace = L"Replace";
    texts.replaceAll = L"Replace every one of them";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replaceMode ? "replace form" : "search form");
        test::OwnerWindow owner;
        std::vector<std::string> runs;
        bool controlsDisabledDuringRun = true;
        // Called from inside the callbacks. The flag is only ever narrowed, so a single run with
        // an enabled control leaves it false.
        auto record = [&](const std::string& what, const std::wstring& query, HWND dialog) {
            runs.push_back(what + ":" + std::string(query.begin(), query.end()));
            controlsDisabledDuringRun = controlsDisabledDuringRun &&
                                        IsWindowEnabled(GetDlgItem(dialog, IDOK)) == FALSE &&
                                        IsWindowEnabled(GetDlgItem(dialog, kSearchQueryBoxId)) == FALSE;
        };
        const SearchCallback search = [&](const SearchDialogResult& r, SearchDirection direction, HWND dialog) {
            record(direction == SearchDirection::Next ? "next" : "previous", r.query, dialog);
        };
        const ReplaceCallback replace = [&](const SearchDialogResult& r, const ReplaceRequest&, ReplaceScope scope,
                                            HWND dialog) {
            record(scope == ReplaceScope::All ? "replace all" : "replace hit", r.query, dialog);
        };
        std::vector<RECT> rects;
        std::vector<int> tabOrder;
        int clientWidth = 0;
        DialogUnits units;
        // Counts the clicks made. The runs lag behind it, because a button's action starts only
        // after its click has been handled.
        std::size_t clicked = 0;
        std::vector<TimerScript::Step> steps{[&] {
            HWND dialog = FindDialog(kSearchDialogClassName);
            if (dialog == nullptr) return false;
            RECT client{};
            GetClientRect(dialog, &client);
            clientWidth = client.right;
            units = SearchDialogStateOf(dialog)->Units();
            for (const int id : c.row) {
                RECT r{};
                GetWindowRect(GetDlgItem(dialog, id), &r);
                // Turns screen coordinates into the dialog's own, so the right edge can be
                // compared with the client width. A RECT is passed as its two corner points.
                MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
                rects.push_back(r);
            }
            // Starts at the leftmost button and asks the dialog for the next tab stop until there
            // are as many ids as buttons, so another control in between would show up in the list.
            for (HWND at = GetDlgItem(dialog, c.row.front()); tabOrder.size() < c.row.size();
                 at = GetNextDlgTabItem(dialog, at, FALSE))
                tabOrder.push_back(GetDlgCtrlID(at));
            SetWindowTextW(GetDlgItem(dialog, kSearchQueryBoxId), L"ab");
            return true;
        }};
        for (const auto& click : c.clicks) {
            // The id is copied into the step, since `click` is gone by the time the step runs;
            // what is captured by reference outlives the dialog.
            steps.push_back([&, id = click.first] {
                // Clicking earlier would meet controls that are still disabled for the run before.
                if (runs.size() < clicked) return false; // the previous click has not run yet
                SendMessageW(GetDlgItem(FindDialog(kSearchDialogClassName), id), BM_CLICK, 0, 0);
                ++clicked;
                return true;
            });
        }
        // Waits for the last run too, so that the close does not cut it off.
        steps.push_back([&] {
            if (runs.size() < clicked) return false;
            PostMessageW(FindDialog(kSearchDialogClassName), WM_CLOSE, 0, 0);
            return true;
        });
        TimerScript script(std::move(steps));
        if (c.replaceMode)
            RunReplaceDialog(owner.Window(), nullptr, texts, {}, 4096, ReplaceDialogFields{}, search, replace);
        else
            RunSearchDialog(owner.Window(), nullptr, texts, L"", {}, 4096, SearchOptions{}, search);
        EXPECT_TRUE(script.Finished());
        ASSERT_EQ(rects.size(), c.row.size());
        // The last button fixes the row to the right margin; the gaps checked in the loop then
        // place the others from there.
        EXPECT_EQ(rects.back().right, clientWidth - units.X(kDialogMargin));
        for (std::size_t i = 0; i < rects.size(); ++i) {
            EXPECT_EQ(rects[i].top, rects.front().top) << i;
            // The width is a minimum, as a long label may need more, while the gap between
            // neighbours must be exact.
            EXPECT_GE(rects[i].right - rects[i].left, units.X(kDialogButtonWidth)) << i;
            if (i > 0) {
                EXPECT_EQ(rects[i].left, rects[i - 1].right + units.X(kDialogGap)) << i;
            }
        }
        EXPECT_EQ(tabOrder, c.row);
        std::vector<std::string> expected;
        // "ab" is the query typed in the first step, so each run must have received it:
        // "previous:ab", then "next:ab" in the search form.
        for (const auto& click : c.clicks) expected.push_back(click.second + ":ab");
        EXPECT_EQ(runs, expected);
        EXPECT_TRUE(controlsDisabledDuringRun);
    }
}

} // namespace
} // namespace ztr
