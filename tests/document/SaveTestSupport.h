#pragma once
// Shared by the save tests: a document that exposes the engine with a substitute swap step, random
// edits applied to a document and a plain byte vector alike, and a look for leftover temporary files.
#include "document/EditableDocument.h"
#include "document/FileSwap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace ztr::test {

using Bytes = std::vector<std::uint8_t>;

class SaveTestDocument : public EditableDocument {
public:
    using EditableDocument::WriteDocument;
};

// Names of the "Zantor-*.tmp" files in a directory.
inline std::vector<std::wstring> TempFilesIn(const std::filesystem::path& directory) {
    std::vector<std::wstring> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
        const std::wstring name = entry.path().filename().wstring();
        if (name.rfind(L"Zantor-", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == L".tmp")
            names.push_back(name);
    }
    return names;
}

// Applies `steps` random edits to both; every one of them is in range and must succeed.
inline void ApplyRandomEdits(EditableDocument& doc, Bytes& model, std::uint32_t seed, int steps) {
    std::mt19937_64 rng(seed);
    auto below = [&](std::uint64_t n) { return n == 0 ? 0 : rng() % n; };
    for (int step = 0; step < steps; ++step) {
        const std::uint64_t size = model.size();
        const std::uint64_t offset = below(size + 1);
        const int op = static_cast<int>(below(6));
        bool ok = true;
        if (op == 0) {
            const std::uint64_t count = below(std::min<std::uint64_t>(size - offset, 64) + 1);
            ok = doc.DeleteRange(offset, count);
            model.erase(model.begin() + offset, model.begin() + offset + count);
        } else if (op == 1 && offset < size) {
            const auto value = static_cast<std::uint8_t>(rng());
            ok = doc.OverwriteByte(offset, value);
            model[offset] = value;
        } else if (op == 2 && offset < size) {
            ok = doc.DeleteByte(offset);
            model.erase(model.begin() + offset);
        } else if (op == 3) {
            const std::uint64_t count = below(std::min<std::uint64_t>(size - offset, 16) + 1);
            Bytes bytes(below(16));
            for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
            ok = doc.ReplaceRange(offset, count, bytes);
            model.erase(model.begin() + offset, model.begin() + offset + count);
            model.insert(model.begin() + offset, bytes.begin(), bytes.end());
        } else {
            Bytes bytes(1 + below(op == 4 ? 1 : 32));
            for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
            ok = doc.InsertBytes(offset, bytes);
            model.insert(model.begin() + offset, bytes.begin(), bytes.end());
        }
        ASSERT_TRUE(ok) << "step " << step << " op " << op << " offset " << offset;
    }
    ASSERT_EQ(doc.Size(), model.size());
}

inline Bytes ReadAll(const IReadOnlyDocument& doc) { return doc.Read(0, doc.Size() + 1).bytes; }

} // namespace ztr::test
