/*
 * Finds the executable's folder by cutting the file name off the module path; only the resource
 * lookup falls back to the current directory.
 */
#include "settings/ModulePath.h"

#include <windows.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace ztr {

std::optional<std::wstring> ModuleFilePath() {
    // Room for the longest path Windows accepts, 32767 units, and its terminator, so no retry with
    // a larger buffer is needed.
    constexpr DWORD kCapacity = 32768;
    std::vector<wchar_t> buffer(kCapacity);
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), kCapacity);
    if (length == 0) return std::nullopt;
    if (length >= kCapacity) {
        // A path that fills the buffer may have been cut off.
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return std::nullopt;
    }
    // On success length leaves out the terminator, so it is the string's exact size.
    return std::wstring(buffer.data(), length);
}

std::optional<std::wstring> ModuleDirectory() {
    const std::optional<std::wstring> file = ModuleFilePath();
    if (!file) return std::nullopt;
    return std::filesystem::path(*file).parent_path().wstring();
}

std::wstring ResourceBaseDirectory() {
    if (std::optional<std::wstring> directory = ModuleDirectory()) return *directory;
    std::error_code error;
    std::filesystem::path current = std::filesystem::current_path(error);
    if (error) return {};
    return current.wstring();
}

} // namespace ztr
