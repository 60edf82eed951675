/*
 * Loads a pattern file as UTF-16 text in two steps: a size-limited read of the raw bytes, then a
 * strict UTF-8 decode. DecodePatternBytes also works alone on bytes already in memory. The error
 * is written only on failure.
 */
#include "structpattern/PatternText.h"

#include "base/ReadWholeFile.h"
#include "base/Utf8.h"

#include <algorithm>
#include <vector>

namespace ztr {
namespace {

constexpr wchar_t kOpenFailed[] = L"Failed to open definition file.";
constexpr wchar_t kNotUtf8[] = L"Definition file must be UTF-8.";
constexpr wchar_t kTooLarge[] = L"Definition file is too large (the limit is 16 MiB).";

// Well-formed UTF-8 as Unicode defines it, into UTF-16.
bool DecodeUtf8Strict(const std::uint8_t* p, std::size_t n, std::wstring& out) {
    out.clear();
    // UTF-16 never needs more units than UTF-8 has bytes, so n is enough.
    out.reserve(n);
    for (std::size_t i = 0; i < n;) {
        char32_t cp = 0;
        const std::size_t length = DecodeUtf8(p + i, n - i, cp);
        // A length of 0 marks an ill-formed sequence; going on would also leave i where it is and
        // loop forever.
        if (length == 0) return false;
        if (cp >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 leaves 0xF600, giving 0xD83D and 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<wchar_t>(cp));
        }
        i += length;
    }
    return true;
}

} // namespace

bool DecodePatternBytes(const std::uint8_t* bytes, std::size_t count, std::wstring& text, std::wstring& error) {
    text.clear();
    // The count is tested first so that shorter input is not read past its end.
    if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        bytes += 3;
        count -= 3;
    }
    if (!DecodeUtf8Strict(bytes, count, text)) {
        // Drops what was decoded before the bad sequence.
        text.clear();
        error = kNotUtf8;
        return false;
    }
    return true;
}

bool ReadPatternText(const std::wstring& path, std::wstring& text, std::wstring& error) {
    text.clear();
    std::string bytes;
    switch (ReadWholeFile(path, kMaxPatternFileSize, bytes)) {
    case ReadWholeFileResult::Ok:
        break;
    case ReadWholeFileResult::TooLarge:
        error = kTooLarge;
        return false;
    default:
        error = kOpenFailed;
        return false;
    }
    return DecodePatternBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), text, error);
}

} // namespace ztr
