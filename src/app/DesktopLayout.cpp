#include "app/DesktopLayout.h"

#include "base/DpiScaling.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace ztr {
namespace {

// Between neighbouring windows, so that their rectangles never touch.
constexpr int kGap = 1;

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
void StackColumn(const DesktopLayoutRequest& request, const Column& column, LONG left, LONG top, LONG bottom,
                 const RECT& work, DesktopLayout& layout) {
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
        bottom = std::max<LONG>(work.bottom, work.top + needed);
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

bool Intersect(const RECT& a, const RECT& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

} // namespace

DesktopLayout LayOutDesktop(const DesktopLayoutRequest& request) {
    const RECT& work = request.workArea;
    const int workWidth = std::max<int>(work.right - work.left, 1);
    const UINT dpi = request.dpi == 0 ? kBaseDpi : request.dpi;
    Column left = MakeColumn(request, {SideWindow::StructView}, workWidth);
    Column right = MakeColumn(request, {SideWindow::Inspector, SideWindow::Bookmarks, SideWindow::History}, workWidth);

    const RECT& main = request.main;
    const int mainWidth = std::max<int>(main.right - main.left, 1);
    const int minimumAsked = request.mainMinimum.cx > 0 ? request.mainMinimum.cx : ScaleForDpi(kMainWindowMinWidth, dpi);
    // A main window already narrower than its minimum is not widened.
    const int mainMinimum = std::min({minimumAsked, mainWidth, workWidth});

    // What the main window keeps before it is narrowed further: a whole row where it is given and fits.
    const int comfort = std::clamp(request.mainComfortWidth, mainMinimum, std::max(mainMinimum, mainWidth));

    DesktopLayout layout;
    layout.main = main;
    if (!request.mainFixed) {
        const int excess = left.width + left.Gap() + comfort + right.Gap() + right.width - workWidth;
        if (excess > 0) NarrowColumns(left, right, excess);
        const LONG lowest = work.left + left.width + left.Gap();     // the main window's left edge at the least
        const LONG highest = work.right - right.width - right.Gap(); // its right edge at the most
        if (highest - lowest >= mainMinimum) {
            // Edges move inwards only; when that would leave it narrower than a whole row (or its minimum) it
            // moves instead.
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
                const LONG right = std::min<LONG>(highest, r + grow);
                l = std::max<LONG>(lowest, l - (grow - (right - r)));
                r = right;
            }
            layout.main.left = l;
            layout.main.right = r;
        } else {
            // No room even at the minimum: as wide as it may be, as near to where it was as the work area allows.
            const int width = std::max(mainMinimum, static_cast<int>(highest - lowest));
            const LONG l = std::clamp<LONG>(main.left, work.left, std::max<LONG>(work.right - width, work.left));
            layout.main.left = l;
            layout.main.right = l + width;
        }
    }

    // The columns span the main window's height where it lies inside the work area.
    LONG top = std::max(layout.main.top, work.top);
    LONG bottom = std::min(layout.main.bottom, work.bottom);
    if (bottom - top < 1) {
        top = work.top;
        bottom = work.bottom;
    }
    LONG leftX = layout.main.left - left.Gap() - left.width;
    if (leftX < work.left) leftX = work.left;
    LONG rightX = layout.main.right + right.Gap();
    if (rightX + right.width > work.right) rightX = work.right - right.width;
    StackColumn(request, left, leftX, top, bottom, work, layout);
    StackColumn(request, right, rightX, top, bottom, work, layout);

    for (std::size_t i = 0; i < kSideWindowCount; ++i) {
        if (!request.sides[i].open) continue;
        if (Intersect(layout.sides[i], layout.main)) layout.overlapping = true;
        for (std::size_t j = i + 1; j < kSideWindowCount; ++j)
            if (request.sides[j].open && Intersect(layout.sides[i], layout.sides[j])) layout.overlapping = true;
    }
    return layout;
}

} // namespace ztr
