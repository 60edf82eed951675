#include "app/StatusFormat.h"

namespace ztr {

std::wstring FormatHexOffset(std::uint64_t value, unsigned width) {
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring digits;
    do {
        digits.insert(digits.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (digits.size() < width) digits.insert(0, width - digits.size(), L'0');
    return digits;
}

} // namespace ztr
