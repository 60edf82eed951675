#pragma once

#include "base/UniqueHandle.h"

#include <string>

namespace ztr {

// Opens an existing file for reading with full sharing and takes a shared lock over the whole 64-bit
// range, which keeps other programs from locking it exclusively while a save works. On failure the
// result is invalid and GetLastError() holds the error of the open or of the lock.
UniqueHandle OpenLocked(const std::wstring& path);

} // namespace ztr
