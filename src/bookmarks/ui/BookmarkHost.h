#pragma once
// What the bookmarks need from the application: its main window, the hex view, the document,
// whether it is busy, and the dialogs and number format it owns.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ztr {

class HexView;
class IReadOnlyDocument;

struct BookmarkPromptRequest {
    HWND owner = nullptr;
    std::wstring title;
    std::wstring prompt;
    std::wstring initialText;
    std::wstring okLabel;
    std::wstring cancelLabel;
};

struct BookmarkHost {
    HWND mainWindow = nullptr;
    HINSTANCE instance = nullptr;
    HexView* view = nullptr;
    const IReadOnlyDocument* document = nullptr;

    // True while a save, a clipboard transfer or a search runs.
    std::function<bool()> busy;
    // The main window's layout; it places the list window. Without it the list places itself.
    std::function<void()> layoutMainWindow;
    // The one-line prompt; no value when cancelled.
    std::function<std::optional<std::wstring>(const BookmarkPromptRequest&)> promptText;
    // Without it the system colour dialog is used.
    std::function<std::optional<std::uint32_t>(HWND owner, std::uint32_t initial)> chooseColor;
    // A count with the UI language's digit grouping.
    std::function<std::wstring(std::uint64_t)> formatCount;
    // The list window was shown or hidden: the owner's menus and layout follow it.
    std::function<void(bool shown)> shownChanged;
};

// The system colour dialog, fully open, starting at initial; custom colours are not kept.
std::optional<std::uint32_t> ChooseBookmarkColor(HWND owner, std::uint32_t initial);

} // namespace ztr
