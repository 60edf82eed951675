#pragma once
// A background thread that computes the latest request only and posts its result to a window.
//
// The UI thread enqueues self-contained requests; a newer request replaces one still waiting, so
// at most one is computed and one waits. Each request gets a generation number and the receiver
// applies a result only while its generation is the latest. A result travels as a heap record in
// lParam and belongs to whoever holds the message: the receiver after delivery, the worker when
// posting fails, DiscardPostedResults when the queue is drained at shutdown.

#include <windows.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>

namespace ztr {

template <typename Data>
struct AnalysisResult {
    std::uint64_t generation = 0;
    Data data;
};

template <typename Request, typename Data>
class AnalysisWorker {
public:
    using Result = AnalysisResult<Data>;
    using Compute = std::function<Data(const Request&)>;

    // With reportOutOfMemory, running out of memory posts (generation, null record) so the
    // receiver can show that state; otherwise such a request ends without a result.
    AnalysisWorker(UINT resultMessage, Compute compute, bool reportOutOfMemory)
        : resultMessage(resultMessage), compute(std::move(compute)), reportOutOfMemory(reportOutOfMemory) {}
    ~AnalysisWorker() { Stop(); }
    AnalysisWorker(const AnalysisWorker&) = delete;
    AnalysisWorker& operator=(const AnalysisWorker&) = delete;

    UINT ResultMessage() const { return resultMessage; }

    // Starts the thread once; false when already started or stopped, without a window (a null
    // target would post to the worker's own queue) or when no thread can be created.
    bool Start(HWND window) {
        if (window == nullptr || thread.joinable() || stopped) return false;
        targetWindow = window;
        try {
            thread = std::jthread([this](std::stop_token stop) { Run(stop); });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

    // Replaces any waiting request; returns the new generation. After Stop the request is
    // dropped, since no thread will take it.
    std::uint64_t Enqueue(Request request) {
        std::optional<Pending> replaced;
        std::uint64_t current = 0;
        {
            std::lock_guard lock(mutex);
            current = ++generation;
            replaced = std::exchange(pending, std::nullopt);
            if (!stopped) pending.emplace(Pending{std::move(request), current});
        }
        wakeup.notify_one();
        return current; // the replaced request is destroyed here, outside the lock
    }

    bool IsCurrent(std::uint64_t candidate) const {
        std::lock_guard lock(mutex);
        return candidate == generation;
    }

    // Makes every result in flight stale and drops the waiting request.
    void Invalidate() {
        std::optional<Pending> dropped;
        std::lock_guard lock(mutex);
        ++generation;
        dropped = std::exchange(pending, std::nullopt);
    }

    // Ends the thread: a computation in progress is finished, a waiting request is dropped, and
    // once Stop returns nothing more is posted. Called on the target window's thread (in its
    // WM_DESTROY, before the window goes), it also frees the results still queued for it.
    void Stop() {
        if (thread.joinable()) {
            thread.request_stop();
            {
                std::lock_guard lock(mutex);
                pending.reset();
                stopped = true;
            }
            wakeup.notify_all();
            thread.join();
        } else {
            std::lock_guard lock(mutex);
            pending.reset();
            stopped = true;
        }
        if (targetWindow != nullptr && GetWindowThreadProcessId(targetWindow, nullptr) == GetCurrentThreadId()) {
            DiscardPostedResults();
        }
    }

    // Removes this worker's result messages from the target window's queue and frees their
    // records; returns how many. Works only on the thread that owns the window.
    std::size_t DiscardPostedResults() {
        if (targetWindow == nullptr) return 0;
        std::size_t count = 0;
        MSG message;
        while (PeekMessageW(&message, targetWindow, resultMessage, resultMessage, PM_REMOVE | PM_NOYIELD)) {
            delete reinterpret_cast<Result*>(message.lParam);
            ++count;
        }
        return count;
    }

    // Takes ownership of a posted record (null for an out-of-memory report).
    static std::unique_ptr<Result> TakeResult(LPARAM lParam) {
        return std::unique_ptr<Result>(reinterpret_cast<Result*>(lParam));
    }

    // Takes ownership of a posted record and keeps it only while its generation is the latest.
    std::unique_ptr<Result> AcceptResult(LPARAM lParam) const {
        std::unique_ptr<Result> record = TakeResult(lParam);
        if (record && !IsCurrent(record->generation)) record.reset();
        return record;
    }

private:
    struct Pending {
        Request request;
        std::uint64_t generation;
    };

    void Run(std::stop_token stop) {
        for (;;) {
            std::optional<Pending> taken;
            {
                std::unique_lock lock(mutex);
                // Not the stop-token overload of wait: its callback teardown can miss a wake-up in
                // the mingw runtime and hang. Stop notifies under the mutex after the request.
                wakeup.wait(lock, [&] { return pending.has_value() || stop.stop_requested(); });
                if (stop.stop_requested()) return;
                taken = std::exchange(pending, std::nullopt);
            }
            Deliver(stop, *taken);
        }
    }

    void Deliver(const std::stop_token& stop, const Pending& job) {
        std::unique_ptr<Result> record;
        try {
            record.reset(new Result{job.generation, compute(job.request)});
        } catch (const std::bad_alloc&) {
            if (reportOutOfMemory && !stop.stop_requested()) {
                PostMessageW(targetWindow, resultMessage, static_cast<WPARAM>(job.generation), 0);
            }
            return;
        }
        // A result finished after a stop request would land in a queue nobody reads any more.
        if (stop.stop_requested()) return;
        if (PostMessageW(targetWindow, resultMessage, 0, reinterpret_cast<LPARAM>(record.get()))) {
            record.release();
        }
    }

    const UINT resultMessage;
    const Compute compute;
    const bool reportOutOfMemory;
    HWND targetWindow = nullptr;

    mutable std::mutex mutex;
    std::condition_variable_any wakeup;
    std::optional<Pending> pending; // guarded by mutex; present = a request is waiting
    std::uint64_t generation = 0;   // guarded by mutex
    bool stopped = false;           // guarded by mutex
    std::jthread thread;            // last: joined before the members it uses are destroyed
};

} // namespace ztr
