// Checksums of a document range: CRC-32 computed here, MD5 and the SHA family through CNG.
#pragma once

#include "document/IReadOnlyDocument.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ztr {

enum class ChecksumAlgorithm : std::uint32_t { Crc32 = 0, Md5, Sha1, Sha256, Sha512 };
// In the order of the results' digests.
inline constexpr ChecksumAlgorithm kChecksumAlgorithms[] = {ChecksumAlgorithm::Crc32, ChecksumAlgorithm::Md5,
                                                            ChecksumAlgorithm::Sha1, ChecksumAlgorithm::Sha256,
                                                            ChecksumAlgorithm::Sha512};
inline constexpr std::size_t kChecksumAlgorithmCount = std::size(kChecksumAlgorithms);
inline constexpr std::uint64_t kChecksumChunk = 1048576;

// The running CRC-32 (IEEE 802.3, reflected, as zlib): start with 0, feed the previous result back.
std::uint32_t Crc32Update(std::uint32_t crc, const std::uint8_t* data, std::size_t length);

// One digest computed incrementally; CNG keeps the state for every algorithm but CRC-32.
class ChecksumHasher {
public:
    explicit ChecksumHasher(ChecksumAlgorithm algorithm);
    ~ChecksumHasher();
    ChecksumHasher(const ChecksumHasher&) = delete;
    ChecksumHasher& operator=(const ChecksumHasher&) = delete;

    // False when the provider could not be opened; Update and Finish then fail too.
    bool IsReady() const { return ready; }
    bool Update(const std::uint8_t* data, std::size_t length);
    // The digest in its usual byte order (CRC-32 big-endian, as it is written); empty on failure.
    std::vector<std::uint8_t> Finish();

private:
    ChecksumAlgorithm algorithm;
    bool ready = false;
    std::uint32_t crc = 0;
    void* provider = nullptr; // BCRYPT_ALG_HANDLE
    void* hash = nullptr;     // BCRYPT_HASH_HANDLE
};

enum class ChecksumStatus : std::uint32_t { Done = 0, Cancelled, ReadFailed, HashFailed };

struct ChecksumResult {
    ChecksumStatus status = ChecksumStatus::HashFailed;
    std::array<std::vector<std::uint8_t>, kChecksumAlgorithmCount> digests;
};

// The calling thread reads the range in 1 MiB chunks (it owns the document); one worker per algorithm
// digests each chunk meanwhile. shouldContinue is polled while waiting for the workers (false cancels);
// progress(done, total) counts bytes read. Either may be empty.
ChecksumResult ComputeChecksums(const IReadOnlyDocument& document, std::uint64_t offset, std::uint64_t length,
                                const std::function<bool()>& shouldContinue,
                                const std::function<void(std::uint64_t, std::uint64_t)>& progress);

// Lower-case hexadecimal digits, no separators.
std::wstring DigestText(const std::vector<std::uint8_t>& digest);
// Display name of an algorithm ("CRC-32", "MD5", "SHA-1", "SHA-256", "SHA-512"); not translated.
const wchar_t* ChecksumAlgorithmName(ChecksumAlgorithm algorithm);

} // namespace ztr
