// Saves that meet a file which another program changed, holds open for writing, or marked read-only.
// By default each is refused with the disk untouched. A read-only file stays refused; over a changed
// file the user may save anyway (SaveRule::AcceptChangedFile): the bytes typed are written as typed,
// the bytes not edited are read from the file as it is now, and what it no longer holds is left out
// and counted, never made up.
#include "SaveTestSupport.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <random>

namespace ztr {
namespace {

using test::Bytes;

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Where each byte of the edited content comes from: a file offset, or (offset < 0) a typed value.
struct Origin {
    std::int64_t fileOffset = -1;
    std::uint8_t value = 0;
};
using Origins = std::vector<Origin>;

// The bytes a save must write when the bytes not edited are read from `file`: those past its end are
// left out. `leftOut` counts them.
Bytes Resolve(const Origins& origins, const Bytes& file, std::uint64_t* leftOut = nullptr) {
    Bytes bytes;
    std::uint64_t missing = 0;
    for (const Origin& o : origins) {
        if (o.fileOffset < 0)
            bytes.push_back(o.value);
        else if (static_cast<std::uint64_t>(o.fileOffset) < file.size())
            bytes.push_back(file[static_cast<std::size_t>(o.fileOffset)]);
        else
            ++missing;
    }
    if (leftOut != nullptr) *leftOut = missing;
    return bytes;
}

// Random inserts, overwrites, deletions and replacements, applied to the document and to the origins.
void ApplyTrackedEdits(EditableDocument& doc, Origins& origins, std::uint32_t seed, int steps) {
    std::mt19937_64 rng(seed);
    auto below = [&](std::uint64_t n) { return n == 0 ? 0 : rng() % n; };
    auto typed = [&](std::size_t count) {
        Bytes bytes(count);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
        return bytes;
    };
    auto insert = [&](std::uint64_t at, const Bytes& bytes) {
        Origins added;
        for (std::uint8_t b : bytes) added.push_back({-1, b});
        origins.insert(origins.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
    };
    for (int step = 0; step < steps; ++step) {
        const std::uint64_t size = origins.size();
        const std::uint64_t at = below(size + 1);
        const int op = static_cast<int>(below(5));
        bool ok = true;
        if (op == 0 && at < size) {
            const std::uint64_t count = 1 + below(std::min<std::uint64_t>(size - at, 40));
            ok = doc.DeleteRange(at, count);
            origins.erase(origins.begin() + static_cast<std::ptrdiff_t>(at),
                          origins.begin() + static_cast<std::ptrdiff_t>(at + count));
        } else if (op == 1 && at < size) {
            const auto value = static_cast<std::uint8_t>(rng());
            ok = doc.OverwriteByte(at, value);
            origins[at] = {-1, value};
        } else if (op == 2 && at < size) {
            const std::uint64_t count = below(std::min<std::uint64_t>(size - at, 8) + 1);
            const Bytes bytes = typed(below(8));
            ok = doc.ReplaceRange(at, count, bytes);
            origins.erase(origins.begin() + static_cast<std::ptrdiff_t>(at),
                          origins.begin() + static_cast<std::ptrdiff_t>(at + count));
            insert(at, bytes);
        } else {
            const Bytes bytes = typed(1 + below(24));
            ok = doc.InsertBytes(at, bytes);
            insert(at, bytes);
        }
        ASSERT_TRUE(ok) << "step " << step << " op " << op << " at " << at;
    }
    ASSERT_EQ(doc.Size(), origins.size());
}

class SaveConflict : public ::testing::Test {
protected:
    void OpenAndEdit(std::uint32_t seed) {
        path = dir.File(L"doc.bin");
        other = dir.File(L"other.bin");
        original = test::RandomBytes(5000, seed);
        ASSERT_TRUE(test::WriteFileBytes(path, original));
        ASSERT_TRUE(doc.Open(path));
        origins.clear();
        for (std::size_t i = 0; i < original.size(); ++i) origins.push_back({static_cast<std::int64_t>(i), 0});
        ASSERT_NO_FATAL_FAILURE(ApplyTrackedEdits(doc, origins, seed + 1, 120));
        ASSERT_EQ(test::ReadAll(doc), Resolve(origins, original));
    }

    void TearDown() override {
        held.clear();
        // A read-only file would outlive the directory.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path(), ec))
            SetFileAttributesW(entry.path().wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    }

    // Another program writes the file in place: same file, other bytes, maybe another length.
    bool TryRewriteInPlace(const Bytes& bytes) {
        UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
        DWORD written = 0;
        // A time of its own, so that a change within the clock's resolution still shows.
        FILETIME later{0x2468ACE0, 0x01E00000};
        return file && WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size() && SetEndOfFile(file.Get()) && SetFileTime(file.Get(), nullptr, nullptr, &later);
    }
    void RewriteInPlace(const Bytes& bytes) { ASSERT_TRUE(TryRewriteInPlace(bytes)); }

    HANDLE Hold(DWORD share) {
        held.emplace_back(CreateFileW(path.c_str(), GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr));
        EXPECT_TRUE(held.back()) << "cannot hold the file open";
        return held.back().Get();
    }

    void ExpectSavedAs(const std::wstring& target, const Bytes& expected, std::uint64_t leftOut) {
        EXPECT_EQ(test::ReadFileBytes(target), expected);
        EXPECT_EQ(doc.LeftOutBytes(), leftOut);
        EXPECT_EQ(doc.Path(), target);
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(test::ReadAll(doc), expected);
        EXPECT_TRUE(doc.LastError().empty()) << Narrow(doc.LastError());
        EXPECT_TRUE(test::TempFilesIn(dir.Path()).empty());
    }

    test::TempDir dir;
    std::wstring path, other;
    Bytes original;
    Origins origins;
    EditableDocument doc;
    std::vector<UniqueHandle> held;
};

// ---- read-only files ----

bool IsReadOnly(const std::wstring& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

TEST_F(SaveConflict, AReadOnlyFileIsNeverReplacedAndKeepsItsAttribute) {
    ASSERT_NO_FATAL_FAILURE(OpenAndEdit(11));
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(IsReadOnly(path));
    const Bytes edited = test::ReadAll(doc);

    const std::function<bool()> attempts[] = {
        [&] { return doc.Save(); },
        [&] { return doc.Save({}, SaveRule::AcceptChangedFile); },
        [&] { return doc.SaveAs((dir.Path() / L"." / L"doc.bin").wstring()); },
    };
    for (const auto& attempt : attempts) {
        EXPECT_FALSE(attempt());
        EXPECT_TRUE(doc.DestinationReadOnly());
        EXPECT_FALSE(doc.ExternalChangeDetected());
        EXPECT_EQ(doc.LastError(), L"The file is read-only. It was not changed.");
        EXPECT_EQ(test::ReadFileBytes(path), original);
        EXPECT_TRUE(IsReadOnly(path));
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(test::ReadAll(doc), edited);
        EXPECT_TRUE(test::TempFilesIn(dir.Path()).empty());
    }

    // Save As to another read-only file is refused the same way; to a new name it keeps the edits.
    const Bytes otherBytes = test::RandomBytes(64, 2);
    ASSERT_TRUE(test::WriteFileBytes(other, otherBytes));
    ASSERT_TRUE(SetFileAttributesW(other.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(doc.SaveAs(other));
    EXPECT_TRUE(doc.DestinationReadOnly());
    EXPECT_EQ(test::ReadFileBytes(other), otherBytes);
    EXPECT_TRUE(IsReadOnly(other));

    const std::wstring copy = dir.File(L"copy.bin");
    ASSERT_TRUE(doc.SaveAs(copy)) << Narrow(doc.LastError());
    EXPECT_FALSE(doc.DestinationReadOnly());
    ExpectSavedAs(copy, edited, 0);
    EXPECT_FALSE(IsReadOnly(copy));
    EXPECT_EQ(test::ReadFileBytes(path), original);
    EXPECT_TRUE(IsReadOnly(path));
}

// ---- files changed by another program ----

struct Change {
    const char* name;
    // Changes the file behind the document's back; returns the bytes its own handle now reads.
    std::function<Bytes(SaveConflict&)> apply;
    bool changedInPlace;
    bool heldForWriting;
};

class ChangedFile : public SaveConflict, public ::testing::WithParamInterface<std::tuple<Change, bool>> {
public:
    // The fixture's helpers, for the case table.
    void Rewrite(const Bytes& bytes) { RewriteInPlace(bytes); }
    HANDLE HoldForWriting() { return Hold(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE); }
    const Bytes& Original() const { return original; }
    const std::wstring& Path() const { return path; }
};

const Change kChanges[] = {
    {"RewrittenSameLength",
     [](SaveConflict& base) {
         auto& t = static_cast<ChangedFile&>(base);
         const Bytes now = test::RandomBytes(t.Original().size(), 77);
         t.Rewrite(now);
         return now;
     },
     true, false},
    {"Grown",
     [](SaveConflict& base) {
         auto& t = static_cast<ChangedFile&>(base);
         const Bytes now = test::RandomBytes(t.Original().size() + 1000, 78);
         t.Rewrite(now);
         return Bytes(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(t.Original().size()));
     },
     true, false},
    {"Truncated",
     [](SaveConflict& base) {
         auto& t = static_cast<ChangedFile&>(base);
         const Bytes now = test::RandomBytes(1800, 79);
         t.Rewrite(now);
         return now;
     },
     true, false},
    {"TruncatedToNothing",
     [](SaveConflict& base) {
         static_cast<ChangedFile&>(base).Rewrite({});
         return Bytes();
     },
     true, false},
    {"HeldForWritingUnchanged",
     [](SaveConflict& base) {
         auto& t = static_cast<ChangedFile&>(base);
         t.HoldForWriting();
         return t.Original();
     },
     false, true},
    {"HeldForWritingAndWrittenThrough",
     [](SaveConflict& base) {
         auto& t = static_cast<ChangedFile&>(base);
         HANDLE file = t.HoldForWriting();
         Bytes now = t.Original();
         const Bytes patch(300, 0xA5);
         DWORD written = 0;
         SetFilePointer(file, 1000, nullptr, FILE_BEGIN);
         EXPECT_TRUE(WriteFile(file, patch.data(), static_cast<DWORD>(patch.size()), &written, nullptr));
         FILETIME later{0x2468ACE0, 0x01E00000};
         EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &later));
         std::copy(patch.begin(), patch.end(), now.begin() + 1000);
         return now;
     },
     true, true},
    {"ReplacedByRename",
     [](SaveConflict& base) {
         auto& t = static_cast<ChangedFile&>(base);
         EXPECT_TRUE(MoveFileW(t.Path().c_str(), (t.Path() + L".old").c_str()));
         EXPECT_TRUE(test::WriteFileBytes(t.Path(), test::RandomBytes(321, 80)));
         return t.Original(); // the document's handle still reads the file it opened
     },
     false, false},
};

TEST_P(ChangedFile, IsRefusedByDefaultAndSavedAnywayOnRequest) {
    const auto& [change, toOwnName] = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenAndEdit(21));
    const Bytes readable = change.apply(*this);
    const Bytes onDisk = test::ReadFileBytes(path);

    EXPECT_FALSE(doc.Save());
    EXPECT_FALSE(doc.LastError().empty());
    EXPECT_EQ(doc.SourceHeldForWriting(), change.heldForWriting);
    EXPECT_EQ(doc.ExternalChangeDetected(), !change.heldForWriting || change.changedInPlace);
    EXPECT_EQ(test::ReadFileBytes(path), onDisk);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(test::TempFilesIn(dir.Path()).empty());

    std::uint64_t leftOut = 0;
    const Bytes expected = Resolve(origins, readable, &leftOut);
    const ChangedFileReport report = doc.DescribeChangedFile();
    EXPECT_EQ(report.changedInPlace, change.changedInPlace);
    EXPECT_EQ(report.unreadable, leftOut);
    std::uint64_t fromFile = 0;
    for (const Origin& o : origins) fromFile += o.fileOffset >= 0;
    EXPECT_EQ(report.fileBytes, fromFile);

    const std::wstring target = toOwnName ? path : other;
    std::uint64_t lastDone = 0, lastTotal = 0;
    const bool saved = toOwnName
                           ? doc.Save([&](std::uint64_t done, std::uint64_t total) { lastDone = done, lastTotal = total; },
                                      SaveRule::AcceptChangedFile)
                           : doc.SaveAs(target, {}, SaveRule::AcceptChangedFile);
    ASSERT_TRUE(saved) << Narrow(doc.LastError());
    ExpectSavedAs(target, expected, leftOut);
    if (toOwnName && !expected.empty()) {
        EXPECT_EQ(lastTotal, expected.size());
        EXPECT_EQ(lastDone, expected.size());
    }
    // Saved elsewhere, the changed file stays as the other program left it.
    if (!toOwnName) {
        EXPECT_EQ(test::ReadFileBytes(path), onDisk);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangedFile, ::testing::Combine(::testing::ValuesIn(kChanges), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<Change, bool>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_OwnName" : "_OtherName");
                         });

// Cut short in the middle of runs, deletions and overwrites: the typed bytes past the cut are kept, the
// unedited bytes past it left out, in content order.
TEST_F(SaveConflict, ATruncatedFileKeepsEveryTypedByteInOrder) {
    path = dir.File(L"small.bin");
    Bytes file(100);
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i);
    ASSERT_TRUE(test::WriteFileBytes(path, file));
    ASSERT_TRUE(doc.Open(path));
    ASSERT_TRUE(doc.InsertBytes(0, {0xF0}));     // content: F0 00 01 ...
    ASSERT_TRUE(doc.OverwriteByte(11, 0xF1));    // file byte 10
    ASSERT_TRUE(doc.DeleteRange(21, 10));        // file bytes 20..29
    ASSERT_TRUE(doc.InsertBytes(21, {0xF2}));    // between file bytes 19 and 30
    ASSERT_TRUE(doc.OverwriteByte(62, 0xF3));    // file byte 70, past the cut below
    ASSERT_TRUE(doc.InsertBytes(72, {0xF4, 0xF5})); // before file byte 80
    ASSERT_TRUE(doc.InsertBytes(doc.Size(), {0xF6}));
    RewriteInPlace(Bytes(file.begin(), file.begin() + 60));

    Bytes expected{0xF0};
    for (int i = 0; i < 60; ++i) {
        if (i >= 20 && i < 30) continue;
        if (i == 30) expected.push_back(0xF2); // the run sits before file byte 30
        expected.push_back(i == 10 ? 0xF1 : static_cast<std::uint8_t>(i));
    }
    for (std::uint8_t b : {0xF3, 0xF4, 0xF5, 0xF6}) expected.push_back(b);
    const std::uint64_t leftOut = 40 - 1; // file bytes 60..99 less the overwritten one
    EXPECT_EQ(doc.DescribeChangedFile().unreadable, leftOut);

    EXPECT_FALSE(doc.Save());
    ASSERT_TRUE(doc.Save({}, SaveRule::AcceptChangedFile)) << Narrow(doc.LastError());
    ExpectSavedAs(path, expected, leftOut);
}

// The other program holds the file without letting it be renamed over: overwriting it fails and says
// so, the edits stay, and Save As still keeps them.
TEST_F(SaveConflict, AFileHeldWithoutDeleteSharingCannotBeOverwrittenButCanBeSavedElsewhere) {
    ASSERT_NO_FATAL_FAILURE(OpenAndEdit(31));
    Hold(FILE_SHARE_READ | FILE_SHARE_WRITE);
    const Bytes edited = test::ReadAll(doc);
    EXPECT_FALSE(doc.Save());
    EXPECT_TRUE(doc.SourceHeldForWriting());

    EXPECT_FALSE(doc.Save({}, SaveRule::AcceptChangedFile));
    EXPECT_FALSE(doc.LastError().empty());
    EXPECT_TRUE(doc.SourceHeldForWriting());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.Path(), path);
    EXPECT_EQ(test::ReadAll(doc), edited);
    EXPECT_EQ(test::ReadFileBytes(path), original);
    EXPECT_TRUE(test::TempFilesIn(dir.Path()).empty());

    ASSERT_TRUE(doc.SaveAs(other, {}, SaveRule::AcceptChangedFile)) << Narrow(doc.LastError());
    ExpectSavedAs(other, edited, 0);
}

// A file that shrinks again while it is being saved cannot give what the save set out to write: the
// save fails rather than write less and call it done.
TEST_F(SaveConflict, AFileCutShorterDuringTheSaveFailsIt) {
    path = dir.File(L"big.bin");
    original = test::RandomBytes(3u << 20, 41);
    ASSERT_TRUE(test::WriteFileBytes(path, original));
    ASSERT_TRUE(doc.Open(path));
    ASSERT_TRUE(doc.OverwriteByte(0, 0x11));
    RewriteInPlace(Bytes(original.begin(), original.end() - 5)); // cut once: the save knows
    bool tried = false, cut = false;
    const bool saved = doc.Save(
        [&](std::uint64_t, std::uint64_t) {
            if (std::exchange(tried, true)) return;
            cut = TryRewriteInPlace(Bytes(original.begin(), original.begin() + (2u << 20)));
        },
        SaveRule::AcceptChangedFile);
    ASSERT_TRUE(tried);
    if (!cut) GTEST_SKIP() << "the save's byte-range lock keeps other programs from cutting the file meanwhile";
    EXPECT_FALSE(saved);
    EXPECT_FALSE(doc.LastError().empty());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(test::ReadFileBytes(path).size(), 2u << 20);
    EXPECT_TRUE(test::TempFilesIn(dir.Path()).empty());
}

} // namespace
} // namespace ztr
