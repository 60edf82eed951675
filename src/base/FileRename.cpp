#include "base/FileRename.h"

#include <aclapi.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ztr {
namespace {

// FileRenameInfoEx and its flags (Windows 10 1607 and later), spelled out so that older SDK
// targets compile too.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD kRenameReplaceIfExists = 0x1;
constexpr DWORD kRenamePosixSemantics = 0x2;

// The layout FILE_RENAME_INFO has for both classes: a flags word (or the BOOLEAN of the plain
// class in its first byte), the root directory and the counted name.
struct RenameInfo {
    DWORD flags;
    HANDLE rootDirectory;
    DWORD fileNameLength;
    WCHAR fileName[1];
};

bool SetRename(HANDLE file, FILE_INFO_BY_HANDLE_CLASS type, DWORD flags, const std::wstring& to) {
    const std::size_t nameBytes = to.size() * sizeof(wchar_t);
    std::vector<std::byte> buffer(offsetof(RenameInfo, fileName) + nameBytes + sizeof(wchar_t));
    auto* info = reinterpret_cast<RenameInfo*>(buffer.data());
    info->flags = flags;
    info->rootDirectory = nullptr;
    info->fileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(info->fileName, to.c_str(), nameBytes + sizeof(wchar_t));
    return SetFileInformationByHandle(file, type, info, static_cast<DWORD>(buffer.size())) != FALSE;
}

} // namespace

bool IsRenameRefused(DWORD error) {
    return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
           error == ERROR_INVALID_LEVEL || error == ERROR_CALL_NOT_IMPLEMENTED;
}

bool RenameOpenFile(HANDLE file, const std::wstring& to, bool replaceExisting) {
    const DWORD flags = replaceExisting ? kRenameReplaceIfExists | kRenamePosixSemantics : 0;
    if (SetRename(file, kFileRenameInfoEx, flags, to)) return true;
    if (!IsRenameRefused(GetLastError())) return false;
    // Older systems and some file systems know only the plain rename, which is atomic as well.
    return SetRename(file, FileRenameInfo, replaceExisting ? 1 : 0, to);
}

namespace {

// The access list of a file and whether it is shielded from what its folder passes on.
struct AccessList {
    std::vector<std::uint8_t> bytes;
    bool isProtected = false;
    bool present = false;
    friend bool operator==(const AccessList&, const AccessList&) = default;
};

bool ReadAccessList(HANDLE file, AccessList& list, PACL& dacl, PSECURITY_DESCRIPTOR& descriptor) {
    if (GetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return false;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (GetSecurityDescriptorControl(descriptor, &control, &revision))
        list.isProtected = (control & SE_DACL_PROTECTED) != 0;
    if (dacl != nullptr) {
        const auto* begin = reinterpret_cast<const std::uint8_t*>(dacl);
        list.bytes.assign(begin, begin + dacl->AclSize);
        list.present = true;
    }
    return true;
}

void CopyAccessList(HANDLE from, HANDLE to) {
    PACL dacl = nullptr, targetDacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr, targetDescriptor = nullptr;
    AccessList source, target;
    if (!ReadAccessList(from, source, dacl, descriptor)) return;
    // Set only where it differs: where the system keeps access in permission bits (Wine maps them to
    // a list and back, losing some), writing even the same list changes them.
    const bool same = ReadAccessList(to, target, targetDacl, targetDescriptor) && target == source;
    LocalFree(targetDescriptor);
    if (!same && source.present) {
        // An unprotected list keeps taking what the folder passes on, as the old file did.
        const SECURITY_INFORMATION what =
            DACL_SECURITY_INFORMATION |
            (source.isProtected ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
        SetSecurityInfo(to, SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr);
    }
    LocalFree(descriptor);
}

} // namespace

void CopyFileMetadata(HANDLE from, HANDLE to) {
    CopyAccessList(from, to);
    // The attributes last: a new access list may rewrite the permission bits that carry the
    // read-only attribute on such systems.
    FILE_BASIC_INFO source{};
    if (GetFileInformationByHandleEx(from, FileBasicInfo, &source, sizeof source)) {
        FILE_BASIC_INFO target{};
        target.CreationTime = source.CreationTime;
        target.FileAttributes = source.FileAttributes & ~FILE_ATTRIBUTE_DIRECTORY;
        if (target.FileAttributes == 0) target.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        SetFileInformationByHandle(to, FileBasicInfo, &target, sizeof target);
    }
}

bool MarkForDeletion(HANDLE file, bool deleteOnClose) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleteOnClose ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

} // namespace ztr
