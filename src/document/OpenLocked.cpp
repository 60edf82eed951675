/*
 * Opens and locks a file without waiting for the lock, which lasts as long as the returned handle.
 */
#include "document/OpenLocked.h"

namespace ztr {

UniqueHandle OpenLocked(const std::wstring& path) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return file;
    OVERLAPPED whole{};
    if (!LockFileEx(file.Get(), LOCKFILE_FAIL_IMMEDIATELY, 0, 0xFFFFFFFF, 0xFFFFFFFF, &whole)) {
        // Closing the handle may overwrite the last error, so the lock's error is carried across
        // it.
        const DWORD error = GetLastError();
        file.Reset();
        SetLastError(error);
    }
    return file;
}

} // namespace ztr
