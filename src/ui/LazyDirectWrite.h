// DirectWrite, loaded with the first text that needs it rather than at process start.
#pragma once

#include <dwrite.h>

namespace ztr {

// DWriteCreateFactory; E_NOTIMPL when the library is missing.
HRESULT CreateDirectWriteFactory(DWRITE_FACTORY_TYPE type, REFIID iid, IUnknown** factory);

} // namespace ztr
