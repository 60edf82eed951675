// A checking heap for test programs that link it: it takes the place of the global operator new and
// delete. New blocks are filled with 0xCD, so that a member left uninitialised reads as garbage that
// faults when followed; freed blocks are filled with 0xDD and kept out of use for a while, so that a
// reference that outlived its block reads garbage too, and a write into them is found when they are
// finally released. Freeing a block twice, freeing what it did not hand out or writing past a block's
// end stops the program with a message.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr std::uint64_t kLive = 0x4C6976654865617Full;
constexpr std::uint64_t kFreed = 0x4672656564486561ull;
constexpr unsigned char kNewFill = 0xCD;
constexpr unsigned char kFreedFill = 0xDD;
constexpr unsigned char kGuardFill = 0xFD;
constexpr std::size_t kGuard = 16;
// Freed blocks wait here until this many bytes or blocks are waiting.
constexpr std::size_t kQuarantineBytes = std::size_t{256} << 20;
constexpr std::size_t kQuarantineBlocks = std::size_t{1} << 20;

// 32 bytes, so that the block after it keeps the alignment of malloc's blocks.
struct alignas(16) Header {
    std::size_t size;
    std::uint64_t state;
    std::uint64_t reserved[2];
};

SRWLOCK lock = SRWLOCK_INIT;
Header* quarantine[kQuarantineBlocks];
std::size_t oldest = 0;
std::size_t waiting = 0;
std::size_t waitingBytes = 0;

[[noreturn]] void Fail(const char* what, const void* block) {
    std::fprintf(stderr, "checked heap: %s (block %p)\n", what, block);
    std::fflush(stderr);
    std::abort();
}

unsigned char* Payload(Header* h) { return reinterpret_cast<unsigned char*>(h + 1); }

bool AllAre(const unsigned char* p, std::size_t n, unsigned char value) {
    const std::uint64_t word = 0x0101010101010101ull * value;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w != word) return false;
    }
    for (; i < n; ++i)
        if (p[i] != value) return false;
    return true;
}

void Release(Header* h) {
    if (!AllAre(Payload(h), h->size, kFreedFill)) Fail("a freed block was written to", Payload(h));
    std::free(h);
}

void* Allocate(std::size_t n) {
    if (n > SIZE_MAX - sizeof(Header) - kGuard) return nullptr;
    auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + n + kGuard));
    if (!h) return nullptr;
    h->size = n;
    h->state = kLive;
    std::memset(Payload(h), kNewFill, n);
    std::memset(Payload(h) + n, kGuardFill, kGuard);
    return Payload(h);
}

void Free(void* p) {
    if (!p) return;
    Header* h = static_cast<Header*>(p) - 1;
    if (h->state == kFreed) Fail("a block was freed twice", p);
    if (h->state != kLive) Fail("a block the heap did not hand out was freed", p);
    if (!AllAre(Payload(h) + h->size, kGuard, kGuardFill)) Fail("a block was written past its end", p);
    h->state = kFreed;
    std::memset(Payload(h), kFreedFill, h->size);
    AcquireSRWLockExclusive(&lock);
    while (waiting > 0 && (waiting == kQuarantineBlocks || waitingBytes + h->size > kQuarantineBytes)) {
        Header* old = quarantine[oldest];
        oldest = (oldest + 1) % kQuarantineBlocks;
        --waiting;
        waitingBytes -= old->size;
        Release(old);
    }
    quarantine[(oldest + waiting) % kQuarantineBlocks] = h;
    ++waiting;
    waitingBytes += h->size;
    ReleaseSRWLockExclusive(&lock);
}

// The blocks still waiting at the end are checked as well, once the program's own objects are gone.
struct FinalCheck {
    ~FinalCheck() {
        AcquireSRWLockExclusive(&lock);
        for (std::size_t i = 0; i < waiting; ++i) {
            Header* h = quarantine[(oldest + i) % kQuarantineBlocks];
            if (!AllAre(Payload(h), h->size, kFreedFill)) Fail("a freed block was written to", Payload(h));
        }
        ReleaseSRWLockExclusive(&lock);
    }
} finalCheck;

void* AllocateOrThrow(std::size_t n) {
    void* p = Allocate(n);
    if (!p) throw std::bad_alloc();
    return p;
}

} // namespace

void* operator new(std::size_t n) { return AllocateOrThrow(n); }
void* operator new[](std::size_t n) { return AllocateOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
