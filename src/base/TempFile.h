#pragma once

#include "base/UniqueHandle.h"

#include <string>
#include <string_view>

namespace ztr {

// What every save's temporary file is called unless the save names its own.
inline constexpr std::wstring_view kTempFilePrefix = L"Zantor-";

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
TempFile CreateTempFile(const std::wstring& destination, std::wstring_view prefix = kTempFilePrefix);

// `prefix` + 16 hex digits + "-" + `attempt` as 2 hex digits + ".tmp".
std::wstring MakeTempFileName(unsigned attempt, std::wstring_view prefix = kTempFilePrefix);

// Whether `name` has the form MakeTempFileName gives with `prefix` (the prefix compared as the system
// compares file names, without regard to case; the digits upper-case, as they are written).
bool IsTempFileName(std::wstring_view name, std::wstring_view prefix = kTempFilePrefix);

// Deletes a temporary file that no handle anywhere holds open, as a killed save leaves it. A save in
// progress holds its file without delete sharing (or marked for deletion), so it is never touched.
// With `requiredStart`, only a file whose content begins with those bytes goes. A link is removed,
// never what it points to. False when the file stays.
bool RemoveStaleTempFile(const std::wstring& path, std::string_view requiredStart = {});

} // namespace ztr
