#pragma once

#include <windows.h>

#include <cstdint>

namespace ztr {

// How the program notices that another program changed a file: equal when all four fields are equal.
struct FileIdentity {
    std::uint32_t volumeSerial = 0;
    std::uint64_t fileIndex = 0;
    std::uint64_t size = 0;
    std::uint64_t lastWriteTime = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

FileIdentity IdentityFromInformation(const BY_HANDLE_FILE_INFORMATION& info);

// False when GetFileInformationByHandle fails.
bool QueryFileIdentity(HANDLE handle, FileIdentity& identity);

} // namespace ztr
