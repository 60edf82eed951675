/*
 * Turns the bytes behind a layout row into display text. FormatRowValue checks that the row lies
 * within the available data, finds its bytes in the whole buffer or in a chunk, and then chooses a
 * number, quoted text or a byte dump. Numbers of up to 8 bytes are assembled by ReadUnsigned in
 * the requested byte order, while dumps and text keep memory order. The helpers trust the length
 * they are given, so the range check must come first.
 */
#include "structpattern/StructValueFormat.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

namespace ztr {
namespace {

constexpr wchar_t kHexDigits[] = L"0123456789ABCDEF";
constexpr std::uint64_t kMaxDumpBytes = 16;
constexpr std::uint64_t kMaxTextBytes = 64;

// Takes the most significant byte first, so little-endian input is read from its end: bytes 34 12
// give 0x1234. The size must not exceed 8, or the leading bytes are shifted out.
std::uint64_t ReadUnsigned(const std::uint8_t* bytes, std::uint64_t size, ByteOrder order) {
    std::uint64_t v = 0;
    for (std::uint64_t i = 0; i < size; ++i) {
        const std::uint8_t b = order == ByteOrder::Little ? bytes[size - 1 - i] : bytes[i];
        v = (v << 8) | b;
    }
    return v;
}

std::wstring FormatGeneral(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::wstring(buffer, result.ptr);
}

// With length 0 the data pointer is not touched and may be null.
std::wstring FormatDump(const std::uint8_t* data, std::uint64_t length, const std::wstring& noBytesText) {
    if (length == 0) return noBytesText;
    std::wstring text = FormatHexBytes(data, static_cast<std::size_t>(std::min(length, kMaxDumpBytes)));
    if (length > kMaxDumpBytes) text += L" ...";
    return text;
}

} // namespace

std::wstring FormatHexBytes(const std::uint8_t* bytes, std::size_t n) {
    std::wstring text;
    text.reserve(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
        if (i) text += L' ';
        text += kHexDigits[bytes[i] >> 4];
        text += kHexDigits[bytes[i] & 0xF];
    }
    return text;
}

// The loop runs at least once, so 0 still gets a digit. Value 0x1F with size 4 becomes 0x0000001F;
// padding stops at 16 digits, and a value wider than size is not cut.
std::wstring FormatHexInteger(std::uint64_t value, std::uint64_t size) {
    std::wstring digits;
    do {
        digits.insert(digits.begin(), kHexDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    const std::uint64_t width = std::min<std::uint64_t>(size, 8) * 2;
    if (digits.size() < width) digits.insert(0, static_cast<std::size_t>(width - digits.size()), L'0');
    return L"0x" + digits;
}

// Beyond 8 bytes the value no longer fits the integer, so the bytes are shown in memory order and
// both order and base are ignored. Size 0 gives an empty text.
std::wstring FormatUnsignedValue(const std::uint8_t* bytes, std::uint64_t size, ByteOrder order, NumericBase base) {
    if (size == 0) return {};
    if (size > 8) {
        std::wstring text = L"0x" + FormatHexBytes(bytes, static_cast<std::size_t>(std::min(size, kMaxDumpBytes)));
        if (size > kMaxDumpBytes) text += L" ...";
        return text;
    }
    const std::uint64_t v = ReadUnsigned(bytes, size, order);
    return base == NumericBase::Decimal ? std::to_wstring(v) : FormatHexInteger(v, size);
}

std::wstring FormatCharText(const std::uint8_t* bytes, std::uint64_t length, const std::wstring& noBytesText) {
    if (length == 0) return noBytesText;
    const bool cut = length > kMaxTextBytes;
    // The limit is applied before trailing zeros are dropped, so only the shown part is trimmed.
    // Bytes 61 00 62 00 give "a\0b": the inner zero stays, the last one goes.
    std::uint64_t n = std::min(length, kMaxTextBytes);
    while (n > 0 && bytes[n - 1] == 0) --n; // the padding of a C string
    std::wstring text = L"\"";
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint8_t b = bytes[i];
        switch (b) {
        case 0x00:
            text += L"\\0";
            break;
        case '\t':
            text += L"\\t";
            break;
        case '\n':
            text += L"\\n";
            break;
        case '\r':
            text += L"\\r";
            break;
        case '"':
        case '\\':
            text += L'\\';
            text += static_cast<wchar_t>(b);
            break;
        default:
            if (b >= 0x20 && b <= 0x7E) {
                text += static_cast<wchar_t>(b);
            } else {
                text += L"\\x";
                text += kHexDigits[b >> 4];
                text += kHexDigits[b & 0xF];
            }
            break;
        }
    }
    text += L'"';
    if (cut) text += L"...";
    return text;
}

bool IsCharTypeName(const std::wstring& n) {
    return n == L"char" || n == L"signed char" || n == L"unsigned char" || n == L"int8_t" || n == L"uint8_t";
}

std::wstring FormatRowValue(const LayoutRow& row, std::uint64_t o, const StructEvalRequest& q) {
    const std::wstring unavailable = q.unavailableText.empty() ? std::wstring(L"-") : q.unavailableText;
    const std::uint64_t available = q.chunked ? q.availableLength : q.bytes.size();
    const std::uint64_t total = row.totalSize;
    // Testing o first keeps the subtraction from wrapping, and comparing with the remainder avoids
    // overflow in o + total. With 10 bytes available, a 4-byte row at 8 has only 2 left and is
    // unavailable.
    if (o > available || (!row.flexible && total > available - o)) return unavailable;
    // A flexible array has no size of its own and takes everything up to the end of the data.
    const std::uint64_t length = row.flexible ? available - o : total;

    const std::uint8_t* data = nullptr;
    if (length > 0) {
        if (!q.chunked) {
            data = q.bytes.data() + o;
        } else {
            const auto chunk = std::find_if(q.chunks.begin(), q.chunks.end(),
                                            [o](const ValueChunk& c) { return c.relativeOffset == o; });
            // A chunk must start exactly at the row's offset. It may be shorter than the row, but
            // only when it holds at least kMaxChunkBytes.
            if (chunk == q.chunks.end() || chunk->bytes.size() < std::min<std::uint64_t>(length, kMaxChunkBytes))
                return unavailable;
            data = chunk->bytes.data();
        }
    }

    // Without a text of the user's language, a language-neutral one.
    const std::wstring noBytes = q.noBytesText.empty() ? std::wstring(L"0") : q.noBytesText;
    const bool asText = q.byteArrayFormat == ByteArrayFormat::Ascii && IsCharTypeName(row.normalizedType);
    if (row.gap) return FormatDump(data, length, noBytes);
    if (row.flexible) return asText ? FormatCharText(data, length, noBytes) : FormatDump(data, length, noBytes);

    // An array of one element is treated as a single value, so char x[1] is shown as a number, not
    // as text.
    if (row.elementCount < 2 && row.kind != ValueKind::Struct) {
        // The directives allow other float widths; those fall through to the plain unsigned form
        // below.
        if (row.kind == ValueKind::Float && total == 4) {
            const float f = std::bit_cast<float>(static_cast<std::uint32_t>(ReadUnsigned(data, 4, q.byteOrder)));
            return FormatGeneral(f) + L" (" + FormatUnsignedValue(data, 4, q.byteOrder, NumericBase::Hex) + L")";
        }
        if (row.kind == ValueKind::Double && total == 8) {
            const double d = std::bit_cast<double>(ReadUnsigned(data, 8, q.byteOrder));
            return FormatGeneral(d) + L" (" + FormatUnsignedValue(data, 8, q.byteOrder, NumericBase::Hex) + L")";
        }
        if (row.kind == ValueKind::Integer && row.isSigned && !row.pointer && q.numericBase == NumericBase::Decimal &&
            total >= 1 && total <= 8) {
            const std::uint64_t v = ReadUnsigned(data, total, q.byteOrder);
            const std::uint64_t signBit = 1ull << (8 * total - 1);
            if (v & signBit) {
                // 2^(8T) - v, computed without a 2^64 intermediate.
                const std::uint64_t mask = total == 8 ? ~0ull : (1ull << (8 * total)) - 1;
                // For the single byte FE the sign bit is set, the masked complement is 1, and
                // adding 1 gives "-2".
                return L"-" + std::to_wstring(((~v) & mask) + 1);
            }
            return std::to_wstring(v);
        }
        return FormatUnsignedValue(data, total, q.byteOrder, q.numericBase);
    }
    // Arrays and nested structs end up here.
    return asText ? FormatCharText(data, length, noBytes) : FormatDump(data, length, noBytes);
}

} // namespace ztr
