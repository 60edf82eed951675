// Random edit sequences applied to the document and to a plain byte vector must always read the same, and
// a document ends cleanly however its history was made.
#include "document/EditableDocument.h"
#include "search/ReplaceEngine.h"

#include "RandomSource.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <span>

namespace ztr {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct ModelCase {
    std::size_t fileSize;
    std::uint32_t seed;
    int steps;
    int fullCompareEvery;
};

class EditableDocumentModel : public ::testing::TestWithParam<ModelCase> {};

void CheckInvariants(const EditableDocument& doc) {
    const auto& ranges = doc.DeletedRanges();
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        ASSERT_LT(ranges[i].begin, ranges[i].end);
        ASSERT_LE(ranges[i].end, doc.Source().Size());
        if (i > 0) {
            ASSERT_LT(ranges[i - 1].end, ranges[i].begin) << "ranges touch or overlap";
        }
    }
    for (const auto& [key, run] : doc.Insertions()) {
        ASSERT_FALSE(run.empty());
        ASSERT_LE(key, doc.Source().Size());
    }
}

// ReadInto fills the front of the buffer with the model's bytes and leaves the rest as it was.
void CheckReadInto(const EditableDocument& doc, const Bytes& model, std::uint64_t at, std::size_t count, Bytes& buffer,
                   int step) {
    buffer.assign(count + 16, 0xA5);
    const std::size_t got = doc.ReadInto(at, std::span<std::uint8_t>(buffer.data(), count));
    const std::uint64_t expected = at < model.size() ? std::min<std::uint64_t>(count, model.size() - at) : 0;
    ASSERT_EQ(got, expected) << "step " << step << " ReadInto " << at << "+" << count;
    ASSERT_TRUE(std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got),
                           model.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(at, model.size()))))
        << "step " << step << " ReadInto " << at << "+" << count;
    ASSERT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(got), buffer.end(),
                            [](std::uint8_t b) { return b == 0xA5; }))
        << "step " << step << " ReadInto wrote past its count at " << at << "+" << count;
}

TEST_P(EditableDocumentModel, ReadsEqualTheModelAfterEveryStep) {
    const ModelCase c = GetParam();
    test::TempDir dir;
    const std::wstring path = dir.File(L"model.bin");
    Bytes model = test::RandomBytes(c.fileSize, c.seed * 7919u + 1);
    ASSERT_TRUE(test::WriteFileBytes(path, model));
    EditableDocument doc;
    ASSERT_TRUE(doc.Open(path));

    test::RandomSource rng(c.seed);
    // Keep the document near its original size so that every kind of edit keeps happening.
    const std::size_t target = std::max<std::size_t>(c.fileSize, 64);
    Bytes buffer;

    for (int step = 0; step < c.steps; ++step) {
        const std::uint64_t size = model.size();
        const bool shrink = size > target * 2;
        const int op = static_cast<int>(rng.Below(shrink ? 3 : 8));
        // Offsets sometimes past the end: those must fail and change nothing.
        const std::uint64_t offset = rng.Below(size + 3);
        bool ok = false, expectOk = false;
        switch (op) {
        case 0: { // delete a range
            const std::uint64_t count = rng.Below(std::min<std::uint64_t>(size + 2, shrink ? 4096 : 48));
            expectOk = offset <= size && count <= size - offset;
            ok = doc.DeleteRange(offset, count);
            if (expectOk) model.erase(model.begin() + offset, model.begin() + offset + count);
            break;
        }
        case 1: { // delete one byte
            expectOk = offset < size;
            ok = doc.DeleteByte(offset);
            if (expectOk) model.erase(model.begin() + offset);
            break;
        }
        case 2: { // replace a range
            const std::uint64_t count = rng.Below(std::min<std::uint64_t>(size + 2, 40));
            const Bytes bytes = rng.Bytes(rng.Below(shrink ? 4 : 40));
            expectOk = offset <= size && count <= size - offset;
            ok = doc.ReplaceRange(offset, count, bytes);
            if (expectOk) {
                model.erase(model.begin() + offset, model.begin() + offset + count);
                model.insert(model.begin() + offset, bytes.begin(), bytes.end());
            }
            break;
        }
        case 3:
        case 4: { // overwrite, sometimes back to what the file or model held
            std::uint8_t value = static_cast<std::uint8_t>(rng());
            if (offset < size && rng.Below(3) == 0) value = model[offset] ^ static_cast<std::uint8_t>(rng.Below(2));
            expectOk = offset < size;
            ok = doc.OverwriteByte(offset, value);
            if (expectOk) model[offset] = value;
            break;
        }
        case 5: { // insert one byte
            const std::uint8_t value = static_cast<std::uint8_t>(rng());
            expectOk = offset <= size;
            ok = doc.InsertByte(offset, value);
            if (expectOk) model.insert(model.begin() + offset, value);
            break;
        }
        default: { // insert several bytes
            const Bytes bytes = rng.Bytes(rng.Below(24));
            expectOk = offset <= size;
            ok = doc.InsertBytes(offset, bytes);
            if (expectOk) model.insert(model.begin() + offset, bytes.begin(), bytes.end());
            break;
        }
        }
        ASSERT_EQ(ok, expectOk) << "step " << step << " op " << op << " offset " << offset;
        ASSERT_EQ(doc.Size(), model.size()) << "step " << step;

        // Random sub-range reads, some running past the end.
        for (int r = 0; r < 3; ++r) {
            const std::uint64_t at = rng.Below(model.size() + 2);
            const std::uint64_t count = rng.Below(70) + (rng.Below(50) == 0 ? 3'000'000 : 0);
            const ByteBlock block = doc.Read(at, count);
            ASSERT_EQ(block.offset, at);
            const std::uint64_t expected = at < model.size() ? std::min<std::uint64_t>(count, model.size() - at) : 0;
            ASSERT_EQ(block.bytes.size(), expected) << "step " << step << " read " << at << "+" << count;
            ASSERT_TRUE(std::equal(block.bytes.begin(), block.bytes.end(),
                                   model.begin() + std::min(at, (std::uint64_t)model.size())))
                << "step " << step << " read " << at << "+" << count;
            ASSERT_NO_FATAL_FAILURE(CheckReadInto(doc, model, at, static_cast<std::size_t>(count), buffer, step));
        }
        if (step % c.fullCompareEvery == 0 || step == c.steps - 1) {
            ASSERT_EQ(doc.Read(0, model.size() + 1).bytes, model) << "step " << step;
            ASSERT_NO_FATAL_FAILURE(CheckReadInto(doc, model, 0, model.size() + 1, buffer, step));
            ASSERT_NO_FATAL_FAILURE(CheckInvariants(doc));
        }
    }
    // Everything deleted, then rebuilt from scratch.
    ASSERT_TRUE(doc.DeleteRange(0, doc.Size()));
    EXPECT_EQ(doc.Size(), 0u);
    ASSERT_TRUE(doc.InsertBytes(0, {1, 2, 3}));
    EXPECT_EQ(doc.Read(0, 10).bytes, (Bytes{1, 2, 3}));
}

std::vector<ModelCase> Cases() {
    std::vector<ModelCase> cases;
    for (std::size_t size : {0u, 1u, 15u, 16u, 17u})
        for (std::uint32_t seed = 1; seed <= 4; ++seed)
            cases.push_back({size, seed * 131 + static_cast<std::uint32_t>(size), 4600, 1});
    for (std::uint32_t seed = 1; seed <= 3; ++seed) cases.push_back({(1u << 20) + 7, seed, 3000, 97});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sizes, EditableDocumentModel, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ModelCase>& info) {
                             return "size" + std::to_string(info.param.fileSize) + "_seed" +
                                    std::to_string(info.param.seed);
                         });

// Every 'A' replaced the way a plain string replace does it.
Bytes ReplacedAs(const Bytes& content, const Bytes& with) {
    Bytes out;
    for (const std::uint8_t b : content) {
        if (b == 'A')
            out.insert(out.end(), with.begin(), with.end());
        else
            out.push_back(b);
    }
    return out;
}

Bytes RandomLetters(std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes bytes(size);
    for (auto& b : bytes) b = (rng() & 1) ? 'A' : 'B';
    return bytes;
}

enum class Ending { Destroyed, Closed, OpenedAnother };

struct LifetimeCase {
    std::size_t fileSize;
    bool enclosingStep;
    std::size_t withLength; // the replacement of each one-byte hit
    Ending ending;
};

class DocumentLifetime : public ::testing::TestWithParam<LifetimeCase> {};

// Public edits, a replace all among them (in the caller's step or its own), undo and redo, and then the
// document ends: the history's records are freed however they were made. Run by the checked build too,
// whose heap poisons what is freed, so that a record read after it was freed or freed twice fails there.
TEST_P(DocumentLifetime, EndsCleanlyAfterReplaceAllAndEdits) {
    const LifetimeCase c = GetParam();
    test::TempDir dir;
    const std::wstring path = dir.File(L"letters.bin");
    const std::wstring otherPath = dir.File(L"other.bin");
    Bytes model = RandomLetters(c.fileSize, static_cast<std::uint32_t>(c.fileSize + c.withLength));
    const Bytes other = test::RandomBytes(777, 5);
    ASSERT_TRUE(test::WriteFileBytes(path, model));
    ASSERT_TRUE(test::WriteFileBytes(otherPath, other));
    // Default-initialised, not value-initialised as make_unique would: a member without an initialiser
    // then holds what the heap left there (the checked heap's fill), not zero.
    std::unique_ptr<EditableDocument> doc(new EditableDocument);
    ASSERT_TRUE(doc->Open(path));

    ASSERT_TRUE(doc->OverwriteByte(3, 'A'));
    model[3] = 'A';
    ASSERT_TRUE(doc->InsertBytes(10, {'A', 'x', 'A'}));
    model.insert(model.begin() + 10, {'A', 'x', 'A'});
    ASSERT_TRUE(doc->DeleteRange(40, 5));
    model.erase(model.begin() + 40, model.begin() + 45);
    ASSERT_TRUE(doc->ReplaceRange(100, 2, {'y', 'A', 'A'}));
    model.erase(model.begin() + 100, model.begin() + 102);
    model.insert(model.begin() + 100, {'y', 'A', 'A'});
    const std::size_t stepsBefore = doc->StepCount();

    const Bytes with(c.withLength, 'C');
    const Bytes edited = model;
    model = ReplacedAs(model, with);
    ReplaceAllResult result;
    if (c.enclosingStep) {
        EditStepScope step(doc.get(), EditKind::Replace, EditCursor{});
        result = ReplaceAll(*doc, ReplaceMatcher(Bytes{0x41}), with, false, 0, {}, {});
    } else {
        result = ReplaceAll(*doc, ReplaceMatcher(Bytes{0x41}), with, false, 0, {}, {});
    }
    ASSERT_EQ(result.status, ReplaceStatus::Done);
    EXPECT_EQ(result.count, static_cast<std::uint64_t>(std::count(edited.begin(), edited.end(), 'A')));
    ASSERT_EQ(doc->EditedSize(), model.size());
    ASSERT_EQ(doc->Read(0, model.size() + 1).bytes, model);
    EXPECT_EQ(doc->StepCount(), stepsBefore + 1) << "replace all is one step";

    EditCursor shown;
    ASSERT_TRUE(doc->Undo(shown));
    ASSERT_EQ(doc->Read(0, edited.size() + 1).bytes, edited);
    ASSERT_TRUE(doc->Redo(shown));
    ASSERT_EQ(doc->Read(0, model.size() + 1).bytes, model);
    ASSERT_TRUE(doc->InsertByte(0, 'A'));
    ASSERT_TRUE(doc->DeleteRange(doc->EditedSize() - 2, 2));

    switch (c.ending) {
    case Ending::Destroyed:
        break;
    case Ending::Closed:
        doc->Close();
        EXPECT_FALSE(doc->IsOpen());
        EXPECT_EQ(doc->EditedSize(), 0u);
        EXPECT_FALSE(doc->CanUndo());
        EXPECT_EQ(doc->StepCount(), 0u);
        break;
    case Ending::OpenedAnother:
        ASSERT_TRUE(doc->Open(otherPath));
        EXPECT_FALSE(doc->IsModified());
        EXPECT_FALSE(doc->CanUndo());
        EXPECT_EQ(doc->Read(0, other.size() + 1).bytes, other);
        ASSERT_TRUE(doc->DeleteByte(0));
        ASSERT_TRUE(doc->Undo(shown));
        EXPECT_EQ(doc->Read(0, other.size() + 1).bytes, other);
        break;
    }
    doc.reset();
}

std::vector<LifetimeCase> LifetimeCases() {
    std::vector<LifetimeCase> cases;
    // 16 KiB: some eight thousand hits. 256 KiB: so many records that closing frees them aside.
    for (std::size_t size : {16384u, 262144u})
        for (bool step : {false, true})
            for (std::size_t length : {0u, 1u, 2u})
                for (Ending ending : {Ending::Destroyed, Ending::Closed, Ending::OpenedAnother})
                    if (size == 16384u || (!step && ending != Ending::Destroyed))
                        cases.push_back({size, step, length, ending});
    return cases;
}

std::string LifetimeName(const ::testing::TestParamInfo<LifetimeCase>& info) {
    const LifetimeCase& c = info.param;
    const char* ending = c.ending == Ending::Destroyed ? "Destroyed" : c.ending == Ending::Closed ? "Closed" : "Opened";
    return "size" + std::to_string(c.fileSize) + (c.enclosingStep ? "_inStep" : "_ownStep") + "_with" +
           std::to_string(c.withLength) + "_" + ending;
}

INSTANTIATE_TEST_SUITE_P(Endings, DocumentLifetime, ::testing::ValuesIn(LifetimeCases()), LifetimeName);

// The smallest program that could meet it: replace all without a step of its own, the size, the end.
TEST(DocumentLifetime, ReplaceAllAloneThenDestroyed) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"alone.bin");
    const Bytes content = RandomLetters(16384, 1);
    ASSERT_TRUE(test::WriteFileBytes(path, content));
    {
        EditableDocument document;
        ASSERT_TRUE(document.Open(path));
        ReplaceAll(document, ReplaceMatcher({0x41}), {0x43}, false, 0, {}, {});
        EXPECT_EQ(document.EditedSize(), 16384u);
        EXPECT_EQ(document.Read(0, 16384).bytes, ReplacedAs(content, {0x43}));
    }
}

} // namespace
} // namespace ztr
