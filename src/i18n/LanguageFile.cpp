/*
 * Reads a language file in stages: whole bytes, UTF-8 decoding, lines, then pairs of key and text.
 * ReadLanguageFile covers the first two stages and ParseLanguageEntries the others;
 * ParseLanguageText folds the pairs into a map, and LoadLanguageFile chains it all. Lines that do
 * not fit the format are skipped silently.
 */
#include "i18n/LanguageFile.h"

#include "base/ReadWholeFile.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ztr {

namespace {
// Far above any language file; guards against reading some unrelated huge file.
constexpr std::uint64_t kMaxLanguageFileSize = 64 * 1024 * 1024;
} // namespace
namespace {

// Lines are split at \n only, so the \r of a Windows line ending is removed by this trimming.
bool IsTrimmed(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

std::wstring_view Trim(std::wstring_view text) {
    while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
    return text;
}

// Keys are plain ASCII; anything else cannot match a key the program asks for.
std::string NarrowKey(std::wstring_view key) {
    std::string narrow;
    narrow.reserve(key.size());
    for (wchar_t c : key) narrow.push_back(c > 0x7F ? '?' : static_cast<char>(c));
    return narrow;
}

// Turns a backslash followed by n into CR LF. A backslash before anything else, or at the very
// end, stays as it is.
std::wstring ExpandLineBreaks(std::wstring_view text) {
    std::wstring result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == L'n') {
            result += L"\r\n";
            ++i;
        } else {
            result.push_back(text[i]);
        }
    }
    return result;
}

void ParseLine(std::wstring_view line, std::vector<LanguageFileEntry>& entries) {
    if (line.empty() || line.front() == L'#') return;
    const std::size_t equals = line.find(L'=');
    if (equals == std::wstring_view::npos) return;
    // Only the first equals sign splits, so "a = b=c" gives key "a" and text "b=c". Trimming comes
    // before the expansion, so that line breaks written as \n at either end of a text survive.
    entries.push_back({NarrowKey(Trim(line.substr(0, equals))), ExpandLineBreaks(Trim(line.substr(equals + 1)))});
}

} // namespace

std::wstring DecodeLanguageFileBytes(const std::string& bytes) {
    // MultiByteToWideChar treats a zero length as an error, so empty input is answered here.
    if (bytes.empty()) return {};
    // No flags: malformed sequences become U+FFFD instead of ending the read.
    const int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), length);
    return text;
}

std::vector<LanguageFileEntry> ParseLanguageEntries(std::wstring_view text) {
    std::vector<LanguageFileEntry> entries;
    std::size_t start = 0;
    // The <= admits one empty line after a final \n, which ParseLine drops.
    while (start <= text.size()) {
        const std::size_t end = text.find(L'\n', start);
        const std::size_t stop = end == std::wstring_view::npos ? text.size() : end;
        ParseLine(text.substr(start, stop - start), entries);
        if (end == std::wstring_view::npos) break;
        start = end + 1;
    }
    return entries;
}

TextMap ParseLanguageText(std::wstring_view text) {
    TextMap map;
    // emplace leaves an existing key alone, and that is what makes the first occurrence win.
    for (LanguageFileEntry& entry : ParseLanguageEntries(text))
        map.emplace(std::move(entry.key), std::move(entry.text));
    return map;
}

bool ReadLanguageFile(const std::wstring& path, std::wstring& text) {
    std::string bytes;
    // The size limit also keeps the casts to int in DecodeLanguageFileBytes in range. On failure
    // text is left untouched.
    if (ReadWholeFile(path, kMaxLanguageFileSize, bytes) != ReadWholeFileResult::Ok) return false;
    text = DecodeLanguageFileBytes(bytes);
    return true;
}

TextMap LoadLanguageFile(const std::wstring& path) {
    std::wstring text;
    if (!ReadLanguageFile(path, text)) return {};
    return ParseLanguageText(text);
}

} // namespace ztr
