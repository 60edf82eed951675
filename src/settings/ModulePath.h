#pragma once
// Where the running executable lives: the base of the portable settings and of the language files.

#include <optional>
#include <string>

namespace ztr {

// Full path of the executable; no value when Windows cannot give it whole (last error then says why).
std::optional<std::wstring> ModuleFilePath();
// The directory of ModuleFilePath().
std::optional<std::wstring> ModuleDirectory();
// The directory that holds "resources": the executable's directory, else the current directory,
// else empty (paths then stay relative).
std::wstring ResourceBaseDirectory();

} // namespace ztr
