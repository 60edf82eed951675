/*
 * Works out the numbers behind the status bar's lower line: how many selected bytes exist, whether
 * a save report is worth a repaint, and where the fields lie. Only the throttle keeps state
 * between calls.
 */
#include "app/StatusFormat.h"

#include "app/MainWindowLayout.h"

#include <algorithm>

namespace ztr {

std::uint64_t SelectedByteCount(std::uint64_t size, bool hasSelection, std::uint64_t a, std::uint64_t b) {
    if (!hasSelection || size == 0) return 0;
    const std::uint64_t lo = std::min(a, b);
    const std::uint64_t hi = std::max(a, b);
    if (lo >= size) return 0;
    // Both ends are inclusive: a = 5 and b = 2 select 4 bytes.
    return std::min(size - 1, hi) - lo + 1;
}

std::optional<std::uint64_t> SaveProgressThrottle::Accept(std::uint64_t done, std::uint64_t total, std::uint64_t now) {
    std::uint64_t percent = total > 0 ? done * 100 / total : 100;
    percent = std::min<std::uint64_t>(percent, 100);
    const std::uint64_t elapsed = now - lastTick;
    if (percent == lastPercent && elapsed < 100) return std::nullopt;
    // 0 and 100 skip this test, so they show even right after another percentage.
    if (percent >= 1 && percent <= 99 && elapsed < 50) return std::nullopt;
    lastPercent = percent;
    lastTick = now;
    return percent;
}

StatusFieldLayout LayoutStatusFields(int left, int right, int sizeWidth, int selectionWidth, unsigned dpi) {
    const int avail = std::max(right - left, 0);
    const int reserve = std::min(avail / 3, std::max(ScaleForDpi(80, dpi), 0));
    const int room = avail - reserve;
    int sizeField = sizeWidth;
    int selectionField = selectionWidth;
    if (selectionWidth + sizeWidth > room) {
        // With room 100, size 80 and selection 30, the selection keeps 30 and the size gets the
        // other 70; with both at 80 each gets 50.
        const int sizeCut = std::min(sizeWidth, (room + 1) / 2);
        selectionField = std::max(std::min(selectionWidth, room - sizeCut), 0);
        sizeField = std::max(std::min(avail, room - selectionField), 0);
    }
    StatusFieldLayout layout;
    layout.sizeRight = right;
    layout.sizeLeft = right - sizeField;
    layout.selectionRight = layout.sizeLeft;
    layout.selectionLeft = layout.sizeLeft - selectionField;
    layout.messageRight = std::max(layout.selectionLeft, left);
    return layout;
}

} // namespace ztr
