#include "ProcessDriver.h"

#include <filesystem>
#include <fstream>
#include <unordered_set>
#include <utility>

namespace ztr::test {

std::wstring ProgramPath() {
    std::vector<wchar_t> buffer(32768);
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    std::filesystem::path self(std::wstring(buffer.data(), length));
    return (self.parent_path() / L"Zantor.exe").wstring();
}

bool ProgramProcess::Start(const std::wstring& arguments) {
    std::wstring program = ProgramPath();
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    writable.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
        return false;
    }
    CloseHandle(info.hThread);
    process.Reset(info.hProcess);
    processId = info.dwProcessId;
    return true;
}

namespace {

struct FindState {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindMainWindow(HWND window, LPARAM param) {
    auto* state = reinterpret_cast<FindState*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != state->processId || !IsWindowVisible(window)) return TRUE;
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring(name) != L"Zantor.MainWindow") return TRUE;
    state->found = window;
    return FALSE;
}

} // namespace

HWND ProgramProcess::WaitForMainWindow(DWORD timeoutMs) const {
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (GetTickCount64() < deadline) {
        FindState state{processId, nullptr};
        EnumWindows(&FindMainWindow, reinterpret_cast<LPARAM>(&state));
        if (state.found != nullptr) return state.found;
        if (WaitForSingleObject(process.Get(), 50) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
}

bool ProgramProcess::WaitForExit(DWORD timeoutMs, DWORD& exitCode) const {
    if (WaitForSingleObject(process.Get(), timeoutMs) != WAIT_OBJECT_0) return false;
    return GetExitCodeProcess(process.Get(), &exitCode) != FALSE;
}

namespace {

BOOL CALLBACK FindDialog(HWND window, LPARAM param) {
    auto* state = reinterpret_cast<std::pair<DWORD, HWND>*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (pid == state->first && IsWindowVisible(window) && std::wstring(className) == L"#32770") {
        state->second = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

HWND ProgramProcess::WaitForDialog(DWORD timeoutMs) const {
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (GetTickCount64() < deadline) {
        std::pair<DWORD, HWND> state{processId, nullptr};
        EnumWindows(&FindDialog, reinterpret_cast<LPARAM>(&state));
        if (state.second != nullptr) return state.second;
        Sleep(50);
    }
    return nullptr;
}

void ProgramProcess::Terminate() {
    if (process) {
        TerminateProcess(process.Get(), 1);
        WaitForSingleObject(process.Get(), 5000);
    }
}

Capture CaptureWindow(HWND window) {
    Capture capture;
    RECT rect{};
    if (!GetWindowRect(window, &rect)) return capture;
    capture.width = rect.right - rect.left;
    capture.height = rect.bottom - rect.top;
    if (capture.width <= 0 || capture.height <= 0) return capture;

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = capture.width;
    info.bmiHeader.biHeight = -capture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr && bits != nullptr) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, capture.width, capture.height, screen, rect.left, rect.top, SRCCOPY);
        SelectObject(memory, old);
        const auto* source = static_cast<const std::uint32_t*>(bits);
        capture.pixels.resize(static_cast<std::size_t>(capture.width) * capture.height);
        for (std::size_t i = 0; i < capture.pixels.size(); ++i) capture.pixels[i] = source[i] & 0x00FFFFFF;
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return capture;
}

std::size_t DistinctColours(const Capture& capture) {
    std::unordered_set<std::uint32_t> colours(capture.pixels.begin(), capture.pixels.end());
    return colours.size();
}

bool WriteBmp(const Capture& capture, const std::wstring& path) {
    const int stride = (capture.width * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = capture.width;
    header.biHeight = capture.height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(header);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(stride) * capture.height;
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&header), sizeof(header));
    std::vector<char> row(static_cast<std::size_t>(stride), 0);
    for (int y = capture.height - 1; y >= 0; --y) {
        for (int x = 0; x < capture.width; ++x) {
            std::uint32_t p = capture.pixels[static_cast<std::size_t>(y) * capture.width + x];
            row[x * 3 + 0] = static_cast<char>(p & 0xFF);
            row[x * 3 + 1] = static_cast<char>((p >> 8) & 0xFF);
            row[x * 3 + 2] = static_cast<char>((p >> 16) & 0xFF);
        }
        out.write(row.data(), stride);
    }
    return static_cast<bool>(out);
}

std::wstring WindowTitle(HWND window) {
    wchar_t title[512] = {};
    GetWindowTextW(window, title, 512);
    return title;
}

} // namespace ztr::test
