/*
 * Turns a prepared request into the text rows of the struct view, and the pattern's settings into
 * a summary. EvaluateStruct walks the entry layout, opens single nested structs one level deep,
 * and passes each row through one lambda that enforces the row limit and fills in offset, size and
 * byte range. Values come from FormatRowValue, which gets the row, its offset from the base and
 * the request. A request without a pattern, or with an unknown entry name, yields an empty list.
 */
#include "structpattern/StructEvaluator.h"

#include "structpattern/StructLayoutLookup.h"
#include "structpattern/StructValueFormat.h"

#include <iterator>
#include <string_view>
#include <tuple>
#include <utility>

namespace ztr {
namespace {

std::wstring OffsetText(std::uint64_t offset) {
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    wchar_t buffer[16];
    std::size_t n = 0;
    // Digits come out lowest first and are reversed below: 0x1A3 is buffered as 3, A, 1. Testing
    // at the end makes 0 print as "0x0", and 16 digits are enough for 64 bits.
    do {
        buffer[n++] = kDigits[offset & 0xF];
        offset >>= 4;
    } while (offset != 0);
    std::wstring text = L"0x";
    while (n > 0) text += buffer[--n];
    return text;
}

std::wstring SizeText(const LayoutRow& row) {
    // A flexible array has no fixed total, so 4-byte elements show as "4+".
    return row.flexible ? std::to_wstring(row.elementSize) + L"+" : std::to_wstring(row.totalSize);
}

// The bytes a row at offset o from the base stands for: a flexible array as far as it is shown.
void SetRowBytes(StructDisplayRow& out, const LayoutRow& row, std::uint64_t o, const StructEvalRequest& q) {
    // Returning early leaves both byte fields at 0.
    if (o > ~0ull - q.baseOffset) return; // past the largest offset: nothing to point at
    out.byteOffset = q.baseOffset + o;
    if (!row.flexible) {
        out.byteCount = row.totalSize;
        return;
    }
    // availableLength already includes the display cap, so an array at 16 with 272 bytes available
    // covers 256.
    const std::uint64_t available = q.chunked ? q.availableLength : q.bytes.size();
    out.byteCount = o < available ? available - o : 0;
}

} // namespace

std::vector<StructDisplayRow> EvaluateStruct(const StructEvalRequest& request) {
    std::vector<StructDisplayRow> rows;
    if (!request.pattern) return rows;
    const StructPatternFile& file = *request.pattern;
    const StructLayout* entry = FindStructLayout(file, file.entryName);
    if (!entry) return rows;

    bool full = false;
    auto emit = [&](const LayoutRow& r, std::uint64_t o, std::wstring name, std::wstring value) {
        // The marker is added only when a further row arrives, so exactly 256 rows show no "..."
        // and the list never exceeds 257. Setting full ends both loops.
        if (rows.size() == kMaxStructDisplayRows) {
            rows.push_back(StructDisplayRow{L"...", L"...", L"...", L"..."});
            full = true;
            return;
        }
        StructDisplayRow row{std::move(name), OffsetText(request.baseOffset + o), std::move(value), SizeText(r)};
        SetRowBytes(row, r, o, request);
        rows.push_back(std::move(row));
    };

    for (const LayoutRow& r : entry->rows) {
        if (full) break;
        if (!IsSingleNestedStructRow(r)) {
            emit(r, r.offset, r.name, FormatRowValue(r, r.offset, request));
            continue;
        }
        // The heading row has no value of its own but keeps the size and byte range of the whole
        // nested struct.
        emit(r, r.offset, r.name + L" : " + r.structName, std::wstring());
        const StructLayout* nested = FindStructLayout(file, r.structName);
        if (!nested) continue;
        for (const LayoutRow& c : nested->rows) {
            if (full) break;
            // The same sum that ReadRow stores as a chunk's relativeOffset; the two must agree for
            // a row to be matched with its bytes.
            const std::uint64_t o = r.offset + c.offset;
            emit(c, o, L"  " + c.name, FormatRowValue(c, o, request));
        }
    }
    return rows;
}

namespace {

// "Label (@name): " or, without a label, "name: ".
std::wstring InfoLinePrefix(const std::wstring& label, std::wstring_view name) {
    if (label.empty()) return std::wstring(name) + L": ";
    return label + L" (@" + std::wstring(name) + L"): ";
}

} // namespace

std::wstring FormatStructInfo(const StructPatternFile& p, const StructInfoLabels& labels) {
    // Labels and directives are paired by index, so adding a directive without a label slot stops
    // the build.
    static_assert(std::size(kTypeSizeDirectives) == std::tuple_size_v<decltype(labels.directives)>);
    std::wstring text = InfoLinePrefix(labels.entry, L"entry") + p.entryName;
    // The note needs its label; with an empty one the entry name stands alone.
    if (p.entryImplicit && !labels.implicitEntry.empty()) text += L" (" + labels.implicitEntry + L")";
    for (std::size_t i = 0; i < std::size(kTypeSizeDirectives); ++i) {
        const TypeSizeDirective& directive = kTypeSizeDirectives[i];
        const std::uint64_t value = p.*directive.field;
        text += L"\r\n" + InfoLinePrefix(labels.directives[i], directive.name) + std::to_wstring(value);
        // An alignment of 0 is the packed setting, so the bare number gets a word of explanation.
        if (directive.field == &TypeSizes::member_align && value == 0 && !labels.packed.empty())
            text += L" (" + labels.packed + L")";
    }
    return text;
}

} // namespace ztr
