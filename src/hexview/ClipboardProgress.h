#pragma once

#include <cstdint>
#include <functional>

namespace ztr {

// One progress report of a clipboard transfer, handed to the application's callback.
struct ClipboardProgress {
    std::uint32_t phase = 0; // 0 transferring, 1 about to change the clipboard or document, 2 finished
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    bool isCut = false;
    bool succeeded = false; // phase 2 only
    bool cancelled = false; // phase 2 only
    bool isPaste = false;
};

// Returns false to cancel the transfer (honoured until the clipboard or the document is changed).
using ClipboardProgressCallback = std::function<bool(const ClipboardProgress&)>;

} // namespace ztr
