/*
 * Finds layouts with a linear scan, returning pointers into pattern.layouts, and tests rows, where
 * padding must be excluded because its kind is Struct too.
 */
#include "structpattern/StructLayoutLookup.h"

namespace ztr {

const StructLayout* FindStructLayout(const StructPatternFile& pattern, const std::wstring& name) {
    for (const StructLayout& layout : pattern.layouts)
        if (layout.name == name) return &layout;
    return nullptr;
}

bool IsSingleNestedStructRow(const LayoutRow& row) {
    return !row.gap && row.kind == ValueKind::Struct && row.elementCount == 1 && !row.structName.empty();
}

} // namespace ztr
