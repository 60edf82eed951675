/*
 * Ties one GDI handle to a scope, with null meaning that nothing is owned. Ownership moves but is
 * not copied, so two wrappers do not delete the same object.
 */
#pragma once
// Owns a GDI object (font, brush, pen, bitmap) and deletes it when replaced or destroyed.

#include <windows.h>

#include <utility>

namespace ztr {

template <typename Handle>
class UniqueGdiObject {
public:
    UniqueGdiObject() = default;
    explicit UniqueGdiObject(Handle h) : handle(h) {}
    ~UniqueGdiObject() { Reset(); }
    UniqueGdiObject(const UniqueGdiObject&) = delete;
    UniqueGdiObject& operator=(const UniqueGdiObject&) = delete;
    UniqueGdiObject(UniqueGdiObject&& other) noexcept : handle(other.Release()) {}
    UniqueGdiObject& operator=(UniqueGdiObject&& other) noexcept
    {
        // Without this test a self-move would release the handle and then store it back through
        // Reset.
        if (this != &other)
            Reset(other.Release());
        return *this;
    }

    Handle Get() const { return handle; }
    explicit operator bool() const { return handle != nullptr; }
    Handle Release() { return std::exchange(handle, nullptr); }
    void Reset(Handle h = nullptr)
    {
        Handle old = std::exchange(handle, h);
        // Resetting to the handle already held must not delete it, since it stays in use.
        if (old != nullptr && old != h)
            DeleteObject(old);
    }

private:
    Handle handle = nullptr;
};

using UniqueFont = UniqueGdiObject<HFONT>;
using UniqueBrush = UniqueGdiObject<HBRUSH>;

} // namespace ztr
