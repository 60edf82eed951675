// Names of the window classes the shell registers.
#pragma once

namespace ztr {

inline constexpr wchar_t kMainWindowClassName[] = L"Zantor.MainWindow";

} // namespace ztr
