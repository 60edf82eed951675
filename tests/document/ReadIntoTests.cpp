// Reads into a caller's buffer: edge cases over every kind of edit, and no allocation on the way.
#include "document/EditableDocument.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <numeric>
#include <span>

namespace {
// Counts operator new calls while `counting` is set; replacing the global operator is the only way to
// see allocations made anywhere below ReadInto.
std::atomic<bool> counting{false};
// Reset by the tests before each measured stretch. Relaxed order is enough where the flag is set
// and the measured reads run on one thread.
std::atomic<std::uint64_t> allocations{0};
} // namespace

// The default array form of new forwards here, so vector buffers and arrays are counted too.
// malloc(0) may return null, which operator new must not do on success, hence the minimum of one
// byte.
void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Memory now comes from malloc, so both the plain and the sized delete have to be replaced to hand
// it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace ztr {
namespace {

using Bytes = std::vector<std::uint8_t>;

// File 0..39 with runs before file bytes 0, 10 (inside a deleted range), 20 and at the end, deleted
// file bytes [8, 12) and [30, 33), overwritten file bytes and an overwritten run byte.
class ReadIntoTest : public ::testing::Test {
protected:
    void SetUp() override {
        Bytes content(40);
        std::iota(content.begin(), content.end(), std::uint8_t{0});
        path = dir.File(L"doc.bin");
        ASSERT_TRUE(test::WriteFileBytes(path, content));
        ASSERT_TRUE(doc.Open(path));
        model = content;
        // Offsets refer to the edited content at that moment, so the order of the steps matters.
        // The size ends at 40 + 3 + 2 - 2 - 2 - 3 + 1 + 2 = 41.
        Apply(doc.InsertBytes(20, {0xA0, 0xA1, 0xA2}), [&] { Insert(20, {0xA0, 0xA1, 0xA2}); });
        Apply(doc.InsertBytes(10, {0xB0, 0xB1}), [&] { Insert(10, {0xB0, 0xB1}); });
        Apply(doc.DeleteRange(12, 2), [&] { Erase(12, 2); }); // file 10, 11: the run before them stays
        Apply(doc.DeleteRange(8, 2), [&] { Erase(8, 2); });   // file 8, 9: the run now sits inside [8, 12)
        Apply(doc.DeleteRange(31, 3), [&] { Erase(31, 3); }); // file 30 to 32
        Apply(doc.InsertBytes(0, {0xC0}), [&] { Insert(0, {0xC0}); });
        Apply(doc.InsertBytes(model.size(), {0xD0, 0xD1}), [&] { Insert(model.size(), {0xD0, 0xD1}); });
        // Offsets 6, 12 and 30 show file bytes 5, 13 and 28; offset 40 is the last byte of the run
        // at the end.
        for (std::size_t at : {6u, 12u, 30u, 40u}) Apply(doc.OverwriteByte(at, 0xEE), [&] { model[at] = 0xEE; });
        ASSERT_EQ(doc.DeletedRanges().size(), 2u);
        ASSERT_EQ(doc.DeletedRanges()[0], (EditableDocument::DeletedRange{8, 12}));
        ASSERT_EQ(doc.Insertions().count(10), 1u);
        ASSERT_EQ(doc.Size(), model.size());
        ASSERT_EQ(doc.Read(0, model.size()).bytes, model);
    }
    // The document edit is evaluated as the argument, before the call, and the model changes only
    // if it succeeded. Lambdas that use model.size() therefore still see the size the edit used.
    template <class F>
    void Apply(bool ok, F change) {
        ASSERT_TRUE(ok);
        change();
    }
    void Insert(std::size_t at, const Bytes& bytes) {
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
    }
    void Erase(std::size_t at, std::size_t n) {
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at),
                    model.begin() + static_cast<std::ptrdiff_t>(at + n));
    }

    test::TempDir dir;
    std::wstring path;
    EditableDocument doc;
    Bytes model;
};

TEST_F(ReadIntoTest, EveryStartAndLengthMatchesTheModelWithoutAllocating) {
    // The longest request is 44 bytes in a buffer of 49, so guard bytes remain behind every count.
    Bytes buffer(model.size() + 8);
    std::uint64_t allocated = 0;
    for (std::uint64_t at = 0; at <= model.size() + 2; ++at) {
        for (std::size_t count = 0; count <= model.size() + 3 - std::min<std::uint64_t>(at, model.size()); ++count) {
            // 0x5A does not occur in the model, so a byte written by mistake is noticed.
            std::fill(buffer.begin(), buffer.end(), 0x5A);
            allocations = 0;
            counting = true;
            const std::size_t got = doc.ReadInto(at, std::span<std::uint8_t>(buffer.data(), count));
            // Counting stops before the assertions, because the test framework may allocate for
            // itself.
            counting = false;
            allocated += allocations;
            // The start is tested first, since size - at would wrap for a start past the end.
            const std::size_t expected =
                at < model.size() ? static_cast<std::size_t>(std::min<std::uint64_t>(count, model.size() - at)) : 0;
            ASSERT_EQ(got, expected) << at << "+" << count;
            ASSERT_TRUE(std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got),
                                   model.begin() + static_cast<std::ptrdiff_t>(at)))
                << at << "+" << count;
            // The check begins at the number of bytes returned, not at the count, so a read cut
            // short must also leave the rest of the caller's span alone.
            ASSERT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(got), buffer.end(),
                                    [](std::uint8_t b) { return b == 0x5A; }))
                << "wrote past the count at " << at << "+" << count;
        }
    }
    EXPECT_EQ(allocated, 0u);
}

TEST_F(ReadIntoTest, FarPastTheEndAndOnAClosedDocumentReadNothing) {
    Bytes buffer(8, 0x5A);
    // The largest offset plus the buffer's 8 bytes wraps to 7, so the bound check must not rest on
    // that sum.
    EXPECT_EQ(doc.ReadInto(~0ull, buffer), 0u);
    EXPECT_EQ(doc.ReadInto(model.size(), buffer), 0u);
    EXPECT_EQ(doc.ReadInto(model.size() - 1, buffer), 1u);
    EXPECT_EQ(buffer[0], model.back());
    doc.Close();
    EXPECT_EQ(doc.ReadInto(0, buffer), 0u);
}

TEST_F(ReadIntoTest, UneditedFileAndOverwritesOnlyReadWithoutAllocating) {
    EditableDocument plain;
    ASSERT_TRUE(plain.Open(path));
    ASSERT_TRUE(plain.OverwriteByte(3, 0x99));
    Bytes buffer(64, 0x5A);
    allocations = 0;
    counting = true;
    const std::size_t got = plain.ReadInto(1, buffer);
    // Source() reads beneath the edits. Both reads fill the same buffer, so buffer[2], file byte
    // 3, ends up as the file's 3 and not the 0x99 that the first read put there.
    const std::size_t fromFile = plain.Source().ReadInto(1, buffer);
    counting = false;
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(got, 39u);
    EXPECT_EQ(fromFile, 39u);
    EXPECT_EQ(buffer[2], 3u); // the file itself is unchanged
    EXPECT_EQ(plain.Read(1, 3).bytes, (Bytes{1, 2, 0x99}));
}

} // namespace
} // namespace ztr
