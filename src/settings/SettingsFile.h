#pragma once
// Reading and writing "zantor.settings.json".

#include "settings/AppSettings.h"

#include <string>

namespace ztr {

// Writes the whole file. The text goes to a temporary file in the same directory that then
// replaces the old file, so another instance never reads a half-written file and a crash leaves
// either the old or the new settings. On failure the diagnostic text (never shown) is stored
// when diagnostic is given.
bool SaveSettings(const AppSettings& settings, const std::wstring& path, std::wstring* diagnostic = nullptr);

// False only when the file cannot be opened; otherwise updates settings from what it finds.
bool LoadSettings(AppSettings& settings, const std::wstring& path);

} // namespace ztr
