#pragma once
// Putting a finished temporary file in place under its final name in one step, so that the name
// always shows either the old or the new file, never nothing.

#include <windows.h>

#include <string>

namespace ztr {

// Renames the open file (opened with DELETE access) to `to` in one step. With replaceExisting an
// existing `to` is replaced (POSIX semantics where the system has them, so readers that hold the old
// file open do not block it); without it an existing `to` makes the rename fail with
// ERROR_ALREADY_EXISTS. False with GetLastError() set.
bool RenameOpenFile(HANDLE file, const std::wstring& to, bool replaceExisting);

// Whether the error of a failed RenameOpenFile means the system or the volume refuses renames by
// handle altogether, rather than this rename.
bool IsRenameRefused(DWORD error);

// Gives `to` what ReplaceFileW carries from the replaced file to its replacement: the attributes,
// the creation time and the access control list (set only where `to` does not have the same one).
// `from` needs READ_CONTROL, `to` FILE_WRITE_ATTRIBUTES, READ_CONTROL and WRITE_DAC. Best effort: what
// the volume does not keep is left as it is.
void CopyFileMetadata(HANDLE from, HANDLE to);

// Sets or clears the delete-on-close mark of a file opened with DELETE access: a file still marked
// when its last handle closes (also when its process is killed) is removed by the system.
bool MarkForDeletion(HANDLE file, bool deleteOnClose);

} // namespace ztr
