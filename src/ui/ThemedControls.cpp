/*
 * Puts a theme's colours on a window's list views, edit boxes, labels and buttons by several
 * routes at once. Apply computes the colours and brushes and pushes them to the controls; after
 * that Filter answers the colour, erase and custom draw messages that reach the window. List
 * headers notify their list and not the window, so each list is subclassed and its header drawn
 * from there. In the light theme the message handlers step aside and the system draws.
 */
#include "ui/ThemedControls.h"

#include "base/DpiScaling.h"
#include "ui/LazyComctl32.h"
#include "ui/LazyUxTheme.h"
#include "ui/WindowBase.h"

#include <algorithm>
#include <cwchar>

namespace ztr {

namespace {

// Window class names ignore case, hence _wcsicmp. A name of more than 31 characters is cut to fit
// the buffer.
bool HasClass(HWND control, const wchar_t* className) {
    wchar_t name[32]{};
    return GetClassNameW(control, name, 32) > 0 && _wcsicmp(name, className) == 0;
}

bool IsEditBox(HWND control) { return HasClass(control, WC_EDITW); }

// A subclass is found again by its procedure and this id together, so adding and removing must use
// the same pair.
constexpr UINT_PTR kListSubclassId = 0x7C01;

// Buttons and edit boxes have dark variants on systems that know them.
BOOL CALLBACK ThemeChild(HWND child, LPARAM dark) {
    if (HasClass(child, WC_BUTTONW))
        SetControlTheme(child, dark != 0 ? L"DarkMode_Explorer" : nullptr, nullptr);
    else if (IsEditBox(child))
        SetControlTheme(child, dark != 0 ? L"DarkMode_CFD" : nullptr, nullptr);
    // TRUE keeps the enumeration going; FALSE would leave the remaining children unthemed.
    return TRUE;
}

} // namespace

// The round trip through ThemeFromIndex sends unknown themes down the light branch too. In the
// dark themes the window takes the panel's header colour and the fields its background, so for
// CoolSlate fields at 0x1E2228 sit on a face of 0x2A3039.
ControlColours ControlColoursFor(Theme theme) {
    if (ThemeFromIndex(ThemeIndex(theme)) == Theme::Light)
        return {GetSysColor(COLOR_BTNFACE),  GetSysColor(COLOR_WINDOW),    GetSysColor(COLOR_WINDOWTEXT),
                GetSysColor(COLOR_GRAYTEXT), GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT),
                GetSysColor(COLOR_BTNFACE),  GetSysColor(COLOR_BTNSHADOW), true};
    const PanelPalette palette = PanelPaletteFor(theme);
    return {palette.header,    palette.background, palette.text,   palette.secondaryText,
            palette.selection, palette.text,       palette.header, palette.grid,
            false};
}

// Each subclass holds a pointer to this object, so a list that outlives it must be released here.
// Lists already destroyed are skipped.
ThemedControls::~ThemedControls() {
    for (HWND list : lists)
        if (IsWindow(list)) RemoveSubclass(list, &ListProcedure, kListSubclassId);
}

// Call it after the child controls exist, because Apply reaches only the children present at that
// moment. Null list handles are dropped.
void ThemedControls::Attach(HWND owner, std::initializer_list<HWND> listViews, bool fillBackground) {
    window = owner;
    lists.assign(listViews.begin(), listViews.end());
    std::erase(lists, nullptr);
    for (HWND list : lists) AddSubclass(list, &ListProcedure, kListSubclassId, reinterpret_cast<DWORD_PTR>(this));
    fillsBackground = fillBackground;
    Apply();
}

void ThemedControls::SetTheme(Theme newTheme) {
    theme = ThemeFromIndex(ThemeIndex(newTheme));
    Apply();
}

// Colours come first, since the brushes and everything below are made from them. Without a live
// window it stops after the brushes, which is how a theme set before Attach is kept.
void ThemedControls::Apply() {
    colours = ControlColoursFor(theme);
    faceBrush.Reset(colours.system ? nullptr : CreateSolidBrush(colours.face));
    fieldBrush.Reset(colours.system ? nullptr : CreateSolidBrush(colours.field));
    if (window == nullptr || !IsWindow(window)) return;
    // Where the system has dark variants of the controls (scroll bars, header) they come with these; Wine
    // knows none of them and draws the plain controls.
    const wchar_t* listTheme = colours.system ? nullptr : L"DarkMode_Explorer";
    const wchar_t* headerTheme = colours.system ? nullptr : L"DarkMode_ItemsView";
    EnumChildWindows(window, &ThemeChild, colours.system ? 0 : 1);
    for (HWND list : lists) {
        // Skips a list that is destroyed or no longer a direct child of the window.
        if (!IsWindow(list) || GetParent(list) != window) continue;
        ListView_SetBkColor(list, colours.field);
        ListView_SetTextBkColor(list, colours.field);
        ListView_SetTextColor(list, colours.text);
        SetControlTheme(list, listTheme, nullptr);
        if (HWND header = ListView_GetHeader(list)) SetControlTheme(header, headerTheme, nullptr);
    }
    // RDW_FRAME repaints the non-client parts as well, such as the lists' scroll bars.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

bool ThemedControls::IsList(HWND control) const {
    return control != nullptr && std::find(lists.begin(), lists.end(), control) != lists.end();
}

// An empty result passes the message on to the window's own handling; a value is the final answer.
std::optional<LRESULT> ThemedControls::Filter(UINT message, WPARAM wParam, LPARAM lParam) {
    if (colours.system) return std::nullopt;
    const auto dc = reinterpret_cast<HDC>(wParam);
    const auto control = reinterpret_cast<HWND>(lParam);
    switch (message) {
    case WM_CTLCOLORBTN: // the corners around a push button
        return reinterpret_cast<LRESULT>(faceBrush.Get());
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC: {
        // A read-only or disabled edit box asks as a label does; it stays a field.
        const bool field = message != WM_CTLCOLORSTATIC || IsEditBox(control);
        SetTextColor(dc, colours.text);
        SetBkColor(dc, field ? colours.field : colours.face);
        // The brush fills the control while SetBkColor covers the cells behind its text, so both
        // must have the same colour. The brush stays owned by this object.
        return reinterpret_cast<LRESULT>(field ? fieldBrush.Get() : faceBrush.Get());
    }
    case WM_ERASEBKGND: {
        if (!fillsBackground || faceBrush.Get() == nullptr) return std::nullopt;
        RECT client{};
        GetClientRect(window, &client);
        FillRect(dc, &client, faceBrush.Get());
        return 1;
    }
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // The sender is checked before the cast, as other controls send NM_CUSTOMDRAW with a
        // different structure behind the NMHDR.
        if (header == nullptr || header->code != static_cast<UINT>(NM_CUSTOMDRAW) || !IsList(header->hwndFrom))
            return std::nullopt;
        return ListDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(header));
    }
    default:
        return std::nullopt;
    }
}

std::optional<LRESULT> ThemedControls::ListDraw(NMLVCUSTOMDRAW& draw) const {
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW; // every list asks for its rows; the window's own handler sees them next
    case CDDS_ITEMPREPAINT:
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        // The colours are written into the notification itself, so they hold even though the
        // result is empty, and the window's own handler can still change them.
        ColourRow(draw);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// The selection is asked of the list itself, because the CDIS_SELECTED bit in custom draw is not
// reliable for list views that always show their selection.
void ThemedControls::ColourRow(NMLVCUSTOMDRAW& draw) const {
    if (colours.system) return;
    const int item = static_cast<int>(draw.nmcd.dwItemSpec);
    const bool selected = (ListView_GetItemState(draw.nmcd.hdr.hwndFrom, item, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    draw.nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED | CDIS_HOT); // else the system's highlight wins
    draw.clrText = selected ? colours.selectionText : colours.text;
    draw.clrTextBk = selected ? colours.selection : colours.field;
}

// Handles the custom draw of this list's own header and passes the rest on. The subclass is
// removed at WM_NCDESTROY, the last message a window gets.
LRESULT CALLBACK ThemedControls::ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                               DWORD_PTR self) {
    if (message == WM_NCDESTROY) {
        RemoveSubclass(list, &ListProcedure, kListSubclassId);
    } else if (message == WM_NOTIFY && lParam != 0) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        const auto* owner = reinterpret_cast<const ThemedControls*>(self);
        if (header->code == static_cast<UINT>(NM_CUSTOMDRAW) && header->hwndFrom == ListView_GetHeader(list))
            if (const auto result = owner->HeaderDraw(*reinterpret_cast<NMCUSTOMDRAW*>(header))) return *result;
    }
    return CallNextSubclass(list, message, wParam, lParam);
}

std::optional<LRESULT> ThemedControls::HeaderDraw(NMCUSTOMDRAW& draw) const {
    if (colours.system) return std::nullopt;
    HWND header = draw.hdr.hwndFrom;
    // Asks for a call per column and one more after the last, which the two branches below need.
    if (draw.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    if (draw.dwDrawStage == CDDS_POSTPAINT) { // the part right of the last column
        RECT rest{};
        GetClientRect(header, &rest);
        const int count = Header_GetItemCount(header);
        RECT last{};
        // With a client width of 400 and a last column ending at 300, the band fills 300 to 400;
        // with no columns it fills the whole header.
        if (count > 0 && Header_GetItemRect(header, count - 1, &last)) rest.left = last.right;
        UniqueBrush band(CreateSolidBrush(colours.header));
        if (band && rest.right > rest.left) FillRect(draw.hdc, &rest, band.Get());
        return CDRF_DODEFAULT;
    }
    if (draw.dwDrawStage != CDDS_ITEMPREPAINT) return std::nullopt;
    UniqueBrush band(CreateSolidBrush(colours.header));
    UniqueBrush line(CreateSolidBrush(colours.grid));
    if (band) FillRect(draw.hdc, &draw.rc, band.Get());
    // One pixel wide, inside the column's right edge: a column from 0 to 100 gets its line at 99.
    RECT edge{draw.rc.right - 1, draw.rc.top, draw.rc.right, draw.rc.bottom};
    if (line) FillRect(draw.hdc, &edge, line.Get());
    // Zeroed, so a failed query draws an empty title; a title of more than 127 characters is cut.
    wchar_t text[128]{};
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = 128;
    Header_GetItem(header, static_cast<int>(draw.dwItemSpec), &item);
    RECT textRect = draw.rc;
    const int pad = ScaleForDpi(6, WindowDpi(header));
    textRect.left += pad;
    textRect.right -= pad;
    SetBkMode(draw.hdc, TRANSPARENT);
    SetTextColor(draw.hdc, colours.text);
    DrawTextW(draw.hdc, text, -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    // Keeps the header control from drawing its own item over this one.
    return CDRF_SKIPDEFAULT;
}

// Focus matters only in the light theme, where a selected cell without focus gets the button face
// and normal text. The dark themes show a selection alike in both cases.
ThemedControls::CellColours ThemedControls::Cell(bool selected, bool focused) const {
    if (!colours.system)
        return {selected ? colours.selection : colours.field, selected ? colours.selectionText : colours.text};
    if (!selected) return {colours.field, colours.text};
    return focused ? CellColours{colours.selection, colours.selectionText}
                   : CellColours{GetSysColor(COLOR_BTNFACE), colours.text};
}

} // namespace ztr
