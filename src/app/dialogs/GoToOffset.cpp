#include "app/dialogs/GoToOffset.h"

namespace ztr {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

} // namespace

std::optional<std::uint64_t> ParseGoToOffset(const std::wstring& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    if (first + 1 < last && text[first] == L'0' && (text[first + 1] == L'x' || text[first + 1] == L'X')) first += 2;
    if (first == last) return std::nullopt;

    // Digits only: a sign would wrap a negative offset round to a huge one, which no user means.
    std::uint64_t value = 0;
    for (std::size_t i = first; i < last; ++i) {
        const int digit = HexValue(text[i]);
        if (digit < 0 || value > (UINT64_MAX >> 4)) return std::nullopt;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

} // namespace ztr
