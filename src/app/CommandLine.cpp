#include "app/CommandLine.h"

#include <windows.h>
#include <shellapi.h>

namespace ztr {

StartupFiles StartupFilesFromArguments(const std::vector<std::wstring>& arguments) {
    StartupFiles files;
    if (arguments.size() < 2 || arguments[1].empty()) return files;
    if (arguments[1] != L"--compare") {
        files.open = arguments[1];
        return files;
    }
    if (arguments.size() < 3 || arguments[2].empty()) return files;
    files.open = arguments[2];
    if (arguments.size() >= 4 && !arguments[3].empty()) files.compareWith = arguments[3];
    return files;
}

StartupFiles StartupFilesFromCommandLine(const wchar_t* commandLine) {
    if (commandLine == nullptr) return {};
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(commandLine, &count);
    if (argv == nullptr) return {};
    std::vector<std::wstring> arguments;
    for (int i = 0; i < count; ++i) arguments.emplace_back(argv[i]);
    LocalFree(argv);
    return StartupFilesFromArguments(arguments);
}

std::optional<std::wstring> InitialPathFromArguments(const std::vector<std::wstring>& arguments) {
    return StartupFilesFromArguments(arguments).open;
}

std::optional<std::wstring> InitialPathFromCommandLine(const wchar_t* commandLine) {
    return StartupFilesFromCommandLine(commandLine).open;
}

} // namespace ztr
