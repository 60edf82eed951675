/*
 * Carries out what the search and replace dialogs ask for, using the document, view, settings and
 * callbacks of a SearchHost. A search trims and encodes the query, derives its start from the
 * caret and selection, runs the exact or the folded engine, and selects the hit in the view.
 * Replacing one hit changes the selected one and then runs that same search for the next, while
 * replacing all hands the work to ReplaceAll. Long runs report through a SearchTicker, which also
 * keeps messages flowing and notices a cancel. Options and queries are written to the settings
 * along the way.
 */
#include "search/ui/RunSearch.h"

#include "encoding/TextEncoding.h"
#include "hexview/HexView.h"
#include "i18n/StringTable.h"
#include "search/FoldedSearch.h"
#include "search/ReplaceEngine.h"
#include "search/SearchHistory.h"
#include "search/ui/MatchVisibility.h"
#include "search/ui/SearchDialog.h"
#include "ui/SideWindowPlacement.h"
#include "ui/WindowBase.h"

#include <algorithm>

namespace ztr {
namespace {

// A showMessage callback takes the place of the system message box. The replace functions pass
// their own caption key, the search keeps the default one.
void ShowMessage(const SearchHost& host, HWND dialog, const char* key, UINT type,
                 const char* captionKey = "dialog.search.title") {
    const std::wstring text = LookupText(key);
    const std::wstring caption = LookupText(captionKey);
    if (host.showMessage)
        host.showMessage(dialog, text, caption, type);
    else
        MessageBoxW(dialog, text.c_str(), caption.c_str(), type);
}

// The state is set before the status is refreshed, so that the refresh can already show it. Either
// callback may be unset.
void SetSearchState(const SearchHost& host, bool running, const std::wstring& text) {
    if (host.setSearchState) host.setSearchState(running, text);
    if (host.updateStatus) host.updateStatus();
}

void Pump(const SearchHost& host) {
    if (host.pumpMessages) host.pumpMessages();
}

constexpr ULONGLONG kPumpIntervalMs = 50;

// The dialog steps aside when it covers the match the view has just selected and scrolled into view.
void MoveDialogOffMatch(const HexView& view, HWND dialog, std::uint64_t first, std::uint64_t last) {
    // A search can run without a dialog, and a hidden one covers nothing.
    if (dialog == nullptr || view.Window() == nullptr || !IsWindowVisible(dialog)) return;
    RECT match = RangeClientRect(view.Model(), first, last);
    if (IsRectEmpty(&match)) return;
    // The match is in client pixels of the view, but the dialog and the work area are in screen
    // coordinates. The RECT is passed as its two corner points, hence the count of 2.
    MapWindowPoints(view.Window(), nullptr, reinterpret_cast<POINT*>(&match), 2);
    RECT current{};
    if (!GetWindowRect(dialog, &current)) return;
    const RECT placed = DialogRectClearOf(current, match, MonitorWorkArea(dialog), ScaleForDpi(8, WindowDpi(dialog)));
    // DialogRectClearOf keeps width and height, so a move without resizing is enough.
    // SWP_NOACTIVATE leaves the activation as it is.
    if (!EqualRect(&placed, &current))
        SetWindowPos(dialog, nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The status text and the message pump of a running search, at most every 50 ms: the engine asks
// after every block, and a block takes far less than that.
class SearchTicker {
public:
    // The clock starts here, so a search that ends within the first interval neither pumps
    // messages nor shows a percentage. The host is held by reference and must outlive the ticker.
    SearchTicker(const SearchHost& host, HWND dialog, const char* statusKey = "status.searching")
        : host(host), dialog(dialog), searching(LookupText(statusKey)), lastTick(GetTickCount64()) {}

    // Only stores the numbers; they are shown by the next Continue that finds the interval over.
    void Progress(std::uint64_t done_, std::uint64_t total_) {
        done = done_;
        total = total_;
    }

    // False once the user asked to stop (the dialog's close button or Escape).
    bool Continue() {
        // Between two pumps the previous answer is returned, which keeps a call after each block
        // cheap.
        const ULONGLONG now = GetTickCount64();
        if (now - lastTick >= kPumpIntervalMs) {
            lastTick = now;
            ShowPercent();
            // A negative key state means that Escape is down at this moment, whichever window has
            // the focus. It is turned into the same flag that the dialog's own cancel uses.
            if (SearchDialogState* state = SearchDialogStateOf(dialog);
                state != nullptr && GetAsyncKeyState(VK_ESCAPE) < 0)
                state->cancelRequested = true;
            Pump(host);
            // Only the pump can set the flag, so it is looked at only after one.
            const SearchDialogState* state = SearchDialogStateOf(dialog);
            // The state is fetched again because the pumped messages may have changed the dialog.
            // Without a state there is nobody to cancel, and the search goes on.
            keepGoing = state == nullptr || !state->cancelRequested;
        }
        return keepGoing;
    }

private:
    void ShowPercent() {
        // The product is formed in long double, since done times 100 could overflow 64 bits. 3 MiB
        // of 8 MiB give 37.5, cut to 37. A total of 0 counts as complete, and the cap holds the
        // figure at 100.
        const std::uint64_t percent =
            total == 0
                ? 100
                : std::min<std::uint64_t>(100, static_cast<std::uint64_t>(static_cast<long double>(done) * 100.0L /
                                                                          static_cast<long double>(total)));
        // The text is sent only when the whole percentage changes. The initial -1 equals no
        // percentage, so the first one always gets through.
        if (static_cast<std::int64_t>(percent) == lastPercent) return;
        lastPercent = static_cast<std::int64_t>(percent);
        SetSearchState(host, true, searching + L" " + std::to_wstring(percent) + L"%");
        // Paints the status bar at once instead of leaving it to a later paint message.
        if (host.statusBar != nullptr) UpdateWindow(host.statusBar);
    }

    const SearchHost& host;
    HWND dialog;
    std::wstring searching;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    std::int64_t lastPercent = -1;
    ULONGLONG lastTick;
    bool keepGoing = true;
};

// Writes the settings only when an option differs from the stored one, so repeated searches with
// the same switches cause no extra save from here. Without settings nothing is kept.
void SaveOptions(SearchHost& host, bool matchCase, bool wrapAround) {
    if (host.settings == nullptr ||
        (host.settings->searchMatchCase == matchCase && host.settings->searchWrapAround == wrapAround))
        return;
    host.settings->searchMatchCase = matchCase;
    host.settings->searchWrapAround = wrapAround;
    host.settings->appVersion = kAppVersion;
    if (host.saveSettings) host.saveSettings();
}

// The texts both dialogs show; each adds its own buttons.
SearchDialogTexts CommonDialogTexts(const char* titleKey) {
    SearchDialogTexts texts;
    texts.title = LookupText(titleKey);
    texts.typeLabel = LookupText("dialog.search.type");
    texts.queryLabel = LookupText("dialog.search.query");
    texts.close = LookupText("dialog.common.close");
    texts.next = LookupText("dialog.search.next");
    texts.hexType = LookupText("dialog.search.type.hex");
    texts.textType = LookupText("dialog.search.type.text");
    texts.matchCase = LookupText("dialog.search.match_case");
    texts.wrapAround = LookupText("dialog.search.wrap_around");
    return texts;
}

// Returns a copy, so the list a dialog was opened with does not shift while searches add to the
// stored one. RunSearch and RunReplace pass the new list to the dialog themselves.
std::vector<SearchHistoryEntry> StoredHistory(const SearchHost& host) {
    return host.settings != nullptr ? host.settings->searchHistory : std::vector<SearchHistoryEntry>{};
}

SearchOptions StoredOptions(const SearchHost& host) {
    SearchOptions options;
    if (host.settings != nullptr) {
        options.matchCase = host.settings->searchMatchCase;
        options.wrapAround = host.settings->searchWrapAround;
    }
    return options;
}

// Anchor and active end are passed on in the view's order, and the first may be the larger one.
// Both ends belong to the selection.
SearchSelection ViewSelection(const HexView& view) {
    SearchSelection selection;
    selection.exists = view.HasSelection();
    selection.anchor = view.SelectionFirst();
    selection.active = view.SelectionLast();
    return selection;
}

void FocusView(const SearchHost& host) {
    if (host.view != nullptr && host.view->Window() != nullptr) SetFocus(host.view->Window());
}

} // namespace

// Keeps a typed query near the pattern limit of 4096 bytes: at two bytes a character, 2048
// characters fill it exactly. Characters that need more bytes can still exceed it, so RunSearch
// and MakeQueryMatcher check the encoded length again.
std::uint32_t SearchQueryLengthLimit(EncodingId encoding) {
    switch (FamilyOf(encoding)) {
    case EncodingFamily::Utf16Le:
    case EncodingFamily::Utf16Be:
    case EncodingFamily::ShiftJis:
    case EncodingFamily::DoubleByte:
        return 2048;
    default:
        return 4096;
    }
}

// Wraps the overload that works on the bare list and saves after each accepted query, even when
// the query was already at the front.
void AddSearchHistory(SearchHost& host, const std::wstring& kind, const std::wstring& query) {
    if (host.settings == nullptr || !AddSearchHistory(host.settings->searchHistory, kind, query)) return;
    host.settings->appVersion = kAppVersion;
    if (host.saveSettings) host.saveSettings();
}

// A refused query returns the same NotFound outcome as a search without a hit, so the status alone
// does not tell a caller which of the two it was.
SearchOutcome RunSearch(SearchHost& host, const SearchDialogResult& result, SearchDirection direction, HWND dialog) {
    SearchOutcome outcome;
    if (host.document == nullptr || !host.document->IsOpen() || host.view == nullptr) return outcome;
    // Clears the note of the previous run, such as the one about wrapping, before anything can
    // return with a message.
    SetSearchDialogNote(dialog, std::wstring());

    const bool isText = result.kind == SearchKind::Text;
    const bool folded = isText && !result.matchCase;
    // Text queries are trimmed as well, so spaces at either end are not searched for.
    const std::wstring query = TrimSearchQuery(result.query);
    std::optional<std::vector<std::uint8_t>> pattern;
    std::optional<FoldedPattern> foldedPattern;
    if (folded) {
        foldedPattern = FoldedPattern::Create(query, host.encoding);
    } else {
        pattern = isText ? EncodeText(query, host.encoding) : ParseHexQuery(query);
    }
    // One of the two patterns is filled at most, and `folded` tells which one to read from here
    // on. Neither is filled when the text cannot be encoded or the hex digits do not parse.
    if (!pattern && !foldedPattern) {
        ShowMessage(host, dialog, isText ? "error.search_invalid_text" : "error.search_invalid_hex", MB_ICONERROR);
        return outcome;
    }
    const std::size_t patternLength = folded ? foldedPattern->EncodedLength() : pattern->size();
    // A length of 0 is refused too: the end of the selection is computed as position + length - 1
    // and would fall before the hit.
    if (patternLength == 0 || patternLength > kMaxSearchPattern) {
        ShowMessage(host, dialog, "error.search_too_long", MB_ICONERROR);
        return outcome;
    }

    // The query is recorded before the search runs, so one that is not found or is cancelled can
    // still be recalled. Queries refused above never get this far.
    AddSearchHistory(host, SearchKindName(result.kind), query);
    SaveOptions(host, result.matchCase, result.wrapAround);
    if (host.settings != nullptr) SetSearchDialogHistory(dialog, host.settings->searchHistory);

    const SearchSelection selection = ViewSelection(*host.view);
    const auto start =
        folded ? ComputeFoldedSearchStart(*host.document, *foldedPattern, direction, host.view->Caret(), selection)
               : ComputeSearchStart(*host.document, *pattern, direction, host.view->Caret(), selection);

    const std::uint64_t size = host.document->Size();
    // Without a start there is nothing left in this direction, but wrapping can still search from
    // the other end. The status is set only when an engine will really run, and cleared under the
    // same condition.
    const bool searches = start.has_value() || (result.wrapAround && size > 0);
    if (searches) SetSearchState(host, true, LookupText("status.searching"));
    SearchTicker ticker(host, dialog);
    const SearchContinue shouldContinue = [&ticker] { return ticker.Continue(); };
    const SearchProgress progress = [&ticker](std::uint64_t done, std::uint64_t total) {
        ticker.Progress(done, total);
    };
    // An exact hit is as long as the pattern. A folded hit brings its own length, which replaces
    // this value and decides how much is selected.
    std::uint64_t hitLength = patternLength;
    auto search = [&](std::uint64_t from) {
        if (folded) {
            const FoldedHit hit =
                direction == SearchDirection::Next
                    ? SearchForwardFolded(host.document, *foldedPattern, from, shouldContinue, progress)
                    : SearchBackwardFolded(host.document, *foldedPattern, from, shouldContinue, progress);
            hitLength = hit.length;
            return hit.outcome;
        }
        return direction == SearchDirection::Next
                   ? SearchForward(host.document, *pattern, from, shouldContinue, progress)
                   : SearchBackward(host.document, *pattern, from, shouldContinue, progress);
    };
    bool wrapped = false;
    if (start) outcome = search(*start);
    // Only NotFound wraps, so a cancel does not begin a second pass. If the only hit is the
    // selected one at offset 10, the search from 11 finds nothing, and the one from 0 returns
    // offset 10 again, marked as wrapped. An empty document is left out because size - 1 would
    // underflow.
    if (result.wrapAround && size > 0 && outcome.status == SearchStatus::NotFound) {
        // From the other end; a hit found there lies before the start (Next) or after it (Previous).
        outcome = search(direction == SearchDirection::Next ? 0 : size - 1);
        wrapped = outcome.found;
    }
    // The running state ends before any message box opens, and also after a cancel.
    if (searches) SetSearchState(host, false, std::wstring());

    // A cancel needs no message, and the selection stays where it was.
    if (outcome.status == SearchStatus::Cancelled) return outcome;
    if (outcome.status == SearchStatus::Found) {
        host.view->SelectRange(outcome.position, outcome.position + hitLength - 1);
        // This has to follow SelectRange, because the scroll position decides where the match is
        // on the screen.
        MoveDialogOffMatch(*host.view, dialog, outcome.position, outcome.position + hitLength - 1);
        if (wrapped)
            SetSearchDialogNote(dialog,
                                LookupText(direction == SearchDirection::Next ? "dialog.search.wrapped_to_start"
                                                                              : "dialog.search.wrapped_to_end"));
        if (host.updateStatus) host.updateStatus();
        return outcome;
    }
    ShowMessage(host, dialog, isText ? "error.search_not_found" : "error.search_bytes_not_found", MB_ICONINFORMATION);
    return outcome;
}

// Opens the dialog with the stored options and saves what it returns. The handler holds the host
// copy by reference, so that copy has to live until RunSearchDialog is done. The copy shares the
// settings pointer, so searches still add to the same history.
void ShowSearchDialog(SearchHost& host, HWND owner, HINSTANCE instance) {
    if (host.document == nullptr || !host.document->IsOpen()) return;
    SearchDialogTexts texts = CommonDialogTexts("dialog.search.title");
    texts.previous = LookupText("dialog.search.previous");
    const std::vector<SearchHistoryEntry> history = StoredHistory(host);
    // The newest query of the history, which Find Next repeats too, is where the user left off.
    std::wstring lastQuery;
    // With an empty history the dialog opens on hex and a blank query.
    SearchKind lastKind = SearchKind::Hex;
    if (!history.empty()) {
        lastQuery = history.front().query;
        lastKind = SearchKindFromName(history.front().kind);
    }
    // The encoding stays the one of this moment for every search of this dialog.
    SearchHost captured = host;
    const SearchOptions chosen = RunSearchDialog(
        owner, instance, texts, lastQuery, history, SearchQueryLengthLimit(host.encoding), StoredOptions(host),
        [&captured](const SearchDialogResult& result, SearchDirection direction, HWND dialog) {
            RunSearch(captured, result, direction, dialog);
        },
        lastKind);
    // Options changed without a search afterwards are kept too.
    SaveOptions(host, chosen.matchCase, chosen.wrapAround);
    // Gives the keyboard back to the view once the dialog is done.
    FocusView(host);
}

} // namespace ztr

namespace ztr {
namespace {

// Uses the host's number format if there is one, else plain digits.
std::wstring CountText(const SearchHost& host, std::uint64_t count) {
    return host.formatCount ? host.formatCount(count) : std::to_wstring(count);
}

constexpr const char* kReplaceCaption = "dialog.replace.title";

// The matcher of the query and its encoded length; false once the user is told why there is none.
bool MakeQueryMatcher(const SearchHost& host, HWND dialog, const SearchDialogResult& find, const std::wstring& query,
                      std::optional<ReplaceMatcher>& matcher, std::size_t& queryLength) {
    // Encodes the query by the same choices as RunSearch, so that the hits replaced are the kind
    // of hits the search selects. Messages carry the replace caption.
    const bool isText = find.kind == SearchKind::Text;
    const bool folded = isText && !find.matchCase;
    std::optional<std::vector<std::uint8_t>> exact;
    std::optional<FoldedPattern> foldedPattern;
    if (folded)
        foldedPattern = FoldedPattern::Create(query, host.encoding);
    else
        exact = isText ? EncodeText(query, host.encoding) : ParseHexQuery(query);
    if (!exact && !foldedPattern) {
        ShowMessage(host, dialog, isText ? "error.search_invalid_text" : "error.search_invalid_hex", MB_ICONERROR,
                    kReplaceCaption);
        return false;
    }
    // The length is read before the pattern is moved into the matcher, as a moved-from pattern no
    // longer has a dependable size.
    queryLength = folded ? foldedPattern->EncodedLength() : exact->size();
    if (queryLength == 0 || queryLength > kMaxSearchPattern) {
        ShowMessage(host, dialog, "error.search_too_long", MB_ICONERROR, kReplaceCaption);
        return false;
    }
    if (folded)
        matcher.emplace(std::move(*foldedPattern));
    else
        matcher.emplace(std::move(*exact));
    return true;
}

// An empty replacement deletes the hits.
bool ReplacementBytes(const SearchHost& host, HWND dialog, const ReplaceRequest& replace,
                      std::vector<std::uint8_t>& with) {
    const bool replaceIsText = replace.kind == SearchKind::Text;
    // On this path `with` stays as the caller passed it, which is empty in RunReplace. A text
    // replacement is not trimmed, so a single space is a real replacement; a hex one made only of
    // white space counts as empty.
    if (replaceIsText ? replace.text.empty() : TrimSearchQuery(replace.text).empty()) return true;
    const auto bytes = replaceIsText ? EncodeText(replace.text, host.encoding) : ParseHexQuery(replace.text);
    if (!bytes) {
        ShowMessage(host, dialog, replaceIsText ? "error.replace_invalid_text" : "error.replace_invalid_hex",
                    MB_ICONERROR, kReplaceCaption);
        return false;
    }
    with = *bytes;
    return true;
}

// The selected hit (the one the last Find Next selected) is replaced; false once the user is told of a failure.
bool ReplaceSelectedHit(SearchHost& host, HWND dialog, const ReplaceMatcher& matcher,
                        const std::vector<std::uint8_t>& with, bool overwrite, const EditCursor& before) {
    // Having no selection is not a failure: true lets RunReplace go on to the next hit, so the
    // first press may simply find one.
    if (!host.view->HasSelection()) return true;
    // The active end may lie before the anchor, so the bounds are sorted. Both are inclusive: 10
    // to 12 gives n = 3.
    const std::uint64_t lo = std::min(host.view->SelectionFirst(), host.view->SelectionLast());
    const std::uint64_t hi = std::max(host.view->SelectionFirst(), host.view->SelectionLast());
    const std::uint64_t n = hi - lo + 1;
    // The length is tested first, so a huge selection is turned down without being read. A
    // selection that is not a hit stays unchanged, and the search still moves on.
    if (n > matcher.MaxLength() || !matcher.IsHit(host.document->Read(lo, n).bytes)) return true;
    // RunReplace compared the replacement with the encoded query, but a folded hit can have
    // another length than the query, so the real hit is measured here.
    if (overwrite && n != with.size()) {
        ShowMessage(host, dialog, "error.replace_length_overwrite", MB_ICONWARNING, kReplaceCaption);
        return false;
    }
    EditCursor after;
    // The caret goes just behind the new bytes: a hit at 100 replaced by 5 bytes puts it at 105,
    // and a deletion leaves it at 100.
    after.caret = lo + with.size();
    after.inTextColumn = before.inTextColumn;
    bool replaced = false;
    {
        // The inner block ends the edit step before a message box opens or the view is updated.
        // The step is given the cursor from before and after the change.
        EditStepScope step(host.editable, EditKind::Replace, before);
        replaced = host.editable->ReplaceRange(lo, n, with);
        step.SetAfter(after);
    }
    if (!replaced) {
        ShowMessage(host, dialog, "error.replace_failed", MB_ICONERROR, kReplaceCaption);
        return false;
    }
    host.view->ShowEditCursor(after);
    return true;
}

// Runs ReplaceAll inside a single edit step, so the replacements made before a cancel or failure
// belong to that step as well. The outcome is reported in the dialog's note, with a message box
// for a failure or for no hits.
void ReplaceEveryHit(SearchHost& host, HWND dialog, const ReplaceMatcher& matcher,
                     const std::vector<std::uint8_t>& with, bool overwrite, const EditCursor& before) {
    SetSearchState(host, true, LookupText("status.replacing"));
    SearchTicker ticker(host, dialog, "status.replacing");
    const SearchContinue shouldContinue = [&ticker] { return ticker.Continue(); };
    const SearchProgress progress = [&ticker](std::uint64_t done, std::uint64_t total) {
        ticker.Progress(done, total);
    };
    ReplaceAllResult result;
    EditCursor after;
    after.inTextColumn = before.inTextColumn;
    {
        EditStepScope step(host.editable, EditKind::Replace, before);
        result = ReplaceAll(*host.editable, matcher, with, overwrite, 0, shouldContinue, progress);
        // With at least one replacement the caret goes to the end of the last one. Otherwise the
        // step ends with the cursor it began with, and the view is not touched.
        after.caret = result.count > 0 ? result.lastEnd : before.caret;
        step.SetAfter(result.count > 0 ? after : before);
    }
    SetSearchState(host, false, std::wstring());
    if (result.count > 0) host.view->ShowEditCursor(after);
    if (host.updateStatus) host.updateStatus();

    // The count is shown after a cancel or a failure too, since the replacements counted by then
    // have been made.
    std::wstring note =
        LookupText(result.status == ReplaceStatus::Cancelled ? "dialog.replace.cancelled" : "dialog.replace.count") +
        L" " + CountText(host, result.count);
    if (result.skipped > 0)
        note += L"  " + LookupText("dialog.replace.skipped") + L" " + CountText(host, result.skipped);
    SetSearchDialogNote(dialog, note);
    // "Not found" is reported only for a completed run that neither replaced nor skipped a hit.
    // Skipped hits did match, and the note already names them.
    if (result.status == ReplaceStatus::Failed)
        ShowMessage(host, dialog, "error.replace_failed", MB_ICONERROR, kReplaceCaption);
    else if (result.status == ReplaceStatus::Done && result.count == 0 && result.skipped == 0)
        ShowMessage(host, dialog, "error.search_not_found", MB_ICONINFORMATION, kReplaceCaption);
}

} // namespace

// Everything that can be refused is checked before the history, the settings or the document
// change. For a single hit, the selected one is replaced first and the next is then selected,
// ready for another press.
void RunReplace(SearchHost& host, const SearchDialogResult& find, const ReplaceRequest& replace, ReplaceScope scope,
                HWND dialog) {
    if (host.document == nullptr || !host.document->IsOpen() || host.view == nullptr) return;
    SetSearchDialogNote(dialog, std::wstring());
    // The document can be open for reading without an editable side, or the view can be locked;
    // both give the same message.
    if (host.editable == nullptr || !host.view->Editable()) {
        ShowMessage(host, dialog, "error.replace_read_only", MB_ICONWARNING, kReplaceCaption);
        return;
    }

    const std::wstring query = TrimSearchQuery(find.query);
    std::size_t queryLength = 0;
    std::optional<ReplaceMatcher> matcher;
    if (!MakeQueryMatcher(host, dialog, find, query, matcher, queryLength)) return;
    std::vector<std::uint8_t> with;
    if (!ReplacementBytes(host, dialog, replace, with)) return;
    const bool overwrite = host.view->EditMode() == EditMode::Overwrite;
    // Overwriting must not change the document's length, so a 3-byte query needs a 3-byte
    // replacement, and an empty one is refused. This holds for both scopes.
    if (overwrite && with.size() != queryLength) {
        ShowMessage(host, dialog, "error.replace_length_overwrite", MB_ICONWARNING, kReplaceCaption);
        return;
    }

    // Only the search query enters the history; the replacement is kept separately by
    // StoreReplaceFields.
    AddSearchHistory(host, SearchKindName(find.kind), query);
    SaveOptions(host, find.matchCase, find.wrapAround);
    if (host.settings != nullptr) SetSearchDialogHistory(dialog, host.settings->searchHistory);

    // The cursor is taken before any edit, as the edit step needs it for its state before the
    // change.
    const EditCursor before = host.view->Model().CursorNow();
    if (scope == ReplaceScope::All) {
        ReplaceEveryHit(host, dialog, *matcher, with, overwrite, before);
        return;
    }
    // After a failure the search is skipped, so the hit stays selected while the user reads the
    // message.
    if (!ReplaceSelectedHit(host, dialog, *matcher, with, overwrite, before)) return;
    // RunSearch encodes and records the query once more, which adds no second history entry
    // because an equal one is dropped first.
    RunSearch(host, find, SearchDirection::Next, dialog);
}

namespace {

// Where the replace form left off, else the newest query of the history.
ReplaceDialogFields StoredReplaceFields(const SearchHost& host) {
    ReplaceDialogFields fields;
    fields.options = StoredOptions(host);
    // The edit switches come from the live view, not from the settings, so the boxes open showing
    // how it stands now.
    if (host.view != nullptr) fields.editState = {host.view->Editable(), host.view->EditMode() == EditMode::Insert};
    if (host.settings == nullptr) return fields;
    const AppSettings& settings = *host.settings;
    // An empty stored query means that the form has nothing to restore, so the history fills in.
    // The replacement is restored either way, even if empty.
    if (!settings.replaceFind.query.empty()) {
        fields.kind = SearchKindFromName(settings.replaceFind.kind);
        fields.query = settings.replaceFind.query;
    } else if (!settings.searchHistory.empty()) {
        fields.kind = SearchKindFromName(settings.searchHistory.front().kind);
        fields.query = settings.searchHistory.front().query;
    }
    fields.replacement = {SearchKindFromName(settings.replaceWith.kind), settings.replaceWith.query};
    return fields;
}

// Called after the form has closed, whether or not anything was replaced. The options are saved on
// their own first; the two fields cause a further save only if one of them changed.
void StoreReplaceFields(SearchHost& host, const ReplaceDialogFields& fields) {
    SaveOptions(host, fields.options.matchCase, fields.options.wrapAround);
    if (host.settings == nullptr) return;
    const SearchHistoryEntry find{SearchKindName(fields.kind), fields.query};
    const SearchHistoryEntry with{SearchKindName(fields.replacement.kind), fields.replacement.text};
    if (host.settings->replaceFind == find && host.settings->replaceWith == with) return;
    host.settings->replaceFind = find;
    host.settings->replaceWith = with;
    host.settings->appVersion = kAppVersion;
    if (host.saveSettings) host.saveSettings();
}

// The replace form's switches act on the view as the menu would; the boxes show what it then is.
ReplaceEditState ApplyEditState(SearchHost& host, const ReplaceEditState& wanted) {
    HexView* view = host.view;
    if (view == nullptr) return wanted;
    // Both switches are toggles, so each is used only when the view differs from what is wanted.
    // Toggling without the comparison would flip a state that was already right.
    if (view->Editable() != wanted.editable) {
        if (host.toggleReadOnly)
            host.toggleReadOnly();
        else
            view->SetEditable(wanted.editable);
    }
    if ((view->EditMode() == EditMode::Insert) != wanted.insertMode) view->ToggleEditMode();
    if (host.updateStatus) host.updateStatus();
    // The state is read back from the view instead of echoing the request, since the host's toggle
    // may end in another state than the one asked for.
    return ReplaceEditState{view->Editable(), view->EditMode() == EditMode::Insert};
}

} // namespace

void ShowReplaceDialog(SearchHost& host, HWND owner, HINSTANCE instance) {
    if (host.document == nullptr || !host.document->IsOpen()) return;
    SearchDialogTexts texts = CommonDialogTexts("dialog.replace.title");
    texts.replaceLabel = LookupText("dialog.replace.with");
    texts.replace = LookupText("dialog.replace.replace");
    texts.replaceAll = LookupText("dialog.replace.replace_all");
    texts.allowEditing = LookupText("dialog.replace.allow_editing");
    texts.insertMode = LookupText("dialog.replace.insert_mode");
    // The encoding stays the one of this moment for every search of this dialog.
    SearchHost captured = host;
    // The handlers for searching, replacing and the edit switches share one host copy, which must
    // outlive the dialog. The returned fields are stored through the original host, whose settings
    // pointer is the same.
    const ReplaceDialogFields left = RunReplaceDialog(
        owner, instance, texts, StoredHistory(host), SearchQueryLengthLimit(host.encoding), StoredReplaceFields(host),
        [&captured](const SearchDialogResult& result, SearchDirection direction, HWND dialog) {
            RunSearch(captured, result, direction, dialog);
        },
        [&captured](const SearchDialogResult& find, const ReplaceRequest& replace, ReplaceScope scope, HWND dialog) {
            RunReplace(captured, find, replace, scope, dialog);
        },
        [&captured](const ReplaceEditState& wanted) { return ApplyEditState(captured, wanted); });
    StoreReplaceFields(host, left);
    FocusView(host);
}

} // namespace ztr
