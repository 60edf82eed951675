#include "settings/SettingsTempFiles.h"

#include "base/ReadWholeFile.h"
#include "base/TempFile.h"
#include "base/UniqueHandle.h"
#include "settings/SettingsText.h"

#include <nlohmann/json.hpp>

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

namespace ztr {
namespace {

// Far more than the settings text ever takes.
constexpr std::uint64_t kReadLimit = 16 * 1024 * 1024;

std::filesystem::path Absolute(const std::wstring& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? std::filesystem::path(path) : absolute;
}

struct FoundTempFile {
    std::wstring path;
    FILETIME lastWrite{};
    bool sharedName = false; // named as every save named them before settings saves had their own names
};

// Calls visit for every file in the settings file's folder that is named as a settings save's
// temporary file, or as any save's.
template <class Visit>
void ForEachTempFile(const std::wstring& settingsPath, Visit visit) {
    const std::filesystem::path absolute = Absolute(settingsPath);
    const std::wstring prefix = SettingsTempFilePrefix(settingsPath);
    const std::filesystem::path directory = absolute.parent_path();
    const std::wstring pattern = (directory / L"*.tmp").wstring();
    WIN32_FIND_DATAW data{};
    UniqueFindHandle search(
        FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
    if (!search) return;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::wstring_view name = data.cFileName;
        const bool own = IsTempFileName(name, prefix);
        if (!own && !IsTempFileName(name)) continue;
        visit(FoundTempFile{(directory / data.cFileName).wstring(), data.ftLastWriteTime, !own});
    } while (FindNextFileW(search.Get(), &data));
}

} // namespace

std::wstring SettingsTempFilePrefix(const std::wstring& path) { return Absolute(path).filename().wstring() + L'.'; }

void RemoveStaleSettingsTempFiles(const std::wstring& path) {
    ForEachTempFile(path, [](const FoundTempFile& found) {
        RemoveStaleTempFile(found.path, found.sharedName ? kSettingsTextOpening : std::string_view());
    });
}

bool RestoreSettingsFromTempFile(const std::wstring& path) {
    const std::wstring absolute = Absolute(path).wstring();
    if (GetFileAttributesW(absolute.c_str()) != INVALID_FILE_ATTRIBUTES || GetLastError() != ERROR_FILE_NOT_FOUND)
        return false;
    std::optional<FoundTempFile> newest;
    ForEachTempFile(path, [&newest](const FoundTempFile& found) {
        // A save in progress holds its file without sharing: it cannot be read, so it is never taken.
        std::string text;
        if (ReadWholeFile(found.path, kReadLimit, text) != ReadWholeFileResult::Ok) return;
        if (found.sharedName && !text.starts_with(kSettingsTextOpening)) return;
        if (!ParseSettingsJson(text)) return;
        if (!newest || CompareFileTime(&found.lastWrite, &newest->lastWrite) > 0) newest = found;
    });
    return newest && MoveFileExW(newest->path.c_str(), absolute.c_str(), MOVEFILE_WRITE_THROUGH);
}

} // namespace ztr
