#pragma once
// Character classes of the pattern language. ASCII is decided inline, since the wide C runtime
// functions cost a call (and a locale lookup) per character; other characters still go to them.

#include <cwctype>

namespace ztr {

inline bool IsPatternSpace(wchar_t c) {
    if (c < 0x80) return c == L' ' || (c >= L'\t' && c <= L'\r');
    return std::iswspace(c) != 0;
}

inline bool IsPatternAlpha(wchar_t c) {
    if (c < 0x80) return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
    return std::iswalpha(c) != 0;
}

inline bool IsPatternDigit(wchar_t c) {
    if (c < 0x80) return c >= L'0' && c <= L'9';
    return std::iswdigit(c) != 0;
}

inline bool IsPatternAlnum(wchar_t c) {
    if (c < 0x80) return IsPatternAlpha(c) || IsPatternDigit(c);
    return std::iswalnum(c) != 0;
}

inline wchar_t ToPatternLower(wchar_t c) {
    if (c < 0x80) return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
    return static_cast<wchar_t>(std::towlower(c));
}

} // namespace ztr
