/*
 * Turns bytes into one of four kinds of text and computes the length of that text before any of it
 * is written. A CopyAsWriter is driven as Begin, Write for successive pieces, then Finish; each
 * returns the units it stored, and none adds a terminator. Between pieces it carries the position
 * in the data, which places the line breaks of a C array, and up to two bytes that do not yet fill
 * a Base64 group. CopyAsTextLength must agree with the writer to the unit, so a change of layout
 * belongs in both.
 */
#include "hexview/CopyAsText.h"

#include <string>

namespace ztr {
namespace {

constexpr std::uint64_t kCArrayBytesPerLine = 16;
constexpr wchar_t kUpperDigits[] = L"0123456789ABCDEF";
constexpr wchar_t kLowerDigits[] = L"0123456789abcdef";
constexpr wchar_t kBase64[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::wstring CArrayHeader(std::uint64_t total) {
    return L"unsigned char data[" + std::to_wstring(total) + L"] = {\r\n";
}
constexpr wchar_t kCArrayFooter[] = L"\r\n};";
constexpr wchar_t kPythonHeader[] = L"b'";
constexpr wchar_t kPythonFooter[] = L"'";

std::size_t Put(const wchar_t* text, wchar_t* out) {
    std::size_t n = 0;
    for (; text[n] != 0; ++n) out[n] = text[n];
    return n;
}

// Computes a * b + c unless that exceeds 64 bits; on failure `result` keeps its old value. The
// limit is tested by division, so the test cannot overflow itself. c is passed by value, which
// lets a caller name one variable as both c and result to accumulate a sum.
bool MulAdd(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t& result) {
    if (a != 0 && b > (UINT64_MAX - c) / a) return false;
    result = a * b + c;
    return true;
}

} // namespace

std::optional<std::uint64_t> CopyAsTextLength(CopyAsFormat format, std::uint64_t count) {
    std::uint64_t length = 0;
    switch (format) {
    case CopyAsFormat::HexString:
        if (!MulAdd(count, 2, 0, length)) return std::nullopt;
        return length;
    case CopyAsFormat::Base64:
        if (!MulAdd(count / 3 + (count % 3 != 0 ? 1 : 0), 4, 0, length)) return std::nullopt;
        return length;
    case CopyAsFormat::PythonBytes:
        if (!MulAdd(count, 4, 3, length)) return std::nullopt;
        return length;
    case CopyAsFormat::CArray: {
        // "    " opens each line, "0xAB" per byte, ", " between bytes of a line, ",\r\n" between lines.
        if (count == 0) return CArrayHeader(0).size(); // "{" and "};" without a line between
        // Rounds up: 17 bytes take 2 lines. The sum can wrap for a count near the 64-bit limit,
        // but count * 4 below then fails first.
        const std::uint64_t lines = (count + kCArrayBytesPerLine - 1) / kCArrayBytesPerLine;
        std::uint64_t body = 0;
        // For 17 bytes: 68 units of "0xAB", 8 of indent, 15 separators of 2 and one line break of
        // 3 make 109; the header of 28 and the footer of 4 bring it to 141.
        if (!MulAdd(count, 4, 0, body) || !MulAdd(lines, 4, body, body) || !MulAdd(count - lines, 2, body, body) ||
            !MulAdd(lines - 1, 3, body, body))
            return std::nullopt;
        const std::uint64_t fixed = CArrayHeader(count).size() + 4; // "\r\n};"
        if (body > UINT64_MAX - fixed) return std::nullopt;
        return body + fixed;
    }
    }
    return std::nullopt;
}

std::size_t CopyAsWriter::Begin(wchar_t* out) {
    switch (format) {
    case CopyAsFormat::CArray: {
        const std::wstring header = CArrayHeader(total);
        std::size_t n = Put(header.c_str(), out);
        if (total == 0) n -= 2; // "{" then "};" directly: no line break before it
        return n;
    }
    case CopyAsFormat::PythonBytes:
        return Put(kPythonHeader, out);
    default:
        return 0;
    }
}

std::size_t CopyAsWriter::Write(const std::uint8_t* bytes, std::size_t count, wchar_t* out) {
    wchar_t* p = out;
    switch (format) {
    case CopyAsFormat::HexString:
        for (std::size_t i = 0; i < count; ++i) {
            *p++ = kUpperDigits[bytes[i] >> 4];
            *p++ = kUpperDigits[bytes[i] & 0x0F];
        }
        break;
    case CopyAsFormat::PythonBytes:
        for (std::size_t i = 0; i < count; ++i) {
            *p++ = L'\\';
            *p++ = L'x';
            *p++ = kLowerDigits[bytes[i] >> 4];
            *p++ = kLowerDigits[bytes[i] & 0x0F];
        }
        break;
    case CopyAsFormat::CArray:
        for (std::size_t i = 0; i < count; ++i) {
            // Counted from the start of the data, not of the piece: after a piece of 10 bytes, i =
            // 6 of the next is byte 16 and opens a line.
            const std::uint64_t at = index + i;
            if (at % kCArrayBytesPerLine == 0) {
                if (at != 0) {
                    *p++ = L',';
                    *p++ = L'\r';
                    *p++ = L'\n';
                }
                for (int s = 0; s < 4; ++s) *p++ = L' ';
            } else {
                *p++ = L',';
                *p++ = L' ';
            }
            *p++ = L'0';
            *p++ = L'x';
            *p++ = kUpperDigits[bytes[i] >> 4];
            *p++ = kUpperDigits[bytes[i] & 0x0F];
        }
        break;
    case CopyAsFormat::Base64: {
        std::size_t i = 0;
        auto group = [&p](std::uint8_t a, std::uint8_t b, std::uint8_t c) {
            const std::uint32_t v = std::uint32_t(a) << 16 | std::uint32_t(b) << 8 | c;
            *p++ = kBase64[(v >> 18) & 63];
            *p++ = kBase64[(v >> 12) & 63];
            *p++ = kBase64[(v >> 6) & 63];
            *p++ = kBase64[v & 63];
        };
        // Fills up the group an earlier piece left open. Afterwards either nothing is held or the
        // piece is used up, so the tail below never puts more than two bytes in `held`.
        while (heldCount > 0 && heldCount < 3 && i < count) {
            if (heldCount == 2) {
                group(held[0], held[1], bytes[i++]);
                heldCount = 0;
                break;
            }
            held[heldCount++] = bytes[i++];
        }
        for (; i + 3 <= count; i += 3) group(bytes[i], bytes[i + 1], bytes[i + 2]);
        while (i < count) held[heldCount++] = bytes[i++];
        break;
    }
    }
    index += count;
    return static_cast<std::size_t>(p - out);
}

std::size_t CopyAsWriter::Finish(wchar_t* out) {
    switch (format) {
    case CopyAsFormat::CArray:
        return Put(kCArrayFooter + (total == 0 ? 2 : 0), out);
    case CopyAsFormat::PythonBytes:
        return Put(kPythonFooter, out);
    case CopyAsFormat::Base64: {
        if (heldCount == 0) return 0;
        // One held byte gives two digits and "==", two give three digits and "=": 0x4D alone
        // becomes "TQ==".
        const std::uint32_t v = std::uint32_t(held[0]) << 16 | (heldCount == 2 ? std::uint32_t(held[1]) << 8 : 0u);
        out[0] = kBase64[(v >> 18) & 63];
        out[1] = kBase64[(v >> 12) & 63];
        out[2] = heldCount == 2 ? kBase64[(v >> 6) & 63] : L'=';
        out[3] = L'=';
        heldCount = 0;
        return 4;
    }
    default:
        return 0;
    }
}

} // namespace ztr
