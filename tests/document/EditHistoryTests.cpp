// Undo and redo: random edits mixed with undo and redo against a stack of plain byte vectors, and the
// rules of steps, cursors and clearing.
#include "document/EditableDocument.h"

#include "RandomSource.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <random>

namespace ztr {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Looks into the edit structures themselves, so an entry left behind shows even when the content
// reads right and nothing else gives it away.
bool StructuresEmpty(const EditableDocument& doc) {
    return doc.Insertions().empty() && doc.DeletedRanges().empty() && doc.OverwriteCount() == 0;
}

// The bytes come from the model, but modified is what the document itself answered right after the
// step. Undo and redo must later bring back that same answer.
struct Level {
    Bytes bytes;
    bool modified = false;
};

struct HistoryCase {
    std::size_t fileSize;
    std::uint32_t seed;
};

class EditHistoryModel : public ::testing::TestWithParam<HistoryCase> {};

// The model: levels[0] is the file, levels[i] the content after the i-th step; `done` steps are done.
TEST_P(EditHistoryModel, UndoAndRedoFollowAStackOfContents) {
    const HistoryCase c = GetParam();
    test::TempDir dir;
    const std::wstring path = dir.File(L"history.bin");
    const Bytes file = test::RandomBytes(c.fileSize, c.seed + 11);
    ASSERT_TRUE(test::WriteFileBytes(path, file));
    EditableDocument doc;
    ASSERT_TRUE(doc.Open(path));

    test::RandomSource rng(c.seed);
    std::vector<Level> levels{{file, false}};
    std::size_t done = 0;
    // Small files get a floor of 64 bytes, so an empty file may grow to 128 bytes before the
    // shrinking below sets in.
    const std::size_t target = std::max<std::size_t>(c.fileSize, 64);

    for (int step = 0; step < 20000; ++step) {
        // Of ten actions two undo, one redoes and seven edit, so the history keeps growing while
        // steps are often taken back.
        const int action = static_cast<int>(rng.Below(10));
        EditCursor shown;
        if (action < 2) {
            ASSERT_EQ(doc.CanUndo(), done > 0);
            // At the bottom of the history Undo must return false and change nothing; done then
            // stays 0 and the comparisons below still have to hold.
            ASSERT_EQ(doc.Undo(shown), done > 0) << "step " << step;
            if (done > 0) --done;
        } else if (action < 3) {
            ASSERT_EQ(doc.CanRedo(), done + 1 < levels.size());
            ASSERT_EQ(doc.Redo(shown), done + 1 < levels.size()) << "step " << step;
            if (done + 1 < levels.size()) ++done;
        } else {
            Bytes model = levels[done].bytes;
            const std::uint64_t size = model.size();
            const bool shrink = size > target * 2;
            const std::uint64_t offset = rng.Below(size + 1);
            bool ok = false;
            // Past twice the target size just ops 0 and 1 are drawn. They then remove up to 4095
            // bytes and add at most 2, which brings the document back down.
            const int op = static_cast<int>(rng.Below(shrink ? 2 : 6));
            if (op == 0) {
                // The bound keeps the range inside the content: with offset == size the only
                // possible count is 0.
                const std::uint64_t count = rng.Below(std::min<std::uint64_t>(size - offset + 1, shrink ? 4096 : 40));
                ok = doc.DeleteRange(offset, count);
                // Levels and done stay as they are, so the next CanRedo check also proves that an
                // empty delete did not end redo.
                if (count == 0) continue; // no step
                model.erase(model.begin() + offset, model.begin() + offset + count);
            } else if (op == 1) {
                const std::uint64_t count = rng.Below(std::min<std::uint64_t>(size - offset + 1, 30));
                const Bytes bytes = rng.Bytes(rng.Below(shrink ? 3 : 30));
                ok = doc.ReplaceRange(offset, count, bytes);
                if (count == 0 && bytes.empty()) continue;
                model.erase(model.begin() + offset, model.begin() + offset + count);
                model.insert(model.begin() + offset, bytes.begin(), bytes.end());
            } else if (op == 2 && offset < size) {
                std::uint8_t value = static_cast<std::uint8_t>(rng());
                // One time in three the file's own byte at this offset is written, or the current
                // one past the file's end, so overwrites that restore or repeat a value occur too.
                if (rng.Below(3) == 0) value = offset < file.size() ? file[offset] : model[offset];
                ok = doc.OverwriteByte(offset, value);
                model[offset] = value;
            } else if (op == 3) {
                // Several edits as one step, as a replace-all makes them.
                doc.BeginEditStep(EditKind::Replace, EditCursor{offset});
                ok = true;
                for (int k = 0; k < 3; ++k) {
                    const std::uint64_t at = rng.Below(model.size() + 1);
                    // At least one byte goes in per replacement, so this step is never empty and
                    // can be counted as one below.
                    const Bytes bytes = rng.Bytes(1 + rng.Below(4));
                    const std::uint64_t count = rng.Below(std::min<std::uint64_t>(model.size() - at + 1, 4));
                    // After a failure the document is left alone while the model goes on; the
                    // mismatch does not matter, because the assertion on ok ends the test.
                    ok = ok && doc.ReplaceRange(at, count, bytes);
                    model.erase(model.begin() + at, model.begin() + at + count);
                    model.insert(model.begin() + at, bytes.begin(), bytes.end());
                }
                doc.EndEditStep(EditCursor{offset + 1});
            } else {
                // Op 2 lands here as well when offset == size, because there is no byte to
                // overwrite at the end.
                const Bytes bytes = rng.Bytes(1 + rng.Below(20));
                ok = doc.InsertBytes(offset, bytes);
                model.insert(model.begin() + offset, bytes.begin(), bytes.end());
            }
            ASSERT_TRUE(ok) << "step " << step << " op " << op;
            // With five levels and done at 2, levels 0 to 2 stay, the new content becomes level 3
            // and done moves to 3.
            levels.resize(done + 1); // redo is gone
            levels.push_back({std::move(model), doc.IsModified()});
            ++done;
            ASSERT_FALSE(doc.CanRedo());
        }
        ASSERT_EQ(doc.UndoPosition(), done);
        // The first level is the file itself and not a step, hence one less.
        ASSERT_EQ(doc.StepCount(), levels.size() - 1);
        ASSERT_EQ(doc.Size(), levels[done].bytes.size()) << "step " << step;
        // Asks for one byte more than there is, so a read that does not stop at the end would
        // show.
        ASSERT_EQ(doc.Read(0, doc.Size() + 1).bytes, levels[done].bytes) << "step " << step;
        ASSERT_EQ(doc.IsModified(), levels[done].modified) << "step " << step;
        // Checked in one direction: different content must count as modified, while equal content
        // reached through edits is held to the recorded answer alone.
        if (levels[done].bytes != file) {
            ASSERT_TRUE(doc.IsModified()) << "step " << step;
        }
    }
    EditCursor shown;
    // Undo returns false once nothing is left, which ends the loop at the file's content.
    while (doc.Undo(shown)) {}
    EXPECT_EQ(doc.Read(0, doc.Size() + 1).bytes, file);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(StructuresEmpty(doc)) << "undo leaves no trace in the edit structures";
    while (doc.Redo(shown)) {}
    // The last level may lie beyond where the random run stopped, since steps undone at that point
    // are redone here as well.
    EXPECT_EQ(doc.Read(0, doc.Size() + 1).bytes, levels.back().bytes);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EditHistoryModel,
                         ::testing::Values(HistoryCase{0, 1}, HistoryCase{17, 2}, HistoryCase{300, 3},
                                           HistoryCase{3000, 4}),
                         [](const ::testing::TestParamInfo<HistoryCase>& info) {
                             return "size" + std::to_string(info.param.fileSize);
                         });

class EditHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.File(L"doc.bin");
        // Byte i holds the value i, so a value read back tells which file offset it came from.
        Bytes content(32);
        for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i);
        ASSERT_TRUE(test::WriteFileBytes(path, content));
        ASSERT_TRUE(doc.Open(path));
    }
    Bytes All() const { return doc.Read(0, doc.Size()).bytes; }

    // Members are destroyed in reverse order, so the document goes before the folder that holds
    // its file.
    test::TempDir dir;
    std::wstring path;
    EditableDocument doc;
};

TEST_F(EditHistoryTest, StepsGiveBackTheirCursorsAndANewEditEndsRedo) {
    // The selection ends at 7 and so covers bytes 5 to 7, the three that the cut removes.
    EditCursor before{5, true, 5, 7};
    EditCursor after{8};
    doc.BeginEditStep(EditKind::Cut, before);
    ASSERT_TRUE(doc.DeleteRange(5, 3));
    doc.EndEditStep(after);
    ASSERT_TRUE(doc.InsertByte(0, 0xEE)); // a step of its own, cursor at its offset

    EditCursor shown;
    // The insertion was made last and goes first, giving caret 0; the second undo takes back the
    // cut and returns the cursor from before it.
    ASSERT_TRUE(doc.Undo(shown));
    EXPECT_EQ(shown.caret, 0u);
    ASSERT_TRUE(doc.Undo(shown));
    EXPECT_EQ(shown.caret, 5u);
    EXPECT_TRUE(shown.hasSelection);
    EXPECT_EQ(shown.selectionLast, 7u);
    EXPECT_FALSE(doc.IsModified());
    // Redo returns the cursor given to EndEditStep, where undo returned the one given to
    // BeginEditStep.
    ASSERT_TRUE(doc.Redo(shown));
    EXPECT_EQ(shown.caret, 8u);
    EXPECT_FALSE(shown.hasSelection);
    EXPECT_EQ(doc.StepSummary(0).kind, EditKind::Cut);
    EXPECT_EQ(doc.StepSummary(0).offset, 5u);
    EXPECT_EQ(doc.StepSummary(0).length, 3u);

    ASSERT_TRUE(doc.OverwriteByte(1, 0x99));
    EXPECT_FALSE(doc.CanRedo());
    // The undone insertion is dropped and the overwrite takes its place: cut plus overwrite make
    // two, not three.
    EXPECT_EQ(doc.StepCount(), 2u);
}

TEST_F(EditHistoryTest, JoinedDigitsAndEmptyStepsAndOpenSteps) {
    // The two digits of one byte are one step; a step that changed nothing leaves none.
    doc.BeginEditStep(EditKind::Overwrite, EditCursor{3});
    // Typing 41 over the byte 03 writes 0x43 for the first digit and 0x41 for the second; the true
    // passed to the second step joins it to the first.
    ASSERT_TRUE(doc.OverwriteByte(3, 0x43));
    doc.EndEditStep(EditCursor{3});
    doc.BeginEditStep(EditKind::Overwrite, EditCursor{3}, true);
    ASSERT_TRUE(doc.OverwriteByte(3, 0x41));
    EXPECT_FALSE(doc.CanUndo()) << "no undo in the middle of a step";
    doc.EndEditStep(EditCursor{4});
    doc.BeginEditStep(EditKind::Delete, EditCursor{0});
    // The document has 32 bytes, so this deletion fails and the step closes with nothing in it.
    EXPECT_FALSE(doc.DeleteRange(40, 1));
    doc.EndEditStep(EditCursor{0});
    EXPECT_EQ(doc.StepCount(), 1u);
    EXPECT_EQ(doc.StepSummary(0).length, 1u) << "one byte, though written twice";

    EditCursor shown;
    ASSERT_TRUE(doc.Undo(shown));
    // One undo goes straight back to 3 without stopping at 0x43.
    EXPECT_EQ(doc.Read(3, 1).bytes, Bytes{3});
    EXPECT_FALSE(doc.IsModified());
    // After an undo, a joining step stands on its own.
    doc.BeginEditStep(EditKind::Overwrite, EditCursor{3}, true);
    ASSERT_TRUE(doc.OverwriteByte(3, 0x10));
    doc.EndEditStep(EditCursor{3});
    // The undone step was dropped and this one stands in its place, not joined to it.
    EXPECT_EQ(doc.StepCount(), 1u);
    ASSERT_TRUE(doc.Undo(shown));
    EXPECT_EQ(doc.Read(3, 1).bytes, Bytes{3});
}

// An edited document whose InsertBytes fails after the deletion went through.
class FailingInsertDocument : public EditableDocument {
public:
    bool InsertBytes(std::uint64_t, const std::vector<std::uint8_t>&) override { return false; }
};

TEST(EditHistory, AFailedReplaceLeavesNoStep) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"f.bin");
    ASSERT_TRUE(test::WriteFileBytes(path, test::RandomBytes(64, 3)));
    FailingInsertDocument doc;
    ASSERT_TRUE(doc.Open(path));
    // A step that succeeds comes first, so the count below can tell an untouched history from one
    // that was cleared.
    ASSERT_TRUE(doc.OverwriteByte(10, 0x55));
    EXPECT_FALSE(doc.ReplaceRange(5, 20, {9, 9}));
    EXPECT_EQ(doc.StepCount(), 1u);
    EditCursor shown;
    // Undoing the overwrite alone must give the unmodified file, which holds only if the 20 bytes
    // deleted by the failed replace were put back.
    ASSERT_TRUE(doc.Undo(shown));
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(EditHistoryTest, SaveReloadAndCloseClearTheHistory) {
    EditCursor shown;
    ASSERT_TRUE(doc.InsertBytes(4, {1, 2}));
    ASSERT_TRUE(doc.Save());
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_EQ(doc.StepCount(), 0u);

    ASSERT_TRUE(doc.DeleteByte(0));
    // Leaves a step to redo, so that Reload is seen to clear that side of the history too.
    ASSERT_TRUE(doc.Undo(shown));
    EXPECT_TRUE(doc.CanRedo());
    ASSERT_TRUE(doc.Reload());
    EXPECT_FALSE(doc.CanRedo());

    ASSERT_TRUE(doc.OverwriteByte(0, 7));
    ASSERT_TRUE(doc.SaveAs(dir.File(L"copy.bin")));
    EXPECT_FALSE(doc.CanUndo());
    // SaveAs has emptied the history, so Close needs a fresh step to clear.
    ASSERT_TRUE(doc.OverwriteByte(0, 8));
    doc.Close();
    EXPECT_FALSE(doc.CanUndo());
}

TEST_F(EditHistoryTest, MoveToStepAndChangedMarks) {
    ASSERT_TRUE(doc.OverwriteByte(2, 0xAA));
    ASSERT_TRUE(doc.InsertBytes(4, {0xB1, 0xB2}));
    ASSERT_TRUE(doc.DeleteRange(10, 5));
    Bytes changed;
    const ByteBlock block = doc.ReadMarked(0, 8, changed);
    EXPECT_EQ(block.bytes, (Bytes{0, 1, 0xAA, 3, 0xB1, 0xB2, 4, 5}));
    // Marked are the overwritten byte at 2 and the inserted ones at 4 and 5. Bytes 4 and 5 of the
    // file merely moved and stay unmarked; the deletion lies behind the part read.
    EXPECT_EQ(changed, (Bytes{0, 0, 1, 0, 1, 1, 0, 0}));

    EditCursor shown;
    // Undoes the deletion and then the insertion, so the size is 32 again and the caret is that of
    // the insertion, the last step crossed.
    ASSERT_TRUE(doc.MoveToStep(1, shown));
    EXPECT_EQ(doc.UndoPosition(), 1u);
    EXPECT_EQ(doc.Size(), 32u);
    EXPECT_EQ(shown.caret, 4u);
    ASSERT_TRUE(doc.MoveToStep(3, shown));
    // Both steps are redone: 32 + 2 - 5 = 29.
    EXPECT_EQ(doc.Size(), 29u);
    ASSERT_TRUE(doc.MoveToStep(0, shown));
    EXPECT_FALSE(doc.IsModified());
    doc.ReadMarked(0, 8, changed);
    EXPECT_EQ(changed, Bytes(8, 0));
    // There are three steps, so 3 is the highest position and 4 is refused.
    EXPECT_FALSE(doc.MoveToStep(4, shown));
}

} // namespace
} // namespace ztr
