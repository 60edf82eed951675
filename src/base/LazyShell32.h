// The few shell32.dll functions the program calls, loaded on first use: the shell brings half a dozen more
// libraries with it, which start-up does not need.
#pragma once

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

namespace ztr {

struct Shell32Functions {
    decltype(DragQueryFileW)* dragQueryFile = nullptr;
    decltype(DragFinish)* dragFinish = nullptr;
    decltype(ShellExecuteW)* shellExecute = nullptr;
    decltype(SHGetKnownFolderPath)* getKnownFolderPath = nullptr;
};

// Loaded once, from any thread; a function is null when the library lacks it.
const Shell32Functions& Shell32();

// CoTaskMemFree of ole32.dll, for what the shell hands out; loaded with the first call.
void FreeTaskMemory(void* memory);

} // namespace ztr
