#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ztr {

// Pattern files are small; anything bigger is refused rather than read whole.
inline constexpr std::uint64_t kMaxPatternFileSize = 16ull * 1024 * 1024;

// Drops a leading UTF-8 byte-order mark and decodes strictly: any ill-formed sequence rejects the whole text.
bool DecodePatternBytes(const std::uint8_t* bytes, std::size_t count, std::wstring& text, std::wstring& error);

// Reads and decodes a pattern file. On failure the text is empty and the error says why.
bool ReadPatternText(const std::wstring& path, std::wstring& text, std::wstring& error);

} // namespace ztr
