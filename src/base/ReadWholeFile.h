#pragma once

#include <cstdint>
#include <string>

namespace ztr {

enum class ReadWholeFileResult { Ok, OpenFailed, ReadFailed, TooLarge };

// Reads a file to its end with full sharing (another program may replace it meanwhile), not trusting its
// size, since it may grow while it is read. More than limit bytes give TooLarge, with what was read so far.
ReadWholeFileResult ReadWholeFile(const std::wstring& path, std::uint64_t limit, std::string& bytes);

} // namespace ztr
