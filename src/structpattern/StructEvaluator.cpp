#include "structpattern/StructEvaluator.h"

#include "structpattern/StructLayoutLookup.h"
#include "structpattern/StructValueFormat.h"

#include <utility>

namespace ztr {
namespace {

std::wstring OffsetText(std::uint64_t offset) {
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    wchar_t buffer[16];
    std::size_t n = 0;
    do {
        buffer[n++] = kDigits[offset & 0xF];
        offset >>= 4;
    } while (offset != 0);
    std::wstring text = L"0x";
    while (n > 0) text += buffer[--n];
    return text;
}

std::wstring SizeText(const LayoutRow& row) {
    return row.flexible ? std::to_wstring(row.elementSize) + L"+" : std::to_wstring(row.totalSize);
}

} // namespace

std::vector<StructDisplayRow> EvaluateStruct(const StructEvalRequest& request) {
    std::vector<StructDisplayRow> rows;
    if (!request.pattern) return rows;
    const StructPatternFile& file = *request.pattern;
    const StructLayout* entry = FindStructLayout(file, file.entryName);
    if (!entry) return rows;

    bool full = false;
    auto emit = [&](StructDisplayRow row) {
        if (rows.size() == kMaxStructDisplayRows) {
            rows.push_back(StructDisplayRow{L"...", L"...", L"...", L"..."});
            full = true;
            return;
        }
        rows.push_back(std::move(row));
    };

    const std::uint64_t base = request.baseOffset;
    for (const LayoutRow& r : entry->rows) {
        if (full) break;
        if (!IsSingleNestedStructRow(r)) {
            emit({r.name, OffsetText(base + r.offset), FormatRowValue(r, r.offset, request), SizeText(r)});
            continue;
        }
        emit({r.name + L" : " + r.structName, OffsetText(base + r.offset), std::wstring(), SizeText(r)});
        const StructLayout* nested = FindStructLayout(file, r.structName);
        if (!nested) continue;
        for (const LayoutRow& c : nested->rows) {
            if (full) break;
            const std::uint64_t o = r.offset + c.offset;
            emit({L"  " + c.name, OffsetText(base + o), FormatRowValue(c, o, request), SizeText(c)});
        }
    }
    return rows;
}

std::wstring FormatStructInfo(const StructPatternFile& p) {
    std::wstring text = L"entry = " + p.entryName;
    if (p.entryImplicit) text += L" (implicit)";
    for (const TypeSizeDirective& directive : kTypeSizeDirectives) {
        text += L"\r\n";
        text += directive.name;
        text += L" = " + std::to_wstring(p.*directive.field);
    }
    return text;
}

} // namespace ztr
