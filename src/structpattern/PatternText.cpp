#include "structpattern/PatternText.h"

#include "base/ReadWholeFile.h"

#include <algorithm>
#include <vector>

namespace ztr {
namespace {

constexpr wchar_t kOpenFailed[] = L"Failed to open definition file.";
constexpr wchar_t kNotUtf8[] = L"Definition file must be UTF-8.";
constexpr wchar_t kTooLarge[] = L"Definition file is too large (the limit is 16 MiB).";

bool IsContinuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// Well-formed UTF-8 as Unicode defines it: no overlongs, no surrogates, nothing above U+10FFFF.
bool DecodeUtf8Strict(const std::uint8_t* p, std::size_t n, std::wstring& out) {
    out.clear();
    out.reserve(n);
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t b0 = p[i];
        if (b0 < 0x80) {
            out.push_back(static_cast<wchar_t>(b0));
            ++i;
            continue;
        }
        std::uint32_t cp = 0;
        std::size_t len = 0;
        std::uint8_t lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            cp = b0 & 0x0F;
            if (b0 == 0xE0) lo = 0xA0;
            if (b0 == 0xED) hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            cp = b0 & 0x07;
            if (b0 == 0xF0) lo = 0x90;
            if (b0 == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        if (n - i < len) return false;
        if (p[i + 1] < lo || p[i + 1] > hi) return false;
        for (std::size_t k = 1; k < len; ++k) {
            if (!IsContinuation(p[i + k])) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<wchar_t>(cp));
        }
        i += len;
    }
    return true;
}

} // namespace

bool DecodePatternBytes(const std::uint8_t* bytes, std::size_t count, std::wstring& text, std::wstring& error) {
    text.clear();
    if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        bytes += 3;
        count -= 3;
    }
    if (!DecodeUtf8Strict(bytes, count, text)) {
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
