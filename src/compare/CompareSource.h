#pragma once

#include "document/FileIdentity.h"
#include "document/IReadOnlyDocument.h"

#include <optional>
#include <string>

namespace ztr {

class EditableDocument;
class FileViewModel;

// The file a document reads its bytes from, as it was when the document opened it.
struct WatchedFile {
    std::wstring path;
    FileIdentity identity;
};

// One side of a compare: the document read (on the UI thread) and the file behind it, if any.
struct CompareSource {
    const IReadOnlyDocument* document = nullptr;
    std::optional<WatchedFile> file;
    bool unedited = false; // the document shows the file's bytes as they are
};

CompareSource SourceOf(const FileViewModel& file);
CompareSource SourceOf(const EditableDocument& document);

// Whether the file at the path is still the one described (same identity, looked up by the path, so that
// a file replaced under the same name counts as changed, and so does one that is gone).
bool FileUnchanged(const WatchedFile& file);

// Both sides show one and the same file without edits: nothing can differ.
bool SameContent(const CompareSource& a, const CompareSource& b);

} // namespace ztr
