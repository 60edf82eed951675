#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace ztr {

// The steps that put a saved temporary file in place: the one-step rename, and where that is refused,
// the replace or move by name. Each returns false with GetLastError() set.
// The program always uses System(); tests substitute steps that fail the way a real volume can.
struct FileSwap {
    // RenameOpenFile(file, to, replaceExisting): the one-step rename tried first.
    std::function<bool(HANDLE file, const std::wstring& to, bool replaceExisting)> rename;
    // ReplaceFileW(replaced, replacement) without a backup, writing through.
    std::function<bool(const std::wstring& replaced, const std::wstring& replacement)> replace;
    // MoveFileExW(from, to, flags).
    std::function<bool(const std::wstring& from, const std::wstring& to, DWORD flags)> move;

    static FileSwap System();
};

} // namespace ztr
