/*
 * Forwards common-control calls to comctl32.dll through one table of function pointers, filled on
 * the first call to whichever wrapper comes first. Each wrapper tests its own pointer: the ones
 * returning bool report false when it is null, and CallNextSubclass goes to DefWindowProcW
 * instead.
 */
#include "ui/LazyComctl32.h"

#include "base/SystemLibrary.h"

namespace ztr {
namespace {

struct Comctl32Functions {
    decltype(InitCommonControlsEx)* initCommonControlsEx = nullptr;
    decltype(SetWindowSubclass)* setWindowSubclass = nullptr;
    decltype(RemoveWindowSubclass)* removeWindowSubclass = nullptr;
    decltype(DefSubclassProc)* defSubclassProc = nullptr;
};

// The static is initialised once, even when threads arrive together. A lookup that found nothing
// is kept as well and is not tried again.
const Comctl32Functions& Comctl32() {
    static const Comctl32Functions functions = [] {
        // Kept until the process ends: windows of its classes and subclass procedures live until then.
        static const SystemLibrary* const library = new SystemLibrary(L"comctl32.dll");
        Comctl32Functions f;
        f.initCommonControlsEx = library->Find<decltype(InitCommonControlsEx)>("InitCommonControlsEx");
        f.setWindowSubclass = library->Find<decltype(SetWindowSubclass)>("SetWindowSubclass");
        f.removeWindowSubclass = library->Find<decltype(RemoveWindowSubclass)>("RemoveWindowSubclass");
        f.defSubclassProc = library->Find<decltype(DefSubclassProc)>("DefSubclassProc");
        return f;
    }();
    return functions;
}

} // namespace

bool InitCommonControlClasses(DWORD classes) {
    INITCOMMONCONTROLSEX controls{};
    // The library tells the structure's version by this size and refuses the call when it is
    // wrong.
    controls.dwSize = sizeof(controls);
    controls.dwICC = classes;
    const auto init = Comctl32().initCommonControlsEx;
    return init != nullptr && init(&controls);
}

bool AddSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data) {
    const auto set = Comctl32().setWindowSubclass;
    return set != nullptr && set(window, procedure, id, data);
}

// Procedure and id together identify a subclass, so both must match what AddSubclass was given.
bool RemoveSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id) {
    const auto remove = Comctl32().removeWindowSubclass;
    return remove != nullptr && remove(window, procedure, id);
}

LRESULT CallNextSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only a subclass procedure calls it, so the library is there.
    const auto next = Comctl32().defSubclassProc;
    return next != nullptr ? next(window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

} // namespace ztr
