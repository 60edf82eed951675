#include "ui/CommonDialogs.h"

#include <mutex>

namespace ztr {
namespace {

struct Library {
    HMODULE module = nullptr;
    decltype(&GetOpenFileNameW) open = nullptr;
    decltype(&GetSaveFileNameW) save = nullptr;
    decltype(&ChooseColorW) color = nullptr;
    ~Library() {
        if (module != nullptr) FreeLibrary(module);
    }
};

Library& TheLibrary() {
    static Library library;
    return library;
}

bool loaded = false;

template <class F>
F Entry(const char* name) {
    // The cast through void* is how a procedure address is given its type.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(TheLibrary().module, name)));
}

const Library& Loaded() {
    static std::once_flag once;
    std::call_once(once, [] {
        Library& library = TheLibrary();
        library.module = LoadLibraryW(L"comdlg32.dll");
        if (library.module == nullptr) return;
        loaded = true;
        library.open = Entry<decltype(&GetOpenFileNameW)>("GetOpenFileNameW");
        library.save = Entry<decltype(&GetSaveFileNameW)>("GetSaveFileNameW");
        library.color = Entry<decltype(&ChooseColorW)>("ChooseColorW");
    });
    return TheLibrary();
}

} // namespace

BOOL ShowOpenFileDialog(OPENFILENAMEW& dialog) {
    const Library& library = Loaded();
    return library.open != nullptr && library.open(&dialog);
}

BOOL ShowSaveFileDialog(OPENFILENAMEW& dialog) {
    const Library& library = Loaded();
    return library.save != nullptr && library.save(&dialog);
}

BOOL ShowColorDialog(CHOOSECOLORW& dialog) {
    const Library& library = Loaded();
    return library.color != nullptr && library.color(&dialog);
}

bool CommonDialogsLoaded() { return loaded; }

} // namespace ztr
