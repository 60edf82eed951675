/*
 * Converts between code page bytes and UTF-16, choosing per call between the Windows functions and
 * a substitute. DecodeCodePage and EncodeCodePage ask IsPlatformCodePage about the ISCII and
 * EUC-KR pages; if the page is absent, ISCII goes to the IsciiDevanagari functions and EUC-KR to
 * code page 949 with a check on the bytes. Everything else goes straight to the two platform
 * helpers.
 */
#include "encoding/CodePageConversion.h"

#include "encoding/IsciiDevanagari.h"

#include <windows.h>

#include <climits>

namespace ztr {

namespace {

bool PlatformDecode(std::uint32_t codePage, std::span<const std::uint8_t> bytes, std::uint32_t flags,
                    std::wstring& text) {
    text.clear();
    // The API takes int lengths and fails on a length of 0, so both cases are refused before the
    // cast. Text is already empty by then.
    if (bytes.empty() || bytes.size() > INT_MAX) return false;
    const auto* source = reinterpret_cast<const char*>(bytes.data());
    const int sourceLength = static_cast<int>(bytes.size());
    const int measured = MultiByteToWideChar(codePage, flags, source, sourceLength, nullptr, 0);
    if (measured <= 0) return false;
    text.resize(static_cast<std::size_t>(measured));
    const int converted = MultiByteToWideChar(codePage, flags, source, sourceLength, text.data(), measured);
    if (converted != measured) {
        text.clear();
        return false;
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> PlatformEncode(std::uint32_t codePage, std::wstring_view text,
                                                        std::uint32_t flags, bool checkDefault) {
    if (text.empty() || text.size() > INT_MAX) return std::nullopt;
    const int sourceLength = static_cast<int>(text.size());
    BOOL usedDefault = FALSE;
    // For UTF-8 the API requires a null pointer here, so checkDefault must be false with code page
    // 65001.
    BOOL* usedDefaultOut = checkDefault ? &usedDefault : nullptr;
    const int measured =
        WideCharToMultiByte(codePage, flags, text.data(), sourceLength, nullptr, 0, nullptr, usedDefaultOut);
    if (measured <= 0 || usedDefault) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(measured));
    const int converted = WideCharToMultiByte(codePage, flags, text.data(), sourceLength,
                                              reinterpret_cast<char*>(bytes.data()), measured, nullptr, usedDefaultOut);
    if (converted != measured || usedDefault) return std::nullopt;
    return bytes;
}

// EUC-KR is the KS X 1001 core of code page 949: ASCII bytes and pairs of bytes in 0xA1-0xFE.
bool IsEucKrSequence(std::span<const std::uint8_t> bytes) {
    // A pair such as 0x81 0x41, which code page 949 adds, fails on its lead; a lead at the very
    // end fails before the byte after it is read. An empty sequence passes.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] < 0x80) continue;
        if (bytes[i] < 0xA1 || bytes[i] == 0xFF || i + 1 == bytes.size() || bytes[i + 1] < 0xA1 || bytes[i + 1] == 0xFF)
            return false;
        ++i;
    }
    return true;
}

} // namespace

bool IsPlatformCodePage(std::uint32_t codePage) {
    // The two that may be missing are asked on every conversion, so their answers are kept.
    static const bool iscii = IsValidCodePage(kIsciiDevanagariCodePage) != FALSE;
    static const bool eucKr = IsValidCodePage(kEucKrCodePage) != FALSE;
    if (codePage == kIsciiDevanagariCodePage) return iscii;
    if (codePage == kEucKrCodePage) return eucKr;
    return IsValidCodePage(codePage) != FALSE;
}

bool DecodeCodePage(std::uint32_t codePage, std::span<const std::uint8_t> bytes, std::uint32_t flags,
                    std::wstring& text) {
    if (codePage == kIsciiDevanagariCodePage && !IsPlatformCodePage(codePage)) {
        // The flags have no effect on this route, and empty input returns with text untouched,
        // whereas PlatformDecode clears it. Read text only after true.
        return !bytes.empty() && IsciiDevanagariToWide(bytes, text) && !text.empty();
    }
    if (codePage == kEucKrCodePage && !IsPlatformCodePage(codePage)) {
        if (!IsEucKrSequence(bytes)) {
            text.clear();
            return false;
        }
        return PlatformDecode(kWindows949CodePage, bytes, flags, text);
    }
    return PlatformDecode(codePage, bytes, flags, text);
}

std::optional<std::vector<std::uint8_t>> EncodeCodePage(std::uint32_t codePage, std::wstring_view text,
                                                        std::uint32_t flags, bool checkDefault) {
    if (codePage == kIsciiDevanagariCodePage && !IsPlatformCodePage(codePage)) {
        std::vector<std::uint8_t> bytes;
        if (text.empty() || !WideToIsciiDevanagari(text, bytes)) return std::nullopt;
        return bytes;
    }
    if (codePage == kEucKrCodePage && !IsPlatformCodePage(codePage)) {
        auto bytes = PlatformEncode(kWindows949CodePage, text, flags, checkDefault);
        // Code page 949 also encodes Hangul outside KS X 1001, so the check has to follow the
        // conversion: one such syllable rejects the whole text.
        if (bytes && !IsEucKrSequence(*bytes)) return std::nullopt;
        return bytes;
    }
    return PlatformEncode(codePage, text, flags, checkDefault);
}

} // namespace ztr
