#include "ui/LazyDirectWrite.h"

#include "base/SystemLibrary.h"

namespace ztr {

HRESULT CreateDirectWriteFactory(DWRITE_FACTORY_TYPE type, REFIID iid, IUnknown** factory) {
    static decltype(DWriteCreateFactory)* const create = [] {
        // Kept until the process ends: its objects may be released as late as that.
        static const SystemLibrary* const library = new SystemLibrary(L"dwrite.dll");
        return library->Find<decltype(DWriteCreateFactory)>("DWriteCreateFactory");
    }();
    if (factory != nullptr) *factory = nullptr;
    return create != nullptr ? create(type, iid, factory) : E_NOTIMPL;
}

} // namespace ztr
