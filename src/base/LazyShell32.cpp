/*
 * Looks up shell functions on first use and keeps the pointers for the rest of the process.
 * FreeTaskMemory does the same for ole32.dll, separately, so fetching the shell table does not
 * load that library through this code.
 */
#include "base/LazyShell32.h"

#include "base/SystemLibrary.h"

namespace ztr {

// Kept until the process ends: what they hand out may be in use until then.
const Shell32Functions& Shell32() {
    static const Shell32Functions functions = [] {
        static const SystemLibrary* const library = new SystemLibrary(L"shell32.dll");
        Shell32Functions f;
        f.dragQueryFile = library->Find<decltype(DragQueryFileW)>("DragQueryFileW");
        f.dragFinish = library->Find<decltype(DragFinish)>("DragFinish");
        f.shellExecute = library->Find<decltype(ShellExecuteW)>("ShellExecuteW");
        f.getKnownFolderPath = library->Find<decltype(SHGetKnownFolderPath)>("SHGetKnownFolderPath");
        return f;
    }();
    return functions;
}

void FreeTaskMemory(void* memory) {
    static decltype(CoTaskMemFree)* const free = [] {
        static const SystemLibrary* const library = new SystemLibrary(L"ole32.dll");
        return library->Find<decltype(CoTaskMemFree)>("CoTaskMemFree");
    }();
    // Without the test of `free`, a missing ole32.dll would mean a call through null.
    if (memory != nullptr && free != nullptr) free(memory);
}

} // namespace ztr
