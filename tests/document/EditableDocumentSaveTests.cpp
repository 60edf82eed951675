// Saving random edit sequences: the file on disk must equal a plain byte-vector model afterwards,
// and the document must be clean and open on the destination.
#include "SaveTestSupport.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>

namespace ztr {
namespace {

using test::Bytes;

// Wine keeps files on a Unix file system, whose permission bits the Unix tools show. A Wine process can
// start them, though not hand them its pipes: each command writes its output into a file. Nothing of
// the kind exists on Windows.
class UnixTools {
public:
    // Looks up two functions that Wine adds to kernel32. On Windows both lookups give null and
    // Available reports false.
    explicit UnixTools(std::filesystem::path folder) : folder(std::move(folder)) {
        HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")));
        toDos = reinterpret_cast<ToDos>(reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_dos_file_name")));
    }
    // Has to be checked before SetMode or Mode is called, because the path conversions call
    // through these pointers without a test of their own.
    bool Available() const { return toUnix != nullptr && toDos != nullptr; }

    bool SetMode(const std::wstring& path, const char* mode) const {
        const auto unix = UnixPath(path);
        // The word done is printed only if chmod succeeds. Otherwise the output is an error text
        // or nothing at all, and either compares unequal.
        return unix && Shell(std::string("chmod ") + mode + " '" + *unix + "' && echo done") == "done";
    }
    std::optional<std::string> Mode(const std::wstring& path) const {
        const auto unix = UnixPath(path);
        if (!unix) return std::nullopt;
        // Gives the bits in octal, such as 644. A message from a failing stat comes back as text
        // too, since Shell also collects error output, so callers compare with the value they
        // expect.
        return Shell("stat -c %a '" + *unix + "'");
    }

private:
    using ToUnix = char*(CDECL*)(const wchar_t*);
    using ToDos = wchar_t*(CDECL*)(const char*);

    std::optional<std::string> UnixPath(const std::wstring& path) const {
        char* name = toUnix(path.c_str());
        if (name == nullptr) return std::nullopt;
        std::string result = name;
        // The name was allocated on the process heap by Wine and belongs to the caller, so it is
        // freed once copied.
        HeapFree(GetProcessHeap(), 0, name);
        return result;
    }
    std::wstring DosPath(const std::string& path) const {
        wchar_t* name = toDos(path.c_str());
        // An empty result stands for failure; Shell tests for it before starting anything.
        if (name == nullptr) return {};
        std::wstring result = name;
        HeapFree(GetProcessHeap(), 0, name);
        return result;
    }

    // Runs a script with /bin/sh; its output with the line ends removed, or nothing on failure. The
    // output file appears by rename, whole, once the script is done.
    std::optional<std::string> Shell(const std::string& script) const {
        const std::wstring shell = DosPath("/bin/sh");
        const auto out = UnixPath((folder / L"unix-output").wstring());
        if (shell.empty() || GetFileAttributesW(shell.c_str()) == INVALID_FILE_ATTRIBUTES || !out) return std::nullopt;
        const std::wstring result = (folder / L"unix-output").wstring();
        // A file left by an earlier call would end the wait below at once and pass old output off
        // as new.
        DeleteFileW(result.c_str());
        // The semicolon before mv matters: the rename happens even when the script fails, so its
        // error text arrives and the wait does not run to its limit.
        const std::string line = "(" + script + ") > '" + *out + ".part' 2>&1; mv '" + *out + ".part' '" + *out + "'";
        // Kept in a string of its own because CreateProcessW may write into the command line it is
        // given.
        std::wstring commandLine = L"\"" + shell + L"\" -c \"" + std::wstring(line.begin(), line.end()) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process))
            return std::nullopt;
        // A Unix process comes without handles to wait on.
        UniqueHandle thread(process.hThread), child(process.hProcess);
        // Waits for the renamed file to appear, looking every 50 ms up to 200 times, about ten
        // seconds in all.
        for (int i = 0; i < 200 && GetFileAttributesW(result.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
        // The wait may have ended by running out, so the file is looked for once more before it is
        // read.
        if (GetFileAttributesW(result.c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
        const Bytes bytes = test::ReadFileBytes(result);
        DeleteFileW(result.c_str());
        std::string text(bytes.begin(), bytes.end());
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    }

    std::filesystem::path folder;
    ToUnix toUnix = nullptr;
    ToDos toDos = nullptr;
};

// The modes differ in what stands at the destination: the document's own file, nothing, or some
// other file.
enum class SaveMode { Save, SaveAsNewPath, SaveAsOverExisting };

struct RoundTripCase {
    SaveMode mode;
    std::size_t fileSize;
    std::uint32_t seed;
    int edits;
};

class SaveRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(SaveRoundTrip, FileEqualsTheModelAndTheDocumentIsCleanOnTheDestination) {
    const RoundTripCase c = GetParam();
    test::TempDir dir;
    const std::wstring original = dir.File(L"original.bin");
    const Bytes originalBytes = test::RandomBytes(c.fileSize, c.seed);
    ASSERT_TRUE(test::WriteFileBytes(original, originalBytes));
    EditableDocument doc;
    ASSERT_TRUE(doc.Open(original));
    Bytes model = originalBytes;

    // Two rounds: the second one edits the file that the first one saved.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The same edits go into the document and the model, with another seed in each round. The
        // wrapper is needed because a fatal failure inside a helper returns from the helper and
        // not from the test.
        ASSERT_NO_FATAL_FAILURE(test::ApplyRandomEdits(doc, model, c.seed * 31u + round, c.edits));
        ASSERT_TRUE(doc.IsModified());
        // Taken before saving, because SaveAs moves the document to its destination. In the second
        // round this is the file that the first round wrote.
        const std::wstring before = doc.Path();
        const Bytes beforeBytes = test::ReadFileBytes(before);

        std::wstring destination = before;
        if (c.mode == SaveMode::SaveAsNewPath) {
            destination = dir.File(L"new" + std::to_wstring(round) + L".bin");
        } else if (c.mode == SaveMode::SaveAsOverExisting) {
            destination = dir.File(L"existing" + std::to_wstring(round) + L".bin");
            // The 777 random bytes must vanish completely: if the saved content is shorter, a tail
            // of the old file would show in the comparison below.
            ASSERT_TRUE(test::WriteFileBytes(destination, test::RandomBytes(777, c.seed + 5)));
        }

        std::uint64_t calls = 0, lastDone = 0;
        const SaveProgress progress = [&](std::uint64_t done, std::uint64_t total) {
            ++calls;
            // The total is never reported as 0, so a caller can divide by it; progress may not go
            // backwards or pass the total.
            EXPECT_EQ(total, std::max<std::uint64_t>(model.size(), 1));
            EXPECT_GE(done, lastDone);
            EXPECT_LE(done, total);
            lastDone = done;
        };
        const bool saved = c.mode == SaveMode::Save ? doc.Save(progress) : doc.SaveAs(destination, progress);
        ASSERT_TRUE(saved) << "lastError: " << std::string(doc.LastError().begin(), doc.LastError().end());
        EXPECT_TRUE(doc.LastError().empty());
        // The document's own write must not be taken for a change made by another program.
        EXPECT_FALSE(doc.ExternalChangeDetected());
        // Holds for an empty model too: no call is made then and lastDone is still 0.
        EXPECT_EQ(lastDone, model.size());
        if (model.empty()) {
            EXPECT_EQ(calls, 0u);
        }

        EXPECT_EQ(test::ReadFileBytes(destination), model);
        EXPECT_FALSE(doc.IsModified());
        ASSERT_TRUE(doc.IsOpen());
        // Asks whether both paths lead to the same file, so a different spelling of the path does
        // not matter.
        EXPECT_TRUE(std::filesystem::equivalent(doc.Path(), destination));
        EXPECT_EQ(doc.Size(), model.size());
        EXPECT_EQ(test::ReadAll(doc), model);
        // A plain Save replaces this very file, so the check makes sense for the two SaveAs modes
        // alone.
        if (c.mode != SaveMode::Save) {
            EXPECT_EQ(test::ReadFileBytes(before), beforeBytes) << "source was touched";
        }
        EXPECT_TRUE(test::TempFilesIn(dir.Path()).empty());
    }
}

// Each mode gets four small sizes with three seeds and one large file, 13 cases, 39 in all. The
// large one starts at 2,621,443 bytes, two and a half MiB and three bytes, so its last chunk is a
// partial one.
std::vector<RoundTripCase> RoundTripCases() {
    std::vector<RoundTripCase> cases;
    for (SaveMode mode : {SaveMode::Save, SaveMode::SaveAsNewPath, SaveMode::SaveAsOverExisting}) {
        for (std::size_t size : {0u, 1u, 17u, 4096u}) {
            for (std::uint32_t seed = 1; seed <= 3; ++seed) cases.push_back({mode, size, seed * 977u + 3u, 60});
        }
        // Several 1 MiB chunks, with edits on both sides of chunk borders.
        cases.push_back({mode, (5u << 19) + 3, 11, 400});
    }
    return cases;
}

const char* ModeName(SaveMode mode) {
    switch (mode) {
    case SaveMode::Save:
        return "Save";
    case SaveMode::SaveAsNewPath:
        return "SaveAsNew";
    // Stands for SaveAsOverExisting and gives the function a result on every path.
    default:
        return "SaveAsExisting";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, SaveRoundTrip, ::testing::ValuesIn(RoundTripCases()),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) {
                             // Test names must be unique within the suite and made of letters,
                             // digits and underscores; mode, size and seed together give that.
                             return std::string(ModeName(info.param.mode)) + "_size" +
                                    std::to_string(info.param.fileSize) + "_seed" + std::to_string(info.param.seed);
                         });

class SaveEngineTest : public ::testing::Test {
protected:
    // Writes a file whose byte i holds i modulo 256 and opens it. The bytes stay in content, which
    // tests change by hand to what they expect on disk.
    void OpenCounting(std::size_t size) {
        content.resize(size);
        for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<std::uint8_t>(i);
        path = dir.File(L"doc.bin");
        ASSERT_TRUE(test::WriteFileBytes(path, content));
        ASSERT_TRUE(doc.Open(path));
    }
    std::uint64_t LastWriteTime(const std::wstring& file) const {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        EXPECT_TRUE(GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data));
        // A FILETIME comes as two 32-bit halves; joined into one number, two times can be compared
        // directly.
        return (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
               data.ftLastWriteTime.dwLowDateTime;
    }

    // Declared before the document, so it is destroyed after it and the file is no longer open
    // when the folder goes.
    test::TempDir dir;
    std::wstring path;
    Bytes content;
    EditableDocument doc;
};

TEST_F(SaveEngineTest, RunsInsideDeletionsAndAtTheEndAreWrittenInContentOrder) {
    OpenCounting(10);
    ASSERT_TRUE(doc.InsertBytes(10, {0xE0, 0xE1})); // run after the last file byte
    ASSERT_TRUE(doc.InsertByte(6, 0xA6));           // run before file byte 6 ...
    ASSERT_TRUE(doc.DeleteByte(5));                 // ... which ends up inside the deleted range [5, 7)
    // The run byte 0xA6 now sits at offset 5, so offset 6 is file byte 6.
    ASSERT_TRUE(doc.DeleteByte(6));
    ASSERT_TRUE(doc.InsertByte(2, 0xB2)); // run before file byte 2, overwritten right after
    // The insertion pushed file byte 2 to offset 3, so this changes a file byte and not the run.
    ASSERT_TRUE(doc.OverwriteByte(3, 0xC2));
    const Bytes expected{0, 1, 0xB2, 0xC2, 3, 4, 0xA6, 7, 8, 9, 0xE0, 0xE1};
    ASSERT_EQ(test::ReadAll(doc), expected);
    ASSERT_TRUE(doc.Save());
    EXPECT_EQ(test::ReadFileBytes(path), expected);
    // Read again after the save, now from the new file with no edits on top; the content must not
    // have moved.
    EXPECT_EQ(test::ReadAll(doc), expected);
}

TEST_F(SaveEngineTest, SavingWithoutEditsDoesNotTouchTheFile) {
    OpenCounting(100);
    // An old time makes any rewrite visible whatever the clock's resolution.
    {
        UniqueHandle h(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(h);
        FILETIME old{0x12345678, 0x01C00000};
        ASSERT_TRUE(SetFileTime(h.Get(), nullptr, nullptr, &old));
    }
    // Opened again because the time was changed behind the document's back; it should start from
    // the file as it now is.
    ASSERT_TRUE(doc.Open(path));
    const std::uint64_t before = LastWriteTime(path);

    EXPECT_TRUE(doc.Save());
    // The same file under another spelling of its path.
    const std::wstring other = (dir.Path() / L"." / L"sub" / L".." / L"doc.bin").wstring();
    // The other spelling goes through this folder and back out, so it is made before the path is
    // used.
    std::filesystem::create_directory(dir.Path() / L"sub");
    // With no edits and the same file as destination there is nothing to write, so the old time
    // must survive this call as well.
    EXPECT_TRUE(doc.SaveAs(other));
    EXPECT_EQ(LastWriteTime(path), before);
    EXPECT_EQ(test::ReadFileBytes(path), content);
    EXPECT_TRUE(doc.LastError().empty());
    EXPECT_TRUE(test::TempFilesIn(dir.Path()).empty());
}

TEST_F(SaveEngineTest, SaveAsToTheSameFileWithEditsSavesInPlace) {
    OpenCounting(20);
    ASSERT_TRUE(doc.OverwriteByte(0, 0xFF));
    content[0] = 0xFF;
    ASSERT_TRUE(doc.SaveAs((dir.Path() / L"." / L"doc.bin").wstring()));
    EXPECT_EQ(test::ReadFileBytes(path), content);
    EXPECT_FALSE(doc.IsModified());
    // The document keeps the spelling it was opened with, although SaveAs was given another.
    EXPECT_EQ(doc.Path(), path);
}

TEST_F(SaveEngineTest, DeletingEveryByteSavesAnEmptyFileWithoutProgress) {
    OpenCounting(3000);
    ASSERT_TRUE(doc.DeleteRange(0, doc.Size()));
    int calls = 0;
    // With no bytes to write the callback is not called even once, so a caller cannot count on a
    // final call to learn that the save is over.
    ASSERT_TRUE(doc.Save([&](std::uint64_t, std::uint64_t) { ++calls; }));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_TRUE(doc.IsOpen());
    EXPECT_EQ(doc.Size(), 0u);
    EXPECT_FALSE(doc.IsModified());
}

// The new file takes the old one's place as the old one was: its attributes and creation time stay
// (what the volume keeps of them).
TEST_F(SaveEngineTest, ASaveKeepsTheAttributesAndTheCreationTime) {
    OpenCounting(3000);
    // OpenCounting is used here to write the file; the document lets go of it while time and
    // attributes are set from outside.
    doc.Close();
    FILETIME created{};
    created.dwHighDateTime = 0x01C00000; // a day in 2001
    {
        UniqueHandle file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file);
        ASSERT_TRUE(SetFileTime(file.Get(), &created, nullptr, nullptr));
    }
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    WIN32_FILE_ATTRIBUTE_DATA before{};
    ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &before));
    // Both settings are read back first: where the volume did not take them, the test could say
    // nothing about the save.
    if (!(before.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) || CompareFileTime(&before.ftCreationTime, &created) != 0)
        GTEST_SKIP() << "this volume keeps neither the hidden attribute nor a creation time that is set";

    ASSERT_TRUE(doc.Open(path));
    // An edit is needed, since saving an unedited document leaves the file alone and would pass
    // without proving anything.
    ASSERT_TRUE(doc.OverwriteByte(10, 0xEE));
    ASSERT_TRUE(doc.Save()) << std::string(doc.LastError().begin(), doc.LastError().end());
    WIN32_FILE_ATTRIBUTE_DATA after{};
    ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &after));
    // The mask also shows that neither read-only nor system was added. The archive attribute is
    // set above but left out of the comparison.
    EXPECT_EQ(after.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(CompareFileTime(&after.ftCreationTime, &created), 0);
    content[10] = 0xEE;
    EXPECT_EQ(test::ReadFileBytes(path), content);
    EXPECT_TRUE(test::TempFilesIn(dir.Path()).empty());
}

// Under Wine the access list is made up from the permission bits and turned back into them on a set,
// losing some: a file saved with its old list would come out as 775. The usual 644 must stay.
TEST_F(SaveEngineTest, ASaveKeepsTheUnixPermissionsOfAnOrdinaryFile) {
    const UnixTools unix(dir.Path());
    if (!unix.Available()) GTEST_SKIP() << "no Unix permission bits on this system";
    OpenCounting(100);
    doc.Close();
    // Sets the mode and reads it back, so the test goes on only where both tools work and the bits
    // really stick.
    if (!unix.SetMode(path, "644") || unix.Mode(path) != "644")
        GTEST_SKIP() << "chmod and stat cannot be run from here";
    ASSERT_TRUE(doc.Open(path));
    ASSERT_TRUE(doc.OverwriteByte(1, 0x99));
    ASSERT_TRUE(doc.Save()) << std::string(doc.LastError().begin(), doc.LastError().end());
    // A mode that could not be read becomes a question mark and fails the comparison with a
    // readable message.
    EXPECT_EQ(unix.Mode(path).value_or("?"), "644");
    // The second save starts from the file that the first one put in place, so a loss that shows
    // only on a replaced file is caught too.
    ASSERT_TRUE(doc.OverwriteByte(2, 0x98));
    ASSERT_TRUE(doc.Save());
    EXPECT_EQ(unix.Mode(path).value_or("?"), "644");
}

// Tens of thousands of overwrites are saved from a flat copy taken at the start, walked in parts:
// every one must land, beside runs and deleted ranges, in every part and at both ends.
TEST_F(SaveEngineTest, ManyScatteredOverwritesAmongRunsAndDeletionsAreAllWritten) {
    OpenCounting((3u << 20) + 5);
    Bytes model = content;
    std::mt19937 rng(17);
    auto overwriteMany = [&](int count) {
        for (int i = 0; i < count; ++i) {
            // The first two writes go to the first and the last byte, so both ends are covered
            // whatever the random numbers give.
            const std::uint64_t at = i == 0 ? 0 : i == 1 ? model.size() - 1 : rng() % model.size();
            const auto value = static_cast<std::uint8_t>(rng());
            ASSERT_TRUE(doc.OverwriteByte(at, value));
            model[static_cast<std::size_t>(at)] = value;
        }
    };
    ASSERT_NO_FATAL_FAILURE(overwriteMany(30000));
    for (int i = 0; i < 20; ++i) {
        // Stays at least 200 bytes from the end, and count is at most 150, so the deletion always
        // fits.
        const std::uint64_t at = rng() % (model.size() - 200);
        const std::uint64_t count = 1 + rng() % 150;
        ASSERT_TRUE(doc.DeleteRange(at, count));
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at),
                    model.begin() + static_cast<std::ptrdiff_t>(at + count));
        // Round i inserts 1 to 40 equal bytes of value 0xA0 + i, up to 0xB3, so a misplaced run
        // can be traced to its round.
        const Bytes run(1 + rng() % 40, static_cast<std::uint8_t>(0xA0 + i));
        const std::uint64_t where = rng() % model.size();
        ASSERT_TRUE(doc.InsertBytes(where, run));
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(where), run.begin(), run.end());
    }
    // A second batch after the runs and deletions, so overwrites are also made on content whose
    // offsets have shifted against the file.
    ASSERT_NO_FATAL_FAILURE(overwriteMany(10000));
    // Fewer than the 40000 writes may remain, since offsets repeat and bytes get deleted. The
    // bound makes sure that the save below really meets tens of thousands.
    ASSERT_GE(doc.OverwriteCount(), 20000u);
    // Compared before saving, so that a mismatch afterwards points to the save and not to the
    // edits.
    ASSERT_EQ(test::ReadAll(doc), model);

    const std::wstring destination = dir.File(L"saved.bin");
    ASSERT_TRUE(doc.SaveAs(destination));
    EXPECT_EQ(test::ReadFileBytes(destination), model);
    // The model was a copy, so content still holds the original bytes and SaveAs must have left
    // the source file equal to them.
    EXPECT_EQ(test::ReadFileBytes(path), content) << "source was touched";
    EXPECT_FALSE(doc.IsModified());
}

} // namespace
} // namespace ztr
