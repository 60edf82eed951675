/*
 * Loads the settings record at program start and later writes changes back to a file that other
 * instances may be writing too. Both entry points take the lock of the path, read the file and let
 * the read result decide whether a record is saved over it. A damaged file is copied aside before
 * a save replaces it. The baseline that a caller keeps between saves tells this instance's own
 * changes from those found on disk.
 */
#include "settings/SettingsStartup.h"

#include "i18n/LanguageCatalog.h"
#include "i18n/StringTable.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsLock.h"
#include "settings/SettingsMerge.h"
#include "settings/SettingsTempFiles.h"

#include <windows.h>

namespace ztr {
namespace {

constexpr int kReadAttempts = 6;
constexpr DWORD kReadRetryMs = 50;
constexpr int kSaveAttempts = 4;
constexpr DWORD kSaveRetryMs = 60;

AppSettings Defaults() {
    AppSettings settings;
    settings.appVersion = kAppVersion;
    settings.language = NormalizeLanguage(settings.language);
    return settings;
}

void Tell(SettingsNotice* notice, SettingsNotice what) {
    if (notice != nullptr) *notice = what;
}

// A missing or unreadable file may only be between two steps of another program's replace.
SettingsReadResult ReadWithRetries(const std::wstring& path, AppSettings& settings, const AppSettings& start) {
    SettingsReadResult result = SettingsReadResult::Missing;
    // Six attempts with five pauses of 50 ms wait 250 ms at most, plus the time of the reads.
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        if (attempt > 0) Sleep(kReadRetryMs);
        // Each attempt starts from the same record, so nothing an earlier one put there carries
        // over.
        settings = start;
        result = ReadSettingsFile(path, settings);
        if (result == SettingsReadResult::Ok || result == SettingsReadResult::Unparsable) break;
    }
    return result;
}

// FALSE lets the copy overwrite an earlier one, so only the latest damaged file is kept.
bool KeepBadCopy(const std::wstring& path) { return CopyFileW(path.c_str(), BadSettingsCopyPath(path).c_str(), FALSE); }

void FillEmptyFont(AppSettings& settings) {
    if (settings.fontFamily.empty()) settings.fontFamily = kDefaultFontFamily;
    // The negated comparison also catches NaN, which size <= 0 would let through.
    if (!(settings.fontSize > 0.0f)) settings.fontSize = kDefaultFontSize;
}

} // namespace

std::wstring BadSettingsCopyPath(const std::wstring& path) { return path + L".bad"; }

AppSettings LoadSettingsAtStartup(const std::wstring& path, SettingsNotice* notice) {
    Tell(notice, SettingsNotice::None);
    SettingsFileLock lock(path);
    AppSettings settings;
    SettingsReadResult result = ReadWithRetries(path, settings, AppSettings{});
    // Only under the lock: without it, another instance may be between the steps of its save.
    if (lock.Held()) {
        if (result == SettingsReadResult::Missing && RestoreSettingsFromTempFile(path)) {
            result = ReadWithRetries(path, settings, AppSettings{});
        }
        // Must follow the restore, which draws on these same files: the other way round, the last
        // copy of the settings could be deleted.
        RemoveStaleSettingsTempFiles(path);
    }
    switch (result) {
    case SettingsReadResult::Ok:
        FillEmptyFont(settings);
        SetStringTableLanguage(settings.language);
        if (settings.appVersion != kAppVersion) {
            settings.appVersion = kAppVersion;
            SaveSettings(settings, path);
        }
        return settings;
    case SettingsReadResult::Unparsable:
        // What was read whole before the damage stays; the rest are the defaults.
        FillEmptyFont(settings);
        // Set before the comparison with Defaults() below, which carries kAppVersion too; an older
        // version read from the file would otherwise count as a part that was saved.
        settings.appVersion = kAppVersion;
        SetStringTableLanguage(settings.language);
        // The user's file is replaced only once a copy of it is safe.
        if (KeepBadCopy(path)) {
            Tell(notice, settings == Defaults() ? SettingsNotice::KeptBadCopy : SettingsNotice::KeptBadCopyReadPart);
            SaveSettings(settings, path);
        }
        return settings;
    case SettingsReadResult::Missing:
        settings = Defaults();
        SetStringTableLanguage(settings.language);
        // Never over a file that appeared meanwhile.
        SaveSettings(settings, path, nullptr, SettingsWriteMode::CreateNew);
        return settings;
    case SettingsReadResult::Unreadable:
        break;
    }
    // Drops whatever the failed reads left in the record. Nothing is saved on this path.
    settings = Defaults();
    SetStringTableLanguage(settings.language);
    return settings;
}

bool SaveSettingsChanges(AppSettings& settings, AppSettings& baseline, const std::wstring& path,
                         SettingsNotice* notice) {
    Tell(notice, SettingsNotice::None);
    SettingsFileLock lock(path);
    if (lock.Held()) RemoveStaleSettingsTempFiles(path);
    for (int attempt = 0; attempt < kSaveAttempts; ++attempt) {
        // The pauses grow: 60, 120 and 180 ms, 360 ms in all before the last attempt.
        if (attempt > 0) Sleep(kSaveRetryMs * attempt);
        AppSettings disk;
        AppSettings record;
        switch (ReadSettingsFile(path, disk)) {
        case SettingsReadResult::Ok:
            record = MergeSettings(baseline, settings, disk);
            break;
        case SettingsReadResult::Missing:
            record = settings;
            break;
        case SettingsReadResult::Unparsable:
            // This continue belongs to the for loop, not the switch: without a copy, nothing is
            // written in this attempt.
            if (!KeepBadCopy(path)) continue;
            Tell(notice, SettingsNotice::KeptBadCopy);
            record = settings;
            break;
        case SettingsReadResult::Unreadable:
            continue;
        }
        if (!SaveSettings(record, path)) continue;
        // Only the lists are taken over. Other values that came from the disk stay out of
        // settings, and since baseline becomes equal to settings, they do not look like changes of
        // this instance at the next save.
        settings.recentFiles = record.recentFiles;
        settings.searchHistory = record.searchHistory;
        baseline = settings;
        return true;
    }
    // Replaces a KeptBadCopy that an earlier attempt may have set.
    Tell(notice, SettingsNotice::SaveFailed);
    return false;
}

} // namespace ztr
