#pragma once
// The temporary files that saves of the settings file leave beside it when they are killed.

#include <string>

namespace ztr {

// The name prefix of the temporary files of saves of the settings file at path: the file's name and a
// dot, so that no other save's temporary file is ever taken for one of them.
std::wstring SettingsTempFilePrefix(const std::wstring& path);

// Deletes, beside the settings file at path, the temporary files that killed saves of it left: those
// named with SettingsTempFilePrefix, and those with the name that every save used before, when they
// hold settings text (any other is a save of a document, perhaps its only copy). A file that any
// process holds open is a save in progress and stays. Call it holding the settings lock, for a save
// lets go of its file for a moment before a replace by name.
void RemoveStaleSettingsTempFiles(const std::wstring& path);

// When the settings file at path is missing, gives it the newest of those temporary files that holds
// whole settings text: a save killed inside a replace by name leaves the settings only there. Never
// replaces a file. True when one was put in place. Call it holding the settings lock.
bool RestoreSettingsFromTempFile(const std::wstring& path);

} // namespace ztr
