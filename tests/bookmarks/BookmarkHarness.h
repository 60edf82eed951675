#pragma once
// A main window with a menu bar and a real hex view over a scratch file, and the bookmarks wired to it
// as the application wires them.

#include "bookmarks/ui/BookmarkController.h"
#include "document/EditableDocument.h"
#include "hexview/HexView.h"

#include "TempDir.h"

#include <windows.h>

#include <string>

namespace ztr::test {

class BookmarkHarness {
public:
    explicit BookmarkHarness(std::uint64_t documentSize = 4096);
    ~BookmarkHarness();
    BookmarkHarness(const BookmarkHarness&) = delete;
    BookmarkHarness& operator=(const BookmarkHarness&) = delete;

    bool Ok() const { return main != nullptr && view.Window() != nullptr && document.IsOpen(); }
    HWND Main() const { return main; }
    HMENU BookmarkMenu() const { return GetSubMenu(GetMenu(main), 3); }
    bool ListChecked() const;

    // Everything queued except paints (a hex view paint costs most of a second under Wine).
    static void Pump();
    // Adds from a selection (first..last) or, when first == last and select is false, from the caret.
    void AddFromSelection(std::uint64_t first, std::uint64_t last);
    void AddAtCaret(std::uint64_t offset);

    // Text of a list cell as the list view gets it.
    std::wstring CellText(int row, int column) const;
    std::wstring HeaderText(int column) const;
    int RowCount() const;
    void KeyInList(UINT virtualKey);

    TempDir dir;
    EditableDocument document;
    HexView view;
    BookmarkController bookmarks;
    bool busy = false;

private:
    static LRESULT CALLBACK MainProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND main = nullptr;
};

} // namespace ztr::test
