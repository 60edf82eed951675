/*
 * Holds one file open read-only and serves byte ranges straight from disk. Open resolves the path,
 * opens the handle and captures size and identity in locals, and fills the members only once every
 * step has succeeded, so a failed Open leaves the object closed. Reads are clipped to the captured
 * size, so bytes appended later stay out of reach, and they share the handle's file pointer.
 */
#include "document/FileViewModel.h"

#include <algorithm>
#include <utility>

namespace ztr {

bool MakeAbsolutePath(const std::wstring& path, std::wstring& absolute) {
    if (path.empty()) return false;
    std::wstring buffer(260, L'\0');
    // On success the call returns the length without the terminator; when the buffer is too small
    // it returns the size needed with it. A 300-character result thus gives 301 for the first
    // buffer of 260, then 300 for the next one of 302. The loop also covers a result that grows
    // between two calls.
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
    // The previous file is dropped first, so it is gone even when this open fails.
    Close();
    std::wstring absolute;
    if (!MakeAbsolutePath(requested, absolute)) return false;

    UniqueHandle file(CreateFileW(absolute.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;

    LARGE_INTEGER fileSize{};
    FileIdentity id;
    // The size is read twice, and a file whose length changed in between is refused.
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
    // Clipped before allocating: with size 100, offset 90 and count 64 the buffer gets 10 bytes.
    // The second resize cuts it to what was really read.
    result.bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(count, size - offset)));
    result.bytes.resize(ReadInto(offset, result.bytes));
    return result;
}

std::size_t FileViewModel::ReadInto(std::uint64_t offset, std::span<std::uint8_t> out) const {
    if (!IsOpen() || out.empty() || offset >= size) return 0;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size - offset));
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(offset);
    // A seek and plain reads: Wine serves a read with an OVERLAPPED position through its server, at
    // many times the cost.
    if (!SetFilePointerEx(handle.Get(), position, nullptr, FILE_BEGIN)) return 0;
    std::size_t done = 0;
    while (done < n) {
        // ReadFile's count is 32-bit.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n - done, 0x80000000u));
        DWORD got = 0;
        if (!ReadFile(handle.Get(), out.data() + done, want, &got, nullptr)) break;
        done += got;
        // A short read means the file has shrunk since it was opened; going on could loop forever
        // on reads of 0 bytes.
        if (got < want) break;
    }
    return done;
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
