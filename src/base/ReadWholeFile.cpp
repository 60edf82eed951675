/*
 * Reads a file into a string, using the reported size only as a first guess and the limit as the
 * real bound.
 */
#include "base/ReadWholeFile.h"

#include "base/UniqueHandle.h"

#include <algorithm>

namespace ztr {

ReadWholeFileResult ReadWholeFile(const std::wstring& path, std::uint64_t limit, std::string& bytes) {
    bytes.clear();
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0) return ReadWholeFileResult::OpenFailed;
    if (static_cast<std::uint64_t>(size.QuadPart) > limit) return ReadWholeFileResult::TooLarge;
    // The spare byte lets an unchanged file end without growing the buffer: 10 bytes get 11, the
    // first read fills 10, the second returns 0.
    bytes.resize(static_cast<std::size_t>(size.QuadPart) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            // The buffer is full here, so a size above the limit means that many bytes were really
            // read.
            if (bytes.size() > limit) {
                bytes.resize(used);
                return ReadWholeFileResult::TooLarge;
            }
            bytes.resize(bytes.size() + 65536);
        }
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - used, 1u << 20));
        if (!ReadFile(file.Get(), bytes.data() + used, want, &got, nullptr)) {
            bytes.resize(used);
            return ReadWholeFileResult::ReadFailed;
        }
        if (got == 0) break;
        used += got;
    }
    bytes.resize(used);
    // A file that grew can end inside the last enlargement, past the limit, without filling the
    // buffer.
    return used > limit ? ReadWholeFileResult::TooLarge : ReadWholeFileResult::Ok;
}

} // namespace ztr
