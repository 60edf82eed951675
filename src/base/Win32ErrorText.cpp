/*
 * Turns a Win32 error code into readable text, falling back to the bare number when the system has
 * no message.
 */
#include "base/Win32ErrorText.h"

namespace ztr {

std::wstring Win32ErrorText(DWORD code) {
    if (code == 0) return {};
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system stores its own block's address in `buffer`, which LocalFree
    // must release.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr) {
        if (buffer != nullptr) LocalFree(buffer);
        return L"Win32 error: " + std::to_wstring(code);
    }
    std::wstring text(buffer, length);
    LocalFree(buffer);
    const std::size_t end = text.find_last_not_of(L"\r\n ");
    // Text of nothing but blanks and line breaks gives npos and becomes empty.
    text.erase(end == std::wstring::npos ? 0 : end + 1);
    return text;
}

} // namespace ztr
