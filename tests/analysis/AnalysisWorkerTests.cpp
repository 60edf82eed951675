/*
 * Drives a background worker that computes one request at a time and posts each result to a window
 * of the test thread as a heap record whose pointer travels in lParam. Requests carry rising
 * generation numbers, and a result counts only while its generation is the newest. The tests hold
 * computations at a gate, log what was computed and take the posted messages by hand, so the
 * interleaving of the two threads is under their control. A live-instance count shared by the
 * records shows whether each one was freed, whichever thread freed it. The message helpers work
 * only on the thread that created the window.
 */
#include "analysis/AnalysisWorker.h"
#include "analysis/InspectorRows.h"
#include "analysis/InspectorValues.h"
#include "analysis/InspectorWorker.h"
#include "base/WindowMessages.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <random>
#include <thread>
#include <vector>

namespace ztr {
namespace {

using namespace std::chrono_literals;

constexpr UINT kTestResultMessage = WM_APP + 30;

// A payload that counts its live instances, so a leaked or doubly freed record shows.
struct Counted {
    // Atomic because the worker thread builds records while the test thread destroys them. Copying
    // and moving count up as well, since a moved-from object still runs its destructor and counts
    // down.
    static inline std::atomic<int> live{0};
    int value = 0;
    explicit Counted(int v) : value(v) { ++live; }
    Counted(const Counted& other) : value(other.value) { ++live; }
    Counted(Counted&& other) noexcept : value(other.value) { ++live; }
    // Assignment neither begins nor ends a lifetime, so the count stays as it is.
    Counted& operator=(const Counted&) = default;
    ~Counted() { --live; }
};

using TestWorker = AnalysisWorker<int, Counted>;

// A message-only window of the test thread: the worker posts to it as to the main window.
class MessageWindow {
public:
    // Messages posted to a window land in the queue of the thread that created it, so the window
    // must be created, peeked and destroyed on the test thread.
    MessageWindow()
        : window(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                                 nullptr)) {}
    ~MessageWindow() {
        if (window != nullptr) DestroyWindow(window);
    }
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;
    HWND Get() const { return window; }

private:
    HWND window;
};

// Blocks a computation until the test lets it go.
class Gate {
public:
    void Open() {
        {
            // The flag changes under the lock, so a waiter that has just found it false cannot
            // miss the notification. It never goes back to false, so a later Wait returns at once.
            std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return open; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
};

// Records which requests a worker computed, in order.
class ComputeLog {
public:
    void Add(int value) {
        {
            std::lock_guard lock(mutex);
            values.push_back(value);
        }
        changed.notify_all();
    }
    // Waits for at least this many entries. The ten-second limit turns a worker that never
    // computes into a failed assertion instead of a hung test.
    bool WaitForCount(std::size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return values.size() >= count; });
    }
    // Returns a copy made under the lock, because the worker may still be appending.
    std::vector<int> Values() {
        std::lock_guard lock(mutex);
        return values;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> values;
};

struct Received {
    WPARAM wParam;
    LPARAM lParam;
};

// Takes the worker's messages for the window until done() holds; false on timeout. Not a pump: the
// results are taken one kind at a time and handed to the test, never dispatched.
bool ReceiveUntil(HWND window, UINT message, const std::function<void(const Received&)>& handle,
                  const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    // done() is asked before the first peek, so a condition that already holds takes no message
    // from the queue.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        MSG msg;
        // The filter is the same at both ends, so messages of other kinds stay queued.
        if (PeekMessageW(&msg, window, message, message, PM_REMOVE)) {
            handle({msg.wParam, msg.lParam});
            continue;
        }
        // The deadline is looked at only when the queue had nothing to offer; messages already
        // waiting are still handled after it has passed.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // Sleeps until a new message is posted, at most 5 ms. The short limit matters because this
        // wait does not wake for messages that an earlier peek has already seen, and done() may
        // depend on something else.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_POSTMESSAGE);
    }
    return true;
}

// Whether a message for the window arrives within the wait; it stays queued for the test to look at.
bool MessageArrives(HWND window, UINT message, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    MSG msg;
    do {
        if (PeekMessageW(&msg, window, message, message, PM_NOREMOVE)) return true;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_POSTMESSAGE);
    } while (std::chrono::steady_clock::now() < deadline);
    // One last look, for a message that came during the final wait.
    return PeekMessageW(&msg, window, message, message, PM_NOREMOVE) != FALSE;
}

class AnalysisWorkerTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running without a window.
        ASSERT_NE(window.Get(), nullptr);
        Counted::live = 0;
    }
    // Runs after the test body has returned, so its local workers and records are already
    // destroyed; what is still counted here has lost its owner.
    void TearDown() override { EXPECT_EQ(Counted::live, 0) << "result records leaked"; }

    // Outlives the workers, which are locals of the test bodies and post to it.
    MessageWindow window;
};

TEST_F(AnalysisWorkerTest, InspectorResultArrivesAsOwnedRecord) {
    InspectorWorker worker;
    ASSERT_TRUE(worker.Start(window.Get()));
    const InspectorRequest request{0x40, EncodingId::Ascii, {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48}};
    const std::uint64_t generation = worker.Enqueue(request, L"n/a");

    std::unique_ptr<InspectorResult> applied;
    // Starts at a value the message must overwrite, so the check for 0 proves that wParam was read
    // from it.
    WPARAM wParam = 1;
    ASSERT_TRUE(ReceiveUntil(
        window.Get(), WM_APP_INSPECTOR_RESULT,
        [&](const Received& r) {
            wParam = r.wParam;
            // The record belongs to the caller from here on; a null return would mean that the
            // result was stale.
            applied = worker.AcceptResult(r.lParam);
        },
        [&] { return applied != nullptr; }));
    EXPECT_EQ(wParam, 0u);
    EXPECT_EQ(applied->generation, generation);
    // The worker must deliver what the same computation gives when called directly on this thread.
    EXPECT_EQ(applied->data, ComputeInspectorValues(request, L"n/a"));
    worker.Stop();
}

TEST_F(AnalysisWorkerTest, BurstOfRequestsAppliesOnlyTheLatest) {
    InspectorWorker worker;
    ASSERT_TRUE(worker.Start(window.Get()));
    constexpr std::uint32_t kRequests = 10000;
    std::uint64_t latest = 0;
    std::uint64_t lastSeen = 0;
    int applied = 0;
    int received = 0;
    bool ordered = true;
    std::vector<std::wstring> shown;
    auto handle = [&](const Received& r) {
        ++received;
        // Looks into the record before AcceptResult, which takes it over and may free it.
        auto* raw = reinterpret_cast<InspectorResult*>(r.lParam);
        ASSERT_NE(raw, nullptr);
        // Strictly greater, so a repeated generation fails as well as one out of order.
        ordered = ordered && raw->generation > lastSeen;
        lastSeen = raw->generation;
        if (auto record = worker.AcceptResult(r.lParam)) {
            ++applied;
            shown = record->data;
        }
    };
    for (std::uint32_t i = 0; i < kRequests; ++i) {
        // The low 16 bits of the request number, low byte first: the last request, 9999 or 0x270F,
        // gives 0F 27 00 00.
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 0, 0};
        latest = worker.Enqueue(InspectorRequest{i, EncodingId::Ascii, {b, b + 4}}, L"n/a");
        // The main window handles messages between caret moves.
        if (i % 64 == 0) ReceiveUntil(window.Get(), WM_APP_INSPECTOR_RESULT, handle, [] { return true; });
    }
    applied = 0;
    ASSERT_TRUE(ReceiveUntil(window.Get(), WM_APP_INSPECTOR_RESULT, handle, [&] { return lastSeen == latest; }));
    // Generations start at 1 and rise by one per request, so the last of 10000 requests has number
    // 10000.
    EXPECT_EQ(latest, kRequests);
    EXPECT_TRUE(ordered);
    // Fewer results than requests is normal, because a waiting request can be replaced before it
    // is computed.
    EXPECT_LE(received, static_cast<int>(kRequests));
    // All requests are in before this wait begins, so every result but the last is stale when it
    // is taken.
    EXPECT_EQ(applied, 1);
    ASSERT_EQ(shown.size(), kInspectorRowCount);
    // The bytes 0F 27 00 00 read as a 32-bit little-endian number are 9999 again, which ties the
    // shown rows to the last request.
    EXPECT_EQ(shown[4], FormatInspectorInteger(kRequests - 1, 4));
    EXPECT_FALSE(MessageArrives(window.Get(), WM_APP_INSPECTOR_RESULT, 50ms));
    worker.Stop();
}

TEST_F(AnalysisWorkerTest, NewerRequestReplacesTheWaitingOne) {
    Gate gate;
    ComputeLog log;
    TestWorker worker(
        kTestResultMessage,
        [&](const int& v) {
            log.Add(v);
            // Only the first computation is held, so the one that follows runs straight through.
            if (v == 0) gate.Wait();
            return Counted(v);
        },
        false);
    ASSERT_TRUE(worker.Start(window.Get()));
    worker.Enqueue(0);
    // The worker must have begun on 0 before more is queued; otherwise 0 could itself be replaced
    // while waiting and the log would differ.
    ASSERT_TRUE(log.WaitForCount(1));
    std::uint64_t latest = 0;
    for (int v = 1; v <= 1000; ++v) latest = worker.Enqueue(v);
    gate.Open();

    std::vector<int> appliedValues;
    std::vector<std::uint64_t> generations;
    // TakeResult hands over the record without asking whether it is current, so the outdated
    // generation 1 is seen too. The temporary owner frees each record at the end of its statement.
    ASSERT_TRUE(ReceiveUntil(
        window.Get(), kTestResultMessage,
        [&](const Received& r) { generations.push_back(TestWorker::TakeResult(r.lParam)->generation); },
        [&] { return !generations.empty() && generations.back() == latest; }));
    // There is one waiting place: 1 to 999 were each overwritten before the worker came back for
    // the next request.
    EXPECT_EQ(log.Values(), (std::vector<int>{0, 1000}));
    EXPECT_EQ(generations, (std::vector<std::uint64_t>{1, latest}));
    worker.Stop();
}

TEST_F(AnalysisWorkerTest, InvalidateMakesResultsInFlightStale) {
    Gate gate;
    ComputeLog log;
    TestWorker worker(
        kTestResultMessage,
        [&](const int& v) {
            log.Add(v);
            if (v == 1) gate.Wait();
            return Counted(v);
        },
        false);
    ASSERT_TRUE(worker.Start(window.Get()));
    const std::uint64_t inFlight = worker.Enqueue(1);
    // Makes sure 1 is being computed and not merely waiting, since the invalidation treats the two
    // differently.
    ASSERT_TRUE(log.WaitForCount(1));
    worker.Enqueue(2); // waiting, dropped by the invalidation
    worker.Invalidate();
    EXPECT_FALSE(worker.IsCurrent(inFlight));
    gate.Open();

    // Kept apart from accepted, so that a refused result is told from one that never came.
    bool gotInFlight = false;
    bool accepted = false;
    ASSERT_TRUE(ReceiveUntil(
        window.Get(), kTestResultMessage,
        [&](const Received& r) {
            gotInFlight = true;
            accepted = worker.AcceptResult(r.lParam) != nullptr;
        },
        [&] { return gotInFlight; }));
    EXPECT_FALSE(accepted);

    // Invalidating is not stopping: the worker takes new requests, and their results are current
    // again.
    const std::uint64_t next = worker.Enqueue(3);
    std::unique_ptr<TestWorker::Result> record;
    ASSERT_TRUE(ReceiveUntil(
        window.Get(), kTestResultMessage, [&](const Received& r) { record = worker.AcceptResult(r.lParam); },
        [&] { return record != nullptr; }));
    EXPECT_EQ(record->generation, next);
    EXPECT_EQ(record->data.value, 3);
    // 2 is missing, so the invalidation removed it from the waiting place before it was computed.
    EXPECT_EQ(log.Values(), (std::vector<int>{1, 3}));
    record.reset();
    worker.Stop();
}

TEST_F(AnalysisWorkerTest, StopWaitsForTheComputationAndDropsTheWaitingRequest) {
    Gate gate;
    ComputeLog log;
    TestWorker worker(
        kTestResultMessage,
        [&](const int& v) {
            log.Add(v);
            gate.Wait();
            return Counted(v);
        },
        false);
    ASSERT_TRUE(worker.Start(window.Get()));
    worker.Enqueue(1);
    ASSERT_TRUE(log.WaitForCount(1));
    worker.Enqueue(2);
    // Stop blocks this thread, so another one has to open the gate. The jthread is declared after
    // the gate and therefore joins before the gate is destroyed.
    std::jthread opener([&] {
        std::this_thread::sleep_for(200ms);
        gate.Open();
    });
    worker.Stop();
    // Stop came while 1 was being computed; it waited for that one and never began 2.
    EXPECT_EQ(log.Values(), std::vector<int>{1});
    EXPECT_FALSE(MessageArrives(window.Get(), kTestResultMessage, 20ms));

    // A stopped worker takes no further request.
    worker.Enqueue(3);
    // Start fails after a stop, even with a valid window, so a worker object serves for one run.
    EXPECT_FALSE(worker.Start(window.Get()));
    EXPECT_FALSE(MessageArrives(window.Get(), kTestResultMessage, 20ms));
    EXPECT_EQ(log.Values(), std::vector<int>{1});
}

TEST_F(AnalysisWorkerTest, NoResultArrivesAfterStop) {
    // The fixed seed gives the same delays in every run; the thread timing still varies, hence the
    // many rounds.
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        ComputeLog log;
        TestWorker worker(
            kTestResultMessage,
            [&](const int& v) {
                log.Add(v);
                // The request value is the computing time in microseconds, which lets each case
                // below choose how long the worker is busy.
                std::this_thread::sleep_for(std::chrono::microseconds(v));
                return Counted(v);
            },
            false);
        ASSERT_TRUE(worker.Start(window.Get()));
        switch (round % 3) {
        case 0: // stopped with results waiting in the queue
            worker.Enqueue(0);
            // Peeks without removing, so the result is still in the queue when Stop is called.
            ASSERT_TRUE(MessageArrives(window.Get(), kTestResultMessage, 10s));
            worker.Enqueue(static_cast<int>(random() % 300));
            break;
        case 1: // stopped while computing, with a request waiting
            worker.Enqueue(2000);
            // The computation has begun and lasts at least 2 ms, so the next request normally has
            // to wait behind it.
            ASSERT_TRUE(log.WaitForCount(1));
            worker.Enqueue(0);
            break;
        default: // stopped at a random moment
            // One to six requests with gaps below 400 microseconds, so the stop may meet an idle,
            // busy or waiting worker.
            for (int i = 0, n = 1 + static_cast<int>(random() % 6); i < n; ++i) {
                worker.Enqueue(static_cast<int>(random() % 300));
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 400));
            }
            break;
        }
        // Stop on the window's thread also frees the results already queued.
        worker.Stop();
        // Checked in every round, because the check in TearDown could not tell which round lost a
        // record.
        ASSERT_EQ(Counted::live, 0) << "round " << round;
        ASSERT_FALSE(MessageArrives(window.Get(), kTestResultMessage, 2ms)) << "round " << round;
    }
}

TEST_F(AnalysisWorkerTest, DiscardFreesQueuedResultsWhenStoppedElsewhere) {
    ComputeLog log;
    TestWorker worker(
        kTestResultMessage,
        [&](const int& v) {
            log.Add(v);
            return Counted(v);
        },
        false);
    ASSERT_TRUE(worker.Start(window.Get()));
    worker.Enqueue(7);
    ASSERT_TRUE(MessageArrives(window.Get(), kTestResultMessage, 10s));
    // From another thread Stop cannot reach the window's queue; the owner drains it afterwards.
    std::jthread([&] { worker.Stop(); }).join();
    // The worker thread is gone, but its posted message still holds the only pointer to the
    // record.
    EXPECT_EQ(Counted::live, 1);
    // Must be called on the window's thread, as no other thread can take messages from its queue.
    // It returns the number of records it freed.
    EXPECT_EQ(worker.DiscardPostedResults(), 1u);
    EXPECT_EQ(Counted::live, 0);
}

TEST_F(AnalysisWorkerTest, FailedPostFreesTheRecord) {
    ComputeLog log;
    HWND gone =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(gone, nullptr);
    TestWorker worker(
        kTestResultMessage,
        [&](const int& v) {
            // Built before the log entry is made, so the count has already risen when WaitForCount
            // returns. The other way round, the wait for zero below could succeed before the
            // record exists.
            Counted result(v);
            log.Add(v);
            return result;
        },
        false);
    ASSERT_TRUE(worker.Start(gone));
    // Destroyed only after Start has accepted it, so the worker holds a handle to which posting
    // fails.
    DestroyWindow(gone);
    worker.Enqueue(1);
    ASSERT_TRUE(log.WaitForCount(1));
    // The record is freed once the post has failed, without a stop.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (Counted::live != 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(Counted::live, 0);
    worker.Stop();
}

TEST_F(AnalysisWorkerTest, OutOfMemoryIsReportedOnlyWhenAsked) {
    for (const bool report : {true, false}) {
        TestWorker worker(
            kTestResultMessage,
            [](const int& v) -> Counted {
                // A negative request stands for a computation that runs out of memory on the
                // worker thread.
                if (v < 0) throw std::bad_alloc();
                return Counted(v);
            },
            report);
        ASSERT_TRUE(worker.Start(window.Get()));
        const std::uint64_t failing = worker.Enqueue(-1);
        std::vector<Received> messages;
        // With reporting on, this returns as soon as the message comes; with it off, the whole 100
        // ms must pass without one.
        ASSERT_TRUE(MessageArrives(window.Get(), kTestResultMessage, report ? 10s : 100ms) == report);
        if (report) {
            ReceiveUntil(
                window.Get(), kTestResultMessage, [&](const Received& r) { messages.push_back(r); },
                [&] { return !messages.empty(); });
            // There is no record to carry the generation, so wParam does; a normal result has 0
            // there and its record in lParam.
            EXPECT_EQ(messages.front().wParam, failing);
            EXPECT_EQ(messages.front().lParam, 0);
        }
        // The worker carries on after the failure.
        worker.Enqueue(5);
        std::unique_ptr<TestWorker::Result> record;
        ASSERT_TRUE(ReceiveUntil(
            window.Get(), kTestResultMessage, [&](const Received& r) { record = worker.AcceptResult(r.lParam); },
            [&] { return record != nullptr; }));
        EXPECT_EQ(record->data.value, 5);
        record.reset();
        worker.Stop();
    }
}

TEST_F(AnalysisWorkerTest, StartNeedsAWindowAndRunsOnce) {
    TestWorker worker(
        kTestResultMessage, [](const int& v) { return Counted(v); }, false);
    // A refused start leaves the worker unused, so the next call with a window succeeds.
    EXPECT_FALSE(worker.Start(nullptr));
    EXPECT_TRUE(worker.Start(window.Get()));
    EXPECT_FALSE(worker.Start(window.Get()));
    // Numbering starts at 1.
    EXPECT_EQ(worker.Enqueue(1), 1u);
    EXPECT_EQ(worker.Enqueue(2), 2u);
    EXPECT_TRUE(worker.IsCurrent(2));
    EXPECT_FALSE(worker.IsCurrent(1));
    worker.Stop();
    worker.Stop(); // a second stop is harmless
}

} // namespace
} // namespace ztr
