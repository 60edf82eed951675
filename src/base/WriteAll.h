#pragma once

#include <windows.h>

#include <cstdint>

namespace ztr {

// Writes all `length` bytes at the handle's position. A short write fails with ERROR_WRITE_FAULT.
bool WriteAll(HANDLE handle, const void* data, std::uint64_t length);
// The same in writes of at most `piece` bytes each (0: no limit).
bool WriteAllInPieces(HANDLE handle, const void* data, std::uint64_t length, std::uint32_t piece);

} // namespace ztr
