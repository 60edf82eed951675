#pragma once
// Small helpers shared by the benchmarks: a monotonic clock, scratch files in the temp folder and the windows
// of the programs they start.

#include "base/UniqueHandle.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace ztr::bench {

struct ProcessWindowSearch {
    DWORD processId;
    const wchar_t* className;
    bool visibleOnly;
    HWND window;
};

inline BOOL CALLBACK ProcessWindowStep(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<ProcessWindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[64] = {};
    if (owner == search->processId && (!search->visibleOnly || IsWindowVisible(window)) &&
        GetClassNameW(window, name, 64) && std::wstring(name) == search->className) {
        search->window = window;
        return FALSE;
    }
    return TRUE;
}

// The top-level window of that class of another process; null while it has none (visible, when asked).
inline HWND FindProcessWindow(DWORD processId, const wchar_t* className, bool visibleOnly = false) {
    ProcessWindowSearch search{processId, className, visibleOnly, nullptr};
    EnumWindows(&ProcessWindowStep, reinterpret_cast<LPARAM>(&search));
    return search.window;
}

inline double Now() {
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// In the folder named by ZTR_BENCH_DIR (for example "Z:\\tmp" under Wine), else the temp folder.
inline std::wstring TempPath(const wchar_t* name) {
    wchar_t dir[MAX_PATH + 1];
    const DWORD n = GetEnvironmentVariableW(L"ZTR_BENCH_DIR", dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        GetTempPathW(MAX_PATH + 1, dir);
        return std::wstring(dir) + name;
    }
    std::wstring folder(dir);
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    return folder + name;
}

// The fastest and the median of `rounds` timings of `run` (seconds).
struct Timing {
    double min = 0;
    double median = 0;
};
template <class Run>
Timing Rounds(int rounds, Run run) {
    std::vector<double> t;
    for (int i = 0; i < rounds; ++i) t.push_back(run());
    std::sort(t.begin(), t.end());
    return Timing{t.front(), t[t.size() / 2]};
}

// A file of `size` bytes: one random 1 MiB block repeated, its first byte numbering the block.
inline bool CreateRandomFile(const std::wstring& path, std::uint64_t size) {
    UniqueHandle h(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!h) return false;
    std::vector<std::uint8_t> block(1 << 20);
    std::mt19937 rng(42);
    for (auto& b : block) b = static_cast<std::uint8_t>(rng());
    for (std::uint64_t done = 0; done < size; done += block.size()) {
        block[0] = static_cast<std::uint8_t>(done >> 20);
        const DWORD chunk = static_cast<DWORD>(size - done < block.size() ? size - done : block.size());
        DWORD written = 0;
        if (!WriteFile(h.Get(), block.data(), chunk, &written, nullptr) || written != chunk) return false;
    }
    return true;
}

// One of Wine's own kernel32 functions (its path conversions); null on Windows.
template <typename Function>
Function WineFunction(const char* name) {
    // By way of a data pointer: GCC reads that as the deliberate change of function type it is.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

// A host command on the file, timed by a shell that Wine starts as a Unix program. Wine gives no waitable
// handle for it, so the shell writes its time (ns) into a file that appears when it is done. Negative when
// that fails. `command` gets the file's Unix path appended.
inline double TimeHostCommand(const std::wstring& windowsPath, const std::wstring& command) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    const auto toUnix = WineFunction<UnixName>("wine_get_unix_file_name");
    if (toUnix == nullptr) return -1;
    char* unixPath = toUnix(windowsPath.c_str());
    if (unixPath == nullptr) return -1;
    std::wstring file;
    for (const char* p = unixPath; *p != 0; ++p) file.push_back(static_cast<wchar_t>(*p));
    HeapFree(GetProcessHeap(), 0, unixPath);
    const std::wstring timing = windowsPath + L".ns";
    DeleteFileW(timing.c_str());
    std::wstring shell = L"/bin/sh -c \"s=$(date +%s%N); " + command + L" '" + file +
                         L"' >/dev/null; e=$(date +%s%N); echo $((e-s)) > '" + file + L".tmp'; mv '" + file +
                         L".tmp' '" + file + L".ns'\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"/bin/sh", shell.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    if (process.hThread != nullptr) CloseHandle(process.hThread);
    if (process.hProcess != nullptr) CloseHandle(process.hProcess);
    for (int waited = 0; waited < 600000; waited += 20) {
        Sleep(20);
        UniqueHandle h(
            CreateFileW(timing.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!h) continue;
        char text[64] = {};
        DWORD got = 0;
        ReadFile(h.Get(), text, sizeof(text) - 1, &got, nullptr);
        h.Reset();
        DeleteFileW(timing.c_str());
        return std::strtod(text, nullptr) / 1e9;
    }
    return -1;
}

} // namespace ztr::bench
