// The program takes one optional argument, the file to open; there are no options.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ztr {

// arguments[0] is the program; a non-empty arguments[1] is the file; later ones are ignored.
std::optional<std::wstring> InitialPathFromArguments(const std::vector<std::wstring>& arguments);
// Splits commandLine like the shell does; no path when it cannot be split.
std::optional<std::wstring> InitialPathFromCommandLine(const wchar_t* commandLine);

} // namespace ztr
