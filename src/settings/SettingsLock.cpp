#include "settings/SettingsLock.h"

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace ztr {

std::wstring SettingsFileLock::MutexName(const std::wstring& path) {
    std::error_code error;
    std::wstring key = std::filesystem::absolute(path, error).lexically_normal().wstring();
    if (error || key.empty()) key = path;
    if (!key.empty()) CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
    // FNV-1a over the UTF-16 units: mutex names cannot hold backslashes, and paths can be long.
    std::uint64_t hash = 1469598103934665603ull;
    for (const wchar_t c : key) {
        hash ^= static_cast<std::uint16_t>(c);
        hash *= 1099511628211ull;
    }
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring name = L"Local\\Zantor.Settings.";
    for (int shift = 60; shift >= 0; shift -= 4) name += kDigits[(hash >> shift) & 0xF];
    return name;
}

SettingsFileLock::SettingsFileLock(const std::wstring& path, unsigned timeoutMs)
    : mutex(CreateMutexW(nullptr, FALSE, MutexName(path).c_str())) {
    if (!mutex) return;
    const DWORD wait = WaitForSingleObject(mutex.Get(), timeoutMs);
    // An instance that died holding the lock left nothing half done: its writes are single renames.
    held = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
}

SettingsFileLock::~SettingsFileLock() {
    if (held) ReleaseMutex(mutex.Get());
}

} // namespace ztr
