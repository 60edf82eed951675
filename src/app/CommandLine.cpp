#include "app/CommandLine.h"

#include <windows.h>
#include <shellapi.h>

namespace ztr {

std::optional<std::wstring> InitialPathFromArguments(const std::vector<std::wstring>& arguments) {
    if (arguments.size() < 2 || arguments[1].empty()) return std::nullopt;
    return arguments[1];
}

std::optional<std::wstring> InitialPathFromCommandLine(const wchar_t* commandLine) {
    if (commandLine == nullptr) return std::nullopt;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(commandLine, &count);
    if (argv == nullptr) return std::nullopt;
    std::vector<std::wstring> arguments;
    for (int i = 0; i < count; ++i) arguments.emplace_back(argv[i]);
    LocalFree(argv);
    return InitialPathFromArguments(arguments);
}

} // namespace ztr
