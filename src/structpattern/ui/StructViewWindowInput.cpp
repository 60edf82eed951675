// The struct view's input: mouse, keys, scroll bars, buttons, the value-format menu and copying.

#include "structpattern/ui/StructViewWindow.h"

#include "base/WindowMessages.h"
#include "base/UserHandles.h"
#include "ui/ClipboardText.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace ztr {

// Builds a fresh popup of three submenus, each a pair of choices with the one in force checked.
// The caller owns the result and must destroy it. Null comes back only if the popup itself cannot
// be created; a submenu that fails is left out and the others still appear.
HMENU CreateStructValueFormatMenu(const StructViewLabels& labels, const StructValueOptions& options) {
    HMENU popup = CreatePopupMenu();
    if (!popup) return nullptr;
    auto addSubmenu = [&](const std::wstring& caption, StructViewOption first, const std::wstring& a,
                          const std::wstring& b, bool secondChosen) {
        UniqueMenu sub(CreatePopupMenu());
        if (!sub) return;
        AppendMenuW(sub.Get(), MF_STRING | (secondChosen ? 0u : MF_CHECKED), OptionCode(first), a.c_str());
        // The second id is the first plus 1, so the two options of a pair must keep neighbouring
        // codes. No code may be 0 either, because TrackPopupMenu returns 0 when nothing was
        // chosen.
        AppendMenuW(sub.Get(), MF_STRING | (secondChosen ? MF_CHECKED : 0u), OptionCode(first) + 1, b.c_str());
        // Destroying a popup also destroys the submenus attached to it. The guard therefore lets
        // go only after a successful append; otherwise it still has the submenu to clean up.
        if (AppendMenuW(popup, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub.Get()), caption.c_str()))
            sub.Release(); // the popup owns it now
    };
    // Item ids are the options' codes, the first of each pair beside its second.
    addSubmenu(labels.byteArrayMenu, StructViewOption::BytesAsHex, labels.byteArrayHex,
               labels.byteArrayAscii, options.byteArrayFormat == ByteArrayFormat::Ascii);
    addSubmenu(labels.endianMenu, StructViewOption::LittleEndian, labels.endianLittle, labels.endianBig,
               options.byteOrder == ByteOrder::Big);
    addSubmenu(labels.numericBaseMenu, StructViewOption::HexNumbers, labels.numericBaseHex,
               labels.numericBaseDec, options.numericBase == NumericBase::Decimal);
    return popup;
}

// Hands over the captions, the state, the message and all of the rows. The selection is not passed
// on, so the copied text does not depend on it.
std::wstring StructViewWindow::CopyAsText() const {
    StructCopyTexts texts;
    texts.title = labels.title;
    texts.definitionLine = StructDefinitionLine(labels.definitionCaption, definitionName);
    texts.errorPrefix = labels.errorPrefix;
    texts.offsetCaption = labels.offsetColumn;
    texts.valueCaption = labels.valueColumn;
    texts.sizeCaption = labels.sizeColumn;
    texts.nameCaption = labels.nameColumn;
    return BuildStructCopyText(texts, state, message, rows);
}

bool StructViewWindow::CopyToClipboard() const { return PutClipboardText(window, CopyAsText()); }

void StructViewWindow::OpenValueFormatMenu() {
    if (IsBusy()) return;
    const UniqueMenu menu(CreateStructValueFormatMenu(labels, options));
    if (!menu) return;
    const RECT button = StructMenuButtonRect(columnWidths, scrollX, infoHeight, metrics);
    // The button's rectangle is in client coordinates while TrackPopupMenu wants screen ones,
    // hence the conversion of its lower left corner.
    POINT at{button.left, button.bottom};
    ClientToScreen(window, &at);
    // TPM_RETURNCMD makes the call return the chosen id, or 0 if the menu was dismissed, and
    // TPM_NONOTIFY keeps the menu from notifying the window. The choice is handled only by the
    // lines below, which post it to the owner and leave options as it is.
    const BOOL chosen = TrackPopupMenu(menu.Get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY, at.x,
                                       at.y, 0, window, nullptr);
    const std::optional<StructViewOption> option = DecodeStructViewOption(static_cast<WPARAM>(chosen));
    // The menu loop pumps messages: a busy operation may have started meanwhile.
    if (option && !IsBusy()) PostToOwner(WM_APP_STRUCT_VIEW_OPTION, OptionCode(*option));
}

// Returns true for each id it knows, even when a busy view ignores the press, so false means only
// that the id belongs to someone else. Open, Reload and Close post a request to the owner; Cancel
// calls its handler directly and is the one that needs a running load.
bool StructViewWindow::OnButton(int id) {
    switch (id) {
    case kStructOpenButtonId:
        if (!IsBusy()) PostToOwner(WM_APP_STRUCT_CHOOSE_DEFINITION);
        return true;
    case kStructReloadButtonId:
        if (!IsBusy()) PostToOwner(WM_APP_STRUCT_RELOAD_DEFINITION);
        return true;
    case kStructCloseButtonId:
        if (!IsBusy()) PostToOwner(WM_APP_STRUCT_UNLOAD_DEFINITION);
        return true;
    case kStructCancelButtonId:
        if (state == StructViewState::Loading && cancelHandler) cancelHandler();
        return true;
    case kStructInfoButtonId:
        if (!infoText.empty()) {
            infoVisible = !infoVisible;
            Layout();
        }
        return true;
    default:
        return false;
    }
}

// The targets are tested in order: menu button, column divider, then row. The first hit ends the
// search, so a press on the button can neither start a drag nor change the selection.
void StructViewWindow::OnLeftDown(POINT point, UINT, bool doubleClick) {
    const int x = point.x;
    const int y = point.y;
    SetFocus(window);
    if (state == StructViewState::Rows) {
        const RECT button = StructMenuButtonRect(columnWidths, scrollX, infoHeight, metrics);
        if (PtInRect(&button, point)) {
            OpenValueFormatMenu();
            return;
        }
        const int divider = StructDividerAt(columnWidths, scrollX, infoHeight, x, y, metrics);
        if (divider >= 0) {
            // A double click puts the column back to its default width and returns before a drag
            // can begin.
            if (doubleClick) {
                columnWidths[divider] = metrics.defaults[divider];
                EnsureColumnMinimums();
                UpdateScrollBars();
                InvalidateRect(window, nullptr, FALSE);
                return;
            }
            // Records where the drag began; OnMouseMove works from these values until OnLeftUp.
            // The capture keeps the moves and the release coming when the pointer leaves the
            // window.
            dragging = true;
            dragColumn = divider;
            dragStartX = x;
            dragStartWidths = columnWidths;
            SetCapture(window);
            return;
        }
        const int row = StructRowAt(y, infoHeight, scrollY, rows.size(), metrics);
        if (row >= 0)
            ChooseRow(row);
        else
            SetSelection(-1);
        return;
    }
    SetSelection(-1);
}

void StructViewWindow::OnMouseMove(POINT point) {
    if (dragging && dragColumn >= 0) {
        // The width comes from the starting width plus the whole distance moved, not from the last
        // step, so the divider meets the pointer again after hitting the minimum. With a start of
        // 100, a minimum of 40 and a press at x 300, moving to 220 gives 20, raised to 40, and
        // moving back to 290 gives 90.
        const int width =
            std::max(metrics.minimums[dragColumn], dragStartWidths[dragColumn] + (static_cast<int>(point.x) - dragStartX));
        if (width != columnWidths[dragColumn]) {
            columnWidths[dragColumn] = width;
            EnsureColumnMinimums();
            UpdateScrollBars();
            InvalidateRect(window, nullptr, FALSE);
        }
    }
}

void StructViewWindow::OnLeftUp(POINT) {
    if (dragging) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED before it returns, so that
        // message already finds the drag ended.
        dragging = false;
        ReleaseCapture();
    }
}

bool StructViewWindow::OnSetCursor(HWND, UINT hitTest) {
    if (hitTest != HTCLIENT) return false;
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(window, &p);
    if (dragging || (state == StructViewState::Rows &&
                     StructDividerAt(columnWidths, scrollX, infoHeight, p.x, p.y, metrics) >= 0)) {
        SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
        return true;
    }
    return false;
}

void StructViewWindow::OnMouseWheel(int delta, UINT) {
    if (delta != 0) {
        // Rounds up to whole notches, so a fine wheel's small delta still scrolls a full one. With
        // WHEEL_DELTA at 120, a delta of 30 gives 1, 130 gives 2 and 240 gives 2. A positive delta
        // scrolls up.
        const int notches = std::max((std::abs(delta) + WHEEL_DELTA - 1) / WHEEL_DELTA, 1);
        ScrollTo(scrollX, scrollY + (delta > 0 ? -metrics.Px(48) : metrics.Px(48)) * notches);
    }
}

void StructViewWindow::OnKey(UINT key, LPARAM) {
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const int count = static_cast<int>(rows.size());
    switch (key) {
    case VK_UP:
        if (selectedRow > 0) ChooseRow(selectedRow - 1);
        break;
    case VK_DOWN: {
        // Without a selection Down starts at row 0, whereas Up does nothing. The check against
        // count covers both the last row and an empty table.
        const int next = selectedRow < 0 ? 0 : selectedRow + 1;
        if (next < count) ChooseRow(next);
        break;
    }
    case VK_RETURN:
        if (state == StructViewState::Rows && selectedRow >= 0 && selectedRow < count) ChooseRow(selectedRow);
        break;
    case VK_PRIOR:
        // A page is at least one row high, so the key still moves the view when the visible part
        // of the table is smaller than that.
        ScrollTo(scrollX, scrollY - std::max(VisibleTableHeight(), metrics.rowHeight));
        break;
    case VK_NEXT:
        ScrollTo(scrollX, scrollY + std::max(VisibleTableHeight(), metrics.rowHeight));
        break;
    case VK_HOME:
        ScrollTo(0, 0);
        break;
    case VK_END:
        ScrollTo(contentWidth, contentHeight);
        break;
    case 'C':
    case VK_INSERT:
        if (ctrl) CopyToClipboard();
        break;
    case VK_F5:
        if (!IsBusy()) PostToOwner(WM_APP_STRUCT_RELOAD_DEFINITION);
        break;
    case VK_ESCAPE:
        if (state == StructViewState::Loading && cancelHandler) cancelHandler();
        break;
    default:
        break;
    }
}

void StructViewWindow::OnScroll(int bar, WPARAM scrollWParam) {
    const WORD request = LOWORD(scrollWParam);
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    // Supplies the page size, the range and the thumb position that the cases below use.
    GetScrollInfo(window, bar, &si);
    const int step = bar == SB_VERT ? metrics.rowHeight : metrics.Px(24);
    int pos = bar == SB_VERT ? scrollY : scrollX;
    switch (request) {
    case SB_LINEUP:
        pos -= step;
        break;
    case SB_LINEDOWN:
        pos += step;
        break;
    case SB_PAGEUP:
        pos -= static_cast<int>(si.nPage);
        break;
    case SB_PAGEDOWN:
        pos += static_cast<int>(si.nPage);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // nTrackPos holds the full 32-bit position. The one packed into the message has only 16
        // bits, so 70000 would arrive as 4464.
        pos = si.nTrackPos;
        break;
    case SB_TOP:
        pos = 0;
        break;
    case SB_BOTTOM:
        pos = si.nMax;
        break;
    default:
        // Other requests, such as SB_ENDSCROLL, carry no movement and leave the view where it is.
        return;
    }
    if (bar == SB_VERT)
        ScrollTo(scrollX, pos);
    else
        ScrollTo(pos, scrollY);
}

} // namespace ztr
