/*
 * Checks which path ResolveSettingsPath picks and which folders it creates. The order is the
 * package's folder, the program's directory if it holds the portable marker, the per-user folder,
 * the program's directory again, and last the current directory. The fixture fills in the
 * candidates by hand, so the machine's real folders play no part until the final tests. A
 * candidate that cannot be used adds a diagnostic and the search goes on.
 */
#include "settings/KnownFolders.h"
#include "settings/ModulePath.h"
#include "settings/SettingsLocation.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ztr {
namespace {

namespace fs = std::filesystem;

// An executable directory and a local application data folder in a scratch directory.
class SettingsLocationTest : public ::testing::Test {
protected:
    // Both directories exist before each test, while the Zantor folder below AppData does not, so
    // a test can tell whether resolving created it. The packaged folder is left for the tests that
    // need it.
    void SetUp() override {
        fs::create_directories(ExeDir());
        fs::create_directories(AppData());
        candidates.moduleDirectory = ExeDir().wstring();
        candidates.localAppData = AppData().wstring();
    }

    fs::path ExeDir() const { return dir.Path() / L"program"; }
    fs::path AppData() const { return dir.Path() / L"AppData" / L"Local"; }
    // ASSERT_TRUE returns from the function it stands in, so this helper has to return void, and a
    // failure ends the helper but not the test that called it.
    void PutMarker(const std::string& content) {
        ASSERT_TRUE(test::WriteFileBytes((ExeDir() / kPortableMarkerFileName).wstring(),
                                         std::vector<std::uint8_t>(content.begin(), content.end())));
    }

    test::TempDir dir;
    SettingsLocationCandidates candidates;
    std::vector<std::wstring> diagnostics;
};

TEST_F(SettingsLocationTest, PortableMarkerPutsSettingsBesideTheExecutable) {
    // The marker counts by its presence, so an empty file and one with text must give the same
    // path.
    for (const std::string content : {"", "anything"}) {
        PutMarker(content);
        EXPECT_EQ(ResolveSettingsPath(candidates, &diagnostics), (ExeDir() / L"zantor.settings.json").wstring());
        EXPECT_FALSE(fs::exists(AppData() / L"Zantor")) << "no per-user folder for a portable copy";
    }
    EXPECT_TRUE(diagnostics.empty());
}

TEST_F(SettingsLocationTest, WithoutMarkerThePerUserFolderIsCreated) {
    const fs::path expected = AppData() / L"Zantor" / L"zantor.settings.json";
    EXPECT_EQ(ResolveSettingsPath(candidates, &diagnostics), expected.wstring());
    EXPECT_TRUE(fs::is_directory(AppData() / L"Zantor"));
    // The second start finds the folder in place.
    EXPECT_EQ(ResolveSettingsPath(candidates, &diagnostics), expected.wstring());
    EXPECT_TRUE(diagnostics.empty());
}

TEST_F(SettingsLocationTest, MissingParentsOfThePerUserFolderAreCreated) {
    // Neither of these two levels exists, so the whole chain has to be created.
    candidates.localAppData = (dir.Path() / L"not" / L"yet").wstring();
    EXPECT_EQ(ResolveSettingsPath(candidates),
              (dir.Path() / L"not" / L"yet" / L"Zantor" / L"zantor.settings.json").wstring());
}

TEST_F(SettingsLocationTest, UnusablePerUserFolderFallsBackBesideTheExecutable) {
    // A plain file takes the folder's name, so the directory cannot be created. The fallback is
    // the program's directory even though no marker is there.
    ASSERT_TRUE(test::WriteFileBytes((AppData() / L"Zantor").wstring(), {'x'}));
    EXPECT_EQ(ResolveSettingsPath(candidates, &diagnostics), (ExeDir() / L"zantor.settings.json").wstring());
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0],
              L"Failed to create local app data settings directory: " + (AppData() / L"Zantor").wstring());
}

TEST_F(SettingsLocationTest, PackageIdentityWinsOverThePortableMarker) {
    PutMarker("");
    const fs::path localState = AppData() / L"Packages" / L"Family_abc" / L"LocalState";
    candidates.packagedLocalState = localState.wstring();
    EXPECT_EQ(ResolveSettingsPath(candidates), (localState / L"zantor.settings.json").wstring());
    EXPECT_TRUE(fs::is_directory(localState));
}

TEST_F(SettingsLocationTest, UnusablePackageFolderFallsThrough) {
    PutMarker("");
    // A file in the place of the parent makes it impossible to create LocalState below it. The
    // marker then decides, and the one diagnostic is about the package folder.
    ASSERT_TRUE(test::WriteFileBytes((dir.Path() / L"blocked").wstring(), {'x'}));
    candidates.packagedLocalState = (dir.Path() / L"blocked" / L"LocalState").wstring();
    EXPECT_EQ(ResolveSettingsPath(candidates, &diagnostics), (ExeDir() / L"zantor.settings.json").wstring());
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0].rfind(L"Failed to create packaged settings directory: ", 0), 0u);
}

TEST_F(SettingsLocationTest, LastResortIsTheCurrentDirectory) {
    candidates.moduleDirectory.reset();
    // Stands for the error left by a failed query for the executable's path, which the diagnostic
    // has to explain.
    candidates.moduleDirectoryError = ERROR_INSUFFICIENT_BUFFER;
    candidates.localAppData.reset();
    EXPECT_EQ(ResolveSettingsPath(candidates, &diagnostics), (fs::current_path() / L"zantor.settings.json").wstring());
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0].rfind(L"Failed to get executable directory: ", 0), 0u);
    // Checks that some explanation follows the prefix, without fixing its wording.
    EXPECT_GT(diagnostics[0].size(), std::wstring(L"Failed to get executable directory: ").size());
}

TEST(ModulePathTest, NamesThisExecutable) {
    const std::optional<std::wstring> file = ModuleFilePath();
    ASSERT_TRUE(file.has_value());
    // Tied to the name of the test program: renaming that target means changing this line.
    EXPECT_EQ(fs::path(*file).filename(), fs::path(L"settings_tests.exe"));
    EXPECT_EQ(ModuleDirectory(), fs::path(*file).parent_path().wstring());
    EXPECT_EQ(ResourceBaseDirectory(), *ModuleDirectory());
}

// Uses the real folders of the user who runs the test and creates the Zantor folder there if it is
// missing. The test is skipped where a package identity or a marker would rightly lead to another
// path.
TEST(ModulePathTest, RealLocationUsesThePerUserFolder) {
    const std::optional<std::wstring> appData = LocalAppDataPath();
    if (!appData) GTEST_SKIP() << "no local application data folder on this system";
    if (PackagedLocalStatePath()) GTEST_SKIP() << "running with package identity";
    if (fs::exists(fs::path(*ModuleDirectory()) / kPortableMarkerFileName)) GTEST_SKIP() << "portable marker present";
    const std::wstring path = ResolveSettingsPath();
    EXPECT_EQ(path, (fs::path(*appData) / L"Zantor" / L"zantor.settings.json").wstring());
    EXPECT_TRUE(fs::is_directory(fs::path(path).parent_path()));
}

} // namespace
} // namespace ztr
