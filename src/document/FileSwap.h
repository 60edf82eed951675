#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace ztr {

// The two steps that put a saved temporary file in place. Both return false with GetLastError() set.
// The program always uses System(); tests substitute steps that fail the way a real volume can.
struct FileSwap {
    // ReplaceFileW(replaced, replacement) without a backup, writing through.
    std::function<bool(const std::wstring& replaced, const std::wstring& replacement)> replace;
    // MoveFileExW(from, to, flags).
    std::function<bool(const std::wstring& from, const std::wstring& to, DWORD flags)> move;

    static FileSwap System();
};

} // namespace ztr
