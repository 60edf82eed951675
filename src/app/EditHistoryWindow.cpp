/*
 * Shows the document's edit steps in an owned tool window and moves the document to the step the
 * user picks. The list stores no texts: it asks for each cell as it draws, and the answer is read
 * from the document at that moment. Row n stands for the state after n steps, so a row number and
 * an undo position are the same number. Toggle creates the window on first use; Refresh then
 * compares the document with the count and position shown last and redraws only what differs.
 * Refresh does nothing while the window is hidden, so each showing starts from a full redraw.
 */
#include "app/EditHistoryWindow.h"

#include "app/EditHistoryRows.h"
#include "base/DpiScaling.h"
#include "i18n/StringTable.h"
#include "ui/ListPanel.h"

#include <commctrl.h>

#include <algorithm>

namespace ztr {
namespace {

constexpr int kProgramIconId = 101;
constexpr int kListId = 1;
// Pixels at 96 DPI, in the column order that EditHistoryCell answers for; kColumnKeys follows the
// same order.
constexpr int kColumnWidths[kEditHistoryColumnCount] = {130, 130, 90};
const char* const kColumnKeys[kEditHistoryColumnCount] = {"history.step", "history.offset", "history.length"};

} // namespace

EditHistoryWindow::~EditHistoryWindow() { Destroy(); }

bool EditHistoryWindow::Create() {
    if (!RegisterListPanelClass(&Procedure, host.instance, kEditHistoryClassName,
                                LoadIconW(host.instance, MAKEINTRESOURCEW(kProgramIconId))))
        return false;

    // Beside the main window's right edge, inside the work area; owned, so it stays above it.
    const UINT ownerDpi = WindowDpi(host.owner);
    const int width = ScaleForDpi(400, ownerDpi);
    const int height = ScaleForDpi(320, ownerDpi);
    // These rectangles stand in when there is no owner to measure or the monitor cannot be
    // queried.
    RECT main{0, 0, 800, 600};
    if (host.owner != nullptr) GetWindowRect(host.owner, &main);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    RECT work{0, 0, 1024, 768};
    if (GetMonitorInfoW(MonitorFromWindow(host.owner, MONITOR_DEFAULTTONEAREST), &monitor)) work = monitor.rcWork;
    // With a work area ending at 1920, a main window ending at 2000 and a width of 400, 1600 is
    // pulled back to 1520. The inner max keeps the upper bound from falling below the lower one,
    // which std::clamp requires, when the work area is narrower than the window.
    const int x = std::clamp<int>(main.right - width, work.left, std::max(work.left, work.right - width));
    const int y = std::clamp<int>(main.top + ScaleForDpi(60, ownerDpi), work.top, std::max(work.top, work.bottom - height));
    window = CreateWindowExW(WS_EX_TOOLWINDOW, kEditHistoryClassName, L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, x, y,
                             width, height, host.owner, nullptr, host.instance, this);
    if (window == nullptr) return false;
    list = CreatePanelList(window, host.instance, kListId, kColumnWidths, dpi);
    if (list == nullptr) {
        DestroyWindow(window);
        // Toggle calls Create only while this is null, so clearing it lets the next Toggle try
        // again.
        window = nullptr;
        return false;
    }
    if (!ApplyListFont(list, font, dpi, false))
        SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    themed.Attach(window, {list});
    Relabel();
    Layout();
    return true;
}

void EditHistoryWindow::Relabel() {
    if (window == nullptr) return;
    SetWindowTextW(window, LookupText("menu.view.edit_history").c_str());
    for (int i = 0; i < kEditHistoryColumnCount; ++i) {
        std::wstring header = LookupText(kColumnKeys[i]);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = header.data();
        ListView_SetColumn(list, i, &column);
    }
    // Row texts are looked up again when drawn, so a repaint is enough to show them in the new
    // language.
    InvalidateRect(list, nullptr, FALSE);
}

void EditHistoryWindow::Layout() {
    if (window == nullptr || list == nullptr) return;
    FillClientArea(window, list, ScaleForDpi(6, dpi));
}

void EditHistoryWindow::Toggle() {
    if (window == nullptr && !Create()) return;
    // Flipped before the calls below, because Refresh returns at once while shown is false.
    shown = !shown;
    if (shown) {
        // No real count equals this value, so Refresh cannot take its early exit and treats the
        // list as never filled.
        shownCount = shownPosition = static_cast<std::size_t>(-1);
        Refresh();
        if (host.arrange) host.arrange(); // placed before it shows, so that it never appears over the view
        ShowWindow(window, SW_SHOW);
        SetFocus(list);
    } else {
        ShowWindow(window, SW_HIDE);
        if (host.arrange) host.arrange();
        if (host.owner != nullptr) SetFocus(host.owner);
    }
    if (host.shownChanged) host.shownChanged(shown);
}

void EditHistoryWindow::Refresh() {
    if (window == nullptr || !shown || host.document == nullptr) return;
    const std::size_t count = host.document->StepCount();
    const std::size_t position = host.document->UndoPosition();
    if (count == shownCount && position == shownPosition) return;
    const bool firstTime = shownCount == static_cast<std::size_t>(-1);
    // Rows already shown keep their texts when steps are added or dropped behind them.
    if (count != shownCount)
        ListView_SetItemCountEx(list, static_cast<int>(count + 1),
                                LVSICF_NOSCROLL | (firstTime ? 0 : LVSICF_NOINVALIDATEALL));
    // Index -1 addresses every row. It is also needed when the old row is gone: with position 7
    // shown and 5 steps left, the rows end at 5.
    const int deselect = firstTime || shownPosition > count ? -1 : static_cast<int>(shownPosition);
    ListView_SetItemState(list, deselect, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(list, static_cast<int>(position), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, static_cast<int>(position), FALSE);
    if (firstTime) {
        InvalidateRect(list, nullptr, FALSE);
    } else {
        // An edit adds a step and moves the position by one: only the rows between the old and the new state.
        const std::size_t first = std::min({shownPosition, position, std::min(shownCount, count)});
        // Undoing from step 6 to step 4 of 6 redraws rows 4 to 6, as rows 5 and 6 turn grey.
        ListView_RedrawItems(list, static_cast<int>(first), static_cast<int>(std::max(shownCount, count)));
    }
    shownCount = count;
    shownPosition = position;
}

// Does nothing when the host forbids moving, the row lies past the last step or the document
// already stands there. Refresh afterwards reads the position from the document instead of
// assuming `row`, so the selection follows the state actually reached.
bool EditHistoryWindow::ChooseRow(std::size_t row) {
    if (host.document == nullptr || (host.canMove && !host.canMove())) return false;
    if (row > host.document->StepCount() || row == host.document->UndoPosition()) return false;
    EditCursor shownCursor;
    const bool moved = host.document->MoveToStep(row, shownCursor);
    if (host.showCursor) host.showCursor(shownCursor);
    Refresh();
    return moved;
}

void EditHistoryWindow::Destroy() {
    if (window != nullptr) DestroyWindow(window);
    window = nullptr;
    list = nullptr;
    shown = false;
}

LRESULT EditHistoryWindow::OnListNotify(const NMHDR& header) {
    switch (header.code) {
    case LVN_GETDISPINFOW: {
        auto& info = *reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header));
        if ((info.item.mask & LVIF_TEXT) == 0 || host.document == nullptr) return 0;
        const std::size_t row = static_cast<std::size_t>(info.item.iItem);
        EditStepSummary step;
        // Row 0 has no step, hence the shift by one: row 3 reads StepSummary(2).
        const bool isStep = row > 0 && row <= host.document->StepCount();
        if (isStep) step = host.document->StepSummary(row - 1);
        // Kept in a member because the list reads the text through the pointer after this handler
        // has returned.
        cellText = EditHistoryCell(isStep ? &step : nullptr, info.item.iSubItem);
        info.item.pszText = cellText.data();
        return 0;
    }
    case NM_CUSTOMDRAW: {
        auto& draw = *reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(&header));
        // Without this answer the list sends no notification for the single items, and the stage
        // below is never reached.
        if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        // dwItemSpec is the row index here: at position 3, rows 0 to 3 keep their colour and row 4
        // onwards is dimmed.
        if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
            // Undone steps, which a new edit would drop, are grey.
            if (host.document != nullptr && draw.nmcd.dwItemSpec > host.document->UndoPosition())
                draw.clrText = themed.Colours().dimText;
            return CDRF_DODEFAULT;
        }
        return CDRF_DODEFAULT;
    }
    case NM_CLICK:
    case NM_DBLCLK: {
        const auto& activate = *reinterpret_cast<const NMITEMACTIVATE*>(&header);
        // A click beside the rows gives -1. The second click of a double click finds the document
        // already at that row, so ChooseRow ignores it.
        if (activate.iItem >= 0) ChooseRow(static_cast<std::size_t>(activate.iItem));
        return 0;
    }
    case LVN_KEYDOWN: {
        const auto& key = *reinterpret_cast<const NMLVKEYDOWN*>(&header);
        // Arrow keys only move the selection; the document moves when one of these keys confirms
        // it.
        if (key.wVKey == VK_RETURN || key.wVKey == VK_SPACE) {
            const int selected = ListView_GetNextItem(list, -1, LVNI_SELECTED);
            if (selected >= 0) ChooseRow(static_cast<std::size_t>(selected));
        } else if (key.wVKey == VK_ESCAPE) {
            Toggle();
        }
        return 0;
    }
    default:
        return 0;
    }
}

void EditHistoryWindow::OnDpiChanged(UINT newDpi) {
    ApplyListFont(list, font, newDpi, true);
    // Scaled from the 96-DPI widths, not the current ones, so rounding does not add up over
    // several changes; widths dragged by the user are reset. At 144 DPI, 130 becomes 195.
    for (int i = 0; i < kEditHistoryColumnCount; ++i)
        ListView_SetColumnWidth(list, i, ScaleForDpi(kColumnWidths[i], newDpi));
}

void EditHistoryWindow::OnClose() {
    // Without the check, a close arriving while the window is hidden would show it.
    if (shown) Toggle();
}

// Windows destroys an owned window together with its owner, without Destroy being called, so the
// state is cleared here as well.
void EditHistoryWindow::OnDestroy() {
    Detach();
    list = nullptr;
    shown = false;
}

std::optional<LRESULT> EditHistoryWindow::OnNotify(const NMHDR& header) {
    // Until Create has stored the list handle, its notifications are passed over too.
    if (list == nullptr || header.hwndFrom != list) return std::nullopt;
    return OnListNotify(header);
}

} // namespace ztr
