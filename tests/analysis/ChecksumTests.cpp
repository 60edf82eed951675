/*
 * Checks the five digests computed in one pass over a document range: against known values,
 * against hashing the same bytes in one piece, and against a reference for a very large file. Each
 * computation reads the range in chunks, asks a callback whether to go on, reports its progress
 * through another and ends with a status. Only a completed run has digests to compare. The two
 * helpers bring computed and expected digests into the same wide text form.
 */
#include "analysis/Checksums.h"
#include "document/FileViewModel.h"

#include "MemoryDocument.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace ztr {
namespace {

std::vector<std::wstring> Texts(const ChecksumResult& result) {
    std::vector<std::wstring> texts;
    // Keeps the order of the digests, which the expected lists must follow: CRC-32, MD5, SHA-1,
    // SHA-256, SHA-512.
    for (const auto& digest : result.digests) texts.push_back(DigestText(digest));
    return texts;
}

std::vector<std::wstring> Widen(const std::vector<std::string>& texts) {
    std::vector<std::wstring> wide;
    // Widening character by character is enough because the texts are plain hexadecimal digits.
    for (const std::string& t : texts) wide.emplace_back(t.begin(), t.end());
    return wide;
}

struct KnownVector {
    const char* name;
    std::vector<std::uint8_t> content;
    std::vector<std::string> expected; // CRC-32, MD5, SHA-1, SHA-256, SHA-512 as Python's hashlib and zlib print them
};

TEST(Checksums, KnownVectorsMatchPythonHashlibAndZlib) {
    const KnownVector cases[] = {
        {"empty",
         {},
         {"00000000", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
          "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
          "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd4741"
          "7a81a538327af927da3e"}},
        {"abc",
         {'a', 'b', 'c'},
         {"352441c2", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
          "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
          "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643c"
          "e80e2a9ac94fa54ca49f"}},
        {"1 MiB of zeros",
         std::vector<std::uint8_t>(1048576, 0),
         {"a738ea1c", "b6d81b360a5672d80c27430f39153e2c", "3b71f43ff30f4b15b5cd85dd9e95ebc7e84eb5a3",
          "30e14955ebf1352266dc2ff8067e68104607e750abb9d3b36582b8af909fcb58",
          "d6292685b380e338e025b3415a90fe8f9d39a46e7bdba8cb78c50a338cefca741f69e4e46411c32de1afdedfb268e579a51f81ff85e5"
          "6f55b0ee7c33fe8c25c9"}},
    };
    for (const KnownVector& c : cases) {
        SCOPED_TRACE(c.name);
        test::MemoryDocument document(c.content);
        // Both callbacks are left empty, so the run can neither be cancelled nor report progress.
        // The empty document makes a range of length 0, which still ends as Done with the digests
        // of no bytes.
        const ChecksumResult result = ComputeChecksums(document, 0, c.content.size(), {}, {});
        ASSERT_EQ(result.status, ChecksumStatus::Done);
        EXPECT_EQ(Texts(result), Widen(c.expected));
    }
}

// A range that starts inside the first chunk and ends inside the fourth gives the digests of exactly those
// bytes, whatever the chunking; CRC-32 also agrees when fed in odd pieces.
TEST(Checksums, RangeAcrossChunksEqualsDigestOfItsBytes) {
    const std::vector<std::uint8_t> bytes = test::RandomBytes(3 * 1048576 + 777, 7);
    test::MemoryDocument document(bytes);
    // The document has 3146505 bytes, so the range is 3134061 bytes long and ends 678 bytes into
    // the fourth MiB.
    const std::uint64_t offset = 12345, length = bytes.size() - offset - 99;
    std::uint64_t lastDone = 0, reports = 0;
    const ChecksumResult result = ComputeChecksums(
        document, offset, length, [] { return true; },
        [&](std::uint64_t done, std::uint64_t total) {
            EXPECT_EQ(total, length);
            // Progress may repeat a value but never goes back.
            EXPECT_GE(done, lastDone);
            lastDone = done;
            ++reports;
        });
    ASSERT_EQ(result.status, ChecksumStatus::Done);
    // The last report must reach the full length, so a progress display ends complete.
    EXPECT_EQ(lastDone, length);
    EXPECT_GE(reports, 4u);
    for (std::size_t a = 0; a < kChecksumAlgorithmCount; ++a) {
        ChecksumHasher whole(static_cast<ChecksumAlgorithm>(a));
        // The reference hash takes the whole range in a single update, which leaves no chunk
        // border to get wrong.
        ASSERT_TRUE(whole.Update(bytes.data() + offset, static_cast<std::size_t>(length)));
        EXPECT_EQ(result.digests[a], whole.Finish()) << a;
    }
    std::uint32_t crc = 0;
    // 13 does not divide the length: the last piece has only 8 bytes, which is what the minimum
    // takes care of.
    for (std::uint64_t at = offset; at < offset + length; at += 13)
        crc = Crc32Update(crc, bytes.data() + at,
                          static_cast<std::size_t>(std::min<std::uint64_t>(13, offset + length - at)));
    const auto& c = result.digests[0];
    // The digest stores the CRC with its highest byte first, so the bytes 35 24 41 C2 stand for
    // 0x352441C2.
    EXPECT_EQ(crc, std::uint32_t(c[0]) << 24 | std::uint32_t(c[1]) << 16 | std::uint32_t(c[2]) << 8 | c[3]);
}

TEST(Checksums, CancelAndReadFailureGiveNoDigests) {
    test::MemoryDocument document(std::vector<std::uint8_t>(5 * 1048576, 1));
    int polls = 0;
    // The first two polls allow the work to go on and the third returns false, so the run ends
    // partway through the 5 MiB.
    const ChecksumResult cancelled = ComputeChecksums(document, 0, document.Size(), [&] { return ++polls < 3; }, {});
    EXPECT_EQ(cancelled.status, ChecksumStatus::Cancelled);
    // The last digest stands for all: a cancelled run must not pass off a partial hash as a
    // result.
    EXPECT_TRUE(cancelled.digests[4].empty());

    document.readableEnd = 2 * 1048576 + 10; // reads beyond come back short
    const ChecksumResult failed = ComputeChecksums(document, 0, document.Size(), {}, {});
    EXPECT_EQ(failed.status, ChecksumStatus::ReadFailed);
    // This range would also end ten bytes past the document, and it fails the same way.
    EXPECT_EQ(ComputeChecksums(document, 10, document.Size(), {}, {}).status, ChecksumStatus::ReadFailed);
}

// Run by checksum_sparse_file_test: a 3 GiB sparse file with a few marked bytes, its digests computed by
// Python's hashlib and zlib, handed over in the environment.
TEST(ChecksumsOfSparseFile, MatchPythonReference) {
    const char* path = std::getenv("ZTR_SPARSE_FILE");
    const char* expected = std::getenv("ZTR_SPARSE_EXPECTED");
    // Without the driver's variables the test is skipped, so a plain run of the suite does not
    // fail.
    if (path == nullptr || expected == nullptr) GTEST_SKIP() << "needs the Python driver checksum_reference.py";
    FileViewModel file;
    ASSERT_TRUE(file.Open(std::wstring(path, path + std::char_traits<char>::length(path))));
    // At least 3221225472 bytes, more than a signed 32-bit offset can count.
    ASSERT_GE(file.Size(), 3ull << 30);
    const ChecksumResult result = ComputeChecksums(file, 0, file.Size(), {}, {});
    ASSERT_EQ(result.status, ChecksumStatus::Done);
    std::istringstream in(expected);
    std::vector<std::string> reference;
    // The expected digests are separated by white space and must come in the order of the computed
    // ones.
    for (std::string word; in >> word;) reference.push_back(word);
    EXPECT_EQ(Texts(result), Widen(reference));
}

} // namespace
} // namespace ztr
