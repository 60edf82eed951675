/*
 * Turns the command line of the process into the files to open or compare at start-up. The raw
 * line is split into arguments, the first being the program, and those after it are read as one
 * path or as --compare with its paths. The functions share no state; those that return only an
 * initial path take it from the same result, so both forms agree.
 */
#include "app/CommandLine.h"

#include <windows.h>

#include <utility>

namespace ztr {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

} // namespace

// The shell's rules, without loading the shell for them at every start: the program's name ends at the next
// quote or blank; after it, 2n backslashes and a quote give n backslashes and open or close a quoted part,
// 2n+1 give n and a quote; in a run of quotes every third one is a quote of the text.
std::vector<std::wstring> SplitCommandLine(std::wstring_view line) {
    std::vector<std::wstring> arguments;
    if (line.empty()) {
        std::wstring program(MAX_PATH, L'\0');
        for (;;) {
            const DWORD length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
            // A length equal to the buffer size means the path was cut off, so the buffer doubles,
            // from 260 to 520 and so on. A failed call returns 0, which ends the loop with an
            // empty name.
            if (length < program.size()) {
                program.resize(length);
                break;
            }
            program.resize(program.size() * 2);
        }
        arguments.push_back(std::move(program));
        return arguments;
    }
    std::size_t i = 0;
    if (line[0] == L'"') {
        const std::size_t close = line.find(L'"', 1);
        arguments.emplace_back(line.substr(1, close == std::wstring_view::npos ? std::wstring_view::npos : close - 1));
        i = close == std::wstring_view::npos ? line.size() : close + 1;
    } else {
        while (i < line.size() && !IsBlank(line[i])) ++i;
        arguments.emplace_back(line.substr(0, i));
    }
    std::wstring argument;
    bool started = false;
    int quotes = 0; // 1 inside a quoted part
    std::size_t backslashes = 0;
    while (i < line.size()) {
        const wchar_t c = line[i];
        if (c == L'\\') {
            ++backslashes;
            ++i;
            started = true;
            continue;
        }
        if (c == L'"') {
            // Backslashes are halved only before a quote: three of them and a quote give one
            // backslash and a literal quote.
            argument.append(backslashes / 2, L'\\');
            started = true;
            if (backslashes % 2 == 1) {
                argument += L'"';
                backslashes = 0;
                ++i;
                continue;
            }
            backslashes = 0;
            // Outside a quoted part, two quotes open and close an empty part, and three add one
            // quote to the text. Inside, the count starts at 1, so two more already reach 3.
            for (; i < line.size() && line[i] == L'"'; ++i)
                if (++quotes == 3) {
                    argument += L'"';
                    quotes = 0;
                }
            if (quotes == 2) quotes = 0;
            continue;
        }
        argument.append(std::exchange(backslashes, 0), L'\\');
        if (IsBlank(c) && quotes == 0) {
            // An argument written as two quotes is kept as an empty one, while a run of blanks
            // adds none.
            if (started) arguments.push_back(std::move(argument));
            argument.clear();
            started = false;
        } else {
            argument += c;
            started = true;
        }
        ++i;
    }
    argument.append(backslashes, L'\\');
    if (started) arguments.push_back(std::move(argument));
    return arguments;
}

StartupFiles StartupFilesFromArguments(const std::vector<std::wstring>& arguments) {
    StartupFiles files;
    if (arguments.size() < 2 || arguments[1].empty()) return files;
    if (arguments[1] != L"--compare") {
        files.open = arguments[1];
        return files;
    }
    // With --compare alone nothing opens; with one path, that file opens without a comparison.
    if (arguments.size() < 3 || arguments[2].empty()) return files;
    files.open = arguments[2];
    if (arguments.size() >= 4 && !arguments[3].empty()) files.compareWith = arguments[3];
    return files;
}

StartupFiles StartupFilesFromCommandLine(const wchar_t* commandLine) {
    // A string view must not be built from null, so null ends here with no files.
    if (commandLine == nullptr) return {};
    return StartupFilesFromArguments(SplitCommandLine(commandLine));
}

std::optional<std::wstring> InitialPathFromArguments(const std::vector<std::wstring>& arguments) {
    return StartupFilesFromArguments(arguments).open;
}

std::optional<std::wstring> InitialPathFromCommandLine(const wchar_t* commandLine) {
    return StartupFilesFromCommandLine(commandLine).open;
}

} // namespace ztr
