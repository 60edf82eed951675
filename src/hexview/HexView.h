#pragma once

#include "bookmarks/Bookmark.h"
#include "document/IEditableDocument.h"
#include "document/IReadOnlyDocument.h"
#include "encoding/EncodingCatalog.h"
#include "hexview/ClipboardProgress.h"
#include "hexview/ClipboardTransfer.h"
#include "hexview/CopyAsText.h"
#include "hexview/HexFrame.h"
#include "hexview/HexText.h"
#include "hexview/HexViewModel.h"
#include "hexview/MarkedRanges.h"
#include "ui/ThemeColours.h"
#include "ui/FrameBuffer.h"
#include "ui/TextRasterizer.h"
#include "ui/WindowBase.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ztr {

inline constexpr wchar_t kHexViewClassName[] = L"Zantor.HexView";

// The child window that shows the document as rows of 16 bytes and edits it in hexadecimal.
// It owns neither the document nor the bookmarks; it reports every change to its parent.
class HexView : public WindowBase<HexView> {
public:
    HexView() = default;
    ~HexView();

    static bool RegisterWindowClass(HINSTANCE instance);
    // Creates the view as a child of parent; the class is registered when needed.
    bool Create(HWND parent, HINSTANCE instance, int x, int y, int width, int height, UINT controlId);

    void SetDocument(IReadOnlyDocument* newDocument);
    void SetBookmarks(const std::vector<Bookmark>* list) { bookmarks = list; }
    // Byte ranges tinted in the difference colour and gaps between bytes (a list in offset order, kept by
    // the caller while the view shows it; null for none). Call again after changing the list.
    void SetMarkedRanges(const std::vector<MarkedRange>* list) {
        marks = list;
        Invalidate();
    }

    // Caret and selection
    void SelectRange(std::uint64_t first, std::uint64_t last);
    void SetCaret(std::uint64_t offset, bool extend);
    void MoveCaretBy(std::int64_t delta, bool extend);
    void ExtendSelectionBy(std::int64_t delta);
    void ExtendSelectionTo(std::uint64_t edge);
    void SetSelection(std::uint64_t first, std::uint64_t last);
    void EnsureCaretVisible();
    void ScrollToRow(std::uint64_t row);
    void ScrollToX(std::int64_t x);
    // The bars follow the model; an update that keeps their shape waits until the frame is presented.
    void UpdateScrollBars();
    // Sets the bars now if an update waits.
    void FlushScrollBars() {
        if (scrollBarsDue) ApplyScrollBars();
    }
    bool ScrollBarsDue() const { return scrollBarsDue; }
    HexHit HitTest(POINT clientPoint) const { return model.HitTest(clientPoint.x, clientPoint.y); }

    // Editing
    bool TypeHexDigit(wchar_t character);
    // A character typed in the text column, in the current encoding; a surrogate pair arrives in halves.
    bool TypeCharacter(wchar_t character);
    // Tab: the caret moves between the hex and the text column.
    void ToggleColumn();
    bool TextColumnActive() const { return model.textColumnActive; }
    bool DeleteAtCaret(bool backward);
    // A typed value of the data inspector: the bytes over those at the caret, one undo step.
    bool OverwriteAtCaret(const std::vector<std::uint8_t>& bytes);
    bool DeleteSelection();
    bool CanDelete() const { return model.CanDelete(transfer.Busy()); }
    void ToggleEditMode();
    bool CanUndo() const { return !transfer.Busy() && model.CanUndo(); }
    bool CanRedo() const { return !transfer.Busy() && model.CanRedo(); }
    bool Undo();
    bool Redo();
    // After the document's history moved elsewhere (the edit history window): show `cursor`.
    void ShowEditCursor(const EditCursor& cursor);

    // Clipboard transfer of bytes as hexadecimal text. The operations run synchronously and dispatch
    // messages only through the progress callback, which the application installs once.
    bool RunClipboardOperation(ClipboardOperation operation);
    // Copies the selection as source text (C array, Python bytes, Base64, hex string), reported like a copy.
    bool RunCopyAs(CopyAsFormat format);
    void SetClipboardProgressCallback(ClipboardProgressCallback callback) {
        transfer.SetProgressCallback(std::move(callback));
    }
    bool CanCopy() const;  // a selection and no running transfer
    bool CanPaste() const; // editable, open, text on the clipboard and no running transfer
    // Asks a running transfer to stop at its next report; false when none runs or it can no longer stop.
    bool RequestClipboardCancel() { return transfer.RequestCancel(); }
    bool ClipboardCancelRequested() const { return transfer.CancelRequested(); }
    bool ClipboardCancelLocked() const { return transfer.CancelLocked(); }

    // Mouse selection
    void DragTo(POINT clientPoint);
    void AutoScrollTick();

    // Appearance
    void ZoomBy(float delta);
    void ResetZoom();
    void RecomputeLayout();
    void SetFont(const std::wstring& family, float sizePoints, bool bold, bool italic);
    void SetEncoding(EncodingId value);
    void SetTheme(Theme value);
    void SetEditable(bool value);
    void SetHighlightChanges(bool value) {
        highlightChanges = value;
        Invalidate();
    }
    bool HighlightChanges() const { return highlightChanges; }
    void SetDpi(std::uint32_t value) { model.dpi = value == 0 ? 96 : value; }

    // Rendering
    bool EnsureDeviceResources(); // the text format of the current font, size and DPI
    // Brings the retained frame up to date with the view's state and returns it (what the window shows).
    const FrameBuffer& ComposeFrame();
    const HexFrame& Frame() const { return frame; }
    // Draws every row again at the next compose (a lost or doubted frame).
    void RedrawAll() {
        frame.Forget();
        Invalidate();
    }
    // Paints what is invalid now and hands it to the screen, ahead of anything else the change causes.
    void PresentNow();
    // How many times the window presented its frame.
    std::uint64_t PresentCount() const { return presentCount; }
    // When the first frame was presented (FILETIME ticks, system time); 0 before that.
    std::uint64_t FirstPresentTime() const { return firstPresentTime; }

    // Read access
    std::uint64_t Caret() const { return model.caret; }
    bool HasSelection() const { return model.hasSelection; }
    std::uint64_t SelectionFirst() const { return model.selectionFirst; }
    std::uint64_t SelectionLast() const { return model.selectionLast; }
    std::uint64_t TopRow() const { return model.topRow; }
    ztr::EditMode EditMode() const { return model.editMode; }
    bool Editable() const { return model.editable; }
    float Zoom() const { return model.metrics.zoom; }
    EncodingId Encoding() const { return encoding; }
    Theme CurrentTheme() const { return theme; }
    bool ClipboardBusy() const { return transfer.Busy(); }
    bool HasPendingNibble() const { return model.hasPendingNibble; }
    const HexViewModel& Model() const { return model; }
    // Goes up with every edit made through the view (typing, deleting, paste, undo, redo).
    std::uint64_t EditCount() const { return editCount; }

private:
    // Window messages (HexView.cpp, HexViewInput.cpp, HexViewPaint.cpp)
    friend class WindowBase<HexView>;
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnSize(UINT kind, int width, int height);
    void OnFocus(bool gained);
    void OnPaint(HDC dc, const RECT& area);
    void OnDpiChanged(UINT newDpi);
    bool OnCancelMode();
    bool OnCaptureChanged() { return OnCancelMode(); }
    bool OnTimer(UINT_PTR id);
    bool OnKey(UINT key, LPARAM);
    bool OnChar(wchar_t character, LPARAM);
    void OnLeftDown(POINT point, UINT keys, bool doubleClick);
    void OnMouseMove(POINT point);
    void OnLeftUp(POINT point);
    void OnMouseWheel(int delta, UINT keys);
    void OnScroll(int bar, WPARAM request);
    void OnVerticalScroll(WPARAM wParam);
    void OnHorizontalScroll(WPARAM wParam);
    void OnContextMenu(POINT screenPoint);

    // Keys (HexViewInput.cpp): one handler per key group; false leaves the key to the default procedure.
    struct KeyModifiers {
        bool shift = false;
        bool ctrl = false;
    };
    bool DeleteKey(UINT key, KeyModifiers held);
    bool TabKey(UINT key, KeyModifiers held);
    bool EscapeKey(UINT key, KeyModifiers held);
    bool PageKey(UINT key, KeyModifiers held);
    bool EndKey(UINT key, KeyModifiers held);
    bool HomeKey(UINT key, KeyModifiers held);
    bool ArrowKey(UINT key, KeyModifiers held);
    bool InsertKey(UINT key, KeyModifiers held);
    bool ClipboardKey(UINT key, KeyModifiers held);
    void CopyKey();
    void CutKey();
    void PasteKey();

    void RefreshClientSize();
    void ApplyScrollBars();
    void InvalidateScrollBars();
    void StopDrag();
    void RestartBlinkTimer();
    void Invalidate();
    HexFrameInput FrameInput() const;
    void NotifyChanged();
    void NotifyParent(UINT message, WPARAM wParam = 0);
    void AfterLayoutChange();
    void ApplyEditOutcome(const EditOutcome& outcome);
    HWND Parent() const;

    // The selection as hexadecimal text, or as source text in `format`, published on the clipboard.
    bool CopySelection(std::optional<CopyAsFormat> format);
    bool PasteFromClipboard();

    const std::vector<Bookmark>* bookmarks = nullptr;
    const std::vector<MarkedRange>* marks = nullptr;
    std::uint64_t editCount = 0;
    HexViewModel model;
    EncodingId encoding = EncodingId::Ascii;
    Theme theme = Theme::CoolSlate;
    bool hasFocus = false;
    wchar_t pendingHighSurrogate = 0;
    bool highlightChanges = true;
    bool caretBlinkOn = true;
    POINT lastMousePoint{0, 0};
    bool autoScrollActive = false;
    ClipboardTransfer transfer;

    std::wstring fontFamily = L"Consolas";
    bool fontBold = false;
    bool fontItalic = false;

    // What the scroll bars were last set to.
    struct ShownScrollBars {
        HWND window = nullptr;
        VerticalScrollBar vertical;
        HorizontalScrollBar horizontal;
    };
    std::optional<ShownScrollBars> shownBars;
    bool scrollBarsDue = false; // an update of the bars is posted to the view

    TextRasterizer text;
    HexFrame frame;
    std::uint64_t firstPresentTime = 0;
    std::uint64_t presentCount = 0;

    // The font measurement is reused while font, style and size stay the same.
    std::wstring measuredFamily;
    float measuredSize = 0.0f;
    bool measuredBold = false;
    bool measuredItalic = false;
    bool hasMeasurement = false;
};

} // namespace ztr
