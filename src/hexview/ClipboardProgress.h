#pragma once

#include <cstdint>
#include <functional>

namespace ztr {

enum class ClipboardOperation : std::uint8_t { Copy, Cut, Paste };

enum class ClipboardPhase : std::uint32_t {
    Transferring, // reading the selection or the clipboard; may still be cancelled
    Committing,   // about to change the clipboard or the document
    Finished,
};

// One progress report of a clipboard transfer, handed to the application's callback.
struct ClipboardProgress {
    ClipboardPhase phase = ClipboardPhase::Transferring;
    ClipboardOperation operation = ClipboardOperation::Copy;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    bool succeeded = false; // Finished only
    bool cancelled = false; // Finished only
};

// Returns false to cancel the transfer (honoured until the clipboard or the document is changed).
using ClipboardProgressCallback = std::function<bool(const ClipboardProgress&)>;

} // namespace ztr
