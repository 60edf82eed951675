/*
 * Creates, recognizes and removes the temporary files that saves write before their final rename.
 * CreateTempFile tries generated names until one is new and marks the file for deletion; the saver
 * calls Keep to clear that mark before putting the file in place. Files left behind are matched by
 * IsTempFileName and deleted by RemoveStaleTempFile, so the name's form must stay the same in the
 * maker and the matcher.
 */
#include "base/TempFile.h"

#include "base/FileRename.h"

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace ztr {

namespace {

// Attempts run from 0 to 63, 00 to 3F in the name, and so fit its two hex digits.
constexpr unsigned kAttempts = 64;

// Writes exactly `digits` digits, highest first, with leading zeros; higher bits are dropped. 0x1A
// with 2 digits takes shift 4 for "1", then shift 0 for "A".
void AppendHex(std::wstring& out, std::uint64_t value, int digits) {
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

std::uint64_t MonotonicNanoseconds() {
    LARGE_INTEGER counter{}, frequency{};
    if (!QueryPerformanceCounter(&counter) || !QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0)
        return 0;
    const auto c = static_cast<std::uint64_t>(counter.QuadPart);
    const auto f = static_cast<std::uint64_t>(frequency.QuadPart);
    // Whole seconds and the remainder are scaled apart, because c * 1000000000 would overflow 64
    // bits after about half an hour at 10 MHz. With c = 25000000 and f = 10000000 this gives
    // 2000000000 + 500000000.
    return c / f * 1'000'000'000ull + c % f * 1'000'000'000ull / f;
}

std::uint64_t RandomValue() {
    try {
        std::random_device device;
        const std::uint64_t high = static_cast<std::uint32_t>(device());
        const std::uint64_t low = static_cast<std::uint32_t>(device());
        return (high << 32) ^ low;
    } catch (...) {
        // std::random_device may throw; the name then still varies by time, process and attempt.
        return GetTickCount64();
    }
}

bool IsUpperHex(std::wstring_view text) {
    for (const wchar_t c : text)
        if (!((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'))) return false;
    return true;
}

// Reads up to `count` bytes from the start of the file.
bool ReadStart(HANDLE file, std::size_t count, std::string& bytes) {
    bytes.assign(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        DWORD read = 0;
        if (!ReadFile(file, bytes.data() + got, static_cast<DWORD>(count - got), &read, nullptr)) return false;
        if (read == 0) break;
        got += read;
    }
    bytes.resize(got);
    return true;
}

} // namespace

bool IsTempFileName(std::wstring_view name, std::wstring_view prefix) {
    // 16 digits, the dash, 2 digits and ".tmp" make 23 characters. The exact length test keeps the
    // fixed offsets below within the name.
    constexpr std::size_t kTail = 16 + 1 + 2 + 4;
    if (name.size() != prefix.size() + kTail) return false;
    if (CompareStringOrdinal(name.data(), static_cast<int>(prefix.size()), prefix.data(),
                             static_cast<int>(prefix.size()), TRUE) != CSTR_EQUAL)
        return false;
    const std::wstring_view tail = name.substr(prefix.size());
    return IsUpperHex(tail.substr(0, 16)) && tail[16] == L'-' && IsUpperHex(tail.substr(17, 2)) &&
           tail.substr(19) == L".tmp";
}

bool RemoveStaleTempFile(const std::wstring& path, std::string_view requiredStart) {
    // No sharing: the open fails while any other handle to the file exists, in any process.
    const DWORD access = DELETE | (requiredStart.empty() ? 0 : GENERIC_READ);
    // The reparse point flag opens a link itself, so the mark below falls on the link and not on
    // its target.
    UniqueHandle file(
        CreateFileW(path.c_str(), access, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return false;
    if (!requiredStart.empty()) {
        std::string start;
        // A file shorter than `requiredStart` reads without error but yields fewer bytes, so the
        // comparison rejects it.
        if (!ReadStart(file.Get(), requiredStart.size(), start) || start != requiredStart) return false;
    }
    // The file goes when `file` closes on return.
    return MarkForDeletion(file.Get(), true);
}

std::wstring MakeTempFileName(unsigned attempt, std::wstring_view prefix) {
    const std::uint64_t value =
        (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32) ^ attempt ^ MonotonicNanoseconds() ^ RandomValue();
    std::wstring name(prefix);
    AppendHex(name, value, 16);
    name += L'-';
    AppendHex(name, attempt, 2);
    name += L".tmp";
    return name;
}

bool TempFile::Keep() {
    // Without a mark there is nothing to clear and this succeeds. If clearing fails,
    // `deleteOnClose` stays true, as the file will still vanish on close.
    if (deleteOnClose && !MarkForDeletion(handle.Get(), false)) return false;
    deleteOnClose = false;
    return true;
}

TempFile CreateTempFile(const std::wstring& destination, std::wstring_view prefix) {
    TempFile temp;
    std::filesystem::path directory = std::filesystem::path(destination).parent_path();
    if (directory.empty()) {
        std::error_code ec;
        directory = std::filesystem::current_path(ec);
        if (ec || directory.empty()) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return temp;
        }
    }
    for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
        const std::wstring candidate = (directory / MakeTempFileName(attempt, prefix)).wstring();
        // CREATE_NEW fails on an existing name, so another file is never opened or truncated;
        // share mode 0 keeps other opens out while the handle lives.
        UniqueHandle file(CreateFileW(candidate.c_str(), GENERIC_WRITE | DELETE | WRITE_DAC, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        // A folder that lets us create files but not delete them or set their access lists still
        // takes a plain one.
        if (!file && GetLastError() == ERROR_ACCESS_DENIED) {
            file.Reset(
                CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        }
        if (file) {
            temp.path = candidate;
            temp.handle = std::move(file);
            temp.ok = true;
            // A failed mark does not fail the creation: `ok` stays true, but the file then
            // outlives its handle and the caller has to remove it if the save is abandoned.
            temp.deleteOnClose = MarkForDeletion(temp.handle.Get(), true);
            return temp;
        }
        const DWORD error = GetLastError();
        // Only a taken name is worth another attempt; other errors would come back with the next
        // name too.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return temp;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return temp;
}

} // namespace ztr
