#include "ui/TextStackWarmUp.h"

#include "base/ComPtr.h"
#include "ui/FontFallback.h"

#include <dwrite.h>

#include <utility>

namespace ztr {

void TextStackWarmUp::Start(std::wstring family) {
    if (worker.joinable()) return;
    worker = std::jthread([face = std::move(family)] {
        // The shared factory is the one every window of the process gets, with the collection it caches.
        ComPtr<IDWriteFactory> factory;
        if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                       reinterpret_cast<IUnknown**>(factory.Put()))) ||
            !factory)
            return;
        ComPtr<IDWriteTextFormat> format;
        if (!face.empty())
            factory->CreateTextFormat(face.c_str(), nullptr, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STYLE_NORMAL,
                                      DWRITE_FONT_STRETCH_NORMAL, 12.0f, L"", format.Put());
        SharedFontFallback(factory.Get());
    });
}

} // namespace ztr
