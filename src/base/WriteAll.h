#pragma once

#include <windows.h>

#include <cstdint>

namespace ztr {

// Writes all `length` bytes at the handle's position. A short write fails with ERROR_WRITE_FAULT.
bool WriteAll(HANDLE handle, const void* data, std::uint64_t length);

} // namespace ztr
