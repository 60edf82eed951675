// The selection as source text: a C/C++ array, a Python bytes literal, Base64 or a plain hex string.
// Written straight into a clipboard block in pieces, so its exact length is known up front.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace ztr {

enum class CopyAsFormat : std::uint32_t { CArray = 0, PythonBytes, Base64, HexString };

// Units of text (without the terminator) for count bytes; nothing when it would not fit in 64 bits.
std::optional<std::uint64_t> CopyAsTextLength(CopyAsFormat format, std::uint64_t count);

// Writes the text of `total` bytes fed in any pieces; Finish ends it. Each call returns the units written.
class CopyAsWriter {
public:
    CopyAsWriter(CopyAsFormat format, std::uint64_t total) : format(format), total(total) {}
    std::size_t Begin(wchar_t* out);
    std::size_t Write(const std::uint8_t* bytes, std::size_t count, wchar_t* out);
    std::size_t Finish(wchar_t* out);
    // At most this many units for a Write of count bytes, and for Begin or Finish.
    static std::size_t MaxWriteUnits(std::size_t count) { return count * 7 + 16; }
    static constexpr std::size_t kMaxFrameUnits = 64;

private:
    CopyAsFormat format;
    std::uint64_t total;
    std::uint64_t index = 0;   // bytes written so far
    std::uint8_t held[2] = {}; // Base64: bytes waiting for a group of three
    std::size_t heldCount = 0;
};

} // namespace ztr
