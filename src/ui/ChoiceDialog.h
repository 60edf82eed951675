// A question with a few answers spelled out on their buttons, where Yes and No would not say enough.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace ztr {

inline constexpr wchar_t kChoiceDialogClassName[] = L"Zantor.ChoiceDialog";
// The message has a message box's control id, so that whatever reads one reads the other.
inline constexpr int kChoiceMessageId = 0xFFFF;
// Button i (left to right) has the id kChoiceFirstButtonId + i.
inline constexpr int kChoiceFirstButtonId = 3201;

// Every text the dialog shows; the caller looks them up in the current language.
struct ChoiceDialogTexts {
    std::wstring title;
    std::wstring message; // wrapped; "\r\n" starts a new line
    std::vector<std::wstring> buttons;
    std::size_t defaultButton = 0; // has the focus and answers Enter
    std::size_t cancelButton = 0;  // answers Esc and the close box
};

// Shows the message beside the warning icon with the buttons in a row below, right-aligned, each as
// wide as its label needs. Returns the index of the button chosen: the cancel button's when the
// dialog is closed or cannot be shown.
std::size_t RunChoiceDialog(HWND owner, HINSTANCE instance, const ChoiceDialogTexts& texts);

} // namespace ztr
