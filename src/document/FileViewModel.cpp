#include "document/FileViewModel.h"

#include <algorithm>
#include <utility>

namespace ztr {

bool MakeAbsolutePath(const std::wstring& path, std::wstring& absolute) {
    if (path.empty()) return false;
    std::wstring buffer(260, L'\0');
    for (;;) {
        const DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (n == 0) return false;
        if (n < buffer.size()) {
            buffer.resize(n);
            absolute = std::move(buffer);
            return true;
        }
        buffer.assign(n + 1, L'\0');
    }
}

void FileViewModel::Close() {
    handle.Reset();
    size = 0;
    identity = FileIdentity{};
    path.clear();
}

bool FileViewModel::Open(const std::wstring& requested) {
    Close();
    std::wstring absolute;
    if (!MakeAbsolutePath(requested, absolute)) return false;

    UniqueHandle file(CreateFileW(absolute.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;

    LARGE_INTEGER fileSize{};
    FileIdentity id;
    if (!GetFileSizeEx(file.Get(), &fileSize) || !QueryFileIdentity(file.Get(), id) ||
        id.size != static_cast<std::uint64_t>(fileSize.QuadPart)) {
        return false;
    }
    handle = std::move(file);
    size = static_cast<std::uint64_t>(fileSize.QuadPart);
    identity = id;
    path = std::move(absolute);
    return true;
}

bool FileViewModel::IsOpen() const { return handle.IsValid(); }

std::uint64_t FileViewModel::Size() const { return IsOpen() ? size : 0; }

std::wstring FileViewModel::Path() const { return path; }

ByteBlock FileViewModel::Read(std::uint64_t offset, std::uint64_t count) const {
    ByteBlock result;
    result.offset = offset;
    if (!IsOpen() || count == 0 || offset >= size) return result;

    // One ReadFile per call: its count is 32-bit, and no caller asks for anywhere near 4 GiB.
    const std::uint64_t n = std::min<std::uint64_t>({count, size - offset, 0xFFFFFFFFull});
    result.bytes.resize(static_cast<std::size_t>(n));
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(offset);
    DWORD got = 0;
    if (!SetFilePointerEx(handle.Get(), position, nullptr, FILE_BEGIN) ||
        !ReadFile(handle.Get(), result.bytes.data(), static_cast<DWORD>(n), &got, nullptr)) {
        result.bytes.clear();
        return result;
    }
    result.bytes.resize(got);
    return result;
}

bool FileViewModel::MatchesIdentity(HANDLE other) const {
    FileIdentity id;
    return QueryFileIdentity(other, id) && id == identity;
}

void FileViewModel::Swap(FileViewModel& other) noexcept {
    handle.Swap(other.handle);
    std::swap(size, other.size);
    std::swap(identity, other.identity);
    std::swap(path, other.path);
}

} // namespace ztr
