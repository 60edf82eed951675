/*
 * Chooses the settings path in two stages: one function asks the system for the candidates, the
 * other walks through them in a fixed order. That order is the packaged folder, the executable's
 * folder if it holds the marker, a folder under local application data, the executable's folder
 * without a marker, the current directory, and at last the bare file name.
 */
#include "settings/SettingsLocation.h"

#include "base/Win32ErrorText.h"
#include "settings/KnownFolders.h"
#include "settings/ModulePath.h"

#include <filesystem>
#include <system_error>

namespace ztr {
namespace {

namespace fs = std::filesystem;

void Note(std::vector<std::wstring>* diagnostics, std::wstring text) {
    if (diagnostics) diagnostics->push_back(std::move(text));
}

// True only if the path is a directory afterwards; one that already exists counts as success, and
// missing parents are created.
bool EnsureDirectory(const fs::path& directory) {
    std::error_code error;
    fs::create_directories(directory, error);
    if (error) return false;
    // create_directories reports no error for an existing file on some libraries.
    return fs::is_directory(directory, error) && !error;
}

std::wstring SettingsFileIn(const fs::path& directory) { return (directory / kSettingsFileName).wstring(); }

} // namespace

SettingsLocationCandidates QuerySettingsLocationCandidates() {
    SettingsLocationCandidates candidates;
    candidates.packagedLocalState = PackagedLocalStatePath();
    candidates.moduleDirectory = ModuleDirectory();
    // Read at once, before another call can replace it; ModuleFilePath sets an error itself for a
    // path that may be cut off.
    if (!candidates.moduleDirectory) candidates.moduleDirectoryError = GetLastError();
    // A portable copy never gets that far, and asking the shell for the folder loads its libraries.
    std::error_code error;
    // A marker whose presence cannot be determined counts as absent.
    const bool portable = candidates.moduleDirectory &&
                          fs::exists(fs::path(*candidates.moduleDirectory) / kPortableMarkerFileName, error) && !error;
    if (candidates.packagedLocalState || !portable) candidates.localAppData = LocalAppDataPath();
    return candidates;
}

std::wstring ResolveSettingsPath(const SettingsLocationCandidates& candidates, std::vector<std::wstring>* diagnostics) {
    // A packaged installation ignores a portable marker.
    if (candidates.packagedLocalState) {
        const fs::path directory(*candidates.packagedLocalState);
        if (EnsureDirectory(directory)) return SettingsFileIn(directory);
        Note(diagnostics, L"Failed to create packaged settings directory: " + directory.wstring());
    }
    if (candidates.moduleDirectory) {
        std::error_code error;
        const fs::path directory(*candidates.moduleDirectory);
        // Only the marker's existence matters; its content is not read, and the folder is not
        // tested for writing.
        if (fs::exists(directory / kPortableMarkerFileName, error) && !error) return SettingsFileIn(directory);
    }
    if (candidates.localAppData) {
        const fs::path directory = fs::path(*candidates.localAppData) / kSettingsFolderName;
        if (EnsureDirectory(directory)) return SettingsFileIn(directory);
        Note(diagnostics, L"Failed to create local app data settings directory: " + directory.wstring());
    }
    // Reached when no earlier candidate was usable. Nothing is tested here, so a later save can
    // still fail.
    if (candidates.moduleDirectory) return SettingsFileIn(*candidates.moduleDirectory);

    // Without a module directory the stored error gives the reason; the current last error may
    // come from a later call.
    Note(diagnostics, L"Failed to get executable directory: " + Win32ErrorText(candidates.moduleDirectoryError));
    std::error_code error;
    const fs::path current = fs::current_path(error);
    if (!error && !current.empty()) return SettingsFileIn(current);
    // A bare name is relative, so it follows the current directory at the time it is used.
    return kSettingsFileName;
}

std::wstring ResolveSettingsPath() { return ResolveSettingsPath(QuerySettingsLocationCandidates()); }

} // namespace ztr
