/*
 * Loads the DLL; a failed load leaves `module` null, which Find checks.
 */
#include "base/SystemLibrary.h"

namespace ztr {

SystemLibrary::SystemLibrary(const wchar_t* fileName)
    : module(LoadLibraryExW(fileName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {}

} // namespace ztr
