// Owning wrappers for the USER handles the shell keeps: menus, accelerator tables, top-level windows.
#pragma once

#include <windows.h>

#include <utility>

namespace ztr {

template <typename Handle, BOOL(WINAPI* Destroy)(Handle)>
class UniqueUserHandle {
public:
    UniqueUserHandle() = default;
    explicit UniqueUserHandle(Handle h) : handle(h) {}
    ~UniqueUserHandle() { Reset(); }
    UniqueUserHandle(const UniqueUserHandle&) = delete;
    UniqueUserHandle& operator=(const UniqueUserHandle&) = delete;
    UniqueUserHandle(UniqueUserHandle&& other) noexcept : handle(other.Release()) {}
    UniqueUserHandle& operator=(UniqueUserHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    Handle Get() const { return handle; }
    explicit operator bool() const { return handle != nullptr; }
    Handle Release() { return std::exchange(handle, nullptr); }
    void Reset(Handle h = nullptr) {
        Handle old = std::exchange(handle, h);
        if (old != nullptr && old != h) Destroy(old);
    }

private:
    Handle handle = nullptr;
};

using UniqueMenu = UniqueUserHandle<HMENU, &DestroyMenu>;
using UniqueAccelerator = UniqueUserHandle<HACCEL, &DestroyAcceleratorTable>;
using UniqueWindow = UniqueUserHandle<HWND, &DestroyWindow>;

} // namespace ztr
