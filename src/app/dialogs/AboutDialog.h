// The About box: product, version, home page and licence.
#pragma once

#include <windows.h>

namespace ztr {

inline constexpr wchar_t kAboutDialogClassName[] = L"Zantor.AboutDialog";
inline constexpr int kAboutLinkId = 3205;
inline constexpr int kAboutLicenseId = 3207;
inline constexpr wchar_t kHomePageAddress[] = L"https://zantor.example.org/";

void ShowAboutDialog(HWND owner, HINSTANCE instance);

} // namespace ztr
