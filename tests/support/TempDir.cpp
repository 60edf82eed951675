/*
 * Makes a uniquely named directory under the system's temporary folder and removes it with its
 * contents when the object goes, and reads, writes and generates byte vectors for test files.
 */
#include "TempDir.h"

#include <windows.h>

#include <fstream>
#include <random>
#include <system_error>

namespace ztr::test {

TempDir::TempDir() {
    wchar_t base[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, base);
    std::filesystem::path root = n ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate =
            root / (L"ztr-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(rd()));
        std::error_code ec;
        // False without an error when the name is taken, so another random name is tried. After
        // 100 failures path stays empty.
        if (std::filesystem::create_directory(candidate, ec)) {
            path = candidate;
            return;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // An empty path means nothing was created. The error_code overload keeps a failed removal,
    // such as a file still open, from throwing out of the destructor.
    if (!path.empty()) std::filesystem::remove_all(path, ec);
}

bool WriteFileBytes(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A file that cannot be opened reads as an empty vector, the same as an empty file.
std::vector<std::uint8_t> ReadFileBytes(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> RandomBytes(std::size_t count, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> out(count);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

} // namespace ztr::test
