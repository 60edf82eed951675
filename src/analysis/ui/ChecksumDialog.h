// The checksum window: CRC-32, MD5, SHA-1, SHA-256 and SHA-512 of the selection or the whole document,
// computed while the window shows progress and can be cancelled, each with a Copy button.
#pragma once

#include "analysis/Checksums.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace ztr {

inline constexpr wchar_t kChecksumDialogClassName[] = L"Zantor.ChecksumDialog";
inline constexpr int kChecksumStatusId = 3202;
inline constexpr int kChecksumValueId = 3210; // + algorithm index: the read-only digest boxes
inline constexpr int kChecksumCopyId = 3220;  // + algorithm index: their Copy buttons
inline constexpr int kChecksumCopyAllId = 3230;

struct ChecksumDialogRequest {
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    const IReadOnlyDocument* document = nullptr;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    bool isSelection = false;
    std::wstring locale; // for the byte count
};

// Runs the window modally until it is closed; the result of the computation (Done, Cancelled, ...).
ChecksumStatus ShowChecksumDialog(const ChecksumDialogRequest& request);

} // namespace ztr
