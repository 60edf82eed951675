#pragma once

#include "base/UniqueResource.h"

#include <windows.h>

namespace ztr {

struct KernelHandleTraits {
    using Handle = HANDLE;
    static Handle Empty() { return INVALID_HANDLE_VALUE; }
    // Null and INVALID_HANDLE_VALUE both mean "none".
    static bool IsValid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { CloseHandle(h); }
};

// Owns a kernel handle (file, process, event).
using UniqueHandle = UniqueResource<KernelHandleTraits>;

struct FindHandleTraits {
    using Handle = HANDLE;
    static Handle Empty() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Handle h) { return h != INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { FindClose(h); }
};

// Owns a directory search of FindFirstFileExW.
using UniqueFindHandle = UniqueResource<FindHandleTraits>;

} // namespace ztr
