// Checksum throughput of a file: all five digests together, each alone, and sha256sum on the same file.
#include "analysis/Checksums.h"
#include "document/FileViewModel.h"

#include "BenchSupport.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

using ztr::bench::Now;

constexpr std::uint64_t kFileSize = 512ull << 20;

// A time of zero or less yields 0 instead of a division by zero. 536870912 bytes in 2 s give 256
// MiB/s.
double MiBPerSecond(std::uint64_t bytes, double seconds) {
    return seconds > 0 ? static_cast<double>(bytes) / (1024.0 * 1024.0) / seconds : 0;
}

// Reads the file once through the document interface and feeds one algorithm.
double TimeOne(const ztr::FileViewModel& file, ztr::ChecksumAlgorithm algorithm) {
    ztr::ChecksumHasher hasher(algorithm);
    // Allocated before the clock starts and reused for each chunk, so only reading and hashing are
    // timed.
    std::vector<std::uint8_t> buffer(ztr::kChecksumChunk);
    const double start = Now();
    for (std::uint64_t at = 0; at < file.Size(); at += ztr::kChecksumChunk) {
        // Only the n bytes read are hashed, which matters for a shorter last chunk. The offset
        // still advances by a whole chunk, so earlier reads have to fill the buffer.
        const std::size_t n = file.ReadInto(at, std::span<std::uint8_t>(buffer));
        hasher.Update(buffer.data(), n);
    }
    hasher.Finish();
    return Now() - start;
}

} // namespace

int main() {
    const std::wstring path = ztr::bench::TempPath(L"zantor-checksum-bench.bin");
    if (!ztr::bench::CreateRandomFile(path, kFileSize)) {
        std::printf("could not create the test file\n");
        return 1;
    }
    {
        ztr::FileViewModel file;
        if (!file.Open(path)) return 1;
        TimeOne(file, ztr::ChecksumAlgorithm::Crc32); // warm the file cache
        std::printf("file: %llu MiB of random bytes\n", static_cast<unsigned long long>(kFileSize >> 20));
        double sha256Alone = 0;
        for (std::size_t a = 0; a < ztr::kChecksumAlgorithmCount; ++a) {
            // The cast relies on the enumerators running from 0 to kChecksumAlgorithmCount - 1
            // without gaps.
            const auto algorithm = static_cast<ztr::ChecksumAlgorithm>(a);
            const double seconds = TimeOne(file, algorithm);
            // Kept for the ratio to sha256sum at the end.
            if (algorithm == ztr::ChecksumAlgorithm::Sha256) sha256Alone = seconds;
            std::wprintf(L"  %-8ls alone:          %8.1f MiB/s\n", ztr::ChecksumAlgorithmName(algorithm),
                         MiBPerSecond(kFileSize, seconds));
        }
        const double start = Now();
        // Covers the same range as the single runs, from 0 to the file's size, so the speeds
        // compare directly.
        const ztr::ChecksumResult all = ztr::ComputeChecksums(file, 0, file.Size(), {}, {});
        const double together = Now() - start;
        std::printf("  all five at once (one worker each): %8.1f MiB/s%s\n", MiBPerSecond(kFileSize, together),
                    all.status == ztr::ChecksumStatus::Done ? "" : " (FAILED)");
        const double host = ztr::bench::TimeHostCommand(path, L"sha256sum");
        // A negative time means the command gave no measurement, so the ratios are left out as
        // well.
        if (host < 0) {
            std::printf("  sha256sum: could not be started\n");
        } else {
            std::printf("  sha256sum (host):                  %8.1f MiB/s (timed by the shell)\n",
                        MiBPerSecond(kFileSize, host));
            // Both times are for the same file, so host time over own time is the speed ratio: 2 s
            // against 1 s prints 2.00, and above 1 means faster than sha256sum.
            std::printf("  ratio SHA-256 alone / sha256sum: %.2f; all five / sha256sum: %.2f\n", host / sha256Alone,
                        host / together);
        }
    }
    // The block above has ended, so the file object is destroyed before the delete. Windows
    // refuses to delete a file that is held open without delete sharing.
    DeleteFileW(path.c_str());
    return 0;
}
