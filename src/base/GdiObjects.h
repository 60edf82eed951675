#pragma once
// Owners for GDI objects and memory DCs of the GDI-painted windows.

#include "base/UniqueResource.h"

#include <windows.h>

#include <utility>

namespace ztr {

inline void DeleteGdiObject(HGDIOBJ object) { DeleteObject(object); }

template <class Handle>
using UniqueGdiObject = UniqueResource<NullEmptyTraits<Handle, &DeleteGdiObject>>;

using UniqueFont = UniqueGdiObject<HFONT>;
using UniqueBrush = UniqueGdiObject<HBRUSH>;
using UniquePen = UniqueGdiObject<HPEN>;
using UniqueBitmap = UniqueGdiObject<HBITMAP>;

inline void DeleteMemoryDc(HDC dc) { DeleteDC(dc); }

// A memory device context (DeleteDC rather than DeleteObject): UniqueMemoryDc(CreateCompatibleDC(...)).
using UniqueMemoryDc = UniqueResource<NullEmptyTraits<HDC, &DeleteMemoryDc>>;

// Restores the object a DC held before.
class ScopedSelection {
public:
    ScopedSelection(HDC dc, HGDIOBJ object) : dc(dc), previous(SelectObject(dc, object)) {}
    ~ScopedSelection() { SelectObject(dc, previous); }
    ScopedSelection(const ScopedSelection&) = delete;
    ScopedSelection& operator=(const ScopedSelection&) = delete;

private:
    HDC dc;
    HGDIOBJ previous;
};

} // namespace ztr
