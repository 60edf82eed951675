#pragma once
// The settings at program start, and every later write, with several instances sharing the file.

#include "settings/AppSettings.h"

#include <string>

namespace ztr {

// What the user should be told about the settings file, once, in the status bar.
enum class SettingsNotice {
    None,
    KeptBadCopy,         // the file could not be read as settings: kept as "<name>.bad", defaults in use
    KeptBadCopyReadPart, // kept likewise; what was read whole before the damage in use, defaults for the rest
    SaveFailed,          // the settings could not be written, even after retrying
};

// The name under which an unparsable settings file is kept: the path followed by ".bad".
std::wstring BadSettingsCopyPath(const std::wstring& path);

// Reads the settings file at path (rewriting it when another version wrote it), or creates it with
// the defaults when there is none, and sets the UI language from the result. A file that seems
// missing is looked for again briefly first (another instance may be replacing it); defaults are
// never written over a file that exists. A file that exists but cannot be read is left untouched
// and the defaults are used; one that is not valid JSON is kept as BadSettingsCopyPath before it is
// replaced by what could be read of it (SalvageSettingsJson) and the defaults for the rest. Holds the
// settings lock of the path meanwhile, and clears away the temporary files of killed saves; a
// missing file comes back from the one that such a save left (RestoreSettingsFromTempFile).
AppSettings LoadSettingsAtStartup(const std::wstring& path, SettingsNotice* notice = nullptr);

// Writes the values this instance changed since `baseline` into the file as it is now, under the
// settings lock of the path, so that several instances never undo each other's changes; a failed
// write is retried a few times. Temporary files of killed saves are cleared away first. On success
// the lists of `settings` take in what other instances added to them and `baseline` becomes
// `settings`. On failure `notice` says why.
bool SaveSettingsChanges(AppSettings& settings, AppSettings& baseline, const std::wstring& path,
                         SettingsNotice* notice = nullptr);

} // namespace ztr
