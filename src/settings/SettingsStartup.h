#pragma once
// The settings at program start: read from the file, or defaults written to a new file.

#include "settings/AppSettings.h"

#include <string>

namespace ztr {

// Reads the settings file at path (rewriting it when another version wrote it), or creates it
// with the defaults when there is none, and sets the UI language from the result. A file that
// exists but cannot be read is left untouched and the defaults are used.
AppSettings LoadSettingsAtStartup(const std::wstring& path);

} // namespace ztr
