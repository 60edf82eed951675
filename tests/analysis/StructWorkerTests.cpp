/*
 * Checks that a request queued on the struct worker comes back to its window as a posted message
 * with the same rows a direct evaluation gives. The fixture supplies the window, a two-field
 * pattern and the requests built on it. Receive then takes the result message out of the queue and
 * hands its lParam back to the worker, which turns it into an owned result.
 */
#include "analysis/StructWorker.h"
#include "base/WindowMessages.h"
#include "structpattern/StructPatternLoader.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace ztr {
namespace {

using namespace std::chrono_literals;

class StructWorkerTest : public testing::Test {
protected:
    void SetUp() override {
        window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                                 nullptr);
        ASSERT_NE(window, nullptr);
        auto file = std::make_shared<StructPatternFile>();
        std::wstring error;
        // The loader fills a file that can still be changed; the fixture then shares it as const
        // with its requests.
        ASSERT_TRUE(LoadStructPatternText(L"struct Pair { uint16_t a; uint32_t b; };", *file, error)) << error;
        pattern = file;
    }
    void TearDown() override { DestroyWindow(window); }

    StructEvalRequest Request(std::uint64_t baseOffset, std::vector<std::uint8_t> bytes) const {
        StructEvalRequest request = BuildStructEvalRequestWithoutData(baseOffset, pattern, L"n/a", {});
        request.bytes = std::move(bytes);
        return request;
    }

    // The next struct result for the window, taken as the main window would; not dispatched, since
    // whoever takes the message owns the result in its lParam.
    std::unique_ptr<StructResult> Receive(StructWorker& worker, WPARAM& wParam) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        MSG msg;
        // The filter takes this one message only and leaves anything else in the queue.
        while (!PeekMessageW(&msg, window, WM_APP_STRUCT_RESULT, WM_APP_STRUCT_RESULT, PM_REMOVE)) {
            if (std::chrono::steady_clock::now() >= deadline) return nullptr;
            // No handles are waited for, so this returns on a posted message or after 5 ms, and
            // the deadline is looked at again.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_POSTMESSAGE);
        }
        wParam = msg.wParam;
        return worker.AcceptResult(msg.lParam);
    }

    HWND window = nullptr;
    std::shared_ptr<const StructPatternFile> pattern;
};

TEST_F(StructWorkerTest, PostsTheEvaluatedRowsOfTheLatestRequest) {
    StructWorker worker;
    ASSERT_TRUE(worker.Start(window));
    const StructEvalRequest request = Request(0x100, {0x34, 0x12, 0x00, 0x00, 0x78, 0x56, 0x34, 0x12});
    const std::uint64_t generation = worker.Enqueue(request);
    // Starts as 1 so that the check for zero proves Receive wrote it.
    WPARAM wParam = 1;
    const std::unique_ptr<StructResult> result = Receive(worker, wParam);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(wParam, 0u);
    EXPECT_EQ(result->generation, generation);
    const std::vector<StructDisplayRow> expected = EvaluateStruct(request);
    ASSERT_EQ(result->data.size(), expected.size());
    ASSERT_FALSE(expected.empty());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(result->data[i].name, expected[i].name);
        EXPECT_EQ(result->data[i].value, expected[i].value);
    }
    // The rows above are compared with the same evaluator, so this is the check with a fixed
    // value: the bytes 34 12 read little-endian are 0x1234.
    EXPECT_EQ(result->data.front().value, L"0x1234");
    // Stopped before TearDown destroys the window the worker posts to.
    worker.Stop();
}

} // namespace
} // namespace ztr
