// The data inspector's editor: an edit control over one value cell, opened by Enter, F2 or a
// double-click, that hands the typed text to the owner on Enter and closes on Escape or a focus loss.
#include "analysis/ui/DataInspectorWindow.h"

#include "ui/LazyComctl32.h"

#include <commctrl.h>

#include <algorithm>

namespace ztr {

namespace {

// Posted to the window itself when the editor loses the focus; wParam: the editor's generation.
constexpr UINT kCancelEditMessage = WM_USER + 1;
constexpr UINT_PTR kEditSubclassId = 1;

} // namespace

bool DataInspectorWindow::BeginEdit(int row) {
    if (!window || row < 0 || static_cast<std::size_t>(row) >= labels.rows.size() || !editHandlers.begin) return false;
    if (busyQuery && busyQuery()) return false;
    CancelEdit();
    SelectRow(row);
    const std::optional<std::wstring> text = editHandlers.begin(row);
    if (!text) return false;
    editFont.Reset(CreateFontW(-MulDiv(static_cast<int>(kInspectorTextSize), static_cast<int>(dpi), 96), 0, 0, 0,
                               FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI"));
    editControl = CreateWindowExW(0, L"EDIT", text->c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 10, 10,
                                  window, nullptr, instance, nullptr);
    if (!editControl) return false;
    editRow = row;
    ++editGeneration;
    AddSubclass(editControl, &DataInspectorWindow::EditProcedure, kEditSubclassId, reinterpret_cast<DWORD_PTR>(this));
    if (editFont) SendMessageW(editControl, WM_SETFONT, reinterpret_cast<WPARAM>(editFont.Get()), FALSE);
    PlaceEditor();
    SetFocus(editControl);
    SendMessageW(editControl, EM_SETSEL, 0, -1);
    return true;
}

bool DataInspectorWindow::CommitEdit() {
    if (!editControl || !editHandlers.commit) return false;
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(editControl)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(editControl, text.data(), static_cast<int>(text.size()))));
    if (!editHandlers.commit(editRow, text)) {
        // Refused: the editor stays for a correction.
        if (editControl) {
            SetFocus(editControl);
            SendMessageW(editControl, EM_SETSEL, 0, -1);
        }
        return false;
    }
    CloseEditor();
    return true;
}

void DataInspectorWindow::CancelEdit() { CloseEditor(); }

void DataInspectorWindow::CloseEditor() {
    if (!editControl) return;
    HWND edit = editControl;
    const int row = editRow;
    editControl = nullptr;
    editRow = -1;
    ++editGeneration; // the focus loss below is not a cancel of a later editor
    if (GetFocus() == edit) SetFocus(window);
    DestroyWindow(edit);
    editFont.Reset();
    InvalidateRow(row);
}

void DataInspectorWindow::PlaceEditor() {
    if (!editControl) return;
    RECT client{};
    GetClientRect(window, &client);
    const float top = kInspectorHeaderHeight + kInspectorRowHeight * static_cast<float>(editRow - firstRow);
    const bool shown = editRow >= firstRow && Px(top) < client.bottom;
    const int left = Px(EffectiveLabelColumn()) + 1;
    SetWindowPos(editControl, nullptr, left, Px(top) + 1, std::max(static_cast<int>(client.right) - left, 1),
                 std::max(Px(top + kInspectorRowHeight) - Px(top) - 2, 1),
                 SWP_NOZORDER | SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

LRESULT CALLBACK DataInspectorWindow::EditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                    DWORD_PTR data) {
    auto* self = reinterpret_cast<DataInspectorWindow*>(data);
    switch (message) {
    case WM_GETDLGCODE:
        return CallNextSubclass(edit, message, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            self->CommitEdit();
            return 0;
        }
        if (wParam == VK_ESCAPE) {
            self->CancelEdit();
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == L'\r' || wParam == 0x1B) return 0; // handled on key down; no beep
        break;
    case WM_KILLFOCUS:
        // Closing the editor while it loses the focus would pull the window from under the focus change.
        if (self->window) PostMessageW(self->window, kCancelEditMessage, self->editGeneration, 0);
        break;
    case WM_NCDESTROY:
        RemoveSubclass(edit, &DataInspectorWindow::EditProcedure, kEditSubclassId);
        break;
    default:
        break;
    }
    return CallNextSubclass(edit, message, wParam, lParam);
}

std::optional<LRESULT> DataInspectorWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (const auto themedResult = themed.Filter(message, wParam, lParam)) return themedResult;
    if (message != kCancelEditMessage) return std::nullopt;
    if (wParam == editGeneration && editControl && GetFocus() != editControl) CancelEdit();
    return 0;
}

} // namespace ztr
