// Time from process start to the first painted frame of the main window, for a 1 KiB file and a
// 16 GiB sparse file. Zantor.exe is taken from this program's directory.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::wstring ProgramPath() {
    std::vector<wchar_t> buffer(32768);
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    return (std::filesystem::path(std::wstring(buffer.data(), length)).parent_path() / L"Zantor.exe").wstring();
}

bool MakeFile(const std::wstring& path, std::uint64_t size, bool fill) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    if (fill) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
        DWORD written = 0;
        ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
             written == bytes.size();
    } else {
        // Only the length is set: the file system keeps it sparse.
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(size);
        ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    }
    CloseHandle(file);
    return ok;
}

struct Found {
    DWORD processId;
    HWND window;
};

BOOL CALLBACK FindMain(HWND window, LPARAM param) {
    auto* found = reinterpret_cast<Found*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[64] = {};
    if (owner == found->processId && IsWindowVisible(window) && GetClassNameW(window, name, 64) &&
        std::wstring(name) == L"Zantor.MainWindow") {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

// Milliseconds until the window is shown, the hex view has no pending paint and the program waits
// for input; negative on failure.
double TimeToFirstFrame(const std::wstring& file) {
    std::wstring program = ProgramPath();
    std::wstring line = L"\"" + program + L"\" \"" + file + L"\"";
    std::vector<wchar_t> writable(line.begin(), line.end());
    writable.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(program.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
        return -1;
    }
    CloseHandle(info.hThread);
    double elapsed = -1;
    ULONGLONG deadline = GetTickCount64() + 60000;
    while (GetTickCount64() < deadline) {
        if (WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0) break;
        Found found{info.dwProcessId, nullptr};
        EnumWindows(&FindMain, reinterpret_cast<LPARAM>(&found));
        if (found.window != nullptr) {
            HWND view = FindWindowExW(found.window, nullptr, L"Zantor.HexView", nullptr);
            if (view != nullptr && IsWindowVisible(view) && !GetUpdateRect(view, nullptr, FALSE) &&
                WaitForInputIdle(info.hProcess, 0) == 0) {
                QueryPerformanceCounter(&now);
                elapsed = 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) /
                          static_cast<double>(frequency.QuadPart);
                PostMessageW(found.window, WM_CLOSE, 0, 0);
                break;
            }
        }
        Sleep(1);
    }
    if (WaitForSingleObject(info.hProcess, 15000) != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hProcess);
    return elapsed;
}

void Measure(const char* label, const std::wstring& file) {
    constexpr int kRuns = 5;
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        double ms = TimeToFirstFrame(file);
        if (ms < 0) {
            std::printf("%-28s failed (run %d)\n", label, i + 1);
            return;
        }
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("%-28s min %8.1f ms   median %8.1f ms   max %8.1f ms   (%d runs)\n", label, times.front(),
                times[times.size() / 2], times.back(), kRuns);
}

} // namespace

int main() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    std::filesystem::path dir = std::filesystem::path(temp) / L"zantor-startup-bench";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::wstring small = (dir / L"small-1KiB.bin").wstring();
    std::wstring huge = (dir / L"sparse-16GiB.bin").wstring();
    if (!MakeFile(small, 1024, true) || !MakeFile(huge, std::uint64_t{16} << 30, false)) {
        std::printf("cannot create the sample files in %ls\n", dir.c_str());
        return 1;
    }
    std::printf("Process start to first painted frame (Zantor.exe beside this program)\n");
    Measure("1 KiB file", small);
    Measure("16 GiB sparse file", huge);
    std::filesystem::remove_all(dir, ec);
    return 0;
}
