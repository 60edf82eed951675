#pragma once

#include <cstdint>

namespace ztr {

// What the user sees of the caret and selection, kept with each undo step so that undo and redo put
// them back where the step was made. The document only stores it.
struct EditCursor {
    std::uint64_t caret = 0;
    bool hasSelection = false;
    std::uint64_t selectionFirst = 0;
    std::uint64_t selectionLast = 0;
    bool inTextColumn = false;
};

// The kind of an undo step as the edit history lists it.
enum class EditKind : std::uint8_t { Overwrite, Insert, Delete, Replace, Paste, Cut, Typing };

// One step of the history: its kind, the first offset it touched and the bytes it wrote or removed.
struct EditStepSummary {
    EditKind kind = EditKind::Overwrite;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

} // namespace ztr
