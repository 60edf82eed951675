// Saves that must fail: each one keeps the edits exactly, changes nothing on disk, leaves no
// temporary file behind (unless it is the only complete copy) and says why in LastError().
#include "SaveTestSupport.h"

#include "base/TempFile.h"
#include "base/Win32ErrorText.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <aclapi.h>
#include <windows.h>

#include <map>

namespace ztr {
namespace {

using test::Bytes;

// The fixture opens a document on a file of 5000 random bytes and applies the same seeded edits to
// the document and to a plain byte vector, the model. A case then makes a save fail, either by
// interfering with the files or by swapping out callbacks of FileSwap, the set of operations that
// puts the finished file in place. Checks compare the document with the state recorded in SetUp,
// and the directory with the last Snapshot. That snapshot has to be taken after a case has
// prepared the disk and before the save can alter it. Later tests cover a half-done replace, a
// saved file that cannot be reopened, a locked directory and a vanished source.
const std::wstring kChanged =
    L"The file was changed by another program. Saving was canceled; unsaved edits are retained.";

// Cuts each wide character down to a char, so text outside that range is garbled; it is used for
// failure messages, while comparisons work on the wide strings.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Members are public so that the case table below can reach them.
class SaveFailure : public ::testing::Test {
public:
    // Leaves the document open with unsaved edits, and `model` holding the bytes a correct save
    // would write. `dest` is just a name here; a case that needs a file there creates it.
    void SetUp() override {
        path = dir.File(L"doc.bin");
        dest = dir.File(L"dest.bin");
        original = test::RandomBytes(5000, 99);
        ASSERT_TRUE(test::WriteFileBytes(path, original));
        ASSERT_TRUE(doc.Open(path));
        model = original;
        // A fatal assertion leaves just the function it is in, so without this wrapper SetUp would
        // carry on after a failed helper.
        ASSERT_NO_FATAL_FAILURE(test::ApplyRandomEdits(doc, model, 7, 80));
        // Recorded after the edits: these three values are the baseline for ExpectEditsKept, so a
        // failed save that drops or merges an edit shows up.
        insertions = doc.Insertions();
        deleted = doc.DeletedRanges();
        overwriteCount = doc.OverwriteCount();
    }

    static bool IsTempName(const std::filesystem::path& file) {
        return file.filename().wstring().starts_with(kTempFilePrefix);
    }

    // What the disk must still hold after the failed save (temporary files are checked apart).
    void Snapshot() {
        // Starting from an empty map lets a later call replace an earlier snapshot. Subdirectories
        // are neither entered nor recorded.
        onDisk.clear();
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path(), ec))
            if (entry.is_regular_file() && !IsTempName(entry.path()))
                onDisk[entry.path().filename().wstring()] = test::ReadFileBytes(entry.path().wstring());
    }

    // Opens `file` with the given access and sharing and keeps the handle in `held`, so the
    // conflict lasts through the save until ExpectDiskUnchanged or the fixture's end releases it.
    void Hold(const std::wstring& file, DWORD access, DWORD share) {
        held.emplace_back(CreateFileW(file.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held.back()) << "cannot hold " << Narrow(file);
    }

    // Moves `file` away (as a program saving by rename would) and puts other content under its name.
    static void ReplaceBehindTheBack(const std::wstring& file) {
        // Renaming leaves the document's open handle on the old file while the name now leads to a
        // different one of 321 bytes. The old file stays in the directory as `.old`, so a snapshot
        // taken afterwards includes it.
        ASSERT_TRUE(MoveFileW(file.c_str(), (file + L".old").c_str()));
        ASSERT_TRUE(test::WriteFileBytes(file, test::RandomBytes(321, 5)));
    }

    // Pass true when the source's bytes were overwritten: unedited parts are read from that file,
    // so the content can no longer match the model, though the recorded edits must still be
    // intact.
    void ExpectEditsKept(bool sourceRewritten = false) {
        EXPECT_TRUE(doc.IsOpen());
        EXPECT_EQ(doc.Path(), path);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(doc.Insertions(), insertions);
        EXPECT_EQ(doc.DeletedRanges(), deleted);
        EXPECT_EQ(doc.OverwriteCount(), overwriteCount);
        if (!sourceRewritten) {
            EXPECT_EQ(test::ReadAll(doc), model);
        }
    }

    void ExpectDiskUnchanged() {
        // Handles go first, because a file held without sharing could not be read back for the
        // comparison.
        held.clear();
        std::map<std::wstring, Bytes> now;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path(), ec))
            if (entry.is_regular_file() && !IsTempName(entry.path()))
                now[entry.path().filename().wstring()] = test::ReadFileBytes(entry.path().wstring());
        // The count catches a file that was added; the loop below catches one that is gone or
        // differs. Testing count() first keeps operator[] from inserting an empty entry for a
        // missing name.
        EXPECT_EQ(now.size(), onDisk.size());
        for (const auto& [name, bytes] : onDisk) {
            EXPECT_TRUE(now.count(name) && now[name] == bytes) << Narrow(name) << " changed";
        }
        // Both maps skip temporary names, so a leftover one has to be looked for separately.
        EXPECT_TRUE(test::TempFilesIn(dir.Path()).empty());
    }

    // Declared first and therefore destroyed last, after `doc` and `held`, whose handles refer to
    // files in this directory.
    test::TempDir dir;
    std::wstring path, dest;
    Bytes original, model;
    test::SaveTestDocument doc;
    std::map<std::uint64_t, Bytes> insertions;
    std::vector<EditableDocument::DeletedRange> deleted;
    std::size_t overwriteCount = 0;
    std::map<std::wstring, Bytes> onDisk;
    std::vector<UniqueHandle> held;
};

// One row of the failure table. The lambdas capture nothing, which lets them convert to plain
// function pointers.
struct FailureCase {
    const char* name;
    // Prepares the disk (and calls Snapshot() once it holds what must survive), then saves.
    bool (*run)(SaveFailure&);
    // A function rather than a string, so the system's error text is fetched while the test runs
    // and not while the table is being initialized.
    std::wstring (*expected)();
    // What ExternalChangeDetected() must report: true if the save was refused because a file
    // changed, false for an ordinary system error.
    bool externalChange;
    // Handed to ExpectEditsKept to leave out the content comparison.
    bool sourceRewritten;
};

class SaveFailureTable : public SaveFailure, public ::testing::WithParamInterface<FailureCase> {};

// The swap by name alone, as on a volume that refuses renames by handle.
FileSwap ByNameOnly() {
    FileSwap swap = FileSwap::System();
    // The stub sets an error code before returning false, as the system call would, since callers
    // learn the reason from GetLastError().
    swap.rename = [](HANDLE, const std::wstring&, bool) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    };
    return swap;
}

// Makes both the rename by handle and the move by name fail, while `replace` remains the system's
// unless a case overrides it. The error is captured by value because the lambda runs after this
// function has returned.
FileSwap FailingMove(DWORD error) {
    FileSwap swap = ByNameOnly();
    swap.move = [error](const std::wstring&, const std::wstring&, DWORD) {
        SetLastError(error);
        return false;
    };
    return swap;
}

// Where Snapshot() stands in each row matters: it follows the changes the case makes itself, so
// that these are not mistaken for damage done by the save.
const FailureCase kFailures[] = {
    {"EmptySaveAsPath",
     [](SaveFailure& t) {
         t.Snapshot();
         return t.doc.SaveAs(L"");
     },
     [] { return std::wstring(L"Could not resolve the save destination."); }, false, false},
    {"SourceRewrittenSinceOpen",
     [](SaveFailure& t) {
         // 5001 bytes over the original 5000 under the same name, so the source differs in both
         // size and content.
         EXPECT_TRUE(test::WriteFileBytes(t.path, test::RandomBytes(5001, 3)));
         t.Snapshot();
         return t.doc.Save();
     },
     [] { return kChanged; }, true, true},
    {"SourceDeleted",
     [](SaveFailure& t) {
         // Renamed first: a file deleted while open may keep its name until the last handle closes.
         EXPECT_TRUE(MoveFileW(t.path.c_str(), (t.path + L".deleted").c_str()));
         EXPECT_TRUE(DeleteFileW((t.path + L".deleted").c_str()));
         t.Snapshot();
         return t.doc.Save();
     },
     [] { return kChanged; }, true, false},
    {"SourceOpenForWritingElsewhere",
     [](SaveFailure& t) {
         t.Snapshot();
         // This handle shares everything, so the sharing violation has to come from the save's own
         // open, which does not tolerate a writer. The row expects a plain system error, not a
         // reported external change.
         t.Hold(t.path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
         return t.doc.Save();
     },
     [] { return Win32ErrorText(ERROR_SHARING_VIOLATION); }, false, false},
    {"SourceReplacedDuringTheSave",
     [](SaveFailure& t) {
         // The progress callback is the way into the middle of a save. It may be called
         // repeatedly, and `done` limits the swap to the first call; a second one would fail
         // because the `.old` name is already taken.
         bool done = false;
         return t.doc.Save([&](std::uint64_t, std::uint64_t) {
             if (std::exchange(done, true)) return;
             SaveFailure::ReplaceBehindTheBack(t.path);
             t.Snapshot();
         });
     },
     [] { return kChanged; }, true, false},
    {"DestinationReplacedDuringTheSave",
     [](SaveFailure& t) {
         EXPECT_TRUE(test::WriteFileBytes(t.dest, test::RandomBytes(64, 4)));
         bool done = false;
         return t.doc.SaveAs(t.dest, [&](std::uint64_t, std::uint64_t) {
             if (std::exchange(done, true)) return;
             SaveFailure::ReplaceBehindTheBack(t.dest);
             // Taken inside the callback, so it records the intruding file and its `.old`
             // neighbour. The save's own temporary file may exist by now, but Snapshot skips it.
             t.Snapshot();
         });
     },
     [] { return kChanged; }, true, false},
    {"DestinationHeldWithoutSharing",
     [](SaveFailure& t) {
         EXPECT_TRUE(test::WriteFileBytes(t.dest, test::RandomBytes(64, 4)));
         // Must come before Hold: with a share mode of 0 the file could not be opened again to
         // record its bytes.
         t.Snapshot();
         t.Hold(t.dest, GENERIC_READ, 0);
         return t.doc.SaveAs(t.dest);
     },
     [] { return Win32ErrorText(ERROR_SHARING_VIOLATION); }, false, false},
    {"DestinationDirectoryMissing",
     [](SaveFailure& t) {
         t.Snapshot();
         return t.doc.SaveAs(t.dir.File(L"missing\\out.bin"));
     },
     [] { return Win32ErrorText(ERROR_PATH_NOT_FOUND); }, false, false},
    {"MoveToNewPathFails",
     [](SaveFailure& t) {
         t.Snapshot();
         // Nothing exists at `dest`, so the new file has to be moved there, and the move's error
         // is the one expected in LastError().
         return t.doc.WriteDocument(t.dest, {}, FailingMove(ERROR_ACCESS_DENIED));
     },
     [] { return Win32ErrorText(ERROR_ACCESS_DENIED); }, false, false},
    {"ReplaceAndMoveFailWithTheFileIntact",
     [](SaveFailure& t) {
         t.Snapshot();
         // With this error the replaced file keeps its name, so the old content is intact and the
         // temporary file can go. The expected text is the move's error, which shows that a move
         // is tried after the replace fails. The HalfwayReplace cases cover the opposite outcome.
         FileSwap swap = FailingMove(ERROR_ACCESS_DENIED);
         swap.replace = [](const std::wstring&, const std::wstring&) {
             SetLastError(ERROR_UNABLE_TO_REMOVE_REPLACED);
             return false;
         };
         return t.doc.WriteDocument(t.path, {}, swap);
     },
     [] { return Win32ErrorText(ERROR_ACCESS_DENIED); }, false, false},
};

TEST_P(SaveFailureTable, KeepsTheEditsAndSaysWhy) {
    const FailureCase& c = GetParam();
    // Non-fatal, so a save that wrongly succeeds still gets its other effects reported.
    EXPECT_FALSE(c.run(*this));
    EXPECT_EQ(doc.LastError(), c.expected()) << Narrow(doc.LastError());
    EXPECT_EQ(doc.ExternalChangeDetected(), c.externalChange);
    ExpectEditsKept(c.sourceRewritten);
    // Last, because it releases the handles that provoked the failure.
    ExpectDiskUnchanged();
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveFailureTable, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(SaveWithoutFile, SaysNoFileIsOpen) {
    EditableDocument doc;
    EXPECT_FALSE(doc.Save());
    EXPECT_EQ(doc.LastError(), L"No file is open.");
    EXPECT_FALSE(doc.SaveAs(L"C:\\x.bin"));
    EXPECT_EQ(doc.LastError(), L"No file is open.");
    EXPECT_FALSE(doc.ExternalChangeDetected());
}

// The refused SaveAs supplies an error to clear, and the Save after it shows that a refusal does
// not block the next attempt.
TEST_F(SaveFailure, ASuccessfulSaveClearsTheLastFailure) {
    ASSERT_FALSE(doc.SaveAs(L""));
    ASSERT_FALSE(doc.LastError().empty());
    ASSERT_TRUE(doc.Save());
    EXPECT_TRUE(doc.LastError().empty());
    EXPECT_FALSE(doc.ExternalChangeDetected());
}

// A replace that fails halfway can leave the temporary file as the only complete copy.
struct HalfwayReplaceCase {
    const char* name;
    // The code the stubbed replace leaves in GetLastError(); the message must begin with its text
    // if the save fails.
    DWORD replaceError;
    bool destinationGone; // the failed replace left nothing under the destination's name
    // Whether the move tried after the failed replace is the system's own or a stub that fails
    // with ERROR_ACCESS_DENIED.
    bool moveWorks;
    bool overOtherFile; // Save As over an existing file rather than Save
};

class HalfwayReplace : public SaveFailure, public ::testing::WithParamInterface<HalfwayReplaceCase> {};

// The stubbed replace fails, with or without taking the destination away. If the move then works,
// the save must complete normally; if not, the temporary file must survive and the message must
// say where it is.
TEST_P(HalfwayReplace, NeverDeletesTheOnlyCopy) {
    const HalfwayReplaceCase c = GetParam();
    const std::wstring target = c.overOtherFile ? dest : path;
    if (c.overOtherFile) {
        ASSERT_TRUE(test::WriteFileBytes(dest, test::RandomBytes(64, 4)));
    }
    // Either choice refuses the rename by handle, which leads the save to the replace stub below.
    FileSwap swap = c.moveWorks ? ByNameOnly() : FailingMove(ERROR_ACCESS_DENIED);
    swap.replace = [&](const std::wstring& replaced, const std::wstring&) {
        EXPECT_EQ(replaced, target);
        if (c.destinationGone) {
            EXPECT_TRUE(MoveFileW(replaced.c_str(), (replaced + L".gone").c_str()));
        }
        // Set last, since the MoveFileW above may change the thread's error code.
        SetLastError(c.replaceError);
        return false;
    };

    const bool saved = doc.WriteDocument(target, {}, swap);
    if (c.moveWorks) {
        ASSERT_TRUE(saved) << Narrow(doc.LastError());
        EXPECT_EQ(test::ReadFileBytes(target), model);
        EXPECT_EQ(test::ReadAll(doc), model);
        EXPECT_FALSE(doc.IsModified());
        EXPECT_TRUE(test::TempFilesIn(dir.Path()).empty());
        return;
    }
    EXPECT_FALSE(saved);
    EXPECT_FALSE(doc.ExternalChangeDetected());
    const auto temps = test::TempFilesIn(dir.Path());
    // Exactly one must remain. ExpectDiskUnchanged is not used here because it demands that there
    // be none.
    ASSERT_EQ(temps.size(), 1u);
    const std::wstring tempPath = dir.File(temps[0]);
    EXPECT_EQ(test::ReadFileBytes(tempPath), model);
    // The user needs the full quoted path to find the surviving copy.
    EXPECT_NE(doc.LastError().find(L"\"" + tempPath + L"\""), std::wstring::npos) << Narrow(doc.LastError());
    // rfind with position 0 matches only at the start, so this means "begins with". The replace's
    // error has to lead the message, not that of the move that failed after it.
    EXPECT_EQ(doc.LastError().rfind(Win32ErrorText(c.replaceError), 0), 0u) << Narrow(doc.LastError());
    // The document still shows the content the edits were made on, with the edits.
    ExpectEditsKept();
}

// Either sign alone must keep the temporary file: the third row has a telling error code though
// the name is still there, and the fourth has an ordinary code but no file under the name.
const HalfwayReplaceCase kHalfway[] = {
    {"UnableToMoveReplacement", ERROR_UNABLE_TO_MOVE_REPLACEMENT, true, false, false},
    {"UnableToMoveReplacement2", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, true, false, false},
    {"UnableToMoveReplacementNameStillThere", ERROR_UNABLE_TO_MOVE_REPLACEMENT, false, false, false},
    {"OtherErrorButDestinationGone", ERROR_ACCESS_DENIED, true, false, false},
    {"OverAnotherFile", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, true, false, true},
    {"MoveCompletesTheSave", ERROR_UNABLE_TO_MOVE_REPLACEMENT, true, true, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, HalfwayReplace, ::testing::ValuesIn(kHalfway),
                         [](const ::testing::TestParamInfo<HalfwayReplaceCase>& info) { return info.param.name; });

// WriteDocument returns false here although the destination is complete, so false alone does not
// mean that nothing was written. The edits are on disk, hence the document ends up closed and
// unmodified.
TEST_F(SaveFailure, SavedButNotReopenedSaysSoAndCloses) {
    FileSwap swap = ByNameOnly();
    UniqueHandle exclusive;
    // A separate copy, because calling swap.move from inside its own replacement would recurse.
    const FileSwap real = FileSwap::System();
    // Another program grabs the new file the moment it appears.
    swap.move = [&](const std::wstring& from, const std::wstring& to, DWORD flags) {
        if (!real.move(from, to, flags)) return false;
        // Opened with no sharing before the move returns, so the document's attempt to reopen the
        // file runs into a sharing violation.
        exclusive.Reset(CreateFileW(to.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        EXPECT_TRUE(exclusive);
        return true;
    };
    EXPECT_FALSE(doc.WriteDocument(dest, {}, swap));
    EXPECT_EQ(doc.LastError(),
              L"The file was saved, but it could not be reopened. " + Win32ErrorText(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(doc.ExternalChangeDetected());
    EXPECT_FALSE(doc.IsOpen());
    EXPECT_FALSE(doc.IsModified());
    // Released before the next line, which could not read the file otherwise.
    exclusive.Reset();
    EXPECT_EQ(test::ReadFileBytes(dest), model);
    EXPECT_EQ(test::ReadFileBytes(path), original);
    EXPECT_TRUE(test::TempFilesIn(dir.Path()).empty());
}

// Denies creating files in `directory` to everyone; restores the previous access on destruction.
class DenyFileCreation {
public:
    // Merges a deny entry for the Everyone group into the directory's access list. A failing step
    // returns early with `applied` still false, so the caller must probe whether creation is
    // really refused.
    explicit DenyFileCreation(const std::wstring& directory) : path(directory) {
        PACL current = nullptr;
        if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &current,
                                  nullptr, &descriptor) != ERROR_SUCCESS)
            return;
        // Points into the block owned by `descriptor`, which therefore has to stay allocated until
        // the old list has been restored.
        oldDacl = current;
        BYTE sid[SECURITY_MAX_SID_SIZE];
        DWORD sidSize = sizeof sid;
        if (!CreateWellKnownSid(WinWorldSid, nullptr, sid, &sidSize)) return;
        EXPLICIT_ACCESSW deny{};
        // Covers just the adding of entries; with no inheritance below, the entry applies to this
        // directory alone.
        deny.grfAccessPermissions = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY;
        deny.grfAccessMode = DENY_ACCESS;
        deny.grfInheritance = NO_INHERITANCE;
        deny.Trustee.TrusteeForm = TRUSTEE_IS_SID;
        deny.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
        // With TRUSTEE_IS_SID this field carries a pointer to the SID instead of a name.
        deny.Trustee.ptstrName = reinterpret_cast<LPWSTR>(sid);
        if (SetEntriesInAclW(1, &deny, current, &newDacl) != ERROR_SUCCESS) return;
        applied = SetNamedSecurityInfoW(const_cast<LPWSTR>(path.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                        nullptr, nullptr, newDacl, nullptr) == ERROR_SUCCESS;
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    }
    // Restores the list before freeing the memory it lives in. As a local of the test, the guard
    // goes before the fixture's directory does.
    ~DenyFileCreation() {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (applied)
            SetNamedSecurityInfoW(const_cast<LPWSTR>(path.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                  nullptr, oldDacl, nullptr);
        if (newDacl) LocalFree(newDacl);
        if (descriptor) LocalFree(descriptor);
    }
    // A copy would restore the list and free both blocks a second time.
    DenyFileCreation(const DenyFileCreation&) = delete;
    DenyFileCreation& operator=(const DenyFileCreation&) = delete;

private:
    std::wstring path;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL oldDacl = nullptr;
    PACL newDacl = nullptr;
    // True once the new list is in force; it tells the destructor that there is something to
    // restore.
    bool applied = false;
};

TEST_F(SaveFailure, UnwritableDestinationDirectory) {
    const std::filesystem::path locked = dir.Path() / L"locked";
    ASSERT_TRUE(std::filesystem::create_directory(locked));
    DenyFileCreation deny(locked.wstring());
    const std::wstring probe = (locked / L"probe").wstring();
    UniqueHandle created(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    // Read right after the open, before another call can change it. It serves as the expected
    // error, so the test does not fix which code the system uses for the refusal.
    const DWORD refusal = GetLastError();
    if (created) {
        // Closed first, because a file opened with no sharing cannot be deleted through its name.
        created.Reset();
        DeleteFileW(probe.c_str());
        GTEST_SKIP() << "this system lets the process create files in a directory denied to it "
                        "(file system permissions are not enforced, or the process bypasses them)";
    }
    Snapshot();
    EXPECT_FALSE(doc.SaveAs((locked / L"out.bin").wstring()));
    EXPECT_EQ(doc.LastError(), Win32ErrorText(refusal));
    EXPECT_FALSE(doc.ExternalChangeDetected());
    ExpectEditsKept();
    ExpectDiskUnchanged();
    // Snapshot and ExpectDiskUnchanged do not look into subdirectories, so this one needs its own
    // check.
    EXPECT_TRUE(std::filesystem::is_empty(locked));
}

// The file vanishes or is replaced behind the document's back: the edits can still be kept under
// another name, read from the document's own handle.
class VanishedSource : public SaveFailure {
protected:
    // Renamed first: a file deleted while open may keep its name until the last handle closes.
    void DeleteSource() {
        ASSERT_TRUE(MoveFileW(path.c_str(), (path + L".deleted").c_str()));
        ASSERT_TRUE(DeleteFileW((path + L".deleted").c_str()));
    }

    // A successful SaveAs also moves the document over to the target: it takes the new path,
    // counts as unmodified and reads the same content from there.
    void ExpectSavedAs(const std::wstring& target) {
        EXPECT_EQ(test::ReadFileBytes(target), model);
        EXPECT_EQ(doc.Path(), target);
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(test::ReadAll(doc), model);
        EXPECT_TRUE(test::TempFilesIn(dir.Path()).empty());
    }
};

// A missing source counts as an external change too, so both flags are set. The edited content
// must still be readable after the refusal, and saving elsewhere must clear SourceMissing().
TEST_F(VanishedSource, SaveIsRefusedAsMissingAndSaveAsKeepsTheEdits) {
    ASSERT_NO_FATAL_FAILURE(DeleteSource());
    EXPECT_FALSE(doc.Save());
    EXPECT_TRUE(doc.SourceMissing());
    EXPECT_TRUE(doc.ExternalChangeDetected());
    ExpectEditsKept();
    ASSERT_TRUE(doc.SaveAs(dest)) << Narrow(doc.LastError());
    EXPECT_FALSE(doc.SourceMissing());
    ExpectSavedAs(dest);
}

// Save is refused once the file is gone, but naming the same path in SaveAs is an explicit request
// to create it again.
TEST_F(VanishedSource, SaveAsToTheVanishedNameWritesItAnew) {
    ASSERT_NO_FATAL_FAILURE(DeleteSource());
    ASSERT_TRUE(doc.SaveAs(path)) << Narrow(doc.LastError());
    ExpectSavedAs(path);
}

TEST_F(VanishedSource, SaveAsOverAnExistingFileAfterTheSourceWasReplaced) {
    ASSERT_NO_FATAL_FAILURE(ReplaceBehindTheBack(path));
    ASSERT_TRUE(test::WriteFileBytes(dest, test::RandomBytes(64, 4)));
    EXPECT_FALSE(doc.Save());
    // The name exists again, though it leads to another file, so this is a change and not a
    // missing source.
    EXPECT_FALSE(doc.SourceMissing());
    ASSERT_TRUE(doc.SaveAs(dest)) << Narrow(doc.LastError());
    ExpectSavedAs(dest);
}

TEST_F(VanishedSource, ASourceRewrittenInPlaceIsStillRefused) {
    // Same file, other bytes: the document's handle no longer shows what the edits were made on.
    ASSERT_TRUE(MoveFileW(path.c_str(), (path + L".moved").c_str()));
    {
        // Writes from offset 0, so 5001 bytes cover all 5000 original ones and add one. The inner
        // block closes the handle before the save, which keeps a sharing violation from being the
        // cause of the refusal.
        UniqueHandle file(CreateFileW((path + L".moved").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file);
        const Bytes other = test::RandomBytes(5001, 8);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file.Get(), other.data(), static_cast<DWORD>(other.size()), &written, nullptr));
    }
    Snapshot();
    // Even a free destination name is refused, since combining the edits with the altered bytes
    // would write content that nobody made.
    EXPECT_FALSE(doc.SaveAs(dest));
    EXPECT_EQ(doc.LastError(), kChanged);
    EXPECT_TRUE(doc.ExternalChangeDetected());
    ExpectDiskUnchanged();
}

} // namespace
} // namespace ztr
