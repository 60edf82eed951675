#include "bookmarks/ui/BookmarkHost.h"

#include "ui/CommonDialogs.h"

namespace ztr {

std::optional<std::uint32_t> ChooseBookmarkColor(HWND owner, std::uint32_t initial) {
    COLORREF customColors[16]{}; // fresh for every call: custom colours are not remembered
    CHOOSECOLORW choose{};
    choose.lStructSize = sizeof(choose);
    choose.hwndOwner = owner;
    choose.rgbResult = initial;
    choose.lpCustColors = customColors;
    choose.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!ShowColorDialog(choose)) return std::nullopt;
    return static_cast<std::uint32_t>(choose.rgbResult);
}

} // namespace ztr
