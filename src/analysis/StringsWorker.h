// Finds the strings of a document range on a thread of its own while the window stays usable.
#pragma once

#include "analysis/StringsScan.h"
#include "base/BlockRing.h"
#include "document/IReadOnlyDocument.h"

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace ztr {

enum class StringsState : std::uint8_t { Idle, Running, Finished, Cancelled, ReadFailed, OutOfMemory };

struct StringsStatus {
    StringsState state = StringsState::Idle;
    std::uint64_t done = 0; // bytes scanned
    std::uint64_t total = 0;
    std::size_t count = 0; // strings found so far
};

// The document is read on the window's thread only: the worker posts `message` whenever it has a free
// buffer, and the window answers by calling Service, which reads the next blocks into the free buffers
// of a BlockRing for a few milliseconds and hands them over. The worker scans copies.
class StringsWorker {
public:
    static constexpr std::size_t kBlockSize = std::size_t{1} << 20;
    static constexpr int kSlots = 4;

    explicit StringsWorker(UINT message, std::size_t blockSize = kBlockSize);
    ~StringsWorker();
    StringsWorker(const StringsWorker&) = delete;
    StringsWorker& operator=(const StringsWorker&) = delete;

    // Cancels a search still running and searches length bytes from offset. The document must stay open
    // until the search ends or is cancelled. False when it cannot start; Status says why.
    bool Start(HWND window, const IReadOnlyDocument& document, std::uint64_t offset, std::uint64_t length,
               std::size_t minimumLength = kDefaultMinimumStringLength);
    // On the window's thread, whenever `message` arrives (and at any other time).
    void Service();
    // Stops the worker and waits for it; what was found so far stays readable.
    void Cancel();

    StringsStatus Status() const;
    bool Running() const { return Status().state == StringsState::Running; }
    // Appends the strings from index `from` on to out.
    void CopyFound(std::size_t from, std::vector<FoundString>& out) const;
    // Moves what was found since the last call to the end of out: the window keeps the list, and the
    // worker holds only what it found since.
    void TakeFound(std::vector<FoundString>& out);
    UINT Message() const { return message; }

private:
    void Work();
    void PostToWindow();
    void Stop(StringsState final);
    void Join();

    const UINT message;
    const std::size_t blockSize;
    HWND window = nullptr;
    const IReadOnlyDocument* document = nullptr;
    BlockRing ring;
    std::uint64_t readOffset = 0; // the window's thread
    std::uint64_t readEnd = 0;
    std::uint64_t startOffset = 0;
    std::size_t minimum = kDefaultMinimumStringLength;

    mutable std::mutex mutex;
    std::vector<FoundString> found; // guarded by mutex; from index `taken` on, once TakeFound is used
    std::size_t taken = 0;          // guarded by mutex
    StringsStatus status;           // guarded by mutex
    bool workerEnded = false;       // guarded by mutex
    std::atomic<bool> posted{false};
    std::thread thread;
};

} // namespace ztr
