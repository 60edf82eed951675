// The one-line text prompt (go to offset, bookmark rename).
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace ztr {

inline constexpr wchar_t kPromptDialogClassName[] = L"Zantor.PromptDialog";
inline constexpr int kPromptLabelId = 3001;
inline constexpr int kPromptEditId = 3002;
inline constexpr int kPromptNoteId = 3003;
inline constexpr int kPromptErrorId = 3004;

// Every text the prompt shows; the caller looks them up in the current language.
struct PromptDialogTexts {
    std::wstring title;
    std::wstring prompt;
    std::wstring note; // a wrapped line below the edit box, left out when empty
    std::wstring ok = L"OK";
    std::wstring cancel = L"Cancel";
};

// Looks at the text when OK is pressed: an empty answer accepts it; any other is shown under the edit
// box, and the dialog stays open with the text selected for typing again.
using PromptValidator = std::function<std::wstring(const std::wstring& text)>;

// The text as typed (not trimmed), or no value when cancelled or when the dialog cannot be shown.
// Laid out in the dialog font's units, taller with a note or an error; buttons grow to fit their labels.
std::optional<std::wstring> RunPromptDialog(HWND owner, HINSTANCE instance, const PromptDialogTexts& texts,
                                            const std::wstring& initialText, PromptValidator validate = {});

} // namespace ztr
