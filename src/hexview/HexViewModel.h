#pragma once

#include "document/IEditableDocument.h"
#include "document/IReadOnlyDocument.h"
#include "hexview/HexMetrics.h"
#include "hexview/ScrollMapping.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ztr {

struct HexHit {
    bool hit = false;
    std::uint64_t offset = 0;
};

struct HorizontalScrollBar {
    std::int32_t nMax = 0;
    std::uint32_t nPage = 0;
    std::int32_t nPos = 0;
};

// What an edit did, so that the window can repaint, re-lay out and notify its parent.
struct EditOutcome {
    bool handled = false;          // the key or command was consumed
    bool changed = false;          // repaint and notify the parent
    bool overwriteBlocked = false; // digit typed in overwrite mode at or behind the end
    bool documentEmpty = false;    // with overwriteBlocked: the document has no bytes at all
};

// Overwrite replaces the byte at the caret; insert puts bytes before it and may put the caret behind the end.
enum class EditMode : std::uint8_t { Overwrite, Insert };

// The hex view's geometry, caret and selection, free of any window so that it can be driven directly.
// Points arrive in physical pixels of the client area; everything else is in DIPs.
// Layout is implemented in HexViewModelLayout.cpp, the cursor and attaching in HexViewModelCursor.cpp.
class HexViewModel {
public:
    // ---- Document
    void Attach(const IReadOnlyDocument* readDocument, IEditableDocument* editDocument);
    bool IsOpen() const { return document != nullptr && document->IsOpen(); }
    bool IsEditableOpen() const { return editableDocument != nullptr && editableDocument->IsOpen(); }
    std::uint64_t Size() const { return IsOpen() ? document->Size() : 0; }

    // ---- Layout: metrics, rows, geometry, hit tests, scrolling

    // Rows
    std::uint64_t TotalRows() const;
    bool HasEndRow() const; // insert mode, caret behind a last byte that completes a row
    std::uint64_t VisibleRows() const;
    std::uint64_t MaxTopRow() const;

    // Geometry
    float ClientWidthDip() const;
    float ClientHeightDip() const;
    std::int32_t ViewportWidth() const;
    std::int32_t ContentWidth() const;
    std::int32_t MaxScrollX() const;
    float HexAreaLeft() const { return metrics.margin + metrics.offsetColumnWidth + metrics.columnGap; }
    float ContentRight() const;
    float HexStart() const { return HexAreaLeft() - static_cast<float>(scrollX); }
    float TextStart() const { return HexStart() + metrics.hexAreaWidth + metrics.columnGap; }
    float ToDip(std::int32_t pixels) const;
    std::int32_t ToPixels(float dips) const;
    bool WideOffsets() const { return Size() >= kWideOffsetSize; }

    HexHit HitTest(std::int32_t xPx, std::int32_t yPx) const;
    bool InScrollingArea(std::int32_t xPx, std::int32_t yPx) const;

    // Metrics
    void ApplyLayout(const LayoutMeasurement& measured);
    void RelayoutForSize() { ApplyLayout(measurement); } // size may have crossed 4 GiB
    const LayoutMeasurement& Measurement() const { return measurement; }
    bool SetZoom(float newZoom); // false when the change is below 0.001

    // Scrolling; ClampState keeps caret, topRow and scrollX inside their limits.
    void ClampState();
    VerticalScrollBar VerticalBar() const;
    HorizontalScrollBar HorizontalBar() const;
    void EnsureCaretVisible();
    // Scrolls so that every row from first to last (offsets, either order) is in view when they fit,
    // horizontally both ends when they share a row; a taller range leaves the view as it is.
    void EnsureRangeVisible(std::uint64_t first, std::uint64_t last);
    void ScrollToRow(std::uint64_t row);
    void ScrollToX(std::int64_t x);
    std::uint64_t ThumbRow(std::int32_t thumb) const;

    // ---- Cursor: caret, selection, pending digit, editing

    std::uint64_t CaretLimit() const;

    // Selection primitives; those returning bool return false when nothing happened (no notification).
    void SetSelection(std::uint64_t first, std::uint64_t last);
    void ClearSelectionAndAnchors();
    std::uint64_t SelectionMin() const { return selectionFirst < selectionLast ? selectionFirst : selectionLast; }
    std::uint64_t SelectionMax() const { return selectionFirst < selectionLast ? selectionLast : selectionFirst; }
    std::uint64_t MovingEdge() const;
    bool ExtendSelectionTo(std::uint64_t edge);
    bool ExtendSelectionBy(std::int64_t delta);
    void SetCaret(std::uint64_t offset, bool extend);
    void MoveCaretBy(std::int64_t delta, bool extend);
    void SelectRange(std::uint64_t first, std::uint64_t last);

    // Mouse selection
    void BeginDrag(std::uint64_t hitOffset, bool shift, std::int32_t xPx);
    bool DragTo(std::int32_t xPx, std::int32_t yPx);
    void StopDrag() { dragging = false; }

    // Editing
    EditOutcome TypeHexDigit(wchar_t character);
    // The bytes of one character typed in the text column, written at the caret in the current mode.
    EditOutcome TypeBytes(const std::vector<std::uint8_t>& bytes);
    // Writes the bytes over those at the caret whatever the edit mode, as one step; the caret stays.
    // Nothing happens unless they all lie inside the document.
    EditOutcome OverwriteAtCaret(const std::vector<std::uint8_t>& bytes);
    void ToggleColumn();
    EditOutcome DeleteAtCaret(bool backward);
    EditOutcome DeleteSelection();
    bool CanDelete(bool clipboardBusy) const;
    void ToggleEditMode();
    bool Inserting() const { return editMode == EditMode::Insert; }

    // Undo and redo through the document's history; the caret and selection go back with each step.
    EditCursor CursorNow() const;
    void ShowCursor(const EditCursor& cursor);
    bool CanUndo() const { return editable && IsEditableOpen() && editableDocument->CanUndo(); }
    bool CanRedo() const { return editable && IsEditableOpen() && editableDocument->CanRedo(); }
    EditOutcome Undo();
    EditOutcome Redo();

    // ---- State

    // Document
    const IReadOnlyDocument* document = nullptr;
    IEditableDocument* editableDocument = nullptr;

    // Layout
    std::uint32_t dpi = 96;
    std::int32_t clientWidthPx = 0;
    std::int32_t clientHeightPx = 0;
    HexMetrics metrics;
    std::uint64_t topRow = 0;
    std::int32_t scrollX = 0;

    // Cursor
    std::uint64_t caret = 0;
    std::uint64_t selectionFirst = 0;
    std::uint64_t selectionLast = 0;
    bool hasSelection = false;
    std::optional<std::uint64_t> dragAnchor;
    std::optional<std::uint64_t> anchorEdge;
    std::optional<std::uint64_t> activeEdge;
    std::uint8_t pendingNibble = 0;
    bool hasPendingNibble = false;
    bool dragging = false;
    bool dragInTextColumn = false;
    bool textColumnActive = false; // typing goes to the text column (a click there, or Tab)
    EditMode editMode = EditMode::Overwrite;
    bool editable = false;

private:
    std::uint64_t LastByte() const {
        const auto n = Size();
        return n == 0 ? 0 : n - 1;
    }

    LayoutMeasurement measurement; // the last one applied, kept for RelayoutForSize
};

bool HexDigitValue(wchar_t character, std::uint8_t& value);

} // namespace ztr
