// A system DLL loaded when a function of it is first needed rather than at process start, so that start-up
// does not pay for libraries its first frame does not use. Each DLL has one place that loads it and names its
// functions with their types (the Lazy*.h headers).
#pragma once

#include "base/UniqueResource.h"

#include <windows.h>

namespace ztr {

using UniqueModule = UniqueResource<NullEmptyTraits<HMODULE, &FreeLibrary>>;

class SystemLibrary {
public:
    // fileName without a folder. The activation context comes first (the manifest's common controls), then
    // the system folder alone: a DLL of that name beside the program is never taken.
    explicit SystemLibrary(const wchar_t* fileName);

    bool Loaded() const { return module.IsValid(); }

    // F is the function's type, e.g. decltype(DragFinish); null when the library or the function is missing.
    template <class F>
    F* Find(const char* name) const {
        if (!module) return nullptr;
        // The cast through void* is how a procedure address is given its type.
        return reinterpret_cast<F*>(reinterpret_cast<void*>(GetProcAddress(module.Get(), name)));
    }

private:
    UniqueModule module;
};

} // namespace ztr
