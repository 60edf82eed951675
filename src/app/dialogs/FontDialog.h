// The font choice of the hex view, among the installed fixed-pitch fonts.
#pragma once

#include "settings/AppSettings.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ztr {

class HexView;

inline constexpr wchar_t kFontDialogClassName[] = L"Zantor.FontDialog";
inline constexpr int kFontFamilyListId = 3302;
inline constexpr int kFontSizeListId = 3304;
inline constexpr int kFontBoldId = 3305;
inline constexpr int kFontItalicId = 3306;

struct FontChoice {
    std::wstring family;
    float sizePoints = 12.0f;
    bool bold = false;
    bool italic = false;
};

// Fixed-pitch face names of the screen, without vertical (@) variants, deduplicated and sorted
// case-insensitively. A face flagged variable counts when its Latin letters all advance alike.
std::vector<std::wstring> ListFixedPitchFonts();

// The entry to select for the current family: itself (any case), else the face a substitution resolves
// it to, else the first.
int FontFamilyIndex(const std::vector<std::wstring>& families, const std::wstring& current,
                    const std::function<std::wstring()>& resolve);

// Runs the dialog; no value when it was cancelled or could not be shown.
std::optional<FontChoice> RunFontDialog(HWND owner, HINSTANCE instance, const std::vector<std::wstring>& families,
                                        const FontChoice& initial);

struct FontDialogContext {
    HWND owner = nullptr; // the main window
    HINSTANCE instance = nullptr;
    HexView* view = nullptr;
    AppSettings* settings = nullptr;
    std::function<void()> saveSettings; // writes the settings file
    std::function<void()> updateStatus;
};

// Applies the chosen font to the view and the settings, and saves them.
void ShowFontDialog(const FontDialogContext& context);

} // namespace ztr
