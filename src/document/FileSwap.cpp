/*
 * Binds the swap steps to the real Windows calls; a save tries the rename first and falls back to
 * the others by path.
 */
#include "document/FileSwap.h"

#include "base/FileRename.h"

namespace ztr {

FileSwap FileSwap::System() {
    FileSwap swap;
    swap.rename = [](HANDLE file, const std::wstring& to, bool replaceExisting) {
        return RenameOpenFile(file, to, replaceExisting);
    };
    swap.replace = [](const std::wstring& replaced, const std::wstring& replacement) {
        return ReplaceFileW(replaced.c_str(), replacement.c_str(), nullptr, REPLACEFILE_WRITE_THROUGH, nullptr,
                            nullptr) != FALSE;
    };
    swap.move = [](const std::wstring& from, const std::wstring& to, DWORD flags) {
        // Unless flags holds MOVEFILE_REPLACE_EXISTING, this fails when the destination exists, so
        // a newly appeared file survives.
        return MoveFileExW(from.c_str(), to.c_str(), flags) != FALSE;
    };
    return swap;
}

} // namespace ztr
