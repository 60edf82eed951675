// Replace all over an edited document: time per hit as the number of hits grows, for replacements of
// the same length (the size stays) and of another length.
#include "document/EditableDocument.h"
#include "search/ReplaceEngine.h"

#include "BenchSupport.h"

#include <windows.h>

#include <cstdio>
#include <vector>

// Times ReplaceAll on a fresh 8 MiB file for each hit count, once with a replacement as long as
// the match and once with a shorter one. Both variants open the same file on disk, and since no
// edit is saved, the second starts from the same bytes as the first.
int main() {
    using ztr::bench::Now;
    const std::wstring path = ztr::bench::TempPath(L"ztr-replace-bench.bin");
    const std::uint64_t size = 8ull << 20;
    std::printf("Replace all in an 8 MiB file, ms (us per hit):\n");
    std::printf("  %-8s %18s %18s\n", "hits", "same length", "other length");
    for (std::uint64_t hits : {1000ull, 4000ull, 16000ull, 64000ull}) {
        std::vector<std::uint8_t> content(size, '.');
        // Spaces the hits evenly and rounds down: 8388608 / 64000 gives 131, so even the densest
        // file leaves room between the six-byte matches and the last one ends inside the buffer.
        const std::uint64_t step = size / hits;
        for (std::uint64_t i = 0; i < hits; ++i)
            std::copy_n("Zantor", 6, content.begin() + static_cast<std::ptrdiff_t>(i * step));
        {
            // The handle shares nothing, so it has to go out of scope at the end of this block
            // before the document can open the path.
            ztr::UniqueHandle h(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
            DWORD written = 0;
            WriteFile(h.Get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        }
        double ms[2] = {};
        for (int variant = 0; variant < 2; ++variant) {
            ztr::EditableDocument document;
            if (!document.Open(path)) return 1;
            const ztr::ReplaceMatcher matcher(std::vector<std::uint8_t>{'Z', 'a', 'n', 't', 'o', 'r'});
            const std::vector<std::uint8_t> with = variant == 0
                                                       ? std::vector<std::uint8_t>{'H', 'e', 'x', 'H', 'e', 'x'}
                                                       : std::vector<std::uint8_t>{'H', 'e', 'x'};
            const double t0 = Now();
            ztr::EditStepScope step(&document, ztr::EditKind::Replace, ztr::EditCursor{});
            const auto result = ztr::ReplaceAll(document, matcher, with, false, 0, nullptr, nullptr);
            ms[variant] = (Now() - t0) * 1000;
            if (result.count != hits) std::printf("  (replaced %llu)\n", static_cast<unsigned long long>(result.count));
        }
        // Milliseconds times 1000 over the hits gives microseconds per hit: 8 ms for 1000 hits
        // prints as 8.0.
        std::printf("  %-8llu %10.0f (%5.1f) %10.0f (%5.1f)\n", static_cast<unsigned long long>(hits), ms[0],
                    ms[0] * 1000 / hits, ms[1], ms[1] * 1000 / hits);
    }
    DeleteFileW(path.c_str());
    return 0;
}
