/*
 * Asks Windows for per-user folders and turns each failure into an empty optional, so callers have
 * one test to make. The packaged path is built from the two other answers: without a family name
 * it stops before the shell is asked for the local folder. The joined path is not checked for
 * existence here.
 */
#include "settings/KnownFolders.h"

#include "base/LazyShell32.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace ztr {
namespace {

// FOLDERID_LocalAppData, spelt out so that no GUID library is needed.
constexpr GUID kLocalAppDataFolder = {0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};

struct CoTaskMemDeleter {
    void operator()(wchar_t* p) const { FreeTaskMemory(p); }
};
using CoTaskMemString = std::unique_ptr<wchar_t, CoTaskMemDeleter>;

using GetCurrentPackageFamilyNameFn = LONG(WINAPI*)(UINT32*, PWSTR);

} // namespace

std::optional<std::wstring> LocalAppDataPath() {
    const auto getKnownFolderPath = Shell32().getKnownFolderPath;
    if (getKnownFolderPath == nullptr) return std::nullopt;
    PWSTR raw = nullptr;
    const HRESULT result = getKnownFolderPath(kLocalAppDataFolder, 0, nullptr, &raw);
    // The buffer must be freed even when the call fails.
    CoTaskMemString path(raw);
    if (FAILED(result) || !path || path.get()[0] == L'\0') return std::nullopt;
    return std::wstring(path.get());
}

std::optional<std::wstring> CurrentPackageFamilyName() {
    // Not present on older Windows versions nor in every import library.
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel) return std::nullopt;
    const auto query = reinterpret_cast<GetCurrentPackageFamilyNameFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "GetCurrentPackageFamilyName")));
    if (!query) return std::nullopt;

    // Asked with no buffer and length 0, a packaged process answers ERROR_INSUFFICIENT_BUFFER and
    // stores the length it needs; without package identity the error is a different one and the
    // function ends here.
    UINT32 length = 0;
    if (query(&length, nullptr) != ERROR_INSUFFICIENT_BUFFER || length == 0) return std::nullopt;
    // One unit more than asked for: a length of 20 gives 21 units, the last of which is zeroed
    // again after the call, so the string built from the bare pointer ends inside the buffer.
    std::vector<wchar_t> buffer(length + 1, L'\0');
    if (query(&length, buffer.data()) != ERROR_SUCCESS) return std::nullopt;
    buffer.back() = L'\0';
    return std::wstring(buffer.data());
}

std::optional<std::wstring> PackagedLocalStatePath() {
    const std::optional<std::wstring> family = CurrentPackageFamilyName();
    if (!family || family->empty()) return std::nullopt;
    const std::optional<std::wstring> localAppData = LocalAppDataPath();
    if (!localAppData) return std::nullopt;
    return (std::filesystem::path(*localAppData) / L"Packages" / *family / L"LocalState").wstring();
}

} // namespace ztr
