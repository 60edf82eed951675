#pragma once
// Conversions between code pages and UTF-16 through the platform, measured then converted.
// Where the platform lacks a code page of the catalogue, an equivalent of our own stands in.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ztr {

inline constexpr std::uint32_t kIsciiDevanagariCodePage = 57002;
inline constexpr std::uint32_t kEucKrCodePage = 51949;
inline constexpr std::uint32_t kWindows949CodePage = 949;

// IsValidCodePage, asked once per code page.
bool IsPlatformCodePage(std::uint32_t codePage);

// Succeeds when the measuring call gives a positive count and the converting call the same count.
bool DecodeCodePage(std::uint32_t codePage, std::span<const std::uint8_t> bytes, std::uint32_t flags,
                    std::wstring& text);

// WideCharToMultiByte measured then converted; no value when either call gives nothing, the counts
// differ, or (with checkDefault) a default character was used.
std::optional<std::vector<std::uint8_t>> EncodeCodePage(std::uint32_t codePage, std::wstring_view text,
                                                        std::uint32_t flags, bool checkDefault);

} // namespace ztr
