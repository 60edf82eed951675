// Undo and redo of a 256 MiB paste and of an 8 GiB delete on a sparse 16 GiB file: time and private bytes
// around each step, to show that the history keeps only what a step adds or removes.
#include "document/EditableDocument.h"

#include "BenchSupport.h"

#include <psapi.h>

#include <cstdio>
#include <filesystem>

namespace {

constexpr double kMiB = 1048576.0;

// The counters start zeroed, so a failed query reads as 0 MiB instead of leftover stack contents.
double PrivateMiB() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters));
    // PagefileUsage is the private commit as well; Wine fills only that one.
    const SIZE_T bytes = counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
    return static_cast<double>(bytes) / kMiB;
}

// Under Wine /tmp is Z:\tmp; elsewhere the temp folder.
std::wstring ScratchPath(const wchar_t* name) {
    std::error_code error;
    // The error_code overload reports a missing Z: drive as false instead of throwing, so the temp
    // folder is used there.
    if (std::filesystem::is_directory(L"Z:\\tmp", error)) return std::wstring(L"Z:\\tmp\\") + name;
    return ztr::bench::TempPath(name);
}

// Sets the length by moving the end of the file and writes no data, so even 16 GiB is made without
// a write loop. CREATE_ALWAYS empties a file left by an earlier run.
bool MakeSparse(const std::wstring& path, std::uint64_t size) {
    ztr::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file) return false;
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    return SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.Get());
}

// Runs `action`, which must return something convertible to bool, and prints its result. Memory is
// sampled outside the timed span, and the difference is what remains committed after the step, not
// its peak.
template <class F>
void Step(const char* what, F&& action) {
    const double before = PrivateMiB();
    const double start = ztr::bench::Now();
    const bool ok = action();
    const double seconds = ztr::bench::Now() - start;
    std::printf("  %-34s %s %10.3f ms   private %8.1f -> %8.1f MiB (%+8.1f)\n", what, ok ? "ok  " : "FAIL",
                seconds * 1000.0, before, PrivateMiB(), PrivateMiB() - before);
    std::fflush(stdout);
}

} // namespace

int main() {
    using namespace ztr;
    EditCursor shown;

    std::printf("Paste of 256 MiB into a 16 MiB file, then undo and redo\n");
    const std::wstring small = ScratchPath(L"zantor-undo-bench-16MiB.bin");
    if (!bench::CreateRandomFile(small, 16u << 20)) {
        std::printf("cannot create %ls\n", small.c_str());
        return 1;
    }
    {
        EditableDocument doc;
        doc.Open(small);
        // Taken after opening, so the ratios below leave out what the open document already holds.
        const double start = PrivateMiB();
        {
            // Allocated before Step takes its first sample, so the step's difference leaves this
            // buffer out. The inner block frees it before the next figure is printed.
            std::vector<std::uint8_t> pasted(256u << 20, 0x5A);
            Step("paste 256 MiB (as one step)", [&] {
                // The cursors passed are those before and after the paste: 1000 and 1000 +
                // 268,435,456 = 268,436,456. Replacing 0 bytes makes this a pure insertion.
                doc.BeginEditStep(EditKind::Paste, EditCursor{1000});
                const bool ok = doc.ReplaceRange(1000, 0, pasted);
                doc.EndEditStep(EditCursor{1000 + pasted.size()});
                return ok;
            });
        }
        std::printf(
            "  (the clipboard's 256 MiB buffer freed: private %.1f MiB, %.2f x the pasted bytes above the start)\n",
            PrivateMiB(), (PrivateMiB() - start) / 256.0);
        Step("undo the paste", [&] { return doc.Undo(shown); });
        Step("redo the paste", [&] { return doc.Redo(shown); });
        // Ends on the undone state, so the ratio printed next shows what is held while the paste
        // can still be redone.
        Step("undo the paste again", [&] { return doc.Undo(shown); });
        std::printf("  history: %zu step(s), %zu done; private %.2f x the pasted bytes above the start\n",
                    doc.StepCount(), doc.UndoPosition(), (PrivateMiB() - start) / 256.0);
    }
    DeleteFileW(small.c_str());

    std::printf("Delete of 8 GiB from a sparse 16 GiB file, then undo and redo\n");
    const std::wstring huge = ScratchPath(L"zantor-undo-bench-sparse-16GiB.bin");
    if (!MakeSparse(huge, std::uint64_t{16} << 30)) {
        std::printf("cannot create %ls\n", huge.c_str());
        return 1;
    }
    {
        EditableDocument doc;
        doc.Open(huge);
        // The bytes lie 4096 apart from 5 GiB on, the last at 5 GiB + 4,091,904, all inside the
        // range deleted next. The delete thus has to cross 1,000 separate edits, and its undo has
        // to bring them back.
        Step("overwrite 1,000 bytes in the range", [&] {
            bool ok = true;
            for (std::uint64_t i = 0; i < 1000; ++i)
                ok = ok && doc.OverwriteByte((std::uint64_t{5} << 30) + i * 4096, 1);
            return ok;
        });
        // Removes offsets 4 GiB up to 12 GiB, leaving 8 GiB.
        Step("delete 8 GiB", [&] { return doc.DeleteRange(std::uint64_t{4} << 30, std::uint64_t{8} << 30); });
        Step("undo the delete", [&] { return doc.Undo(shown); });
        Step("redo the delete", [&] { return doc.Redo(shown); });
        Step("undo the delete again", [&] { return doc.Undo(shown); });
        // Both numbers read 17,179,869,184 when the last undo has restored the full length.
        std::printf("  size after undo: %llu bytes (16 GiB = %llu)\n", static_cast<unsigned long long>(doc.Size()),
                    static_cast<unsigned long long>(std::uint64_t{16} << 30));
    }
    DeleteFileW(huge.c_str());
    return 0;
}
