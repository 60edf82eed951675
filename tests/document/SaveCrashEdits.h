#pragma once
// The edits that the crash-safety child makes before it saves, applied alike to the document in the
// child and to the expected content in the test. They shift everything after the first megabyte, so a
// mix of old and new content cannot pass for either.
#include "document/EditableDocument.h"

#include <cstdint>
#include <random>
#include <vector>

namespace ztr::test {

template <class Apply>
void ForEachCrashEdit(std::uint64_t size, std::uint32_t seed, Apply&& apply) {
    std::mt19937_64 rng(seed);
    const std::uint64_t insertAt = rng() % (1u << 20);
    std::vector<std::uint8_t> inserted(333);
    for (auto& b : inserted) b = static_cast<std::uint8_t>(rng());
    apply.Insert(insertAt, inserted);
    for (int i = 0; i < 3; ++i) apply.Overwrite(rng() % size, static_cast<std::uint8_t>(rng()));
    apply.Delete(size - 5000 - rng() % 100000, 1234);
}

struct DocumentCrashEdits {
    EditableDocument& doc;
    bool ok = true;
    void Insert(std::uint64_t at, const std::vector<std::uint8_t>& bytes) { ok = doc.InsertBytes(at, bytes) && ok; }
    void Overwrite(std::uint64_t at, std::uint8_t value) { ok = doc.OverwriteByte(at, value) && ok; }
    void Delete(std::uint64_t at, std::uint64_t count) { ok = doc.DeleteRange(at, count) && ok; }
};

struct ModelCrashEdits {
    std::vector<std::uint8_t>& bytes;
    void Insert(std::uint64_t at, const std::vector<std::uint8_t>& run) {
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
    }
    void Overwrite(std::uint64_t at, std::uint8_t value) { bytes[at] = value; }
    void Delete(std::uint64_t at, std::uint64_t count) {
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
    }
};

} // namespace ztr::test
