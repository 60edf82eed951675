/*
 * Collects labelled times in a fixed array during start-up and writes them out in one go at the
 * end. The first use of the shared trace reads the environment variable and decides whether
 * anything is recorded; StartupMark then only fills slots, and StartupTraceFinish does the file
 * work, so that writing does not distort the times measured.
 */
#include "base/StartupTrace.h"

#include <windows.h>

#include <tlhelp32.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace ztr {
namespace {

struct Mark {
    const char* label;
    std::uint64_t time; // 100 ns ticks of the system clock, as the process's creation time
};

struct Trace {
    bool on = false;
    std::wstring path;
    std::array<Mark, 64> marks{};
    std::size_t count = 0;
};

std::uint64_t SystemTicks() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

Trace& TheTrace() {
    static Trace trace = [] {
        Trace t;
        wchar_t path[MAX_PATH] = {};
        // The length excludes the terminator on success. A value that does not fit returns the
        // size it needs, at least MAX_PATH, and so leaves the trace off, as an unset variable does
        // with 0.
        const DWORD length = GetEnvironmentVariableW(L"ZANTOR_STARTUP_TRACE", path, MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
            t.on = true;
            t.path.assign(path, length);
        }
        return t;
    }();
    return trace;
}

// The libraries loaded by then, in one line: what start-up made the loader bring in.
void WriteLibraries(FILE* out) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    MODULEENTRY32W module{};
    // Module32FirstW fails unless the size is set beforehand.
    module.dwSize = sizeof(module);
    std::fprintf(out, "libraries:");
    for (BOOL more = Module32FirstW(snapshot, &module); more; more = Module32NextW(snapshot, &module))
        std::fprintf(out, " %ls", module.szModule);
    std::fprintf(out, "\n");
    CloseHandle(snapshot);
}

} // namespace

void StartupMark(const char* label) {
    Trace& trace = TheTrace();
    // Once all 64 slots are used, further marks are dropped and the earlier ones kept.
    if (!trace.on || trace.count == trace.marks.size()) return;
    trace.marks[trace.count++] = Mark{label, SystemTicks()};
}

void StartupTraceFinish() {
    Trace& trace = TheTrace();
    if (!trace.on) return;
    // Cleared before anything can fail, so a second call writes nothing and later marks are
    // ignored.
    trace.on = false;
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return;
    const std::uint64_t start = (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    FILE* out = _wfopen(trace.path.c_str(), L"ab"); // plain line ends
    if (out == nullptr) return;
    for (std::size_t i = 0; i < trace.count; ++i) {
        // 10000 ticks make a millisecond: a difference of 1250000 prints as 125.0. The signed cast
        // shows a mark from before the start, after a clock change, as negative rather than huge.
        const double ms = static_cast<double>(static_cast<std::int64_t>(trace.marks[i].time - start)) / 10000.0;
        std::fprintf(out, "%8.1f ms  %s\n", ms, trace.marks[i].label);
    }
    WriteLibraries(out);
    std::fprintf(out, "\n");
    std::fclose(out);
}

} // namespace ztr
