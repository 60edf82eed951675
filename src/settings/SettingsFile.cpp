#include "settings/SettingsFile.h"

#include "base/TempFile.h"
#include "base/ReadWholeFile.h"
#include "base/UniqueHandle.h"
#include "base/WriteAll.h"
#include "settings/SettingsText.h"

#include <windows.h>

#include <algorithm>

namespace ztr {
namespace {

// Moves the finished temporary file over path; ReplaceFileW keeps the old file's attributes and
// security, and needs an existing target.
bool ReplaceWith(const std::wstring& temp, const std::wstring& path) {
    if (ReplaceFileW(path.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        return true;
    }
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return false;
    return MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

} // namespace

bool SaveSettings(const AppSettings& settings, const std::wstring& path, std::wstring* diagnostic) {
    const std::string text = FormatSettingsText(settings);

    TempFile temp = CreateTempFile(path);
    if (!temp.ok) {
        if (diagnostic) *diagnostic = L"Failed to open settings file for writing: " + path;
        return false;
    }
    const bool written = WriteAll(temp.handle.Get(), text.data(), text.size()) && FlushFileBuffers(temp.handle.Get());
    temp.handle.Reset();
    if (!written || !ReplaceWith(temp.path, path)) {
        const DWORD error = GetLastError();
        DeleteFileW(temp.path.c_str());
        SetLastError(error);
        if (diagnostic) *diagnostic = L"Failed to save settings: " + path;
        return false;
    }
    return true;
}

bool LoadSettings(AppSettings& settings, const std::wstring& path) {
    // A settings file is a few hundred bytes; anything far larger is not ours.
    constexpr std::uint64_t kLimit = 16 * 1024 * 1024;
    std::string text;
    if (ReadWholeFile(path, kLimit, text) == ReadWholeFileResult::OpenFailed) return false;
    ApplySettingsText(text, settings);
    return true;
}

} // namespace ztr
