#pragma once
// Reading and writing "zantor.settings.json".

#include "settings/AppSettings.h"

#include <string>

namespace ztr {

enum class SettingsWriteMode {
    Replace,   // an existing file is replaced
    CreateNew, // only a file that does not exist yet is written; an existing one makes the write fail
};

// Writes the whole file. The text goes to a temporary file in the same directory (named with
// SettingsTempFilePrefix), marked for deletion until it takes the file's name in one rename, so
// another instance never reads a half-written file and a crash leaves either the old or the new
// settings. Only a kill in the last moments before the rename leaves the temporary file behind
// (RemoveStaleSettingsTempFiles). On failure the diagnostic text (never shown) is stored when
// diagnostic is given.
bool SaveSettings(const AppSettings& settings, const std::wstring& path, std::wstring* diagnostic = nullptr,
                  SettingsWriteMode mode = SettingsWriteMode::Replace);

enum class SettingsReadResult {
    Ok,         // read and applied
    Missing,    // no file (or no folder) of that name
    Unreadable, // the file exists but cannot be opened or read
    Unparsable, // the file was read but is not a whole JSON object (cut short or damaged)
};

// Reads the file and applies what it holds to settings; of an unparsable file, the top-level members
// read whole before the damage (SalvageSettingsJson).
SettingsReadResult ReadSettingsFile(const std::wstring& path, AppSettings& settings);

// False only when the file cannot be opened; otherwise updates settings from what it finds.
bool LoadSettings(AppSettings& settings, const std::wstring& path);

} // namespace ztr
