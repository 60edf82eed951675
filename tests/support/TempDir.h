#pragma once
// A private scratch directory for one test, removed with everything in it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ztr::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path; }
    std::wstring File(const std::wstring& name) const { return (path / name).wstring(); }

private:
    std::filesystem::path path;
};

bool WriteFileBytes(const std::wstring& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadFileBytes(const std::wstring& path);
std::vector<std::uint8_t> RandomBytes(std::size_t count, std::uint32_t seed);

} // namespace ztr::test
