#include "MemoryDocument.h"
#include "ModelFixture.h"

#include <gtest/gtest.h>

namespace ztr {
namespace {

using test::CellCenter;
using test::LayOut;
using test::SizedDocument;

class HexSelection : public testing::Test {
protected:
    void SetUp() override { LayOut(model, &document, nullptr); }

    void ExpectSelection(std::uint64_t lo, std::uint64_t hi, std::uint64_t caret) {
        ASSERT_TRUE(model.hasSelection);
        EXPECT_EQ(model.SelectionMin(), lo);
        EXPECT_EQ(model.SelectionMax(), hi);
        EXPECT_EQ(model.caret, caret);
    }

    // A mouse press and release on a byte in the first rows, as the window does it.
    void Click(std::uint64_t offset, bool shift) {
        const POINT p =
            CellCenter(model, static_cast<int>(offset / 16 - model.topRow), static_cast<int>(offset % 16), false);
        const HexHit hit = model.HitTest(p.x, p.y);
        ASSERT_TRUE(hit.hit);
        model.BeginDrag(hit.offset, shift, p.x);
        model.DragTo(p.x, p.y);
        model.StopDrag();
    }

    SizedDocument document{200};
    HexViewModel model;
};

TEST_F(HexSelection, ShiftRightFromACaretSelectsTheCaretByteThenTheNext) {
    model.SetCaret(5, false);
    EXPECT_TRUE(model.ExtendSelectionBy(1));
    ExpectSelection(5, 5, 5);
    EXPECT_TRUE(model.ExtendSelectionBy(1));
    ExpectSelection(5, 6, 6);
    EXPECT_TRUE(model.ExtendSelectionBy(-1));
    ExpectSelection(5, 5, 5);
    EXPECT_TRUE(model.ExtendSelectionBy(-1)); // back to the anchor: nothing selected
    EXPECT_FALSE(model.hasSelection);
    EXPECT_EQ(model.caret, 5u);
    EXPECT_TRUE(model.ExtendSelectionBy(-1));
    ExpectSelection(4, 4, 4);
}

TEST_F(HexSelection, SelectRangeKeepsTheLastEndFixed) {
    model.SelectRange(10, 20);
    ExpectSelection(10, 20, 10);
    EXPECT_TRUE(model.ExtendSelectionBy(1)); // Shift+Right
    ExpectSelection(11, 20, 11);

    model.SelectRange(10, 20);
    Click(30, true); // Shift+click
    ExpectSelection(20, 30, 30);

    model.SelectRange(10, 20);
    Click(3, true);
    ExpectSelection(3, 20, 3);
}

TEST_F(HexSelection, ReversedSelectRangeKeepsTheSmallerEndFixed) {
    model.SelectRange(20, 10);
    ExpectSelection(10, 20, 20);
    EXPECT_TRUE(model.ExtendSelectionBy(1));
    ExpectSelection(10, 21, 21);
    model.SelectRange(20, 10);
    Click(30, true);
    ExpectSelection(10, 30, 30);
}

TEST_F(HexSelection, EdgesStopAtTheDocumentEnds) {
    model.SetCaret(0, false);
    EXPECT_FALSE(model.ExtendSelectionBy(-1)); // nothing before the first byte
    EXPECT_FALSE(model.hasSelection);

    model.SetCaret(190, false);
    EXPECT_TRUE(model.ExtendSelectionBy(1000));
    ExpectSelection(190, 199, 199);
    EXPECT_FALSE(model.ExtendSelectionBy(1)); // the edge is already at the end
    EXPECT_TRUE(model.ExtendSelectionTo(0));  // Ctrl+Shift+Home over the anchor
    ExpectSelection(0, 189, 0);

    model.SelectRange(500, 600); // wholly behind the end
    EXPECT_FALSE(model.hasSelection);
    EXPECT_EQ(model.caret, 199u);
    model.SelectRange(150, 600);
    ExpectSelection(150, 199, 150);
}

TEST_F(HexSelection, ClicksAndDrags) {
    Click(17, false); // a plain click places the caret and selects nothing
    EXPECT_FALSE(model.hasSelection);
    EXPECT_EQ(model.caret, 17u);
    Click(40, true);
    ExpectSelection(17, 40, 40);

    // Dragging backwards from 30 to 12 keeps 30 fixed.
    POINT from = CellCenter(model, 1, 14, false);
    POINT to = CellCenter(model, 0, 12, true); // a drag that starts in hex keeps reading hex columns
    const HexHit hit = model.HitTest(from.x, from.y);
    ASSERT_TRUE(hit.hit);
    model.BeginDrag(hit.offset, false, from.x);
    model.DragTo(to.x, to.y);
    EXPECT_FALSE(model.dragInTextColumn);
    EXPECT_EQ(model.caret, 15u); // text x read as a hex column is clamped to 15
    to = CellCenter(model, 0, 12, false);
    model.DragTo(to.x, to.y);
    ExpectSelection(12, 30, 12);
    // Back on the byte where the drag began: a caret again.
    model.DragTo(from.x, from.y);
    EXPECT_FALSE(model.hasSelection);
    EXPECT_EQ(model.caret, 30u);
    model.DragTo(to.x, to.y);
    model.StopDrag();
    EXPECT_TRUE(model.ExtendSelectionBy(1));
    ExpectSelection(13, 30, 13);

    // Dragging far below the view clamps to the last visible row.
    model.SetCaret(0, false);
    from = CellCenter(model, 0, 0, true);
    model.BeginDrag(0, false, from.x);
    EXPECT_TRUE(model.dragInTextColumn);
    model.DragTo(from.x, 5000);
    ExpectSelection(0, 199, 199); // 13 rows of 200 bytes all fit on screen
}

TEST_F(HexSelection, PlainCaretMovesDropTheSelection) {
    model.SelectRange(10, 20);
    model.MoveCaretBy(16, false);
    EXPECT_FALSE(model.hasSelection);
    EXPECT_FALSE(model.anchorEdge.has_value());
    EXPECT_EQ(model.caret, 26u);
    model.MoveCaretBy(-1000, false);
    EXPECT_EQ(model.caret, 0u);
    model.MoveCaretBy(1 << 30, false);
    EXPECT_EQ(model.caret, 199u);
    model.MoveCaretBy(-16, true);
    ExpectSelection(183, 198, 183); // edge 199 lies before the caret byte

    model.hasPendingNibble = true;
    model.SetCaret(3, false);
    EXPECT_FALSE(model.hasPendingNibble);
}

TEST(HexSelectionEmpty, EmptyDocumentsNeverSelect) {
    SizedDocument empty(0);
    HexViewModel model;
    LayOut(model, &empty, nullptr);
    model.SelectRange(0, 5);
    EXPECT_FALSE(model.hasSelection);
    EXPECT_FALSE(model.ExtendSelectionBy(1));
    model.BeginDrag(0, false, 100);
    EXPECT_FALSE(model.DragTo(100, 20));
    EXPECT_EQ(model.caret, 0u);
}

} // namespace
} // namespace ztr
