/*
 * Computes five digests of one document range in a single reading pass. ComputeChecksums reads on
 * the calling thread into two alternating slots, while one thread per hasher runs DigestChunks
 * over the published chunks in order. The Pipeline mutex guards the counters and flags; the chunk
 * bytes are touched outside it, because pending and published decide whose turn a slot is. Digests
 * are collected after the workers have been joined. CRC-32 is table driven here, and the other
 * algorithms keep their state behind CNG handles.
 */
#include "analysis/Checksums.h"

#include "base/LazyBcrypt.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

namespace ztr {
namespace {

// Eight tables for slicing by eight bytes at a time.
struct Crc32Tables {
    std::uint32_t t[8][256];
    Crc32Tables() {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            // Shifts out one bit at a time. For i = 128 seven plain shifts leave 1, and the eighth
            // gives 0xEDB88320, so t[0][128] is the polynomial itself.
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        // Each table extends the one before by a zero byte: t[s][i] is the effect of byte i when s
        // more bytes follow it. That lets Crc32Update look up eight bytes independently and XOR
        // the results.
        for (std::uint32_t i = 0; i < 256; ++i)
            for (int s = 1; s < 8; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFFu];
    }
};

const Crc32Tables& CrcTables() {
    // Built on first use, which may happen on a worker thread; C++ guarantees that a local static
    // is initialised once even then.
    static const Crc32Tables tables;
    return tables;
}

const wchar_t* CngAlgorithmId(ChecksumAlgorithm algorithm) {
    switch (algorithm) {
    case ChecksumAlgorithm::Md5:
        return BCRYPT_MD5_ALGORITHM;
    case ChecksumAlgorithm::Sha1:
        return BCRYPT_SHA1_ALGORITHM;
    case ChecksumAlgorithm::Sha256:
        return BCRYPT_SHA256_ALGORITHM;
    case ChecksumAlgorithm::Sha512:
        return BCRYPT_SHA512_ALGORITHM;
    // Crc32 lands here, but the ChecksumHasher constructor returns before it would ask for its
    // identifier.
    default:
        return nullptr;
    }
}

// Chunks pass through two slots: the reader fills one while the workers digest the other.
struct Pipeline {
    std::mutex mutex;
    std::condition_variable workReady;
    std::condition_variable slotFree;
    std::vector<std::uint8_t> slots[2];
    // Workers that still have to digest each slot; the reader may refill a slot only at 0.
    int pending[2] = {0, 0};
    // A count, not an index: chunk k is available once published > k.
    std::uint64_t published = 0;
    // Nothing more will be published, but workers still digest what is there; abort makes them
    // leave without doing so.
    bool finished = false;
    bool abort = false;
    bool hashFailed = false;
};

void DigestChunks(Pipeline& pipe, ChecksumHasher& hasher) {
    for (std::uint64_t k = 0;; ++k) {
        std::unique_lock lock(pipe.mutex);
        pipe.workReady.wait(lock, [&] { return pipe.abort || pipe.published > k || pipe.finished; });
        // With three chunks published and finished set, a worker at k = 2 still digests its chunk
        // and leaves at k = 3.
        if (pipe.abort || pipe.published <= k) return;
        const std::vector<std::uint8_t>& chunk = pipe.slots[k % 2];
        // Hashing without the lock lets the workers run in parallel. The slot cannot be refilled
        // meanwhile, since this worker is still counted in pending.
        lock.unlock();
        const bool ok = hasher.Update(chunk.data(), chunk.size());
        lock.lock();
        // A failed worker keeps taking chunks and counting down; if it left, pending would stay
        // above 0 and the reader would wait for the slot in vain.
        if (!ok) pipe.hashFailed = true;
        if (--pipe.pending[k % 2] == 0) pipe.slotFree.notify_all();
    }
}

} // namespace

std::uint32_t Crc32Update(std::uint32_t crc, const std::uint8_t* data, std::size_t length) {
    const auto& t = CrcTables().t;
    // Undoes the inversion made on return, so a range may be split over several calls. A first
    // call with 0 starts from 0xFFFFFFFF.
    std::uint32_t c = ~crc;
    while (length >= 8) {
        // Assembled byte by byte, so neither alignment nor the host's byte order matters. The
        // running CRC only mixes with the first four bytes.
        const std::uint32_t a = c ^ (std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 |
                                     std::uint32_t(data[2]) << 16 | std::uint32_t(data[3]) << 24);
        // The first byte has seven bytes after it and uses t[7]; the last has none and uses t[0].
        c = t[7][a & 0xFF] ^ t[6][(a >> 8) & 0xFF] ^ t[5][(a >> 16) & 0xFF] ^ t[4][a >> 24] ^ t[3][data[4]] ^
            t[2][data[5]] ^ t[1][data[6]] ^ t[0][data[7]];
        data += 8;
        length -= 8;
    }
    while (length-- > 0) c = t[0][(c ^ *data++) & 0xFFu] ^ (c >> 8);
    return ~c;
}

ChecksumHasher::ChecksumHasher(ChecksumAlgorithm algorithm) : algorithm(algorithm) {
    if (algorithm == ChecksumAlgorithm::Crc32) {
        ready = true;
        return;
    }
    const BcryptFunctions& cng = Bcrypt();
    if (!cng.Complete()) return;
    BCRYPT_ALG_HANDLE alg = nullptr;
    if (!BCRYPT_SUCCESS(cng.openAlgorithmProvider(&alg, CngAlgorithmId(algorithm), nullptr, 0))) return;
    // Stored before the hash is created, so the destructor closes the provider even if createHash
    // fails.
    provider = alg;
    BCRYPT_HASH_HANDLE h = nullptr;
    if (!BCRYPT_SUCCESS(cng.createHash(alg, &h, nullptr, 0, nullptr, 0, 0))) return;
    hash = h;
    ready = true;
}

ChecksumHasher::~ChecksumHasher() {
    // Either is set only after the functions were found.
    if (hash != nullptr) Bcrypt().destroyHash(static_cast<BCRYPT_HASH_HANDLE>(hash));
    // Closed after the hash that was created from it.
    if (provider != nullptr) Bcrypt().closeAlgorithmProvider(static_cast<BCRYPT_ALG_HANDLE>(provider), 0);
}

bool ChecksumHasher::Update(const std::uint8_t* data, std::size_t length) {
    if (!ready) return false;
    if (algorithm == ChecksumAlgorithm::Crc32) {
        crc = Crc32Update(crc, data, length);
        return true;
    }
    // BCryptHashData takes a 32-bit count.
    while (length > 0) {
        // At most 1 GiB per call: 2.5 GiB goes in as 1, 1 and 0.5 GiB.
        const ULONG part = static_cast<ULONG>(std::min<std::size_t>(length, 0x40000000u));
        if (!BCRYPT_SUCCESS(
                Bcrypt().hashData(static_cast<BCRYPT_HASH_HANDLE>(hash), const_cast<PUCHAR>(data), part, 0))) {
            ready = false;
            return false;
        }
        data += part;
        length -= part;
    }
    return true;
}

std::vector<std::uint8_t> ChecksumHasher::Finish() {
    if (!ready) return {};
    // A hasher finishes once: later calls to Finish return an empty digest and Update returns
    // false.
    ready = false;
    if (algorithm == ChecksumAlgorithm::Crc32) {
        return {static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
                static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)};
    }
    DWORD length = 0;
    ULONG got = 0;
    // 64 bytes is the SHA-512 digest, the largest one here; a length of 0 or above 64 counts as
    // failure.
    if (!BCRYPT_SUCCESS(Bcrypt().getProperty(static_cast<BCRYPT_HASH_HANDLE>(hash), BCRYPT_HASH_LENGTH,
                                             reinterpret_cast<PUCHAR>(&length), sizeof(length), &got, 0)) ||
        length == 0 || length > 64)
        return {};
    std::vector<std::uint8_t> digest(length);
    if (!BCRYPT_SUCCESS(Bcrypt().finishHash(static_cast<BCRYPT_HASH_HANDLE>(hash), digest.data(), length, 0)))
        return {};
    return digest;
}

ChecksumResult ComputeChecksums(const IReadOnlyDocument& document, std::uint64_t offset, std::uint64_t length,
                                const std::function<bool()>& shouldContinue,
                                const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
    ChecksumResult result;
    std::vector<std::unique_ptr<ChecksumHasher>> hashers;
    for (const ChecksumAlgorithm algorithm : kChecksumAlgorithms) {
        hashers.push_back(std::make_unique<ChecksumHasher>(algorithm));
        // One unavailable algorithm fails the whole request with the default HashFailed, before a
        // thread is started.
        if (!hashers.back()->IsReady()) return result;
    }
    // Compares with the remainder because offset + length could wrap; the test before it keeps the
    // subtraction from going below zero. With size 100 and offset 90, length 20 exceeds 10 and is
    // refused.
    if (!document.IsOpen() || offset > document.Size() || length > document.Size() - offset) {
        result.status = ChecksumStatus::ReadFailed;
        return result;
    }

    Pipeline pipe;
    std::vector<std::thread> workers;
    // The threads hold references to pipe and to elements of hashers, so that vector must not grow
    // from here on.
    for (auto& hasher : hashers) workers.emplace_back([&pipe, &hasher] { DigestChunks(pipe, *hasher); });

    auto keepGoing = [&] { return !shouldContinue || shouldContinue(); };
    // Waits for a slot to be digested by every worker, polling for cancellation meanwhile.
    auto waitFree = [&](int slot) {
        std::unique_lock lock(pipe.mutex);
        while (pipe.pending[slot] != 0) {
            if (pipe.slotFree.wait_for(lock, std::chrono::milliseconds(20), [&] { return pipe.pending[slot] == 0; }))
                break;
            // The callback runs unlocked so that workers can count down meanwhile; the loop then
            // checks pending again.
            lock.unlock();
            const bool go = keepGoing();
            lock.lock();
            if (!go) return false;
        }
        return true;
    };

    ChecksumStatus status = ChecksumStatus::Done;
    std::uint64_t done = 0;
    if (progress) progress(0, length);
    // An empty range skips the loop, and the digests are those of empty input.
    for (std::uint64_t k = 0; done < length; ++k) {
        const int slot = static_cast<int>(k % 2);
        if (!keepGoing() || !waitFree(slot)) {
            status = ChecksumStatus::Cancelled;
            break;
        }
        const std::uint64_t want = std::min(kChecksumChunk, length - done);
        // The slot is free: no worker looks at it until it is published again.
        std::vector<std::uint8_t>& buffer = pipe.slots[slot];
        // Workers digest chunk.size() bytes, so the last buffer must shrink to fit: 2.5 MiB makes
        // two full chunks and one of 524288 bytes.
        buffer.resize(static_cast<std::size_t>(want));
        if (document.ReadInto(offset + done, std::span<std::uint8_t>(buffer)) != want) {
            status = ChecksumStatus::ReadFailed;
            break;
        }
        {
            std::lock_guard lock(pipe.mutex);
            // Set under the same lock as published, so a worker that sees the chunk also finds
            // itself counted.
            pipe.pending[slot] = static_cast<int>(kChecksumAlgorithmCount);
            pipe.published = k + 1;
        }
        pipe.workReady.notify_all();
        done += want;
        if (progress) progress(done, length);
    }
    // Drains both slots here rather than in join, which could not poll for cancellation.
    if (status == ChecksumStatus::Done && (!waitFree(0) || !waitFree(1))) status = ChecksumStatus::Cancelled;
    {
        // Setting the flag under the lock keeps a worker from missing the wake-up between testing
        // its condition and going to sleep.
        std::lock_guard lock(pipe.mutex);
        if (status == ChecksumStatus::Done)
            pipe.finished = true;
        else
            pipe.abort = true;
    }
    pipe.workReady.notify_all();
    for (std::thread& worker : workers) worker.join();

    // Read without the lock, since the workers have ended.
    if (status == ChecksumStatus::Done && pipe.hashFailed) status = ChecksumStatus::HashFailed;
    result.status = status;
    if (status != ChecksumStatus::Done) return result;
    for (std::size_t a = 0; a < kChecksumAlgorithmCount; ++a) {
        result.digests[a] = hashers[a]->Finish();
        if (result.digests[a].empty()) result.status = ChecksumStatus::HashFailed;
    }
    return result;
}

std::wstring DigestText(const std::vector<std::uint8_t>& digest) {
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text;
    text.reserve(digest.size() * 2);
    for (std::uint8_t b : digest) {
        // High half first, always two digits: 0x0A becomes "0a".
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0x0F]);
    }
    return text;
}

const wchar_t* ChecksumAlgorithmName(ChecksumAlgorithm algorithm) {
    switch (algorithm) {
    case ChecksumAlgorithm::Crc32:
        return L"CRC-32";
    case ChecksumAlgorithm::Md5:
        return L"MD5";
    case ChecksumAlgorithm::Sha1:
        return L"SHA-1";
    case ChecksumAlgorithm::Sha256:
        return L"SHA-256";
    case ChecksumAlgorithm::Sha512:
        return L"SHA-512";
    }
    return L"";
}

} // namespace ztr
