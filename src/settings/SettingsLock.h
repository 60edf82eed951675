#pragma once
// One writer at a time for a settings file, across every instance of the program.

#include "base/UniqueHandle.h"

#include <string>

namespace ztr {

// Holds the named mutex of a settings path ("Local\Zantor.Settings." and a hash of the full path in
// upper case) while it lives. An instance that does not answer within the timeout is not waited for
// any longer: the caller goes on without the lock rather than hang.
class SettingsFileLock {
public:
    explicit SettingsFileLock(const std::wstring& path, unsigned timeoutMs = 5000);
    ~SettingsFileLock();
    SettingsFileLock(const SettingsFileLock&) = delete;
    SettingsFileLock& operator=(const SettingsFileLock&) = delete;

    bool Held() const { return held; }

    static std::wstring MutexName(const std::wstring& path);

private:
    UniqueHandle mutex;
    bool held = false;
};

} // namespace ztr
