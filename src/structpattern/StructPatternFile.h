#pragma once

#include "structpattern/TypeSizes.h"

#include <cstdint>
#include <string>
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

// A loaded pattern file; immutable once loaded and shared between threads.
struct StructPatternFile : TypeSizes {
    std::wstring entryName;
    bool entryImplicit = false;
    std::vector<StructLayout> layouts;
};

} // namespace ztr
