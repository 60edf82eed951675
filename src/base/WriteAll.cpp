/*
 * Feeds a buffer to WriteFile in pieces until every byte is out, because one call takes at most a
 * 32-bit count.
 */
#include "base/WriteAll.h"

#include <algorithm>

namespace ztr {

bool WriteAll(HANDLE handle, const void* data, std::uint64_t length) {
    return WriteAllInPieces(handle, data, length, 0xFFFFFFFFu);
}

bool WriteAllInPieces(HANDLE handle, const void* data, std::uint64_t length, std::uint32_t piece) {
    if (piece == 0) piece = 0xFFFFFFFFu;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (length > 0) {
        const DWORD ask = static_cast<DWORD>(std::min<std::uint64_t>(length, piece));
        DWORD written = 0;
        if (!WriteFile(handle, bytes, ask, &written, nullptr)) return false;
        // WriteFile succeeded here and set no error, so one is set for the caller's GetLastError.
        if (written != ask) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        bytes += ask;
        length -= ask;
    }
    return true;
}

} // namespace ztr
