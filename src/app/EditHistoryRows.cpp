/*
 * Turns an edit step into its cell texts: the kind through the string table, the offset and length
 * as numbers.
 */
#include "app/EditHistoryRows.h"

#include "i18n/NumberFormat.h"
#include "i18n/StringTable.h"

namespace ztr {

const char* EditKindKey(EditKind kind) {
    switch (kind) {
    case EditKind::Overwrite:
        return "history.kind.overwrite";
    case EditKind::Insert:
        return "history.kind.insert";
    case EditKind::Delete:
        return "history.kind.delete";
    case EditKind::Replace:
        return "history.kind.replace";
    case EditKind::Paste:
        return "history.kind.paste";
    case EditKind::Cut:
        return "history.kind.cut";
    case EditKind::Typing:
        return "history.kind.typing";
    }
    // Reached only by a value outside the enumerators above.
    return "history.kind.overwrite";
}

std::wstring EditHistoryCell(const EditStepSummary* step, int column) {
    if (step == nullptr) return column == 0 ? LookupText("history.original") : std::wstring();
    switch (column) {
    case 0:
        return LookupText(EditKindKey(step->kind));
    case 1:
        // 0xFFFFFFFF shifted by 32 leaves 0 and passes 8; 0x100000000 leaves 1 and passes 16.
        return L"0x" + FormatHexOffset(step->offset, step->offset >> 32 ? 16 : 8);
    default:
        return std::to_wstring(step->length);
    }
}

} // namespace ztr
