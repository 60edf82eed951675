// One of several processes sharing a settings file: each round it starts as the program does, opens
// a file of its own and saves, then checks that nothing of its own got lost.
// Usage: settings_stress_child <settings path> <process id> <rounds>
#include "settings/SettingsFile.h"
#include "settings/SettingsLock.h"
#include "settings/SettingsStartup.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::wstring Entry(int process, int round) {
    return L"C:\\stress\\p" + std::to_wstring(process) + L"\\r" + std::to_wstring(round) + L".bin";
}

bool Holds(const ztr::AppSettings& settings, const std::wstring& entry) {
    return std::find(settings.recentFiles.begin(), settings.recentFiles.end(), entry) != settings.recentFiles.end();
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) return 255;
    const std::wstring path = argv[1];
    const int process = std::wcstol(argv[2], nullptr, 10);
    const int rounds = std::wcstol(argv[3], nullptr, 10);
    int problems = 0;
    for (int round = 0; round < rounds; ++round) {
        ztr::AppSettings settings = ztr::LoadSettingsAtStartup(path);
        ztr::AppSettings baseline = settings;
        if (settings.recentFiles.empty()) {
            ++problems;
            std::fprintf(stderr, "process %d round %d: started with the defaults\n", process, round);
        }
        const std::wstring entry = Entry(process, round);
        settings.recentFiles.insert(settings.recentFiles.begin(), entry);
        if (settings.recentFiles.size() > ztr::kMaxRecentFiles) settings.recentFiles.resize(ztr::kMaxRecentFiles);
        settings.theme = static_cast<std::uint32_t>(round % 4);
        if (!ztr::SaveSettingsChanges(settings, baseline, path)) {
            ++problems;
            std::fprintf(stderr, "process %d round %d: the save failed\n", process, round);
            continue;
        }
        ztr::AppSettings file;
        ztr::SettingsReadResult read;
        {
            const ztr::SettingsFileLock lock(path);
            read = ztr::ReadSettingsFile(path, file);
        }
        if (read != ztr::SettingsReadResult::Ok) {
            ++problems;
            std::fprintf(stderr, "process %d round %d: the file could not be read back\n", process, round);
            continue;
        }
        // Others add at most a few entries per round each: this round's and the last one's are still listed.
        if (!Holds(file, entry) || (round > 0 && !Holds(file, Entry(process, round - 1)))) {
            ++problems;
            std::fprintf(stderr, "process %d round %d: a recent file of its own was lost\n", process, round);
        }
    }
    return std::min(problems, 254);
}
