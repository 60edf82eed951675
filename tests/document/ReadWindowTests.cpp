// Windows of every size read from a densely edited document, against a plain byte vector edited the same
// way: thousands of runs and deleted ranges, so that reads cross many of them, the run index fills many
// blocks and the edits before a window move it; then the same after undoing and redoing the edits.
#include "document/EditableDocument.h"

#include "RandomSource.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace ztr {
namespace {

using Bytes = std::vector<std::uint8_t>;

enum class Mix { Overwrites, Runs, Deletions, Mixed, FrontToBack, WideDeletes, RangesThenWide };

struct WindowCase {
    const char* name;
    std::size_t fileSize;
    Mix mix;
    int edits;
    std::uint32_t seed;
};

// The edited content, and for each byte the file offset it came from (-1: inserted), from which the
// bytes a marked read must mark follow.
struct Model {
    Bytes file;
    Bytes bytes;
    std::vector<std::int64_t> origin;

    void Insert(std::size_t at, const Bytes& add) {
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), add.begin(), add.end());
        origin.insert(origin.begin() + static_cast<std::ptrdiff_t>(at), add.size(), -1);
    }
    void Erase(std::size_t at, std::size_t n) {
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
        origin.erase(origin.begin() + static_cast<std::ptrdiff_t>(at),
                     origin.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    bool Edited(std::size_t at) const {
        return origin[at] < 0 || bytes[at] != file[static_cast<std::size_t>(origin[at])];
    }
};

class ReadWindow : public ::testing::TestWithParam<WindowCase> {
protected:
    void SetUp() override {
        const WindowCase c = GetParam();
        model.file = test::RandomSource(c.seed).Bytes(c.fileSize);
        model.bytes = model.file;
        for (std::size_t i = 0; i < c.fileSize; ++i) model.origin.push_back(static_cast<std::int64_t>(i));
        path = dir.File(L"window.bin");
        ASSERT_TRUE(test::WriteFileBytes(path, model.file));
        ASSERT_TRUE(doc.Open(path));
    }

    // One edit of the mix at `at` (clamped to the document), made on both.
    void EditAt(Mix mix, std::uint64_t at, test::RandomSource& rng, int step) {
        const std::size_t size = model.bytes.size();
        int op = static_cast<int>(rng.Below(3));
        if (mix == Mix::Overwrites) op = 0;
        if (mix == Mix::Runs) op = 1;
        if (mix == Mix::Deletions) op = 2;
        if (mix == Mix::WideDeletes) op = step % 8 == 7 ? 3 : 1;
        if (mix == Mix::RangesThenWide) op = step < GetParam().edits * 4 / 5 ? 2 : (step % 12 == 11 ? 3 : 1);
        if (size == 0) op = 1;
        if (op == 0) {
            const std::size_t where = static_cast<std::size_t>(std::min<std::uint64_t>(at, size - 1));
            // Now and then back to the file's own byte, which leaves that byte unedited.
            std::uint8_t value = static_cast<std::uint8_t>(rng());
            if (rng.Below(4) == 0 && model.origin[where] >= 0) value = model.file[static_cast<std::size_t>(model.origin[where])];
            ASSERT_TRUE(doc.OverwriteByte(where, value));
            model.bytes[where] = value;
        } else if (op == 1) {
            const std::size_t where = static_cast<std::size_t>(std::min<std::uint64_t>(at, size));
            const Bytes add = rng.Bytes(1 + rng.Below(5));
            ASSERT_TRUE(doc.InsertBytes(where, add));
            model.Insert(where, add);
        } else {
            const std::size_t where = static_cast<std::size_t>(std::min<std::uint64_t>(at, size - 1));
            const std::uint64_t most = op == 3 ? 3000 : 6;
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(1 + rng.Below(most), size - where));
            ASSERT_TRUE(doc.DeleteRange(where, n));
            model.Erase(where, n);
        }
        ASSERT_EQ(doc.Size(), model.bytes.size()) << "edit " << step;
    }

    void MakeEdits() {
        const WindowCase c = GetParam();
        test::RandomSource rng(c.seed * 31 + 7);
        std::uint64_t cursor = 0;
        for (int step = 0; step < c.edits; ++step) {
            std::uint64_t at = rng.Below(model.bytes.size() + 1);
            if (c.mix == Mix::FrontToBack) at = cursor = std::min<std::uint64_t>(cursor + rng.Below(24), model.bytes.size());
            // A row read just before the edit, and the row after it just after: the second read must
            // not continue from where the first ended, since the edit moved what lies there.
            const std::uint64_t row = rng.Below(model.bytes.size() + 1) / 16 * 16;
            Bytes before(16);
            doc.ReadInto(row, before);
            ASSERT_NO_FATAL_FAILURE(EditAt(c.mix, at, rng, step));
            ASSERT_NO_FATAL_FAILURE(CheckWindow(row + 16, 16, "the row after a row read before edit " + std::to_string(step)));
            if (step + 1 == c.edits / 2) halfway = {doc.UndoPosition(), model};
        }
    }

    void CheckWindow(std::uint64_t at, std::size_t count, const std::string& when) {
        buffer.assign(count + 8, 0xA5);
        const std::size_t got = doc.ReadInto(at, std::span<std::uint8_t>(buffer.data(), count));
        const std::size_t size = model.bytes.size();
        const std::size_t expected = at < size ? std::min<std::size_t>(count, size - static_cast<std::size_t>(at)) : 0;
        ASSERT_EQ(got, expected) << when << ": ReadInto " << at << "+" << count;
        ASSERT_TRUE(std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got),
                               model.bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(at, size))))
            << when << ": ReadInto " << at << "+" << count;
        ASSERT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(got), buffer.end(),
                                [](std::uint8_t b) { return b == 0xA5; }))
            << when << ": wrote past " << at << "+" << count;
    }

    // Rows as the view reads them: the bytes and which of them are edited.
    void CheckMarkedRows(const std::string& when) {
        std::vector<std::uint8_t> changed;
        for (std::uint64_t row = 0; row * 16 < model.bytes.size(); row += 1 + row % 3) {
            const ByteBlock block = doc.ReadMarked(row * 16, 16, changed);
            const std::size_t n = std::min<std::size_t>(16, model.bytes.size() - row * 16);
            ASSERT_EQ(block.bytes.size(), n) << when << ": row " << row;
            ASSERT_EQ(changed.size(), n) << when << ": row " << row;
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t at = static_cast<std::size_t>(row * 16 + i);
                ASSERT_EQ(block.bytes[i], model.bytes[at]) << when << ": byte " << at;
                ASSERT_EQ(changed[i] != 0, model.Edited(at)) << when << ": mark of byte " << at;
            }
        }
    }

    void CheckAllWindows(const std::string& when) {
        const std::uint64_t size = model.bytes.size();
        ASSERT_EQ(doc.Size(), size) << when;
        test::RandomSource rng(size * 7 + 3);
        std::vector<std::uint64_t> starts = {0, 1, size / 2, size > 0 ? size - 1 : 0, size, size + 1};
        for (int i = 0; i < 160; ++i) starts.push_back(rng.Below(size + 1));
        for (const std::uint64_t at : starts)
            for (const std::size_t count : {1u, 2u, 15u, 16u, 17u, 640u, 2047u, 2048u, 2049u, 4095u, 4097u, 70000u})
                ASSERT_NO_FATAL_FAILURE(CheckWindow(at, count, when));
        ASSERT_NO_FATAL_FAILURE(CheckWindow(0, static_cast<std::size_t>(size) + 1, when));
        ASSERT_NO_FATAL_FAILURE(CheckMarkedRows(when));
    }

    test::TempDir dir;
    std::wstring path;
    EditableDocument doc;
    Model model;
    struct {
        std::size_t steps = 0;
        Model model;
    } halfway;
    Bytes buffer;
};

TEST_P(ReadWindow, EveryWindowReadsAsThePlainCopyAfterTheEditsAndAfterUndoAndRedo) {
    ASSERT_NO_FATAL_FAILURE(MakeEdits());
    ASSERT_NO_FATAL_FAILURE(CheckAllWindows("after the edits"));
    const Model edited = model;
    const std::size_t steps = doc.UndoPosition();
    ASSERT_EQ(steps, static_cast<std::size_t>(GetParam().edits)) << "one step per edit";

    // Undone one by one, newest first, to halfway; then the rest at once.
    EditCursor show;
    for (std::size_t i = steps; i > halfway.steps; --i) ASSERT_TRUE(doc.Undo(show));
    model = halfway.model;
    ASSERT_NO_FATAL_FAILURE(CheckAllWindows("undone to halfway"));
    ASSERT_TRUE(doc.MoveToStep(0, show));
    model.bytes = model.file;
    model.origin.clear();
    for (std::size_t i = 0; i < model.file.size(); ++i) model.origin.push_back(static_cast<std::int64_t>(i));
    ASSERT_NO_FATAL_FAILURE(CheckAllWindows("after undoing all"));
    EXPECT_FALSE(doc.IsModified());

    // Redone one by one: as right after the edits.
    for (std::size_t i = 0; i < steps; ++i) ASSERT_TRUE(doc.Redo(show));
    model = edited;
    ASSERT_NO_FATAL_FAILURE(CheckAllWindows("after redoing all"));
}

const WindowCase kCases[] = {
    {"tiny_mixed", 5, Mix::Mixed, 300, 1},
    {"empty_runs", 0, Mix::Runs, 400, 2},
    {"overwrites", 20000, Mix::Overwrites, 6000, 3},
    // More runs than fill several blocks of the run index, inserted anywhere.
    {"runs", 20000, Mix::Runs, 4000, 4},
    {"deletions", 40000, Mix::Deletions, 4000, 5},
    {"mixed", 30000, Mix::Mixed, 5000, 6},
    // As a replace all makes them: each edit at or after the one before.
    {"front_to_back", 30000, Mix::FrontToBack, 5000, 7},
    // Deletions of up to 3000 bytes that take whole runs, and parts of runs at their ends, with them.
    {"wide_deletes", 30000, Mix::WideDeletes, 4000, 8},
    // Thousands of small deleted ranges, then deletions that swallow hundreds of them at once.
    {"ranges_then_wide", 200000, Mix::RangesThenWide, 5000, 9},
};

INSTANTIATE_TEST_SUITE_P(Edits, ReadWindow, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace ztr
