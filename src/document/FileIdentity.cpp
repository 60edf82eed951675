/*
 * Reduces what Windows reports about an open handle to the four values that a save compares before
 * and after writing.
 */
#include "document/FileIdentity.h"

namespace ztr {

FileIdentity IdentityFromInformation(const BY_HANDLE_FILE_INFORMATION& info) {
    FileIdentity id;
    id.volumeSerial = info.dwVolumeSerialNumber;
    // Widened before the shift, because shifting a 32-bit value by 32 is undefined: high 1, low 5
    // gives 4294967301.
    id.fileIndex = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    id.lastWriteTime =
        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
    return id;
}

bool QueryFileIdentity(HANDLE handle, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) return false;
    identity = IdentityFromInformation(info);
    return true;
}

} // namespace ztr
