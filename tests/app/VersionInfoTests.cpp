// The version that Explorer and the installer show, read back from the built Zantor.exe.
#include "ProcessDriver.h"

#include "ZantorVersion.h"
#include "settings/AppSettings.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ztr {
namespace {

// Looks up one string of the 040904B0 block; the block in the resource must carry the same name.
// The value found points into the caller's buffer, so it is copied out. A failed lookup returns
// "<missing>", which shows up in the failed comparison instead of a null pointer being read.
std::wstring StringValue(const std::vector<std::uint8_t>& block, const wchar_t* name) {
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0) return L"<missing>";
    return std::wstring(static_cast<const wchar_t*>(value));
}

TEST(VersionInfo, TheExecutableCarriesTheProjectVersion) {
    const std::wstring program = test::ProgramPath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    ASSERT_NE(size, 0u) << "no version resource in Zantor.exe, error " << GetLastError();
    std::vector<std::uint8_t> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // The length is checked before the fields are read, so a shorter root block stops the test
    // here.
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    // Each 32-bit field packs two numbers, major in the high word and minor in the low one:
    // 0x00010002 would be 1.2.
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), ZTR_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), ZTR_VERSION_MINOR);
    EXPECT_EQ(HIWORD(fixed->dwProductVersionMS), ZTR_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(fixed->dwProductVersionMS), ZTR_VERSION_MINOR);

    // The settings file and the About box show the same "v" + version text as the resource.
    EXPECT_EQ(std::wstring(kAppVersion), L"v" + std::wstring(L"" ZTR_VERSION_TEXT));
    EXPECT_EQ(StringValue(block, L"ProductVersion"), kAppVersion);
    EXPECT_EQ(StringValue(block, L"FileVersion"), kAppVersion);
}

} // namespace
} // namespace ztr
