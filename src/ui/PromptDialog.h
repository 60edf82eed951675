// The one-line text prompt (go to offset, bookmark rename).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace ztr {

inline constexpr wchar_t kPromptDialogClassName[] = L"Zantor.PromptDialog";
inline constexpr int kPromptLabelId = 3001;
inline constexpr int kPromptEditId = 3002;

// The text as typed (not trimmed), or no value when cancelled or when the dialog cannot be shown.
// sizeIsClientSize chooses whether 360 x 132 is the client area or the whole window.
std::optional<std::wstring> RunPromptDialog(HWND owner, HINSTANCE instance, const std::wstring& title,
                                            const std::wstring& prompt, const std::wstring& initialText,
                                            bool sizeIsClientSize, const std::wstring& cancelLabel = L"Cancel");

} // namespace ztr
