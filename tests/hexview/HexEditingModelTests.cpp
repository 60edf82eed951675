/*
 * Checks how typed hex digits, Backspace, Delete and a change of edit mode alter the bytes and the
 * caret, by calling the model directly. Each test opens an in-memory document through the fixture,
 * makes its calls and compares the byte vector, the caret and the flag for a half-typed byte. The
 * outcome of a call keeps handled apart from changed, since a key can be taken without altering
 * anything. State carries over from step to step within a test, so the order of the calls matters.
 */
#include "MemoryDocument.h"
#include "ModelFixture.h"

#include <gtest/gtest.h>

namespace ztr {
namespace {

using test::LayOut;
using test::MemoryDocument;

class HexEditing : public testing::Test {
protected:
    // The document is passed twice, once to be read and once to be edited. Opening again in the
    // same test swaps the bytes, but this function does not reset failEdits.
    void Open(std::vector<std::uint8_t> bytes, EditMode mode = EditMode::Overwrite) {
        document.bytes = std::move(bytes);
        model.editMode = mode;
        LayOut(model, &document, &document);
        model.editable = true;
    }

    MemoryDocument document;
    HexViewModel model;
};

TEST_F(HexEditing, OverwriteWritesEachDigitAtOnce) {
    Open({0x00, 0x0F, 0x00});
    EditOutcome out = model.TypeHexDigit(L'4');
    EXPECT_TRUE(out.handled && out.changed);
    EXPECT_EQ(document.bytes[0], 0x40);
    EXPECT_TRUE(model.hasPendingNibble);
    EXPECT_EQ(model.caret, 0u);
    model.TypeHexDigit(L'1');
    EXPECT_EQ(document.bytes[0], 0x41);
    EXPECT_FALSE(model.hasPendingNibble);
    EXPECT_EQ(model.caret, 1u);

    // 0x0F becomes 0xAF after the high digit and 0xAB after the low one. Digits are taken in
    // either case.
    model.TypeHexDigit(L'a'); // the low bits survive the first digit
    EXPECT_EQ(document.bytes[1], 0xAF);
    model.TypeHexDigit(L'B');
    EXPECT_EQ(document.bytes[1], 0xAB);

    model.TypeHexDigit(L'7'); // on the last byte the caret stays
    model.TypeHexDigit(L'7');
    EXPECT_EQ(document.bytes[2], 0x77);
    EXPECT_EQ(model.caret, 2u);
    EXPECT_EQ(document.bytes.size(), 3u);
}

TEST_F(HexEditing, InsertHoldsTheFirstDigitUntilTheSecond) {
    // Sixteen bytes fill the first row, so the caret behind the last byte needs a second row that
    // holds no byte yet.
    Open(std::vector<std::uint8_t>(16, 0x11), EditMode::Insert);
    model.caret = 16;
    EXPECT_EQ(model.TotalRows(), 2u);
    EXPECT_TRUE(model.TypeHexDigit(L'c').handled);
    EXPECT_EQ(document.bytes.size(), 16u);
    EXPECT_TRUE(model.hasPendingNibble);
    EXPECT_TRUE(model.TypeHexDigit(L'3').handled);
    ASSERT_EQ(document.bytes.size(), 17u);
    EXPECT_EQ(document.bytes[16], 0xC3);
    EXPECT_EQ(model.caret, 17u);
    EXPECT_FALSE(model.hasPendingNibble);

    model.SetCaret(0, false);
    model.TypeHexDigit(L'0');
    model.TypeHexDigit(L'9');
    EXPECT_EQ(document.bytes[0], 0x09);
    EXPECT_EQ(model.caret, 1u);
}

TEST_F(HexEditing, DigitsThatCannotApply) {
    Open({});
    EditOutcome out = model.TypeHexDigit(L'5');
    EXPECT_TRUE(out.handled);
    EXPECT_TRUE(out.overwriteBlocked);
    EXPECT_TRUE(out.documentEmpty);
    EXPECT_FALSE(out.changed);

    Open({0x12});
    EXPECT_FALSE(model.TypeHexDigit(L'g').handled);
    EXPECT_FALSE(model.TypeHexDigit(L' ').handled);
    // When the document refuses the edit, the digit must not stay pending, or the next one would
    // be taken for a low digit.
    document.failEdits = true;
    EXPECT_FALSE(model.TypeHexDigit(L'4').handled);
    EXPECT_EQ(document.bytes[0], 0x12);
    EXPECT_FALSE(model.hasPendingNibble);
}

TEST_F(HexEditing, BackspaceAndDelete) {
    Open({0, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_TRUE(model.DeleteAtCaret(true).handled); // at offset 0: nothing to delete, still handled
    EXPECT_EQ(document.bytes.size(), 8u);

    // Backspace takes the byte before the caret, at offset 4, and moves the caret there. Delete
    // then takes the byte under the caret, now the 5, and the caret stays.
    model.SetCaret(5, false);
    EXPECT_TRUE(model.DeleteAtCaret(true).changed);
    EXPECT_EQ(document.bytes, (std::vector<std::uint8_t>{0, 1, 2, 3, 5, 6, 7}));
    EXPECT_EQ(model.caret, 4u);
    EXPECT_TRUE(model.DeleteAtCaret(false).changed);
    EXPECT_EQ(document.bytes, (std::vector<std::uint8_t>{0, 1, 2, 3, 6, 7}));
    EXPECT_EQ(model.caret, 4u);

    model.SelectRange(1, 2); // with a selection, Backspace removes the selection
    // The caret is set apart from the selection to show that it ends at the start of the removed
    // range, 1, and is not just moved back by one.
    model.caret = 4;
    EXPECT_TRUE(model.DeleteAtCaret(true).changed);
    EXPECT_EQ(document.bytes, (std::vector<std::uint8_t>{0, 3, 6, 7}));
    EXPECT_EQ(model.caret, 1u);
    EXPECT_FALSE(model.hasSelection);

    model.SetCaret(3, false); // deleting the last byte pulls the caret back inside
    EXPECT_TRUE(model.DeleteAtCaret(false).changed);
    EXPECT_EQ(model.caret, 2u);

    model.editMode = EditMode::Insert;
    model.SetCaret(3, false);
    ASSERT_EQ(model.caret, 3u);
    const EditOutcome atEnd = model.DeleteAtCaret(false); // Delete behind the end does nothing
    EXPECT_TRUE(atEnd.handled);
    EXPECT_FALSE(atEnd.changed);

    document.failEdits = true;
    EXPECT_FALSE(model.DeleteAtCaret(true).handled);
    EXPECT_EQ(document.bytes.size(), 3u);

    Open({});
    EXPECT_FALSE(model.DeleteAtCaret(true).handled);
}

TEST_F(HexEditing, LeavingInsertModePullsTheCaretOntoTheLastByte) {
    Open({1, 2, 3}, EditMode::Insert);
    model.SetCaret(3, false);
    EXPECT_EQ(model.caret, 3u);
    // Set by hand to show that the mode change drops a half-typed byte.
    model.hasPendingNibble = true;
    model.ToggleEditMode();
    EXPECT_EQ(model.editMode, EditMode::Overwrite);
    EXPECT_EQ(model.caret, 2u);
    EXPECT_FALSE(model.hasPendingNibble);
}

TEST_F(HexEditing, CanDelete) {
    Open({1, 2, 3}, EditMode::Insert);
    EXPECT_TRUE(model.CanDelete(false));
    EXPECT_FALSE(model.CanDelete(true));
    model.SetCaret(3, false);
    EXPECT_FALSE(model.CanDelete(false)); // behind the end with nothing selected
    model.SelectRange(0, 1);
    EXPECT_TRUE(model.CanDelete(false));
    model.editable = false;
    EXPECT_FALSE(model.CanDelete(false));
}

} // namespace
} // namespace ztr
