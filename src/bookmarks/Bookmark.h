#pragma once

#include <cstdint>
#include <string>

namespace ztr {

// A named, coloured byte range of the open document.
struct Bookmark {
    std::uint64_t start = 0;
    std::uint64_t end = 0; // inclusive; start <= end
    std::wstring name;
    std::uint32_t color = 0; // COLORREF 0x00BBGGRR
    bool visible = true;
};

} // namespace ztr
