#pragma once
// Chooses the directory of the settings file: packaged, portable, per-user or beside the executable.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace ztr {

inline constexpr wchar_t kSettingsFileName[] = L"zantor.settings.json";
inline constexpr wchar_t kPortableMarkerFileName[] = L"zantor.portable";
inline constexpr wchar_t kSettingsFolderName[] = L"Zantor";

// What the system says about the places the settings file may live.
struct SettingsLocationCandidates {
    std::optional<std::wstring> packagedLocalState;
    std::optional<std::wstring> moduleDirectory;
    DWORD moduleDirectoryError = ERROR_SUCCESS; // last error when moduleDirectory has no value
    std::optional<std::wstring> localAppData;
};

SettingsLocationCandidates QuerySettingsLocationCandidates();

// Full path of the settings file; never fails. Directories it settles on are created.
// Diagnostic texts of rejected candidates are appended to diagnostics when given (never shown).
std::wstring ResolveSettingsPath(const SettingsLocationCandidates& candidates,
                                 std::vector<std::wstring>* diagnostics = nullptr);
std::wstring ResolveSettingsPath();

} // namespace ztr
