#include "base/TempFile.h"

#include "base/FileRename.h"

#include <cstdint>
#include <filesystem>
#include <random>
#include <system_error>

namespace ztr {

namespace {

constexpr unsigned kAttempts = 64;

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
    return c / f * 1'000'000'000ull + c % f * 1'000'000'000ull / f;
}

std::uint64_t RandomValue() {
    try {
        std::random_device device;
        const std::uint64_t high = static_cast<std::uint32_t>(device());
        const std::uint64_t low = static_cast<std::uint32_t>(device());
        return (high << 32) ^ low;
    } catch (...) {
        return GetTickCount64();
    }
}

} // namespace

std::wstring MakeTempFileName(unsigned attempt) {
    const std::uint64_t value =
        (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32) ^ attempt ^ MonotonicNanoseconds() ^ RandomValue();
    std::wstring name = L"Zantor-";
    AppendHex(name, value, 16);
    name += L'-';
    AppendHex(name, attempt, 2);
    name += L".tmp";
    return name;
}

bool TempFile::Keep() {
    if (deleteOnClose && !MarkForDeletion(handle.Get(), false)) return false;
    deleteOnClose = false;
    return true;
}

TempFile CreateTempFile(const std::wstring& destination) {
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
        const std::wstring candidate = (directory / MakeTempFileName(attempt)).wstring();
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
            temp.deleteOnClose = MarkForDeletion(temp.handle.Get(), true);
            return temp;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return temp;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return temp;
}

} // namespace ztr
