/*
 * Lets the user pick a font for the hex view from the fonts that set Latin text in equal columns.
 * ShowFontDialog lists those families, starts from the view's present font, runs the dialog and,
 * only after OK, applies the choice to the view and then to the settings. Inside the dialog,
 * Measure derives all widths from the current texts and font; Layout turns them into the natural
 * size, and Place positions the controls for that or a larger size. The family list box and the
 * families vector share the same order, which the index handling relies on.
 */
#include "app/dialogs/FontDialog.h"

#include "ui/ModalDialog.h"
#include "hexview/HexView.h"
#include "i18n/StringTable.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace ztr {
namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
constexpr int kFamilyLabelId = 3301;
constexpr int kSizeLabelId = 3303;
// Point sizes offered, in list order; a position in this array is also the position in the size
// list.
constexpr int kSizes[] = {8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 24, 28};

// families is borrowed from the caller and must outlive the dialog. result counts only when
// accepted is true.
struct FontState : DialogWindow<FontState> {
    const std::vector<std::wstring>* families = nullptr;
    FontChoice initial;
    FontChoice result;
    HWND familyList = nullptr;
    HWND sizeList = nullptr;
    HWND bold = nullptr;
    HWND italic = nullptr;
    HWND ok = nullptr;
    HWND cancel = nullptr;
    bool accepted = false;
    SIZE natural{}; // the client size the layout asks for, also the smallest

    void OnMinMaxInfo(MINMAXINFO& info) const;
    bool OnCreate();
    void OnSize(UINT kind, int width, int height);
    SIZE Layout();
    void Place(int width, int height) const;
    bool OnCommand(UINT id, UINT code, HWND control);
    void OnClose();
};

// Travels through the font enumeration as its LPARAM. The dc is borrowed from ListFixedPitchFonts,
// which releases it after the enumeration.
struct FontCollection {
    HDC dc = nullptr;
    std::vector<std::wstring> names;
    std::vector<std::wstring> rejected; // measured once, not fixed pitch
};

bool Contains(const std::vector<std::wstring>& names, const wchar_t* face) {
    return std::any_of(names.begin(), names.end(),
                       [face](const std::wstring& name) { return _wcsicmp(name.c_str(), face) == 0; });
}

// A font with wide CJK glyphs is flagged as variable pitch although it sets Latin text in one column
// width, which is all the hex view needs: equal advances of narrow and wide letters tell.
bool HasUniformLatinAdvance(HDC dc, const LOGFONTW& listed) {
    LOGFONTW query = listed;
    // A negative height asks for a character height of 32 pixels, large enough for narrow and wide
    // letters to differ clearly. Width 0 lets GDI choose the natural width, and the regular style
    // makes the families comparable.
    query.lfHeight = -32;
    query.lfWidth = 0;
    query.lfWeight = FW_NORMAL;
    query.lfItalic = FALSE;
    HFONT font = CreateFontIndirectW(&query);
    if (font == nullptr) return false;
    HGDIOBJ old = SelectObject(dc, font);
    bool uniform = true;
    int first = -1;
    for (wchar_t c : {L'i', L'W', L'm', L'.', L'0', L'l'}) {
        INT width = 0;
        // first is -1 until one letter has been measured; from then on every width must equal it.
        // Widths of 7 for i and 30 for W end the loop at the second letter. A failed measurement
        // also counts as not uniform.
        if (GetCharWidth32W(dc, c, c, &width) == FALSE || width <= 0 || (first >= 0 && width != first)) {
            uniform = false;
            break;
        }
        first = width;
    }
    // The font must be deselected before it is deleted, as GDI does not delete an object still
    // selected into a DC.
    SelectObject(dc, old);
    DeleteObject(font);
    return uniform;
}

int CALLBACK CollectFont(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD, LPARAM parameter) {
    auto* collection = reinterpret_cast<FontCollection*>(parameter);
    const wchar_t* face = font->lfFaceName;
    // The enumeration reports a face once per character set, so repeats are dropped here. Names
    // starting with @ are the variants for vertical text. Returning 1 goes on with the next font.
    if (face[0] == L'\0' || face[0] == L'@' || Contains(collection->names, face)) return 1;
    // The bit is set for variable-pitch fonts, despite its name.
    const bool fixed = (metrics->tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
    // Saves measuring a rejected face again for each further character set. A later entry flagged
    // as fixed pitch still gets the face in.
    if (!fixed && Contains(collection->rejected, face)) return 1;
    if (fixed || HasUniformLatinAdvance(collection->dc, *font))
        collection->names.emplace_back(face);
    else
        collection->rejected.emplace_back(face);
    return 1;
}

// The face GDI really uses for a family name, which a substitution may have replaced.
std::wstring ResolvedFaceName(const std::wstring& family) {
    // LF_FACESIZE counts the terminator, so a name may have at most 31 characters. The zeroed
    // query supplies the terminator that copy does not write.
    if (family.empty() || family.size() >= LF_FACESIZE) return {};
    LOGFONTW query{};
    query.lfHeight = -16;
    query.lfCharSet = DEFAULT_CHARSET;
    family.copy(query.lfFaceName, family.size());
    HFONT font = CreateFontIndirectW(&query);
    if (font == nullptr) return {};
    std::wstring face;
    if (HDC dc = GetDC(nullptr)) {
        HGDIOBJ old = SelectObject(dc, font);
        wchar_t name[LF_FACESIZE] = {};
        // GDI always selects some font, even for an unknown family, and this returns the face it
        // settled on.
        if (GetTextFaceW(dc, LF_FACESIZE, name) > 0) face = name;
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
    DeleteObject(font);
    return face;
}

std::wstring ItemText(HWND list, LRESULT index) {
    const LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    // The reported length may exceed the real one, so the string is cut at its terminator.
    text.resize(wcslen(text.c_str()));
    return text;
}

int ListWidth(const DialogUnits& u, HFONT font, HWND list) {
    std::vector<std::wstring> items;
    const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) items.push_back(ItemText(list, i));
    return DialogDropDownWidth(u, font, items.data(), items.size());
}

std::wstring WindowText(HWND control) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Widths in pixels; fieldLeft is the x position where the column of lists and check boxes begins.
struct FontDialogGeometry {
    int labelWidth, fieldLeft, familyWidth, sizeWidth, boldWidth, italicWidth, okWidth, cancelWidth;
};

// Reads texts and list items from the controls on each call, so the widths follow the current font
// and DPI. The controls must exist and the lists be filled beforehand.
FontDialogGeometry Measure(const FontState& state) {
    const DialogUnits& u = state.Units();
    const HFONT font = state.Font();
    FontDialogGeometry g{};
    const HWND window = state.Window();
    // Both labels get the width of the longer one, so that the two lists line up.
    g.labelWidth = std::max<int>(DialogTextSize(font, WindowText(GetDlgItem(window, kFamilyLabelId))).cx,
                                 DialogTextSize(font, WindowText(GetDlgItem(window, kSizeLabelId))).cx);
    g.fieldLeft = u.X(kDialogMargin) + g.labelWidth + u.X(kDialogGap);
    g.familyWidth = std::max(u.X(150), ListWidth(u, font, state.familyList));
    g.sizeWidth = ListWidth(u, font, state.sizeList);
    g.boldWidth = DialogCheckBoxWidth(u, font, WindowText(state.bold));
    g.italicWidth = DialogCheckBoxWidth(u, font, WindowText(state.italic));
    g.okWidth = DialogButtonWidth(u, font, WindowText(state.ok));
    g.cancelWidth = DialogButtonWidth(u, font, WindowText(state.cancel));
    return g;
}

// Labels on the left, the lists and boxes in a column beside them; the family list takes the width the dialog
// is given, OK and Cancel keep to the lower right corner.
void FontState::Place(int width, int height) const {
    const DialogUnits& u = Units();
    const FontDialogGeometry g = Measure(*this);
    const int margin = u.X(kDialogMargin), top = u.Y(kDialogMargin), gap = u.X(kDialogGap);
    // Centres a label on its list: a field of 24 pixels and a label of 16 give an offset of 4.
    const int field = u.Y(kDialogEditHeight), labelOffset = (field - u.Y(kDialogLabelHeight)) / 2;
    int y = top;
    MoveWindow(GetDlgItem(window, kFamilyLabelId), margin, y + labelOffset, g.labelWidth, u.Y(kDialogLabelHeight), TRUE);
    // The height of a drop-down combo box includes its opened list, here room for 12 text rows.
    // The closed field keeps its own height, so y advances by field alone.
    MoveWindow(familyList, g.fieldLeft, y, std::max(g.familyWidth, width - margin - g.fieldLeft), field + 12 * u.height,
               TRUE);
    y += field + u.Y(kDialogGap);
    MoveWindow(GetDlgItem(window, kSizeLabelId), margin, y + labelOffset, g.labelWidth, u.Y(kDialogLabelHeight), TRUE);
    MoveWindow(sizeList, g.fieldLeft, y, g.sizeWidth, field + 12 * u.height, TRUE);
    y += field + u.Y(kDialogGap);
    const int check = std::max(u.Y(kDialogCheckHeight), u.height + 2);
    MoveWindow(bold, g.fieldLeft, y, g.boldWidth, check, TRUE);
    MoveWindow(italic, g.fieldLeft + g.boldWidth + gap, y, g.italicWidth, check, TRUE);
    // The buttons are measured from the bottom edge, so extra height opens up between them and the
    // check boxes.
    const int buttonHeight = u.Y(kDialogButtonHeight), buttonTop = height - top - buttonHeight;
    MoveWindow(cancel, width - margin - g.cancelWidth, buttonTop, g.cancelWidth, buttonHeight, TRUE);
    MoveWindow(ok, width - margin - g.cancelWidth - gap - g.okWidth, buttonTop, g.okWidth, buttonHeight, TRUE);
}

SIZE FontState::Layout() {
    const DialogUnits& u = Units();
    const FontDialogGeometry g = Measure(*this);
    const int margin = u.X(kDialogMargin), top = u.Y(kDialogMargin), gap = u.X(kDialogGap);
    // The widest of three rows decides: the family list, the two check boxes, or the two buttons.
    const int width = std::max({g.fieldLeft + g.familyWidth + margin, g.fieldLeft + g.boldWidth + gap + g.italicWidth +
                                margin, 2 * margin + g.okWidth + gap + g.cancelWidth});
    // Must add up to the same rows that Place steps through: two list rows with their gaps, the
    // check boxes, a space of two margins, the buttons and the bottom margin. A row added there
    // needs its height here, or the buttons cover it.
    const int height = top + 2 * (u.Y(kDialogEditHeight) + u.Y(kDialogGap)) + std::max(u.Y(kDialogCheckHeight), u.height + 2) +
                       u.Y(2 * kDialogMargin) + u.Y(kDialogButtonHeight) + top;
    natural = SIZE{width, height};
    Place(width, height);
    return natural;
}

void FontState::OnMinMaxInfo(MINMAXINFO& info) const {
    // Windows asks for the size limits even before the controls exist; until Layout has run there
    // is no minimum to give.
    if (natural.cx == 0) return;
    // The tracking size includes caption and frame, while natural is a client size, so it is
    // converted first.
    const SIZE smallest = DialogWindowSize(natural.cx, natural.cy, kStyle, kExStyle, dpi);
    info.ptMinTrackSize = POINT{smallest.cx, smallest.cy};
}

void CreateControls(HWND window, FontState& state) {
    CreateDialogChild(window, 0, L"STATIC", LookupText("dialog.font.family"), 0, 0, 0, 0, 0, kFamilyLabelId);
    state.familyList = CreateDialogChild(window, 0, L"ComboBox", L"", WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 0,
                                         0, 0, kFontFamilyListId);
    CreateDialogChild(window, 0, L"STATIC", LookupText("dialog.font.size"), 0, 0, 0, 0, 0, kSizeLabelId);
    state.sizeList = CreateDialogChild(window, 0, L"ComboBox", L"", WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 0, 0,
                                       0, kFontSizeListId);
    state.bold = CreateDialogChild(window, 0, L"BUTTON", LookupText("dialog.font.bold"), WS_TABSTOP | BS_AUTOCHECKBOX,
                                   0, 0, 0, 0, kFontBoldId);
    state.italic = CreateDialogChild(window, 0, L"BUTTON", LookupText("dialog.font.italic"),
                                     WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0, 0, 0, kFontItalicId);
    state.ok = CreateDialogChild(window, 0, L"BUTTON", LookupText("dialog.common.ok"), WS_TABSTOP | BS_DEFPUSHBUTTON,
                                 0, 0, 0, 0, IDOK);
    state.cancel = CreateDialogChild(window, 0, L"BUTTON", LookupText("dialog.common.cancel"), WS_TABSTOP, 0, 0, 0, 0,
                                     IDCANCEL);

    // Without CBS_SORT the box keeps the insertion order, so a list index is also an index into
    // families.
    for (const std::wstring& name : *state.families)
        SendMessageW(state.familyList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // The lambda runs only if the configured name is not in the list, which saves creating a font
    // in the usual case.
    const int familyIndex =
        FontFamilyIndex(*state.families, state.initial.family, [&] { return ResolvedFaceName(state.initial.family); });
    SendMessageW(state.familyList, CB_SETCURSEL, static_cast<WPARAM>(familyIndex), 0);

    // The list holds whole sizes only: 10.5 rounds to 11 and is found, while 15 is not offered and
    // leaves the first entry, 8, selected.
    const long roundedSize = lroundf(state.initial.sizePoints);
    int sizeIndex = 0;
    for (std::size_t i = 0; i < std::size(kSizes); ++i) {
        SendMessageW(state.sizeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_wstring(kSizes[i]).c_str()));
        if (kSizes[i] == roundedSize) sizeIndex = static_cast<int>(i);
    }
    SendMessageW(state.sizeList, CB_SETCURSEL, static_cast<WPARAM>(sizeIndex), 0);
    SendMessageW(state.bold, BM_SETCHECK, state.initial.bold ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageW(state.italic, BM_SETCHECK, state.initial.italic ? BST_CHECKED : BST_UNCHECKED, 0);

    // Arranging waits until the lists are filled, because their widths come from their items.
    state.Arrange();
    SetFocus(state.familyList);
}

std::wstring SelectedText(HWND list) {
    const LRESULT index = SendMessageW(list, CB_GETCURSEL, 0, 0);
    // With nothing selected the result is an empty string.
    if (index == CB_ERR) return {};
    const LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(wcslen(text.c_str()));
    return text;
}

void Accept(HWND window, FontState& state) {
    const LRESULT family = SendMessageW(state.familyList, CB_GETCURSEL, 0, 0);
    // Without a valid family the dialog stays open and result is left unchanged.
    if (family == CB_ERR || family < 0 || static_cast<std::size_t>(family) >= state.families->size()) return;
    state.result.family = SelectedText(state.familyList);
    // The items were written from kSizes, so the text converts back exactly, "12" to 12.0.
    state.result.sizePoints = static_cast<float>(_wtoi(SelectedText(state.sizeList).c_str()));
    state.result.bold = SendMessageW(state.bold, BM_GETCHECK, 0, 0) == BST_CHECKED;
    state.result.italic = SendMessageW(state.italic, BM_GETCHECK, 0, 0) == BST_CHECKED;
    state.accepted = true;
    state.done = true;
    DestroyWindow(window);
}

bool FontState::OnCreate() {
    PrepareFont();
    CreateControls(window, *this);
    return true;
}

void FontState::OnSize(UINT, int width, int height) {
    // Calls Place rather than Layout, so resizing does not change the minimum size. Size messages
    // that come before the first layout are ignored.
    if (natural.cx != 0) Place(width, height);
}

bool FontState::OnCommand(UINT id, UINT, HWND) {
    if (id == IDOK) {
        Accept(window, *this);
        return true;
    }
    if (id != IDCANCEL) return false;
    OnClose();
    return true;
}

void FontState::OnClose() {
    done = true;
    // Makes RunFontDialog return nothing, so a cancelled dialog changes neither view nor settings.
    accepted = false;
    DestroyWindow(window);
}

} // namespace

// Tries the name as given, then the face GDI substitutes for it. If neither is listed the result
// is 0, the same as a match on the first entry; an empty list also gives 0. An empty resolve is
// allowed and skips the second try.
int FontFamilyIndex(const std::vector<std::wstring>& families, const std::wstring& current,
                    const std::function<std::wstring()>& resolve) {
    auto find = [&families](const std::wstring& name) {
        for (std::size_t i = 0; i < families.size(); ++i)
            if (!name.empty() && _wcsicmp(families[i].c_str(), name.c_str()) == 0) return static_cast<int>(i);
        return -1;
    };
    int index = find(current);
    if (index < 0 && resolve) index = find(resolve());
    return index < 0 ? 0 : index;
}

std::vector<std::wstring> ListFixedPitchFonts() {
    FontCollection collection;
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return {};
    collection.dc = screen;
    LOGFONTW query{};
    // DEFAULT_CHARSET with an empty face name enumerates every family in all character sets.
    query.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(screen, &query, &CollectFont, reinterpret_cast<LPARAM>(&collection), 0);
    ReleaseDC(nullptr, screen);
    std::vector<std::wstring> names = std::move(collection.names);
    // Ignores case, so that names differing in capitals do not form separate groups.
    std::sort(names.begin(), names.end(),
              [](const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) < 0; });
    return names;
}

std::optional<FontChoice> RunFontDialog(HWND owner, HINSTANCE instance, const std::vector<std::wstring>& families,
                                        const FontChoice& initial) {
    FontState state;
    state.families = &families;
    state.initial = initial;
    // Both conditions are needed: the dialog must have run, and it must have been closed by OK.
    if (!state.RunModal({kFontDialogClassName, kStyle, kExStyle}, owner, instance, LookupText("dialog.font.title")) ||
        !state.accepted)
        return std::nullopt;
    return state.result;
}

void ShowFontDialog(const FontDialogContext& context) {
    if (context.view == nullptr || context.settings == nullptr) return;
    const std::vector<std::wstring> families = ListFixedPitchFonts();
    if (families.empty()) {
        MessageBoxW(context.owner, LookupText("error.font_not_monospace").c_str(), LookupText("app.title").c_str(),
                    MB_ICONERROR);
        return;
    }
    FontChoice initial;
    initial.family = context.settings->fontFamily;
    const float sizeDip = context.view->Model().metrics.fontSizeDip;
    // A DIP is 1/96 inch and a point 1/72 inch, so 16 DIP become 12 points. The size the view
    // shows now takes precedence; the setting serves only while the view has none.
    initial.sizePoints = sizeDip > 0.0f ? sizeDip * 72.0f / 96.0f : context.settings->fontSize;
    initial.bold = context.settings->fontBold;
    initial.italic = context.settings->fontItalic;

    const auto choice = RunFontDialog(context.owner, context.instance, families, initial);
    if (!choice) return;
    // The settings are updated before saveSettings runs, so it finds the new values. Both
    // callbacks are optional.
    context.view->SetFont(choice->family, choice->sizePoints, choice->bold, choice->italic);
    context.settings->fontFamily = choice->family;
    context.settings->fontSize = choice->sizePoints;
    context.settings->fontBold = choice->bold;
    context.settings->fontItalic = choice->italic;
    context.settings->appVersion = kAppVersion;
    if (context.saveSettings) context.saveSettings();
    if (context.updateStatus) context.updateStatus();
}

} // namespace ztr
