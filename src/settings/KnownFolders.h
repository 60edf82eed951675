#pragma once
// The per-user folders that can hold the settings file.

#include <optional>
#include <string>

namespace ztr {

// The user's local application data folder.
std::optional<std::wstring> LocalAppDataPath();
// The process's package family name; no value for a process without package identity.
std::optional<std::wstring> CurrentPackageFamilyName();
// LocalAppData\Packages\<family name>\LocalState of a packaged process.
std::optional<std::wstring> PackagedLocalStatePath();

} // namespace ztr
