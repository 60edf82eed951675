/*
 * Ties the lifetime of GDI handles to C++ scopes, so early returns in painting code still release
 * what was created. None of the types can be copied, which keeps one deleter per handle.
 * Destruction order matters when they are combined: declare an object's owner before the
 * SelectedObject that uses it, so that the DC gets its previous object back before DeleteObject
 * runs.
 */
#pragma once
// Owners for GDI objects and memory DCs of the GDI-painted windows.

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
    UniqueGdiObject(UniqueGdiObject&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
    UniqueGdiObject& operator=(UniqueGdiObject&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.handle, nullptr));
        return *this;
    }

    Handle Get() const { return handle; }
    explicit operator bool() const { return handle != nullptr; }
    void Reset(Handle h = nullptr)
    {
        // The member is replaced before the old handle is deleted, and passing the handle already
        // held deletes nothing, so Reset(Get()) keeps it valid. With no argument the handle is
        // deleted and null remains.
        Handle old = std::exchange(handle, h);
        if (old != nullptr && old != h)
            DeleteObject(old);
    }

private:
    Handle handle = nullptr;
};

using UniqueFont = UniqueGdiObject<HFONT>;
using UniqueBrush = UniqueGdiObject<HBRUSH>;
using UniquePen = UniqueGdiObject<HPEN>;
using UniqueBitmap = UniqueGdiObject<HBITMAP>;

// A memory device context; DeleteDC rather than DeleteObject.
class MemoryDc {
public:
    explicit MemoryDc(HDC compatibleWith) : dc(CreateCompatibleDC(compatibleWith)) {}
    ~MemoryDc()
    {
        if (dc)
            DeleteDC(dc);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    HDC Get() const { return dc; }
    explicit operator bool() const { return dc != nullptr; }

private:
    HDC dc = nullptr;
};

// Restores the object a DC held before.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc(dc), previous(SelectObject(dc, object)) {}
    ~SelectedObject() { SelectObject(dc, previous); }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc;
    HGDIOBJ previous;
};

} // namespace ztr
