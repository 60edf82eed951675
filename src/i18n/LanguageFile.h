#pragma once
// Reader of the language files: "key = text" lines, UTF-8, "#" comments.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ztr {

// Dotted key -> text of one language.
using TextMap = std::unordered_map<std::string, std::wstring>;

struct LanguageFileEntry {
    std::string key;
    std::wstring text;
};

// Every "key = text" line of already decoded file text, in file order (repeats included).
std::vector<LanguageFileEntry> ParseLanguageEntries(std::wstring_view text);
// The map of those entries; the first occurrence of a key wins.
TextMap ParseLanguageText(std::wstring_view text);
// Decodes UTF-8 file bytes; malformed sequences become U+FFFD.
std::wstring DecodeLanguageFileBytes(const std::string& bytes);
// The decoded text of a file; false when it cannot be read.
bool ReadLanguageFile(const std::wstring& path, std::wstring& text);
// Reads and parses one file; a file that cannot be read gives an empty map.
TextMap LoadLanguageFile(const std::wstring& path);

} // namespace ztr
