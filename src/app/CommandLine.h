// The program takes the file to open, or `--compare A B`: A opened and compared with B.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ztr {

struct StartupFiles {
    std::optional<std::wstring> open;
    std::optional<std::wstring> compareWith;
};

// arguments[0] is the program. A non-empty arguments[1] is the file, unless it is `--compare`: then the two
// arguments after it are the document and the file it is compared with. Later arguments are ignored.
StartupFiles StartupFilesFromArguments(const std::vector<std::wstring>& arguments);
// The arguments of a command line as the shell's CommandLineToArgvW splits them; the first is the program.
std::vector<std::wstring> SplitCommandLine(std::wstring_view line);
// Splits commandLine like the shell does; nothing when it cannot be split.
StartupFiles StartupFilesFromCommandLine(const wchar_t* commandLine);

// The file to open alone.
std::optional<std::wstring> InitialPathFromArguments(const std::vector<std::wstring>& arguments);
std::optional<std::wstring> InitialPathFromCommandLine(const wchar_t* commandLine);

} // namespace ztr
