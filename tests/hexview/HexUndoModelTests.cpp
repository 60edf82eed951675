// Undo and redo through the view model over a real document: bytes, caret and selection come back.
#include "ModelFixture.h"
#include "TempDir.h"

#include "document/EditableDocument.h"

#include <gtest/gtest.h>

namespace ztr {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Works on a real file opened by EditableDocument, so undo is checked against the bytes the
// document returns and not only against the model's state.
class HexUndo : public testing::Test {
protected:
    void SetUp() override {
        const std::wstring path = dir.File(L"undo.bin");
        ASSERT_TRUE(test::WriteFileBytes(path, file));
        ASSERT_TRUE(document.Open(path));
        // The document is passed a second time where tests that don't edit pass null.
        test::LayOut(model, &document, &document);
        model.editable = true;
    }
    Bytes All() const { return document.Read(0, document.Size()).bytes; }

    // Declared before the document so that it is destroyed after it, when the file is no longer in
    // use.
    test::TempDir dir;
    Bytes file{0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
    EditableDocument document;
    HexViewModel model;
};

TEST_F(HexUndo, EachActionIsOneStepWithItsCursor) {
    model.SetCaret(2, false);
    model.TypeHexDigit(L'a');
    model.TypeHexDigit(L'b'); // one byte, one step
    ASSERT_EQ(model.caret, 3u);
    model.SelectRange(4, 6);
    ASSERT_TRUE(model.DeleteAtCaret(false).changed);
    // From overwrite to insert: the two digits below add one byte in front, so 8 - 3 + 1 = 6 bytes
    // remain.
    model.ToggleEditMode();
    model.SetCaret(0, false);
    model.TypeHexDigit(L'F');
    model.TypeHexDigit(L'F');
    ASSERT_EQ(All(), (Bytes{0xFF, 0x10, 0x11, 0xAB, 0x13, 0x17}));
    EXPECT_EQ(document.StepCount(), 3u);

    ASSERT_TRUE(model.Undo().changed);
    EXPECT_EQ(model.caret, 0u);
    ASSERT_TRUE(model.Undo().changed);
    EXPECT_EQ(All(), (Bytes{0x10, 0x11, 0xAB, 0x13, 0x14, 0x15, 0x16, 0x17}));
    EXPECT_TRUE(model.hasSelection) << "the deleted selection is selected again";
    EXPECT_EQ(model.SelectionMin(), 4u);
    EXPECT_EQ(model.SelectionMax(), 6u);
    ASSERT_TRUE(model.Undo().changed);
    EXPECT_EQ(All(), file);
    EXPECT_EQ(model.caret, 2u);
    EXPECT_FALSE(document.IsModified());
    // All three steps are undone, so there is nothing left to handle.
    EXPECT_FALSE(model.Undo().handled);

    ASSERT_TRUE(model.Redo().changed);
    EXPECT_EQ(model.caret, 3u);
    EXPECT_EQ(document.Read(2, 1).bytes, Bytes{0xAB});
    EXPECT_TRUE(model.CanRedo());
    // CanRedo was true just before, so the flag alone makes the difference.
    model.editable = false; // read-only offers neither
    EXPECT_FALSE(model.CanUndo());
    EXPECT_FALSE(model.Redo().handled);
}

TEST_F(HexUndo, TypedCharacterBytesAreOneStepAndRunPastTheEndInOverwriteMode) {
    model.textColumnActive = true;
    model.SetCaret(7, false); // the last byte
    // The first byte replaces 0x17 at offset 7 and the other two extend the document from 8 to 10
    // bytes.
    ASSERT_TRUE(model.TypeBytes({0xE6, 0x97, 0xA5}).changed);
    EXPECT_EQ(All(), (Bytes{0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0xE6, 0x97, 0xA5}));
    EXPECT_EQ(model.caret, 9u) << "overwrite mode stops on the last byte";
    model.ToggleEditMode();
    model.SetCaret(0, false);
    ASSERT_TRUE(model.TypeBytes({0x41, 0x00}).changed);
    EXPECT_EQ(model.caret, 2u);
    // Steps count from 0 in the order they were made, so 1 is the two-byte insert.
    EXPECT_EQ(document.StepSummary(1).kind, EditKind::Typing);
    EXPECT_EQ(document.StepSummary(1).length, 2u);
    ASSERT_TRUE(model.Undo().changed);
    ASSERT_TRUE(model.Undo().changed);
    EXPECT_EQ(All(), file);
    EXPECT_EQ(model.caret, 7u);
    EXPECT_TRUE(model.textColumnActive) << "the caret goes back to the column it typed in";
}

} // namespace
} // namespace ztr
