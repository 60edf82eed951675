// The edit history window "Zantor.EditHistory": the undo steps of the document, oldest first, newest
// last; choosing a row undoes or redoes until that row is the last step done.
#pragma once

#include "base/GdiObjects.h"
#include "document/EditableDocument.h"
#include "ui/ThemedControls.h"
#include "ui/WindowBase.h"

#include <windows.h>

#include <cstddef>
#include <functional>
#include <optional>

namespace ztr {

inline constexpr wchar_t kEditHistoryClassName[] = L"Zantor.EditHistory";

struct EditHistoryHost {
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    EditableDocument* document = nullptr;
    std::function<bool()> canMove;                     // editable and nothing long running
    std::function<void(const EditCursor&)> showCursor; // after the history moved
    std::function<void(bool shown)> shownChanged;      // the menu's check mark
    std::function<void()> arrange; // lays out the side windows; without it the window stays where it opened
};

class EditHistoryWindow : public WindowBase<EditHistoryWindow> {
public:
    EditHistoryWindow() = default;
    ~EditHistoryWindow();

    void SetHost(EditHistoryHost newHost) { host = std::move(newHost); }
    void Toggle();
    // Brings the rows up to the document's history; cheap when nothing changed.
    void Refresh();
    void Relabel();
    void SetTheme(Theme theme) { themed.SetTheme(theme); }
    void Destroy();
    bool Shown() const { return shown; }
    HWND List() const { return list; }
    // Row 0 undoes everything; row i leaves the first i steps done.
    bool ChooseRow(std::size_t row);

private:
    friend class WindowBase<EditHistoryWindow>;
    bool Create();
    void Layout();
    void OnSize(UINT, int, int) { Layout(); }
    void OnDpiChanged(UINT newDpi);
    void AfterDpiChanged() { Layout(); }
    void OnClose();
    void OnExitSizeMove() {
        if (host.arrange) host.arrange();
    }
    void OnDestroy();
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        return themed.Filter(message, wParam, lParam);
    }
    std::optional<LRESULT> OnNotify(const NMHDR& header);
    LRESULT OnListNotify(const NMHDR& header);

    EditHistoryHost host;
    HWND list = nullptr;
    UniqueFont font;
    ThemedControls themed;
    bool shown = false;
    std::size_t shownCount = static_cast<std::size_t>(-1);
    std::size_t shownPosition = static_cast<std::size_t>(-1);
    std::wstring cellText; // the text handed to the list view for one cell
};

} // namespace ztr
