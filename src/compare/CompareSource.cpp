/*
 * Ties each side of a compare to its file's identity. SourceOf records path and identity while a
 * document is open, FileUnchanged asks the disk again by that path, and SameContent compares two
 * recorded identities without touching the disk.
 */
#include "compare/CompareSource.h"

#include "base/UniqueHandle.h"
#include "document/EditableDocument.h"
#include "document/FileViewModel.h"

namespace ztr {

CompareSource SourceOf(const FileViewModel& file) {
    CompareSource source;
    source.document = &file;
    if (file.IsOpen()) source.file = WatchedFile{file.Path(), file.Identity()};
    source.unedited = true;
    return source;
}

CompareSource SourceOf(const EditableDocument& document) {
    CompareSource source;
    source.document = &document;
    if (document.IsOpen()) source.file = WatchedFile{document.Source().Path(), document.Source().Identity()};
    source.unedited = !document.IsModified();
    return source;
}

bool FileUnchanged(const WatchedFile& file) {
    // Shares reading, writing and deleting, so that the probe does not block others using the
    // file.
    UniqueHandle probe(CreateFileW(file.path.c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    FileIdentity now;
    return probe && QueryFileIdentity(probe.Get(), now) && now == file.identity;
}

bool SameContent(const CompareSource& a, const CompareSource& b) {
    // One document object equals itself even when edited or without a file.
    if (a.document != nullptr && a.document == b.document) return true;
    if (!a.unedited || !b.unedited || !a.file || !b.file) return false;
    const FileIdentity& x = a.file->identity;
    const FileIdentity& y = b.file->identity;
    // Paths are left out, so two names of one file match.
    return x.volumeSerial == y.volumeSerial && x.fileIndex == y.fileIndex && x.size == y.size &&
           x.lastWriteTime == y.lastWriteTime;
}

} // namespace ztr
