// Child of the crash-safety test: opens a file, edits it, signals the named event and saves.
// Usage: save_crash_child PATH SEED EVENT. Exit code 0 when saved, 2 when the save failed.
#include "SaveCrashEdits.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 4) return 3;
    const std::wstring path = argv[1];
    const auto seed = static_cast<std::uint32_t>(std::wcstoul(argv[2], nullptr, 10));
    ztr::UniqueHandle ready(OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]));
    LocalFree(argv);
    if (!ready) return 3;

    ztr::EditableDocument doc;
    if (!doc.Open(path)) return 3;
    ztr::test::DocumentCrashEdits edits{doc};
    ztr::test::ForEachCrashEdit(doc.Size(), seed, edits);
    if (!edits.ok) return 3;
    SetEvent(ready.Get());
    if (doc.Save()) return 0;
    std::fwprintf(stderr, L"save failed: %ls\n", doc.LastError().c_str());
    return 2;
}
