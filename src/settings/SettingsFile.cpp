/*
 * Saves settings through a temporary file that is renamed over the target, and reads them back
 * leniently. A save formats the text, writes and flushes it, then PlaceTempFile carries over the
 * old file's metadata and renames by handle, with ReplaceByName as the fallback. A read applies
 * the whole text when it parses, and otherwise whatever members can be salvaged.
 */
#include "settings/SettingsFile.h"

#include "base/FileRename.h"
#include "base/ReadWholeFile.h"
#include "base/TempFile.h"
#include "base/UniqueHandle.h"
#include "base/WriteAll.h"
#include "settings/SettingsSalvage.h"
#include "settings/SettingsTempFiles.h"
#include "settings/SettingsText.h"

#include <nlohmann/json.hpp>

#include <windows.h>

#include <filesystem>
#include <system_error>

namespace ztr {
namespace {

// A settings file is a few hundred bytes; anything far larger is not ours.
constexpr std::uint64_t kReadLimit = 16 * 1024 * 1024;
// A pause precedes each attempt but the first: nine pauses of 5 ms, nominally 45 ms in all, before
// the fallback by name.
constexpr int kRenameAttempts = 10;
constexpr DWORD kRenameRetryMs = 5;

std::wstring Absolute(const std::wstring& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.wstring();
}

// Where renames by handle are refused: ReplaceFileW keeps the old file's attributes and security, and
// needs an existing target.
bool ReplaceByName(const std::wstring& temp, const std::wstring& path, SettingsWriteMode mode) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails on an existing target, as CreateNew
    // demands.
    if (mode == SettingsWriteMode::CreateNew) return MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH);
    if (ReplaceFileW(path.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        return true;
    }
    // Only a missing target leads on to the plain move; after another error the caller finds it as
    // the last error.
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return false;
    return MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Puts the finished temporary file in place; the handle is closed afterwards either way.
bool PlaceTempFile(TempFile& temp, const std::wstring& path, SettingsWriteMode mode) {
    const bool replace = mode == SettingsWriteMode::Replace;
    if (replace) {
        // Opened for metadata only and with full sharing, so that other users of the file are not
        // disturbed. When there is no old file, as on a first save, the copy is skipped and the
        // save goes on.
        UniqueHandle old(CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        if (old) CopyFileMetadata(old.Get(), temp.handle.Get());
    }
    if (!temp.Keep()) return false;
    // Some systems refuse to rename over a file that a reader holds open; readers let go quickly, and
    // the replace that could take over is not one step on all of them.
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < kRenameAttempts; ++attempt) {
        if (attempt > 0) Sleep(kRenameRetryMs);
        if (RenameOpenFile(temp.handle.Get(), path, replace)) {
            temp.handle.Reset();
            return true;
        }
        error = GetLastError();
        // These two errors can pass once a reader closes the file; another one will not, so it
        // ends the waiting at once.
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) break;
    }
    temp.handle.Reset();
    // For CreateNew an existing file is the final answer, so the fallback is not tried. The error
    // is set again because DeleteFileW may overwrite it.
    if (!replace && error == ERROR_ALREADY_EXISTS) {
        DeleteFileW(temp.path.c_str());
        SetLastError(error);
        return false;
    }
    if (ReplaceByName(temp.path, path, mode)) return true;
    const DWORD replaceError = GetLastError();
    DeleteFileW(temp.path.c_str());
    SetLastError(replaceError);
    return false;
}

} // namespace

bool SaveSettings(const AppSettings& settings, const std::wstring& path, std::wstring* diagnostic,
                  SettingsWriteMode mode) {
    const std::string text = FormatSettingsText(settings);
    // The temporary file and the rename both use this absolute form, so they mean the same folder;
    // diagnostics keep the caller's spelling.
    const std::wstring absolute = Absolute(path);

    TempFile temp = CreateTempFile(absolute, SettingsTempFilePrefix(absolute));
    if (!temp.ok) {
        if (diagnostic) *diagnostic = L"Failed to open settings file for writing: " + path;
        return false;
    }
    // Flushed before the rename, so that the settings name is not given to data still waiting in
    // the cache.
    const bool written = WriteAll(temp.handle.Get(), text.data(), text.size()) && FlushFileBuffers(temp.handle.Get());
    if (!written) {
        // Taken first, since closing and deleting may change the last error. A file marked
        // delete-on-close goes with its handle; only an unmarked one is deleted by name.
        const DWORD error = GetLastError();
        temp.handle.Reset();
        if (!temp.deleteOnClose) DeleteFileW(temp.path.c_str());
        SetLastError(error);
        if (diagnostic) *diagnostic = L"Failed to save settings: " + path;
        return false;
    }
    if (!PlaceTempFile(temp, absolute, mode)) {
        if (diagnostic) *diagnostic = L"Failed to save settings: " + path;
        return false;
    }
    return true;
}

SettingsReadResult ReadSettingsFile(const std::wstring& path, AppSettings& settings) {
    std::string text;
    switch (ReadWholeFile(path, kReadLimit, text)) {
    case ReadWholeFileResult::OpenFailed: {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? SettingsReadResult::Missing
                                                                              : SettingsReadResult::Unreadable;
    }
    case ReadWholeFileResult::ReadFailed:
        return SettingsReadResult::Unreadable;
    case ReadWholeFileResult::Ok:
    // Too large is not a result of its own: whatever text then holds goes through the same parse
    // and salvage.
    case ReadWholeFileResult::TooLarge:
        break;
    }
    if (ApplySettingsText(text, settings)) return SettingsReadResult::Ok;
    // The salvaged members are applied, so settings may have changed although the result is
    // Unparsable.
    ApplySettingsJson(SalvageSettingsJson(text), settings);
    return SettingsReadResult::Unparsable;
}

// An unparsable file counts as loaded; a caller that must tell it from a whole one needs
// ReadSettingsFile.
bool LoadSettings(AppSettings& settings, const std::wstring& path) {
    const SettingsReadResult result = ReadSettingsFile(path, settings);
    return result != SettingsReadResult::Missing && result != SettingsReadResult::Unreadable;
}

} // namespace ztr
