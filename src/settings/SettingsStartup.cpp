#include "settings/SettingsStartup.h"

#include "i18n/LanguageCatalog.h"
#include "i18n/StringTable.h"
#include "settings/SettingsFile.h"

#include <windows.h>

namespace ztr {
namespace {

AppSettings Defaults() {
    AppSettings settings;
    settings.appVersion = kAppVersion;
    settings.language = NormalizeLanguage(settings.language);
    return settings;
}

} // namespace

AppSettings LoadSettingsAtStartup(const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        AppSettings settings = Defaults();
        SetStringTableLanguage(settings.language);
        // Only a file that is really absent is created; on any other error (a locked or
        // unreachable directory) an existing file must not be overwritten.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) SaveSettings(settings, path);
        return settings;
    }

    AppSettings settings;
    if (!LoadSettings(settings, path)) {
        settings = Defaults();
        SetStringTableLanguage(settings.language);
        return settings;
    }
    if (settings.fontFamily.empty()) settings.fontFamily = kDefaultFontFamily;
    if (!(settings.fontSize > 0.0f)) settings.fontSize = kDefaultFontSize;
    SetStringTableLanguage(settings.language);
    if (settings.appVersion != kAppVersion) {
        settings.appVersion = kAppVersion;
        SaveSettings(settings, path);
    }
    return settings;
}

} // namespace ztr
