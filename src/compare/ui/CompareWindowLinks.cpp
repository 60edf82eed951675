// The compare window's views moving together, going from difference to difference, the list's text and the
// bar of where the differences lie.
#include "compare/ui/CompareWindow.h"

#include "base/GdiObjects.h"
#include "i18n/StringTable.h"
#include "ui/ClipboardText.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

namespace ztr {
namespace {

COLORREF ToColorRef(const RgbaColor& c) {
    const auto channel = [](float v) { return static_cast<BYTE>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return RGB(channel(c.r), channel(c.g), channel(c.b));
}

DiffListTexts ListTexts() {
    DiffListTexts texts;
    texts.headers = {LookupText("compare.offset_a"), LookupText("compare.offset_b"), LookupText("compare.length"),
                     LookupText("compare.kind")};
    texts.kinds = {LookupText("compare.kind.changed"), LookupText("compare.kind.inserted"),
                   LookupText("compare.kind.deleted")};
    return texts;
}

} // namespace

CompareWindow::ViewState CompareWindow::StateOf(int side) const {
    return ViewState{views[side].TopRow(), views[side].Caret()};
}

// Needed after each move made from code: OnViewChanged takes a difference from these states for a
// new move and, when linked, makes the other view follow it.
void CompareWindow::NoteViewStates() {
    for (int k = 0; k < 2; ++k) shownStates[k] = StateOf(k);
}

void CompareWindow::SetLinked(bool value) {
    linked = value;
    if (linkBox != nullptr) SendMessageW(linkBox, BM_SETCHECK, linked ? BST_CHECKED : BST_UNCHECKED, 0);
    // The left view leads. If its caret has not moved since it was last noted, only the right
    // view's scrolling changes and its caret stays.
    if (linked && shown) {
        Follow(0);
        NoteViewStates();
    }
}

std::uint64_t CompareWindow::Counterpart(int from, std::uint64_t offset) const {
    // In aligned mode the answer rests on the ranges taken from the worker so far, so it can
    // change while a compare runs.
    if (mode == CompareMode::EqualOffsets) return offset;
    return CounterpartOffset(ranges, static_cast<DiffSide>(from), offset);
}

// Each view tells only that something changed; the one that differs from what was last seen leads.
void CompareWindow::OnViewChanged() {
    if (!shown) return;
    if (views[0].EditCount() != leftEditsSeen) {
        leftEditsSeen = views[0].EditCount();
        if (host.edited) host.edited();
    }
    NoteEdits();
    if (linked) {
        // The left view is tested first, so it leads when both have moved.
        if (!(StateOf(0) == shownStates[0]))
            Follow(0);
        else if (!(StateOf(1) == shownStates[1]))
            Follow(1);
    }
    // Noted after Follow, so the place it gave the other view counts as seen and the two do not
    // chase each other. Noted while unlinked too, so linking later starts from current states.
    NoteViewStates();
    InvalidateRect(window, &barRect, FALSE);
    ShowStatus();
}

// The other view shows the counterpart: of the caret, at the same height in the view, when the caret
// moved; else of the top row.
void CompareWindow::Follow(int from) {
    const ViewState was = shownStates[from];
    const ViewState now = StateOf(from);
    HexView& target = views[1 - from];
    // The caret keeps its distance from the top row. Caret 4660 is in row 291; with top row 281
    // that is 10 rows down, so a counterpart at 4916, row 307, scrolls the other view to row 297.
    // The comparisons keep the unsigned subtractions from wrapping.
    if (now.caret != was.caret) {
        const std::uint64_t caret = Counterpart(from, now.caret);
        const std::uint64_t caretRow = now.caret / 16;
        const std::uint64_t above = caretRow >= now.top ? caretRow - now.top : 0;
        target.SetCaret(caret, false);
        target.ScrollToRow(caret / 16 >= above ? caret / 16 - above : 0);
        return;
    }
    target.ScrollToRow(Counterpart(from, now.top * 16) / 16);
}

bool CompareWindow::GoToNext() {
    TakeRanges();
    const std::uint64_t caret = views[0].Caret();
    std::optional<std::size_t> index;
    // While the left caret still stands where the last shown difference starts, the step goes by
    // index; otherwise the search starts from the caret. With 3 ranges and walked at 2 there is no
    // next one: it beeps and does not wrap round to the first.
    if (walked && *walked < ranges.size() && caret == ranges[*walked].offsetA)
        index = *walked + 1 < ranges.size() ? std::optional<std::size_t>(*walked + 1) : std::nullopt;
    else
        index = NextDifference(ranges, DiffSide::A, caret);
    if (!index) {
        MessageBeep(MB_OK);
        return false;
    }
    ShowDifference(*index);
    return true;
}

bool CompareWindow::GoToPrevious() {
    TakeRanges();
    const std::uint64_t caret = views[0].Caret();
    std::optional<std::size_t> index;
    if (walked && *walked < ranges.size() && caret == ranges[*walked].offsetA)
        index = *walked > 0 ? std::optional<std::size_t>(*walked - 1) : std::nullopt;
    else
        index = PreviousDifference(ranges, DiffSide::A, caret);
    if (!index) {
        MessageBeep(MB_OK);
        return false;
    }
    ShowDifference(*index);
    return true;
}

void CompareWindow::SelectOn(int side, std::uint64_t start, std::uint64_t length) {
    HexView& view = views[side];
    // The end passed is the last byte itself: start 32 and length 4 select 32 to 35.
    if (length > 0)
        view.SelectRange(start, start + length - 1);
    else
        view.SetCaret(start, false); // a gap: nothing to select on this side
    const std::uint64_t row = start / 16;
    view.ScrollToRow(row >= 2 ? row - 2 : 0); // both at the same height, a little context above
}

// Selects the difference in both views, whatever the link: they then show it level.
void CompareWindow::ShowDifference(std::size_t index) {
    // The index must be below ranges.size(); ChooseRow checks this for rows from outside.
    walked = index;
    const DiffRange& range = ranges[index];
    SelectOn(0, range.offsetA, range.lengthA);
    SelectOn(1, range.offsetB, range.lengthB);
    if (list != nullptr) {
        // Index -1 addresses all rows, so the old selection goes before the new row is selected.
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_SetItemState(list, static_cast<int>(index), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_EnsureVisible(list, static_cast<int>(index), FALSE);
    }
    NoteViewStates();
    InvalidateRect(window, &barRect, FALSE);
    ShowStatus();
}

bool CompareWindow::ChooseRow(std::size_t row) {
    if (row >= ranges.size()) return false;
    ShowDifference(row);
    return true;
}

void CompareWindow::JumpToFraction(double fraction) {
    if (!shown || host.document == nullptr) return;
    const std::uint64_t size = host.document->Size();
    if (size == 0) return;
    // Scaled to the last byte, not to the size: of 1001 bytes, 0.5 gives offset 500 and 1 gives
    // 1000. The min below matters for sizes so large that the conversion to double rounds up.
    const double at = std::clamp(fraction, 0.0, 1.0) * static_cast<double>(size - 1);
    const std::uint64_t offset = std::min<std::uint64_t>(static_cast<std::uint64_t>(at), size - 1);
    views[0].SetCaret(offset, false);
    const std::uint64_t half = views[0].Model().VisibleRows() / 2;
    views[0].ScrollToRow(offset / 16 >= half ? offset / 16 - half : 0);
    // Follow compares with the states from before the jump to see that the caret moved, so they
    // are noted only afterwards.
    if (linked) Follow(0);
    NoteViewStates();
    InvalidateRect(window, &barRect, FALSE);
}

std::wstring CompareWindow::ListText() const {
    const CompareStatus status = worker.Status();
    return DifferencesText(ranges, ListTexts(), DiffOffsetDigits(status.sizeA, status.sizeB));
}

bool CompareWindow::CopyList() {
    // An empty list ends here before the clipboard is touched.
    const bool copied = !ranges.empty() && PutClipboardText(window, ListText());
    if (!copied) MessageBeep(MB_ICONEXCLAMATION);
    return copied;
}

// Where the differences lie in the first file, a pixel row for each part of it, and the part the left view
// shows now outlined.
void CompareWindow::PaintBar(HDC dc) {
    const int height = barRect.bottom - barRect.top;
    if (height <= 0 || barRect.right <= barRect.left) return;
    const HexPalette palette = ThemePalette(views[0].CurrentTheme());
    UniqueBrush fill(CreateSolidBrush(ToColorRef(palette.background)));
    FillRect(dc, &barRect, fill.Get());
    const std::uint64_t size = host.document != nullptr ? std::max<std::uint64_t>(host.document->Size(), 1) : 1;
    const double scale = static_cast<double>(height) / static_cast<double>(size);
    // One flag for each pixel row: a row shared by many ranges is painted once, and neighbouring
    // rows join into one fill.
    std::vector<bool> marked(static_cast<std::size_t>(height), false);
    for (const DiffRange& range : ranges) {
        const int top = std::clamp(static_cast<int>(static_cast<double>(range.offsetA) * scale), 0, height - 1);
        // Rounded up and held to at least one row, so a range with no bytes in the first file
        // still shows. At 0.25 rows a byte, offsets 400 to 410 mark rows 100 to 102, and an empty
        // range at 400 marks row 100.
        const int bottom = std::clamp(static_cast<int>(std::ceil(static_cast<double>(range.EndA()) * scale)), top + 1, height);
        std::fill(marked.begin() + top, marked.begin() + bottom, true);
    }
    UniqueBrush tint(CreateSolidBrush(ToColorRef(palette.difference)));
    for (int y = 0; y < height;) {
        if (!marked[static_cast<std::size_t>(y)]) {
            ++y;
            continue;
        }
        int end = y;
        while (end < height && marked[static_cast<std::size_t>(end)]) ++end;
        const RECT run{barRect.left + 1, barRect.top + y, barRect.right - 1, barRect.top + end};
        FillRect(dc, &run, tint.Get());
        y = end;
    }
    const double shownTop = static_cast<double>(views[0].TopRow() * 16) * scale;
    const double shownRows = static_cast<double>(views[0].Model().VisibleRows() * 16) * scale;
    // At least 2 pixels high, since in a large file the visible rows can come to less than one
    // pixel.
    const RECT shownPart{barRect.left, barRect.top + static_cast<int>(shownTop), barRect.right,
                         barRect.top + std::min(height, static_cast<int>(shownTop + std::max(shownRows, 2.0)))};
    UniqueBrush outline(CreateSolidBrush(ToColorRef(palette.caret)));
    FrameRect(dc, &shownPart, outline.Get());
}

} // namespace ztr
