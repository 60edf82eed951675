#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ztr {

enum class ValueKind : std::uint32_t { Integer = 0, Float = 1, Double = 2, Struct = 3 };

// One member of a laid-out struct, or an alignment gap ("<padding>").
struct LayoutRow {
    std::wstring name;
    std::wstring typeText;
    std::wstring normalizedType;
    std::wstring structName; // set when the member's type is a struct
    ValueKind kind = ValueKind::Integer;
    std::uint64_t offset = 0;
    std::uint64_t elementSize = 0;
    std::uint64_t totalSize = 0;
    std::uint64_t elementCount = 1;
    bool flexible = false;
    bool gap = false;
    bool pointer = false;
    bool isSigned = false;
};

struct StructLayout {
    std::wstring name;
    std::vector<LayoutRow> rows;
    std::uint64_t size = 0;
    std::uint64_t alignment = 1;
};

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

// A loaded pattern file; immutable once loaded and shared between threads.
struct StructPatternFile : TypeSizes {
    std::wstring entryName;
    bool entryImplicit = false;
    std::vector<StructLayout> layouts;
};

} // namespace ztr
