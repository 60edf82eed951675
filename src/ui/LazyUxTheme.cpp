#include "ui/LazyUxTheme.h"

#include "base/SystemLibrary.h"

#include <uxtheme.h>

namespace ztr {

HRESULT SetControlTheme(HWND control, const wchar_t* subAppName, const wchar_t* subIdList) {
    static decltype(SetWindowTheme)* const setTheme = [] {
        // Kept until the process ends: themed controls refer to it until then.
        static const SystemLibrary* const library = new SystemLibrary(L"uxtheme.dll");
        return library->Find<decltype(SetWindowTheme)>("SetWindowTheme");
    }();
    return setTheme != nullptr ? setTheme(control, subAppName, subIdList) : E_NOTIMPL;
}

} // namespace ztr
