/*
 * Tests a byte overview of a document: a plan divides a range into bins and hands out reads, and a
 * worker carries them out and gathers a histogram and one entropy value per bin. The plan is
 * checked alone first, for coverage and order of its reads. The worker is then run in two ways, by
 * window messages answered with Service or by calling Service in a loop, and its snapshots are
 * compared with a simple count. Other tests cover empty ranges, failed reads, cancelling and a
 * printed result for an external driver.
 */
#include "analysis/OverviewPlan.h"
#include "analysis/OverviewWorker.h"
#include "document/FileViewModel.h"
#include "MemoryDocument.h"
#include "MessagePump.h"
#include "RandomSource.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace ztr {
namespace {

// The worker is constructed with this number and the window procedure compares against it, so both
// must use the same constant. WM_APP starts the range that Windows leaves to applications.
constexpr UINT kOverviewMessage = WM_APP + 31;

// The worker's messages arrive here and are answered with Service, as the overview window does.
class ServiceWindow {
public:
    // Each instance registers the class again; once the name exists the call fails and the first
    // registration serves. The window is message-only, so it is never shown, and the object's
    // address travels as the creation parameter to reach the window procedure.
    explicit ServiceWindow(OverviewWorker& worker) : worker(worker) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"Zantor.Test.OverviewService";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
    }
    ~ServiceWindow() { DestroyWindow(window); }
    ServiceWindow(const ServiceWindow&) = delete;
    ServiceWindow& operator=(const ServiceWindow&) = delete;
    HWND Get() const { return window; }
    // Counts the messages answered, so that a test can tell that the run was driven by messages.
    int serviced = 0;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
        // WM_NCCREATE carries the creation parameter, so the object's address is stored here,
        // before any overview message can need it. The message still goes on to DefWindowProcW,
        // because creation is abandoned if it returns FALSE.
        if (msg == WM_NCCREATE) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
        } else if (msg == kOverviewMessage) {
            auto* self = reinterpret_cast<ServiceWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            ++self->serviced;
            // Runs on the thread that pumps the messages, so a test that waits without pumping
            // would see no progress.
            self->worker.Service();
            return 0;
        }
        return DefWindowProcW(hwnd, msg, w, l);
    }
    // Only a reference, so the worker must outlive the window. The tests declare the worker first,
    // and C++ then destroys the window before it.
    OverviewWorker& worker;
    HWND window = nullptr;
};

// The plain count that faster or divided counting is compared with. The caller must keep from +
// count within the vector, as there is no check here.
ByteHistogram HistogramOf(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count) {
    ByteHistogram h{};
    for (std::size_t i = from; i < from + count; ++i) ++h[bytes[i]];
    return h;
}

TEST(HistogramEntropy, KnownDistributions) {
    ByteHistogram none{};
    // With no bytes there are no probabilities to work with; the result must be 0 and not a NaN
    // from dividing by a zero total.
    EXPECT_EQ(HistogramEntropy(none), 0.0);
    ByteHistogram one{};
    one[7] = 1000;
    EXPECT_EQ(HistogramEntropy(one), 0.0);
    ByteHistogram two{};
    two[0] = two[255] = 50;
    EXPECT_DOUBLE_EQ(HistogramEntropy(two), 1.0);
    ByteHistogram all{};
    all.fill(3);
    // All 256 values equally often is the maximum, log2(256) = 8 bits per byte. The count of 3
    // does not matter, only the proportions.
    EXPECT_DOUBLE_EQ(HistogramEntropy(all), 8.0);
    ByteHistogram skewed{}; // p = 3/4, 1/4
    skewed[1] = 3;
    skewed[2] = 1;
    // 3/4 * log2(4/3) + 1/4 * log2(4) is about 0.3113 + 0.5.
    EXPECT_NEAR(HistogramEntropy(skewed), 0.8112781244591328, 1e-12);
}

TEST(CountBytes, MatchesASimpleCountAtEveryTailLength) {
    test::RandomSource random(11);
    std::vector<std::uint8_t> bytes(1031);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    // The lengths leave remainders of 0, 1 and 3 when divided by four, both for tiny inputs and,
    // with 1031 = 4 * 257 + 3, after a long run. Length 0 must leave the histogram untouched.
    for (std::size_t length : {0u, 1u, 3u, 4u, 5u, 1031u}) {
        ByteHistogram counted{};
        CountBytes(bytes.data(), length, counted);
        EXPECT_EQ(counted, HistogramOf(bytes, 0, length)) << length;
    }
}

// The arguments of one OverviewPlan. The piece is the upper limit for a single read, and a range
// is sampled only when it is longer than sampleAbove, so 0 forces sampling for any range that is
// not empty.
struct PlanCase {
    std::uint64_t offset, length;
    std::uint32_t maxBins;
    std::size_t piece;
    std::uint64_t sampleAbove;
};

// Every byte of the range is read exactly once, each read inside its own bin; a sampled plan's first
// pass gives every bin one sample before any bin gets a second.
TEST(OverviewPlan, ReadsCoverTheRangeOnceAndASampledFirstPassReachesEveryBin) {
    // The cases include ranges shorter than the number of bins, ranges that start past 0 and
    // lengths that do not divide evenly, where the last bin or the last read comes out short.
    const PlanCase cases[] = {
        {0, 1, 1024, 64, 1 << 20},           {0, 255, 1024, 64, 1 << 20},  {10, 257, 1024, 64, 1 << 20},
        {0, 100000, 16, 1000, 1 << 20},      {5, 100000, 16, 1000, 0},     {0, 99999, 7, 333, 0},
        {3, 4096 * 64 + 17, 64, 512, 0},     {0, 1 << 20, 1024, 1 << 16, 0}, {0, 5000, 3, 5000, 0},
    };
    for (const PlanCase& c : cases) {
        OverviewPlan plan(c.offset, c.length, c.maxBins, c.piece, c.sampleAbove);
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " length " << c.length << " bins " << c.maxBins);
        ASSERT_GE(plan.Bins(), 1u);
        ASSERT_LE(plan.Bins(), c.maxBins);
        EXPECT_EQ(plan.Sampled(), c.length > c.sampleAbove);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> reads;
        std::vector<std::uint32_t> order;
        OverviewRead read;
        while (plan.Next(read)) {
            ASSERT_GT(read.length, 0u);
            ASSERT_LE(read.length, c.piece);
            // A read that crossed into the next bin would add its bytes to the wrong entropy
            // value, so both ends are checked against the bin it names.
            ASSERT_GE(read.offset, plan.BinStart(read.bin));
            ASSERT_LE(read.offset + read.length, plan.BinStart(read.bin) + plan.BinSize(read.bin));
            reads.emplace_back(read.offset, read.length);
            order.push_back(read.bin);
        }
        // Sampled reads arrive out of order. Once sorted, each must start where the one before
        // ended: a gap gives an offset above the expected one, an overlap one below it. For offset
        // 10 and length 257 the walk must end at 267.
        std::sort(reads.begin(), reads.end());
        std::uint64_t at = c.offset;
        for (const auto& [offset, length] : reads) {
            ASSERT_EQ(offset, at);
            at += length;
        }
        EXPECT_EQ(at, c.offset + c.length);
        if (plan.Sampled()) {
            // The set drops repeats, so it reaches Bins() members only if the first Bins() reads
            // all went to different bins.
            const std::set<std::uint32_t> first(order.begin(), order.begin() + plan.Bins());
            EXPECT_EQ(first.size(), plan.Bins());
        } else {
            EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
        }
    }
}

TEST(OverviewPlan, SampledPassesSpreadTheSamplesOfABin) {
    // One bin of eight pieces: 0, 4, 2, 6, 1, 5, 3, 7.
    OverviewPlan plan(0, 8000, 1, 1000, 0);
    std::vector<std::uint64_t> starts;
    for (OverviewRead read; plan.Next(read);) starts.push_back(read.offset);
    // The order is that of the piece number with its three bits reversed: 1 is 001 and becomes
    // 100, piece 4, and 3 is 011 and becomes 110, piece 6. The pieces read so far thus stay spread
    // over the bin wherever the run stops.
    EXPECT_EQ(starts, (std::vector<std::uint64_t>{0, 4000, 2000, 6000, 1000, 5000, 3000, 7000}));
}

TEST(OverviewPlan, BinOfAnOffset) {
    OverviewPlan plan(1000, 1024 * 300 + 5);
    // 307205 bytes over 1024 bins is just above 300, and the length is rounded up so that the bins
    // are enough for the range.
    EXPECT_EQ(plan.BinLength(), 301u);
    // An offset before the start of the range falls to the first bin and does not wrap around to a
    // huge number.
    EXPECT_EQ(plan.BinOf(0), 0u);
    EXPECT_EQ(plan.BinOf(1000 + 300), 0u);
    EXPECT_EQ(plan.BinOf(1000 + 301), 1u);
    // The last byte is 307204 bytes into the range, and 307204 / 301 gives bin 1020. Rounding the
    // length up therefore leaves 1021 bins in use, fewer than the 1024 allowed.
    EXPECT_EQ(plan.BinOf(1000 + 1024 * 300 + 4), plan.Bins() - 1);
}

// Bytes whose entropy varies along the document: zeros, a ramp, text, noise.
std::vector<std::uint8_t> MixedBytes(std::size_t size) {
    test::RandomSource random(5);
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // Gives the quarter, 0 to 3, that the index lies in. Multiplying before dividing matters,
        // since i / size alone would be 0 throughout.
        const std::size_t part = i * 4 / size;
        // The ramp wraps after 255. The phrase is 20 characters long with its final space, so i %
        // 20 never reaches the terminating zero.
        bytes[i] = part == 0   ? 0
                   : part == 1 ? static_cast<std::uint8_t>(i)
                   : part == 2 ? static_cast<std::uint8_t>("the quick brown fox "[i % 20])
                               : static_cast<std::uint8_t>(random());
    }
    return bytes;
}

// Holds for sampled plans too: sampling changes only the order of the reads, so a finished run
// must match a full count. A failed ASSERT leaves just this helper, and the calling test goes on.
void ExpectExact(const OverviewSnapshot& result, const OverviewPlan& plan, const std::vector<std::uint8_t>& bytes) {
    ASSERT_EQ(result.state, OverviewState::Finished);
    EXPECT_EQ(result.done, plan.Length());
    EXPECT_EQ(result.histogram, HistogramOf(bytes, plan.Offset(), plan.Length()));
    ASSERT_EQ(result.entropy.size(), plan.Bins());
    for (std::uint32_t b = 0; b < plan.Bins(); ++b) {
        const double expected = HistogramEntropy(HistogramOf(bytes, plan.BinStart(b), plan.BinSize(b)));
        // The worker keeps its entropies as float while the expected value is a double, hence the
        // tolerance. The histograms above are whole numbers and must match exactly.
        EXPECT_NEAR(result.entropy[b], expected, 1e-5) << "bin " << b;
    }
}

TEST(OverviewWorker, CountsTheWholeRangeServicedByMessagesOrByHand) {
    const std::vector<std::uint8_t> bytes = MixedBytes(3 * 65536 + 777);
    test::MemoryDocument document(bytes);
    // A whole range, one cut at both ends, one forced into sampling by a threshold of 0, and one
    // of only ten bytes.
    const OverviewPlan plans[] = {OverviewPlan(0, bytes.size()), OverviewPlan(100, bytes.size() - 300),
                                  OverviewPlan(0, bytes.size(), 64, 1000, 0), OverviewPlan(9, 10)};
    for (const OverviewPlan& plan : plans) {
        SCOPED_TRACE(testing::Message() << plan.Offset() << "+" << plan.Length() << " sampled " << plan.Sampled());
        OverviewWorker worker(kOverviewMessage);
        ServiceWindow window(worker);
        ASSERT_TRUE(worker.Start(window.Get(), document, plan));
        ASSERT_TRUE(test::PumpUntil([&] { return !worker.Running(); }, 20000));
        EXPECT_GT(window.serviced, 0);
        ExpectExact(worker.Snapshot(), plan, bytes);

        OverviewWorker byHand(kOverviewMessage);
        // With no window there is nothing to post to, so the loop below has to call Service
        // itself. Its limit keeps a stuck run from hanging the test; ExpectExact then fails on the
        // state.
        ASSERT_TRUE(byHand.Start(nullptr, document, plan));
        for (int i = 0; byHand.Running() && i < 1000000; ++i) {
            byHand.Service();
            Sleep(0);
        }
        ExpectExact(byHand.Snapshot(), plan, bytes);
    }
}

TEST(OverviewWorker, EmptyRangeFinishesAtOnceAndAClosedDocumentRefuses) {
    test::MemoryDocument document(std::vector<std::uint8_t>(10, 1));
    OverviewWorker worker(kOverviewMessage);
    // No Service call follows, so Start itself has to bring an empty range to Finished.
    ASSERT_TRUE(worker.Start(nullptr, document, OverviewPlan(0, 0)));
    EXPECT_EQ(worker.Snapshot().state, OverviewState::Finished);
    test::MemoryDocument closed({}, false);
    // Uses the same worker again: the refused start must also replace the Finished state left by
    // the first one.
    EXPECT_FALSE(worker.Start(nullptr, closed, OverviewPlan(0, 10)));
    EXPECT_EQ(worker.Snapshot().state, OverviewState::ReadFailed);
}

TEST(OverviewWorker, AShortReadStopsTheRun) {
    test::MemoryDocument document(std::vector<std::uint8_t>(1000, 1));
    OverviewWorker worker(kOverviewMessage);
    ServiceWindow window(worker);
    // The plan asks for 5000 bytes of a document that has 1000. Start still succeeds, and the
    // shortfall shows only in the state once the run has ended.
    ASSERT_TRUE(worker.Start(window.Get(), document, OverviewPlan(0, 5000)));
    ASSERT_TRUE(test::PumpUntil([&] { return !worker.Running(); }));
    EXPECT_EQ(worker.Snapshot().state, OverviewState::ReadFailed);
}

// A 16 GiB document: the first pass puts a sample in every point after reading a small part of it, the
// run goes on refining, and Cancel stops it at once.
TEST(OverviewWorker, HugeDocumentIsSampledFirstAndCancelStopsIt) {
    // The cast comes before the shift because 16 << 30 does not fit in an int.
    const std::uint64_t size = std::uint64_t{16} << 30;
    test::SizedDocument document(size);
    OverviewWorker worker(kOverviewMessage);
    const OverviewPlan plan(0, size);
    ASSERT_TRUE(plan.Sampled());
    // Serviced by hand, so that the test looks after every slice of reading.
    ASSERT_TRUE(worker.Start(nullptr, document, plan));
    const auto everyBinSampled = [&] {
        const OverviewSnapshot s = worker.Snapshot();
        // A bin without a sample has a negative entropy. Zero cannot mark it, since that is the
        // true value for a bin of equal bytes, as here.
        return std::all_of(s.entropy.begin(), s.entropy.end(), [](float e) { return e >= 0.0f; });
    };
    for (int i = 0; i < 100000 && worker.Running() && !everyBinSampled(); ++i) worker.Service();
    ASSERT_TRUE(everyBinSampled());
    const OverviewSnapshot first = worker.Snapshot();
    EXPECT_EQ(first.state, OverviewState::Running);
    // The first pass reads one piece per bin (1 GiB, a sixteenth), plus what one slice read beyond it.
    EXPECT_LE(first.done, size / 8);
    // The document reads as zeros, so each byte counted lands in entry 0, and the snapshot's
    // histogram and progress must agree.
    EXPECT_EQ(first.histogram[0], first.done);
    for (int i = 0; i < 100000 && worker.Snapshot().done == first.done; ++i) worker.Service();
    EXPECT_GT(worker.Snapshot().done, first.done); // it goes on refining
    worker.Cancel();
    const OverviewSnapshot cancelled = worker.Snapshot();
    EXPECT_EQ(cancelled.state, OverviewState::Cancelled);
    EXPECT_LT(cancelled.done, size);
    worker.Service(); // late, as a message posted before the cancel would be
    Sleep(50);
    EXPECT_EQ(worker.Snapshot().done, cancelled.done); // nothing counted after Cancel returned
}

// Run by overview_reference_test: prints the entropy of every bin and the histogram of a file the Python
// driver made, read straight through and sampled, for the driver to compare with its own computation.
TEST(OverviewReference, PrintsEntropyAndHistogram) {
    const char* path = std::getenv("ZTR_OVERVIEW_FILE");
    if (path == nullptr) GTEST_SKIP() << "needs the Python driver overview_reference.py";
    FileViewModel file;
    // Each char is widened by itself without a code page conversion, so the path in the variable
    // has to be ASCII.
    ASSERT_TRUE(file.Open(std::wstring(path, path + std::char_traits<char>::length(path))));
    const char* names[] = {"sequential", "sampled"};
    for (int k = 0; k < 2; ++k) {
        // The second plan forces sampling with small reads. Both runs go to the end, so the driver
        // can expect the same figures from each.
        const OverviewPlan plan = k == 0 ? OverviewPlan(0, file.Size()) : OverviewPlan(0, file.Size(), 1024, 4096, 0);
        OverviewWorker worker(kOverviewMessage);
        ServiceWindow window(worker);
        ASSERT_TRUE(worker.Start(window.Get(), file, plan));
        ASSERT_TRUE(test::PumpUntil([&] { return !worker.Running(); }, 60000));
        const OverviewSnapshot result = worker.Snapshot();
        ASSERT_EQ(result.state, OverviewState::Finished);
        // Each line starts with OVERVIEW, the run and the field, which lets the driver pick it out
        // of the test framework's own output.
        std::printf("OVERVIEW %s binlength %llu\n", names[k], static_cast<unsigned long long>(result.binLength));
        std::printf("OVERVIEW %s entropy", names[k]);
        for (const float e : result.entropy) std::printf(" %.6f", e);
        std::printf("\nOVERVIEW %s histogram", names[k]);
        for (const std::uint64_t c : result.histogram) std::printf(" %llu", static_cast<unsigned long long>(c));
        std::printf("\n");
        // Output to a pipe is buffered, so flushing hands over each finished run even if the next
        // one fails.
        std::fflush(stdout);
    }
}

} // namespace
} // namespace ztr
