#pragma once

#include "base/UniqueHandle.h"

#include <string>

namespace ztr {

// A new, exclusively held file beside a save destination; the handle closes with the object. While
// `deleteOnClose` holds, the system removes the file when the handle closes, also when the process is
// killed: a save that never finished leaves nothing behind.
struct TempFile {
    std::wstring path;
    UniqueHandle handle;
    bool ok = false;
    bool deleteOnClose = false;

    // Clears the mark just before the file is put in place; false when it stays marked.
    bool Keep();
};

// Creates the temporary file in the destination's directory (the current directory for a bare name),
// open for writing, renaming and setting its access list, and marked for deletion where the volume
// allows. On failure `ok` is false and GetLastError() tells why.
TempFile CreateTempFile(const std::wstring& destination);

// "Zantor-" + 16 hex digits + "-" + `attempt` as 2 hex digits + ".tmp".
std::wstring MakeTempFileName(unsigned attempt);

} // namespace ztr
