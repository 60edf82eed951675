#pragma once

#include "base/UniqueHandle.h"

#include <string>

namespace ztr {

// A new, exclusively held file beside a save destination; the handle closes with the object.
struct TempFile {
    std::wstring path;
    UniqueHandle handle;
    bool ok = false;
};

// Creates the temporary file in the destination's directory (the current directory for a bare name).
// On failure `ok` is false and GetLastError() tells why.
TempFile CreateTempFile(const std::wstring& destination);

// "Zantor-" + 16 hex digits + "-" + `attempt` as 2 hex digits + ".tmp".
std::wstring MakeTempFileName(unsigned attempt);

} // namespace ztr
