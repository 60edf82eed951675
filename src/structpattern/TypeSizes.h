#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace ztr {

// The sizes of the built-in types and the packing, as a pattern file's directives set them; the values
// here hold where a file sets none.
struct TypeSizes {
    std::uint64_t sizeof_short = 2;
    std::uint64_t sizeof_int = 4;
    std::uint64_t sizeof_long = 8;
    std::uint64_t sizeof_long_long = 8;
    std::uint64_t sizeof_float = 4;
    std::uint64_t sizeof_double = 8;
    std::uint64_t pointer_size = 8;
    std::uint64_t member_align = 8; // 0: packed
};

// One directive: its name, the size it sets and the values it accepts; listed in the order a loaded
// file's information shows them.
struct TypeSizeDirective {
    std::wstring_view name;
    std::uint64_t TypeSizes::*field;
    std::initializer_list<std::uint64_t> allowed;
};

inline const TypeSizeDirective kTypeSizeDirectives[] = {
    {L"sizeof_short", &TypeSizes::sizeof_short, {1, 2, 4, 8}},
    {L"sizeof_int", &TypeSizes::sizeof_int, {1, 2, 4, 8}},
    {L"sizeof_long", &TypeSizes::sizeof_long, {1, 2, 4, 8}},
    {L"sizeof_long_long", &TypeSizes::sizeof_long_long, {1, 2, 4, 8, 16}},
    {L"sizeof_float", &TypeSizes::sizeof_float, {2, 4, 8, 16}},
    {L"sizeof_double", &TypeSizes::sizeof_double, {4, 8, 16}},
    {L"pointer_size", &TypeSizes::pointer_size, {1, 2, 4, 8, 16}},
    {L"member_align", &TypeSizes::member_align, {0, 4, 8}},
};

} // namespace ztr
