#include "app/DesktopLayout.h"

#include "base/DpiScaling.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace ztr {
namespace {

// Between neighbouring windows, so that their rectangles never touch.
constexpr int kGap = 1;

// A column of side windows, or the strip along the bottom (its members left to right, `width` then its height).
struct Column {
    std::vector<std::size_t> members; // side window indexes, top to bottom
    int width = 0;
    int minimum = 0;
    bool Open() const { return !members.empty(); }
    int Gap() const { return Open() ? kGap : 0; }
};

Column MakeColumn(const DesktopLayoutRequest& request, std::initializer_list<SideWindow> windows, int workWidth) {
    Column column;
    for (SideWindow window : windows) {
        const SideWindowWish& wish = request.sides[SideIndex(window)];
        if (!wish.open) continue;
        column.members.push_back(SideIndex(window));
        column.minimum = std::max<int>(column.minimum, wish.minimum.cx);
        column.width = std::max<int>(column.width, wish.preferred.cx);
    }
    column.minimum = std::clamp(column.minimum, column.Open() ? 1 : 0, workWidth);
    column.width = std::clamp(column.width, column.minimum, workWidth);
    return column;
}

// Takes `excess` pixels from the two columns in proportion to what each can give above its minimum.
void NarrowColumns(Column& left, Column& right, int excess) {
    const int slackLeft = left.width - left.minimum;
    const int slackRight = right.width - right.minimum;
    const int slack = slackLeft + slackRight;
    if (slack <= excess) {
        left.width = left.minimum;
        right.width = right.minimum;
        return;
    }
    const int fromLeft = MulDiv(excess, slackLeft, slack);
    left.width -= fromLeft;
    right.width -= std::min(excess - fromLeft, slackRight);
}

// The windows of one column, stacked from top to bottom: each earlier one gets its preferred height while the
// later ones keep their minimums, and the last one takes what remains.
// `lowest` is the lowest the column may reach: the work area's bottom, or the top of the strip below it.
void StackColumn(const DesktopLayoutRequest& request, const Column& column, LONG left, LONG top, LONG bottom,
                 const RECT& work, LONG lowest, DesktopLayout& layout) {
    if (!column.Open()) return;
    auto minimumOf = [&](std::size_t index) { return std::max<int>(request.sides[index].minimum.cy, 1); };
    const int gaps = kGap * static_cast<int>(column.members.size() - 1);
    int needed = gaps;
    int wanted = gaps;
    for (std::size_t index : column.members) {
        needed += minimumOf(index);
        wanted += std::max<int>(request.sides[index].preferred.cy, minimumOf(index));
    }
    // Several windows that the main window's height cannot give their heights: the column takes the work
    // area's height (one window is as tall as the main window while its minimum fits).
    if (bottom - top < (column.members.size() > 1 ? wanted : needed)) {
        top = work.top;
        bottom = std::max<LONG>(lowest, work.top + needed);
    }
    LONG y = top;
    for (std::size_t i = 0; i < column.members.size(); ++i) {
        const std::size_t index = column.members[i];
        int below = 0; // what the windows after this one need at least
        for (std::size_t j = i + 1; j < column.members.size(); ++j) below += kGap + minimumOf(column.members[j]);
        const int room = static_cast<int>(bottom - y) - below;
        const bool last = i + 1 == column.members.size();
        const int height = last ? room : std::clamp<int>(request.sides[index].preferred.cy, minimumOf(index),
                                                         std::max(room, minimumOf(index)));
        layout.sides[index] = RECT{left, y, left + column.width, y + height};
        y += height + kGap;
    }
}

// The height a column's windows need at least, stacked.
int StackedMinimum(const DesktopLayoutRequest& request, const Column& column) {
    if (!column.Open()) return 0;
    int needed = kGap * static_cast<int>(column.members.size() - 1);
    for (std::size_t index : column.members) needed += std::max<int>(request.sides[index].minimum.cy, 1);
    return needed;
}

// The strip's windows side by side, on the main window's and the columns' side of the work area's bottom.
Column MakeStrip(const DesktopLayoutRequest& request, bool withStructView) {
    Column strip;
    std::vector<SideWindow> members;
    if (withStructView) members.push_back(SideWindow::StructView);
    members.push_back(SideWindow::Overview);
    members.push_back(SideWindow::Strings);
    for (SideWindow window : members) {
        const SideWindowWish& wish = request.sides[SideIndex(window)];
        if (!wish.open) continue;
        strip.members.push_back(SideIndex(window));
        strip.minimum = std::max<int>(strip.minimum, wish.minimum.cy);
        strip.width = std::max<int>(strip.width, wish.preferred.cy);
    }
    if (strip.Open()) strip.minimum = std::max(strip.minimum, 1);
    strip.width = std::max(strip.width, strip.minimum);
    return strip;
}

// How wide the strip's windows are at least, side by side.
int StripAcross(const DesktopLayoutRequest& request, const Column& strip) {
    if (!strip.Open()) return 0;
    int across = kGap * static_cast<int>(strip.members.size() - 1);
    for (std::size_t index : strip.members) across += request.sides[index].minimum.cx;
    return across;
}

// What the work area's height leaves the strip: the main window and both columns keep their minimum heights.
int StripRoom(const DesktopLayoutRequest& request, const Column& left, const Column& right, int mainMinimumHeight) {
    const int workHeight = static_cast<int>(request.workArea.bottom - request.workArea.top);
    const int above = std::max({mainMinimumHeight, StackedMinimum(request, left), StackedMinimum(request, right)});
    return workHeight - above - kGap;
}

// Side by side along the strip: each earlier window its preferred width while the later ones keep their
// minimums, narrowed in proportion to what each can give where they are too wide, the last taking what remains.
void RowStrip(const DesktopLayoutRequest& request, const Column& strip, LONG top, LONG rightEdge,
              DesktopLayout& layout) {
    if (!strip.Open()) return;
    const RECT& work = request.workArea;
    const int count = static_cast<int>(strip.members.size());
    const int room = static_cast<int>(rightEdge - work.left) - kGap * (count - 1);
    std::vector<int> widths, minimums;
    int total = 0, slack = 0;
    for (std::size_t index : strip.members) {
        minimums.push_back(std::max<int>(request.sides[index].minimum.cx, 1));
        widths.push_back(std::max<int>(request.sides[index].preferred.cx, minimums.back()));
        total += widths.back();
        slack += widths.back() - minimums.back();
    }
    // Rounded up for the earlier ones, so that the last one, which takes what remains, keeps its minimum.
    const int excess = total - room;
    if (excess > 0) {
        for (int i = 0; i < count; ++i) {
            const int canGive = widths[i] - minimums[i];
            const long long share = (static_cast<long long>(excess) * canGive + slack - 1) / std::max(slack, 1);
            widths[i] -= slack <= excess ? canGive : static_cast<int>(std::min<long long>(share, canGive));
        }
    }
    LONG x = work.left;
    for (int i = 0; i < count; ++i) {
        const bool last = i + 1 == count;
        const LONG right = last ? std::max<LONG>(rightEdge, x + minimums[i]) : x + widths[i];
        layout.sides[strip.members[i]] = RECT{x, top, right, top + strip.width};
        x = right + kGap;
    }
}

// The struct view gives its column up when, with both columns at their minimums, the main window could not keep
// the whole row it shows now, and the strip has the height to take it.
bool StructViewToStrip(const DesktopLayoutRequest& request, const Column& left, const Column& right, int workWidth,
                       int mainMinimumHeight) {
    if (request.mainFixed || !left.Open() || request.mainComfortWidth <= 0) return false;
    const int mainWidth = static_cast<int>(request.main.right - request.main.left);
    if (request.mainComfortWidth > mainWidth) return false; // no whole row now: none to keep
    if (left.minimum + left.Gap() + request.mainComfortWidth + right.Gap() + right.minimum <= workWidth) return false;
    const Column strip = MakeStrip(request, true);
    const int across = StripAcross(request, strip);
    const bool beside = across <= workWidth - right.minimum - right.Gap() &&
                        StripRoom(request, Column{}, Column{}, mainMinimumHeight) >= strip.minimum;
    const bool under = across <= workWidth && StripRoom(request, Column{}, right, mainMinimumHeight) >= strip.minimum;
    return beside || under;
}

// The strip below the main window (and the struct view's column): left of the right column while its windows fit
// there, so that the column keeps the work area's height; else along the work area's whole width, the column
// ending above it. Its height as its windows wish while the rest keeps its minimum heights above it, and never
// more than two fifths of the work area beyond its minimum: the hex view stays the largest window. Returns where the
// columns above it end.
LONG PlaceStrip(const DesktopLayoutRequest& request, const Column& strip, const Column& left, const Column& right,
                LONG rightX, int minimumHeight, DesktopLayout& layout, bool& besideRight) {
    const RECT& work = request.workArea;
    besideRight = right.Open() && StripAcross(request, strip) <= rightX - kGap - work.left;
    if (!strip.Open()) return work.bottom;
    const int most = static_cast<int>(work.bottom - work.top) * 2 / 5;
    const int room = StripRoom(request, left, besideRight ? Column{} : right, minimumHeight);
    Column sized = strip;
    sized.width = std::max(strip.minimum, std::min({strip.width, most, room}));
    RowStrip(request, sized, work.bottom - sized.width, besideRight ? rightX - kGap : work.right, layout);
    return work.bottom - sized.width - kGap;
}

// The main window's edges move inwards only, to leave the columns their widths; when that would leave it
// narrower than a whole row (or its minimum) it moves instead. Where it has no room even at its minimum, it is
// as wide as it may be, as near to where it was as the work area allows.
void PlaceMainAcross(const DesktopLayoutRequest& request, Column& left, Column& right, int mainMinimum,
                     int comfort, DesktopLayout& layout) {
    const RECT& work = request.workArea;
    const RECT& main = request.main;
    const int workWidth = std::max<int>(work.right - work.left, 1);
    const int mainWidth = std::max<int>(main.right - main.left, 1);
    const int excess = left.width + left.Gap() + comfort + right.Gap() + right.width - workWidth;
    if (excess > 0) NarrowColumns(left, right, excess);
    const LONG lowest = work.left + left.width + left.Gap();     // the main window's left edge at the least
    const LONG highest = work.right - right.width - right.Gap(); // its right edge at the most
    if (highest - lowest < mainMinimum) {
        const int width = std::max(mainMinimum, static_cast<int>(highest - lowest));
        const LONG l = std::clamp<LONG>(main.left, work.left, std::max<LONG>(work.right - width, work.left));
        layout.main.left = l;
        layout.main.right = l + width;
        return;
    }
    LONG l = std::max(main.left, lowest);
    LONG r = std::min(main.right, highest);
    if (r - l < comfort) {
        const int width = std::min<int>(mainWidth, highest - lowest);
        l = std::clamp<LONG>(main.left, lowest, highest - width);
        r = l + width;
    }
    // Room given back: towards the width the user chose, the right edge first.
    const int grow = std::min<int>(request.mainWantedWidth - (r - l), (highest - lowest) - (r - l));
    if (grow > 0) {
        const LONG edge = std::min<LONG>(highest, r + grow);
        l = std::max<LONG>(lowest, l - (grow - (edge - r)));
        r = edge;
    }
    layout.main.left = l;
    layout.main.right = r;
}

// Above the strip: the main window moves up to keep its height as far as the work area's top allows, then its
// bottom edge moves up to the strip. Where there is room below it, it grows back towards the height it was given.
void PlaceMainAbove(const DesktopLayoutRequest& request, LONG ceiling, bool stripOpen, int minimumHeight,
                    DesktopLayout& layout) {
    RECT& main = layout.main;
    if (stripOpen && main.bottom > ceiling) {
        const LONG height = std::max<LONG>(main.bottom - main.top, minimumHeight);
        main.bottom = ceiling;
        main.top = std::max<LONG>(request.workArea.top, std::min<LONG>(main.top, ceiling - height));
        return;
    }
    if (main.top < ceiling && request.mainWantedHeight > main.bottom - main.top)
        main.bottom = std::min<LONG>(ceiling, main.top + request.mainWantedHeight);
}

bool Intersect(const RECT& a, const RECT& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

bool AnyOverlap(const DesktopLayoutRequest& request, const DesktopLayout& layout) {
    for (std::size_t i = 0; i < kSideWindowCount; ++i) {
        if (!request.sides[i].open) continue;
        if (Intersect(layout.sides[i], layout.main)) return true;
        for (std::size_t j = i + 1; j < kSideWindowCount; ++j)
            if (request.sides[j].open && Intersect(layout.sides[i], layout.sides[j])) return true;
    }
    return false;
}

} // namespace

DesktopLayout LayOutDesktop(const DesktopLayoutRequest& request) {
    const RECT& work = request.workArea;
    const int workWidth = std::max<int>(work.right - work.left, 1);
    const UINT dpi = request.dpi == 0 ? kBaseDpi : request.dpi;
    const int minimumHeight =
        request.mainMinimum.cy > 0 ? request.mainMinimum.cy : ScaleForDpi(kMainWindowMinHeight, dpi);
    Column left = MakeColumn(request, {SideWindow::StructView}, workWidth);
    Column right = MakeColumn(request, {SideWindow::Inspector, SideWindow::Bookmarks, SideWindow::History}, workWidth);

    DesktopLayout layout;
    layout.structViewInStrip = StructViewToStrip(request, left, right, workWidth, minimumHeight);
    if (layout.structViewInStrip) left = Column{};
    const Column strip = MakeStrip(request, layout.structViewInStrip);

    const RECT& main = request.main;
    const int mainWidth = std::max<int>(main.right - main.left, 1);
    const int minimumAsked = request.mainMinimum.cx > 0 ? request.mainMinimum.cx : ScaleForDpi(kMainWindowMinWidth, dpi);
    // A main window already narrower than its minimum is not widened.
    const int mainMinimum = std::min({minimumAsked, mainWidth, workWidth});
    // What the main window keeps before it is narrowed further: a whole row where it is given and fits.
    const int comfort = std::clamp(request.mainComfortWidth, mainMinimum, std::max(mainMinimum, mainWidth));

    layout.main = main;
    if (!request.mainFixed) PlaceMainAcross(request, left, right, mainMinimum, comfort, layout);

    LONG rightX = layout.main.right + right.Gap();
    if (rightX + right.width > work.right) rightX = work.right - right.width;
    bool besideRight = true;
    const LONG columnFloor = PlaceStrip(request, strip, left, right, rightX, minimumHeight, layout, besideRight);
    if (!request.mainFixed) PlaceMainAbove(request, columnFloor, strip.Open(), minimumHeight, layout);

    // The columns span the main window's height where it lies inside the work area; the right column beside the
    // strip, down to the work area's bottom.
    LONG top = std::max(layout.main.top, work.top);
    LONG bottom = std::min({layout.main.bottom, work.bottom, columnFloor});
    if (bottom - top < 1) {
        top = work.top;
        bottom = columnFloor;
    }
    LONG leftX = layout.main.left - left.Gap() - left.width;
    if (leftX < work.left) leftX = work.left;
    const bool rightToBottom = strip.Open() && besideRight; // else it ends above the strip
    StackColumn(request, left, leftX, top, bottom, work, columnFloor, layout);
    StackColumn(request, right, rightX, top, rightToBottom ? work.bottom : bottom, work,
                besideRight ? work.bottom : columnFloor, layout);
    layout.overlapping = AnyOverlap(request, layout);
    return layout;
}

} // namespace ztr
