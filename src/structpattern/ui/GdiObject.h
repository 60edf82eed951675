/*
 * Scope-bound owners for GDI handles, memory DCs and the selection of an object into a DC. They
 * are meant to nest: GDI does not delete an object properly while it is selected into a DC, so a
 * SelectedObject has to end before the object it selected and before its DC. Declaring it after
 * both gives that order, because locals are destroyed in reverse.
 */
#pragma once
// Owns a GDI object or memory DC of the struct view and releases it with its owner.

#include <windows.h>

#include <utility>

namespace ztr {

template <typename Handle>
class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(Handle h) : handle(h) {}
    ~GdiObject() { Reset(); }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    // The source is left null, so its destructor deletes nothing and the handle keeps one owner.
    GdiObject(GdiObject&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
    GdiObject& operator=(GdiObject&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.handle, nullptr));
        return *this;
    }

    Handle Get() const { return handle; }
    explicit operator bool() const { return handle != nullptr; }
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

using GdiFont = GdiObject<HFONT>;
using GdiBrush = GdiObject<HBRUSH>;
using GdiPen = GdiObject<HPEN>;
using GdiBitmap = GdiObject<HBITMAP>;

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
