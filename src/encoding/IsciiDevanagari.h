#pragma once
// ISCII-91 Devanagari conversions for platforms that lack code page 57002.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ztr {

// Bytes below 0x80 are ASCII; nukta and halant sequences combine as the standard defines.
// Fails on bytes the Devanagari table leaves unassigned (and on the attribute and extension codes).
bool IsciiDevanagariToWide(std::span<const std::uint8_t> bytes, std::wstring& text);
// Fails on a character the table cannot hold.
bool WideToIsciiDevanagari(std::wstring_view text, std::vector<std::uint8_t>& bytes);

// Replaces the precomposed nukta letters (U+0958 to U+095F) by consonant + nukta, so that both
// spellings of one letter compare equal.
std::wstring DecomposeDevanagariNukta(std::wstring_view text);

} // namespace ztr
