/*
 * Converts between raw bytes and the text of one value, for integers, floats, LEB128 numbers,
 * dates, GUIDs and bits. Decoding checks the length, gathers the bytes into a 64-bit pattern in
 * the requested order and formats that pattern by type. Encoding goes the other way: the text is
 * trimmed to ASCII, parsed into a pattern that must fit the type, written out in order and
 * measured against the bytes left. LEB128 and GUID values bypass the 64-bit pattern step, the
 * first for having no fixed width, the second for being too wide. The helpers share no state, and
 * failures travel as empty optionals until the two entry points turn them into a status.
 */
#include "analysis/InspectorTypes.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace ztr {

namespace {

using Bytes = std::span<const std::uint8_t>;

// ---- Bytes and integers

std::uint64_t ReadOrdered(Bytes bytes, std::size_t width, bool littleEndian) {
    // Shifts the bytes in from the most significant down: 34 12 read as little-endian takes 12
    // first, then 34, and gives 0x1234. The caller must supply at least width bytes, and a width
    // above 8 would push the first ones out.
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = (value << 8) | bytes[littleEndian ? width - 1 - i : i];
    return value;
}

// The inverse of ReadOrdered. Bits above the width are dropped, which is what lets a negative
// 64-bit number be stored in four bytes.
std::vector<std::uint8_t> WriteOrdered(std::uint64_t value, std::size_t width, bool littleEndian) {
    std::vector<std::uint8_t> out(width);
    for (std::size_t i = 0; i < width; ++i) {
        const auto byte = static_cast<std::uint8_t>(value >> (8 * i));
        out[littleEndian ? i : width - 1 - i] = byte;
    }
    return out;
}

// Flipping the sign bit and subtracting it copies it upwards: for one byte, 0xFE becomes 0x7E, and
// 0x7E - 0x80 is -2. The bits above the width must be zero on entry.
std::int64_t SignExtend(std::uint64_t value, std::size_t width) {
    if (width >= 8) return static_cast<std::int64_t>(value);
    const std::uint64_t sign = std::uint64_t{1} << (8 * width - 1);
    return static_cast<std::int64_t>((value ^ sign) - sign);
}

// Copies char by char without decoding, which is right just for ASCII, the kind of text the
// formatters here produce.
std::wstring Widen(std::string_view s) { return std::wstring(s.begin(), s.end()); }

// The text as ASCII without surrounding blanks; nothing for any other character.
std::optional<std::string> Narrow(std::wstring_view text) {
    std::size_t first = 0, last = text.size();
    while (first < last && (text[first] == L' ' || text[first] == L'\t')) ++first;
    while (last > first && (text[last - 1] == L' ' || text[last - 1] == L'\t')) --last;
    std::string out;
    for (std::size_t i = first; i < last; ++i) {
        // A tab inside the text is refused too, as the trimming above removed just the outer ones.
        // What remains fits a char without loss.
        if (text[i] > 0x7E || text[i] < 0x20) return std::nullopt;
        out += static_cast<char>(text[i]);
    }
    return out;
}

// Asks for something after the prefix, so a bare "0x" is parsed as decimal and then fails at the
// x.
bool StartsWithHexPrefix(std::string_view s) { return s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'); }

// Sign and magnitude stay apart so that both the largest unsigned 64-bit value and the most
// negative signed one can be held before the target type is known.
struct ParsedInteger {
    bool negative = false;
    bool hex = false;
    std::uint64_t magnitude = 0;
};

// The sign comes before the prefix, so "-0x10" is negative with magnitude 16.
std::optional<ParsedInteger> ParseInteger(std::string_view s) {
    ParsedInteger p;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        p.negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (StartsWithHexPrefix(s)) {
        p.hex = true;
        s.remove_prefix(2);
    }
    if (s.empty()) return std::nullopt;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), p.magnitude, p.hex ? 16 : 10);
    // Fails on a magnitude beyond 64 bits and on leftovers such as the "a" in "12a".
    if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return p;
}

// Eight bytes need their own branch, because shifting a 64-bit value by 64 is undefined.
std::uint64_t MaxUnsigned(std::size_t width) {
    return width >= 8 ? std::numeric_limits<std::uint64_t>::max() : (std::uint64_t{1} << (8 * width)) - 1;
}

// The bit pattern of a value of an unsigned type of `width` bytes.
std::optional<std::uint64_t> UnsignedValue(const ParsedInteger& p, std::size_t width) {
    // Lets "-0" through as zero but no other negative number.
    if (p.negative && p.magnitude != 0) return std::nullopt;
    if (p.magnitude > MaxUnsigned(width)) return std::nullopt;
    return p.magnitude;
}

// The bit pattern of a value of a signed type; hexadecimal without a sign may give the pattern itself.
std::optional<std::uint64_t> SignedValue(const ParsedInteger& p, std::size_t width) {
    const std::uint64_t limit = std::uint64_t{1} << (8 * width - 1); // magnitude of the most negative value
    if (p.negative) {
        if (p.magnitude > limit) return std::nullopt;
        // Two's complement cut to the width: -128 in one byte has magnitude 128, just within the
        // limit, and gives 0x80.
        return (~p.magnitude + 1) & MaxUnsigned(width);
    }
    // Hexadecimal may use the full width: for one byte 0xFF is accepted and means -1, while
    // decimal 255 is refused because it is not below 128.
    if (p.hex) return p.magnitude <= MaxUnsigned(width) ? std::optional(p.magnitude) : std::nullopt;
    return p.magnitude < limit ? std::optional(p.magnitude) : std::nullopt;
}

// The count says how many input bytes the value takes up, which for LEB128 is known only after
// decoding.
InspectorDecoded Shown(std::wstring text, std::size_t bytes) {
    return {InspectorDecodeStatus::Ok, std::move(text), bytes};
}

// The space is compared after encoding because the length of some values, such as LEB128 numbers,
// depends on the value.
InspectorEncoded Encoded(std::vector<std::uint8_t> bytes, std::uint64_t bytesLeft) {
    if (bytes.size() > bytesLeft) return {InspectorEncodeStatus::TooFewBytes, {}};
    return {InspectorEncodeStatus::Ok, std::move(bytes)};
}

// ---- Floating point

std::uint16_t DoubleToHalf(double d, bool& overflow) {
    // The flag reports a finite number that is too large. An infinity passed in leaves it false,
    // so a typed "inf" can be told from a number that does not fit.
    overflow = false;
    const std::uint16_t sign = std::signbit(d) ? 0x8000 : 0;
    if (std::isnan(d)) return static_cast<std::uint16_t>(sign | 0x7E00);
    const double a = std::fabs(d);
    if (std::isinf(a)) return static_cast<std::uint16_t>(sign | 0x7C00);
    if (a < std::ldexp(1.0, -14)) { // subnormal: units of 2^-24, rounded to even; 1024 units is the smallest normal
        return static_cast<std::uint16_t>(sign | static_cast<std::uint16_t>(std::nearbyint(std::ldexp(a, 24))));
    }
    int exponent = 0;
    std::frexp(a, &exponent); // a = f * 2^exponent, f in [0.5, 1)
    int e = exponent - 1;
    // Scales the number so that its eleven significant bits stand before the point, then rounds,
    // to even on a tie in the default rounding mode.
    double m = std::nearbyint(std::ldexp(a, 10 - e)); // in [1024, 2048]
    // Rounding can reach the next power of two: 65520 scales to 2047.5, rounds to 2048 and becomes
    // 1024 with exponent 16, which the next test reports as overflow.
    if (m >= 2048.0) {
        m = 1024.0;
        ++e;
    }
    if (e > 15) {
        overflow = true;
        return static_cast<std::uint16_t>(sign | 0x7C00);
    }
    // Stores the exponent with its bias of 15 and drops the implied leading bit: 1.0 has e = 0 and
    // m = 1024, giving 0x3C00.
    return static_cast<std::uint16_t>(sign | ((e + 15) << 10) | (static_cast<int>(m) - 1024));
}

// Exponent 0 marks zero and subnormals in units of 2^-24, and 31 marks infinity or NaN. Otherwise
// the implied bit is put back, and 25 takes off the bias of 15 and the ten mantissa bits: 0x3C00
// is 1024 * 2^-10 = 1.
double HalfToDouble(std::uint16_t h) {
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    double value = 0.0;
    if (exponent == 0)
        value = std::ldexp(static_cast<double>(mantissa), -24);
    else if (exponent == 31)
        value = mantissa == 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    else
        value = std::ldexp(static_cast<double>(mantissa + 1024), exponent - 25);
    return (h & 0x8000) ? -value : value;
}

std::optional<std::wstring> SpecialFloatText(double value) {
    // The sign of a NaN has to come from its sign bit, since comparing a NaN with zero is false
    // either way.
    if (std::isnan(value)) return std::signbit(value) ? L"-nan" : L"nan";
    if (std::isinf(value)) return value < 0 ? L"-inf" : L"inf";
    return std::nullopt;
}

// Formats in the precision of T, where to_chars gives the shortest text that reads back as the
// same value. Widening a float to double first would show digits the float never held, such as
// those after 0.1.
template <typename T> std::wstring ShortestText(T value) {
    if (const auto special = SpecialFloatText(static_cast<double>(value))) return *special;
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return Widen(std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())));
}

std::wstring HalfText(std::uint16_t bits) {
    const double value = HalfToDouble(bits);
    if (const auto special = SpecialFloatText(value)) return *special;
    // The fewest digits that read back as the same half, written out in full unless the number is tiny.
    std::array<char, 64> buffer{};
    // Tries more digits until the text converts back to the same bits: 0x3555 fails with 0.3, 0.33
    // and 0.333 and succeeds with 0.3333. Seventeen digits are enough for any double, so the last
    // round is accepted without a match.
    for (int digits = 1; digits <= 17; ++digits) {
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                          std::chars_format::scientific, digits - 1);
        double back = 0.0;
        std::from_chars(buffer.data(), result.ptr, back);
        bool overflow = false;
        if (DoubleToHalf(back, overflow) != bits && digits < 17) continue;
        const std::string_view scientific(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
        // atoi needs a terminator, which the zero-filled buffer supplies after the written
        // characters.
        const int exponent = std::atoi(scientific.data() + scientific.find('e') + 1);
        if (exponent < -4) return Widen(scientific);
        std::array<char, 64> fixed{};
        // Turns significant digits into decimals: four digits with exponent -1 need 4 - 1 + 1 = 4
        // places. For 65504 three digits suffice, the count would be negative and is raised to 0,
        // and the whole integer is printed from the value itself.
        const auto plain = std::to_chars(fixed.data(), fixed.data() + fixed.size(), value, std::chars_format::fixed,
                                         std::max(0, digits - 1 - exponent));
        return Widen(std::string_view(fixed.data(), static_cast<std::size_t>(plain.ptr - fixed.data())));
    }
    return {};
}

// Lowers just the first argument, so the second must be given in lower case.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

// C syntax: decimal with an exponent, 0x hexadecimal with a p exponent, inf, infinity and nan.
// Out of range for T: nothing.
template <typename T> std::optional<T> ParseFloat(std::string_view s) {
    // The sign and the 0x prefix are taken off here because from_chars accepts neither a plus nor
    // a prefix.
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    T value{};
    if (EqualsNoCase(s, "inf") || EqualsNoCase(s, "infinity")) {
        value = std::numeric_limits<T>::infinity();
    } else if (EqualsNoCase(s, "nan")) {
        value = std::numeric_limits<T>::quiet_NaN();
    } else {
        const bool hex = StartsWithHexPrefix(s);
        if (hex) s.remove_prefix(2);
        // from_chars would take a minus of its own, so without this test "--1" or "0x-1" would be
        // read as a number.
        if (s.empty() || s[0] == '-' || s[0] == '+') return std::nullopt;
        const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value,
                                                  hex ? std::chars_format::hex : std::chars_format::general);
        if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    }
    // Negating at the end also gives "-0", "-inf" and "-nan" their sign bit.
    return negative ? -value : value;
}

// ---- LEB128

InspectorDecoded DecodeLeb128(Bytes bytes, bool isSigned) {
    // Each byte adds seven bits, lowest group first, until one has its top bit clear: AC 02 is 44
    // + (2 << 7) = 300 and takes two bytes.
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 10; ++i) {
        // The previous byte announced another one, or there was no byte at all.
        if (i >= bytes.size()) return {InspectorDecodeStatus::TooFewBytes, {}, 0};
        const std::uint8_t b = bytes[i];
        const bool last = (b & 0x80) == 0;
        if (i == 9) {
            // The tenth byte holds bit 63 alone; a signed value may also repeat its sign there.
            const std::uint8_t low = b & 0x7F;
            if (!last || (isSigned ? (low != 0 && low != 0x7F) : low > 1))
                return {InspectorDecodeStatus::OutOfRange, {}, 0};
        }
        value |= static_cast<std::uint64_t>(b & 0x7F) << (7 * i);
        if (last) {
            const unsigned shift = static_cast<unsigned>(7 * (i + 1));
            // Bit 0x40 of the last byte is the sign and is copied into all higher bits: the single
            // byte 7F becomes -1. After ten bytes the shift would be 70, which is undefined for 64
            // bits, and nothing is left to fill.
            if (isSigned && shift < 64 && (b & 0x40)) value |= ~std::uint64_t{0} << shift;
            const std::wstring text = isSigned ? std::to_wstring(static_cast<std::int64_t>(value)) : std::to_wstring(value);
            return Shown(text, i + 1);
        }
    }
    return {InspectorDecodeStatus::OutOfRange, {}, 0};
}

// Testing at the end of the loop makes zero come out as one byte 00 instead of none.
std::vector<std::uint8_t> EncodeUleb128(std::uint64_t value) {
    std::vector<std::uint8_t> out;
    do {
        std::uint8_t b = value & 0x7F;
        value >>= 7;
        if (value != 0) b |= 0x80;
        out.push_back(b);
    } while (value != 0);
    return out;
}

std::vector<std::uint8_t> EncodeSleb128(std::int64_t value) {
    std::vector<std::uint8_t> out;
    for (;;) {
        const std::uint8_t b = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7; // arithmetic: the sign repeats
        // Stops only when the remaining bits and the sign bit of this byte agree. 64 leaves 0
        // after its first byte, but that byte has 0x40 set and would read as negative, so the
        // result is C0 00.
        const bool done = (value == 0 && !(b & 0x40)) || (value == -1 && (b & 0x40));
        out.push_back(done ? b : static_cast<std::uint8_t>(b | 0x80));
        if (done) return out;
    }
}

// ---- Dates and times

constexpr std::int64_t kSecondsPerDay = 86400;
// A tick is 100 ns, the unit of FILETIME and of the fractions parsed and shown here.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kFileTimeEpochOffset = 11'644'473'600; // 1601-01-01 to 1970-01-01 in seconds
constexpr std::int64_t kFirstShownSecond = -62'135'596'800;  // 0001-01-01T00:00:00Z
constexpr std::int64_t kLastShownSecond = 253'402'300'799;   // 9999-12-31T23:59:59Z

// Rounds down where C++ division rounds toward zero. Second -1 thus falls on day -1, leaving 86399
// seconds, or 23:59:59, instead of a negative time of day.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counts years from March, so January and February belong to the year before and the leap day
    // comes last. The sum then needs no leap-year case.
    y -= m <= 2;
    const std::int64_t era = FloorDiv(y, 400);
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // (153 * month + 2) / 5 gives the days before a month counted from March: 0 for March, 31 for
    // April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years of 146097 days, and 719468 moves day 0 to 1970-01-01: that date has era
    // 4 and day 135080 within it, and 584388 + 135080 - 719468 is 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct CivilDate {
    std::int64_t year;
    unsigned month, day;
};

// Undoes DaysFromCivil step by step: era, year within it, day of the March-based year, then month
// and day. The divisions in the year formula take out the leap days before dividing by 365.
CivilDate CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = FloorDiv(z, 146097);
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February were counted with the year before, so they get one year back.
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

// The month indexes the table and must be 1 to 12; both callers test it earlier in the same
// condition.
unsigned DaysInMonth(std::int64_t year, unsigned month) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Adds no zone mark: UtcText appends its own Z, while DOS times are shown without one.
std::wstring DateTimeText(std::int64_t year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                          unsigned second) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02u:%02u:%02u", static_cast<int>(year), month, day, hour,
                  minute, second);
    return Widen(buffer);
}

// Seconds since 1970 in UTC, for years 1 to 9999.
std::optional<std::wstring> UtcText(std::int64_t seconds, std::int64_t ticks = 0) {
    // The limits keep the year at four digits, as the format and the parser expect.
    if (seconds < kFirstShownSecond || seconds > kLastShownSecond) return std::nullopt;
    const std::int64_t days = FloorDiv(seconds, kSecondsPerDay);
    const auto sod = static_cast<unsigned>(seconds - days * kSecondsPerDay);
    const CivilDate date = CivilFromDays(days);
    std::wstring text = DateTimeText(date.year, date.month, date.day, sod / 3600, sod / 60 % 60, sod % 60);
    // The fraction appears only when it is not zero, and then with all seven digits: 5,000,000
    // ticks are shown as ".5000000".
    if (ticks != 0) {
        char fraction[16];
        std::snprintf(fraction, sizeof fraction, ".%07d", static_cast<int>(ticks));
        text += Widen(fraction);
    }
    return text + L"Z";
}

// Holds both the computed seconds, used by the Unix and FILETIME types, and the separate fields,
// which a DOS time is packed from.
struct ParsedTime {
    std::int64_t seconds = 0; // since 1970, of the wall time as written (before the zone)
    std::int64_t ticks = 0;   // the fraction in 100 ns
    bool zoned = false;
    std::int64_t offset = 0; // seconds east of UTC
    int year = 0;
    unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Takes an exact number of digits and no sign. The length test comes first, so callers may pass a
// position at or past the end.
bool Digits(std::string_view s, std::size_t at, std::size_t count, unsigned& value) {
    if (at + count > s.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + static_cast<unsigned>(s[i] - '0');
    }
    return true;
}

// "YYYY-MM-DD", then optionally "THH:MM[:SS[.fraction]]" (or a blank for T), then optionally Z or ±HH[:MM].
std::optional<ParsedTime> ParseIsoTime(std::string_view s) {
    ParsedTime t;
    unsigned year = 0;
    // The size test stands before the first hyphen is read, so the fixed positions up to 9 exist.
    if (!Digits(s, 0, 4, year) || s.size() < 10 || s[4] != '-' || !Digits(s, 5, 2, t.month) || s[7] != '-' ||
        !Digits(s, 8, 2, t.day))
        return std::nullopt;
    t.year = static_cast<int>(year);
    std::size_t at = 10;
    if (at < s.size() && (s[at] == 'T' || s[at] == 't' || s[at] == ' ')) {
        if (!Digits(s, at + 1, 2, t.hour) || at + 3 >= s.size() || s[at + 3] != ':' || !Digits(s, at + 4, 2, t.minute))
            return std::nullopt;
        // Six characters cover the separator and "HH:MM"; the seconds add three more with their
        // colon.
        at += 6;
        if (at < s.size() && s[at] == ':') {
            if (!Digits(s, at + 1, 2, t.second)) return std::nullopt;
            at += 3;
            if (at < s.size() && (s[at] == '.' || s[at] == ',')) {
                ++at;
                std::size_t digits = 0;
                std::int64_t scale = kTicksPerSecond;
                while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
                    // Each digit is worth a tenth of the one before: ".25" adds 2 * 1,000,000 and
                    // 5 * 100,000, making 2,500,000 ticks. From the eighth digit on the scale is
                    // 0, so zeros pass and other digits are refused.
                    scale /= 10;
                    if (scale == 0 && s[at] != '0') return std::nullopt; // finer than 100 ns
                    t.ticks += (s[at] - '0') * scale;
                    ++at;
                    ++digits;
                }
                if (digits == 0) return std::nullopt;
            }
        }
    }
    if (at < s.size() && (s[at] == 'Z' || s[at] == 'z')) {
        t.zoned = true;
        ++at;
    } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
        unsigned hours = 0, minutes = 0;
        if (!Digits(s, at + 1, 2, hours)) return std::nullopt;
        std::size_t next = at + 3;
        if (next < s.size() && s[next] == ':') ++next;
        if (next < s.size()) {
            if (!Digits(s, next, 2, minutes)) return std::nullopt;
            next += 2;
        }
        if (hours > 23 || minutes > 59) return std::nullopt;
        t.zoned = true;
        // West of UTC is negative: "-05:30" gives -(18000 + 1800) = -19800 seconds.
        t.offset = (s[at] == '-' ? -1 : 1) * static_cast<std::int64_t>(hours * 3600 + minutes * 60);
        at = next;
    }
    if (at != s.size()) return std::nullopt;
    // The month is tested before DaysInMonth uses it as an index. Second 60 is refused, so a leap
    // second can't be entered.
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) ||
        t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    t.seconds = DaysFromCivil(t.year, t.month, t.day) * kSecondsPerDay + t.hour * 3600 + t.minute * 60 + t.second;
    return t;
}

// The UTC second of a parsed time, in the range the time rows show.
std::optional<std::int64_t> UtcSecond(const ParsedTime& t) {
    // Local time minus its offset is UTC: 12:00+02:00 becomes 10:00. The shift can cross the
    // limits at either end, hence the test. A time without a zone has offset 0 and so counts as
    // UTC.
    const std::int64_t utc = t.seconds - t.offset;
    if (utc < kFirstShownSecond || utc > kLastShownSecond) return std::nullopt;
    return utc;
}

InspectorDecoded DecodeDosDateTime(std::uint32_t value) {
    // The upper half packs year, month and day in 7, 4 and 5 bits, the lower half hour, minute and
    // half-seconds in 5, 6 and 5 bits. 0x58214000 splits into 0x5821 and 0x4000, which is
    // 2024-01-01T08:00:00.
    const unsigned date = value >> 16;
    const unsigned time = value & 0xFFFF;
    const int year = 1980 + static_cast<int>(date >> 9);
    const unsigned month = (date >> 5) & 0x0F;
    const unsigned day = date & 0x1F;
    const unsigned hour = time >> 11;
    const unsigned minute = (time >> 5) & 0x3F;
    const unsigned second = (time & 0x1F) * 2;
    // The bit fields can hold impossible values, such as month 0 or 15 and second 60 or 62, so
    // each one is tested.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        return {InspectorDecodeStatus::InvalidTime, {}, 4};
    return Shown(DateTimeText(year, month, day, hour, minute, second), 4);
}

// ---- GUID

// The 16 bytes in the order they are written: Data1 to Data3 in the byte order, Data4 as it stands.
void OrderGuidFields(std::array<std::uint8_t, 16>& b, bool littleEndian) {
    if (!littleEndian) return; // the text's order is big-endian already
    // The swaps undo themselves, so the same function serves for showing and for parsing.
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
    std::swap(b[4], b[5]);
    std::swap(b[6], b[7]);
}

// Reads 16 bytes without a test; the caller has compared the length with the type's width. The
// text has 38 characters, which the buffer holds with its terminator.
std::wstring GuidText(Bytes bytes, bool littleEndian) {
    std::array<std::uint8_t, 16> b{};
    std::memcpy(b.data(), bytes.data(), 16);
    OrderGuidFields(b, littleEndian);
    wchar_t buffer[40];
    std::swprintf(buffer, 40, L"{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return buffer;
}

std::optional<std::array<std::uint8_t, 16>> ParseGuid(std::string_view s, bool littleEndian) {
    // Braces are optional, but an opening one needs its closing partner.
    if (!s.empty() && s.front() == '{') {
        if (s.back() != '}') return std::nullopt;
        s = s.substr(1, s.size() - 2);
    }
    std::string digits;
    if (s.size() == 36) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
            // Demands a hyphen at the four places and forbids it elsewhere; the digits are then
            // gathered without them.
            if (hyphenPlace != (s[i] == '-')) return std::nullopt;
            if (!hyphenPlace) digits += s[i];
        }
    } else if (s.size() == 32) {
        digits = s;
    } else {
        return std::nullopt;
    }
    std::array<std::uint8_t, 16> b{};
    for (std::size_t i = 0; i < 16; ++i) {
        const auto [end, error] = std::from_chars(digits.data() + 2 * i, digits.data() + 2 * i + 2, b[i], 16);
        // from_chars stops at the first character that is no hex digit, so the end test is what
        // insists on two digits per byte.
        if (error != std::errc() || end != digits.data() + 2 * i + 2) return std::nullopt;
    }
    OrderGuidFields(b, littleEndian);
    return b;
}

// ---- Bits

std::wstring BitsTextOf(std::uint8_t byte) {
    // Groups the bits by four: 0xA5 becomes 0b1010_0101.
    std::wstring text = L"0b";
    for (int bit = 7; bit >= 0; --bit) {
        text += (byte >> bit) & 1 ? L'1' : L'0';
        if (bit == 4) text += L'_';
    }
    return text;
}

// Underscores may stand between digits, as BitsTextOf writes them. Fewer than eight digits fill
// the low bits, so "101" is 5, while leading zeros count toward the limit of eight.
std::optional<std::uint8_t> ParseBits(std::string_view s) {
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'b' || s[1] == 'B')) s.remove_prefix(2);
    unsigned value = 0, digits = 0;
    for (const char c : s) {
        if (c == '_') continue;
        if (c != '0' && c != '1') return std::nullopt;
        value = value << 1 | static_cast<unsigned>(c - '0');
        if (++digits > 8) return std::nullopt;
    }
    if (digits == 0) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

} // namespace

// Zero stands for a length that depends on the value, as with LEB128.
std::size_t InspectorTypeWidth(InspectorType type) {
    switch (type) {
    case InspectorType::Binary:
    case InspectorType::UInt8:
    case InspectorType::Int8:
        return 1;
    case InspectorType::UInt16:
    case InspectorType::Int16:
    case InspectorType::Float16:
        return 2;
    case InspectorType::UInt32:
    case InspectorType::Int32:
    case InspectorType::Float32:
    case InspectorType::UnixTime32:
    case InspectorType::DosDateTime:
        return 4;
    case InspectorType::UInt64:
    case InspectorType::Int64:
    case InspectorType::Float64:
    case InspectorType::UnixTime64:
    case InspectorType::FileTime:
        return 8;
    case InspectorType::Guid:
        return 16;
    case InspectorType::ULeb128:
    case InspectorType::SLeb128:
        return 0;
    }
    return 0;
}

// One-byte types and the LEB128 types, whose width is 0, have no byte order to choose.
bool InspectorTypeHasByteOrder(InspectorType type) { return InspectorTypeWidth(type) > 1; }

InspectorDecoded DecodeInspectorType(InspectorType type, Bytes bytes, bool littleEndian) {
    // LEB128 is handled first because its width of 0 would pass the length test even with no
    // bytes.
    if (type == InspectorType::ULeb128 || type == InspectorType::SLeb128)
        return DecodeLeb128(bytes, type == InspectorType::SLeb128);
    const std::size_t width = InspectorTypeWidth(type);
    if (bytes.size() < width) return {InspectorDecodeStatus::TooFewBytes, {}, 0};
    // A GUID does not fit 64 bits, so it skips this step and is formatted from the bytes.
    const std::uint64_t raw = type == InspectorType::Guid ? 0 : ReadOrdered(bytes, width, littleEndian);
    switch (type) {
    case InspectorType::Binary:
        return Shown(BitsTextOf(static_cast<std::uint8_t>(raw)), 1);
    case InspectorType::UInt8:
    case InspectorType::UInt16:
    case InspectorType::UInt32:
    case InspectorType::UInt64:
        return Shown(std::to_wstring(raw), width);
    case InspectorType::Int8:
    case InspectorType::Int16:
    case InspectorType::Int32:
    case InspectorType::Int64:
        return Shown(std::to_wstring(SignExtend(raw, width)), width);
    case InspectorType::Float16:
        return Shown(HalfText(static_cast<std::uint16_t>(raw)), 2);
    case InspectorType::Float32: {
        float value = 0;
        const auto bits = static_cast<std::uint32_t>(raw);
        std::memcpy(&value, &bits, 4);
        return Shown(ShortestText(value), 4);
    }
    case InspectorType::Float64: {
        double value = 0;
        std::memcpy(&value, &raw, 8);
        return Shown(ShortestText(value), 8);
    }
    case InspectorType::UnixTime32:
    case InspectorType::UnixTime64: {
        // The sign is extended so that times before 1970 work: FF FF FF FF is -1 and shows as
        // 1969-12-31T23:59:59Z.
        const auto text = UtcText(SignExtend(raw, width));
        if (!text) return {InspectorDecodeStatus::InvalidTime, {}, width};
        return Shown(*text, width);
    }
    case InspectorType::FileTime: {
        // The last tick of the last second that UtcText shows, counted from 1601.
        constexpr std::uint64_t kLastTick =
            static_cast<std::uint64_t>(kLastShownSecond + kFileTimeEpochOffset) * kTicksPerSecond + kTicksPerSecond - 1;
        if (raw > kLastTick) return {InspectorDecodeStatus::InvalidTime, {}, 8};
        const auto seconds = static_cast<std::int64_t>(raw / kTicksPerSecond) - kFileTimeEpochOffset;
        // The test above sets the upper bound, and a raw value of 0 is the year 1601, above the
        // lower one, so UtcText has a result here.
        return Shown(*UtcText(seconds, static_cast<std::int64_t>(raw % kTicksPerSecond)), 8);
    }
    case InspectorType::DosDateTime:
        return DecodeDosDateTime(static_cast<std::uint32_t>(raw));
    case InspectorType::Guid:
        return Shown(GuidText(bytes, littleEndian), 16);
    case InspectorType::ULeb128:
    case InspectorType::SLeb128:
        break;
    }
    return {};
}

namespace {

// The bits of a float typed in C syntax (or inf/nan), or nothing when it is none or too large for the type.
std::optional<std::uint64_t> FloatBits(InspectorType type, std::string_view s) {
    // There is no half type to parse into, so the text is read as a double and then rounded. The
    // flag refuses finite numbers beyond the range, while "inf" passes.
    if (type == InspectorType::Float16) {
        const auto value = ParseFloat<double>(s);
        if (!value) return std::nullopt;
        bool overflow = false;
        const std::uint16_t bits = DoubleToHalf(*value, overflow);
        return overflow ? std::nullopt : std::optional<std::uint64_t>(bits);
    }
    if (type == InspectorType::Float32) {
        // Parsing straight to float applies the float range, so "1e39" is refused rather than
        // turned into infinity.
        const auto value = ParseFloat<float>(s);
        if (!value) return std::nullopt;
        std::uint32_t bits = 0;
        std::memcpy(&bits, &*value, 4);
        return bits;
    }
    const auto value = ParseFloat<double>(s);
    if (!value) return std::nullopt;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &*value, 8);
    return bits;
}

// The value of a time typed in ISO 8601, or nothing when the type cannot hold it.
std::optional<std::uint64_t> TimeBits(InspectorType type, std::string_view s) {
    const auto t = ParseIsoTime(s);
    if (!t) return std::nullopt;
    if (type == InspectorType::DosDateTime) {
        // Local time without a zone, from 1980 to 2107, in steps of two seconds.
        if (t->zoned || t->ticks != 0 || t->second % 2 != 0 || t->year < 1980 || t->year > 2107) return std::nullopt;
        // Packs the fields the way DecodeDosDateTime takes them apart. Seven bits for the year
        // reach 127, which is where 2107 comes from.
        const unsigned date = static_cast<unsigned>(t->year - 1980) << 9 | t->month << 5 | t->day;
        const unsigned time = t->hour << 11 | t->minute << 5 | t->second / 2;
        return std::uint64_t{date} << 16 | time;
    }
    const auto utc = UtcSecond(*t);
    if (type == InspectorType::FileTime) {
        // The count is unsigned and starts in 1601, so earlier dates have no value.
        if (!utc || *utc < -kFileTimeEpochOffset) return std::nullopt;
        return static_cast<std::uint64_t>(*utc + kFileTimeEpochOffset) * kTicksPerSecond +
               static_cast<std::uint64_t>(t->ticks);
    }
    // Unix times hold whole seconds, so a fraction other than zero is refused instead of being
    // dropped.
    if (t->ticks != 0 || !utc) return std::nullopt;
    // Four signed bytes end at 2147483647, which is 2038-01-19T03:14:07Z.
    if (type == InspectorType::UnixTime32 && (*utc < INT32_MIN || *utc > INT32_MAX)) return std::nullopt;
    return static_cast<std::uint64_t>(*utc);
}

} // namespace

std::wstring BitsText(std::uint8_t byte) { return BitsTextOf(byte); }

InspectorEncoded EncodeInspectorType(InspectorType type, std::wstring_view text, bool littleEndian,
                                     std::uint64_t bytesLeft) {
    const InspectorEncoded invalid{InspectorEncodeStatus::Invalid, {}};
    const auto narrow = Narrow(text);
    // Text that is blank or holds a character outside printable ASCII stops here, so the parsers
    // below work on plain chars.
    if (!narrow || narrow->empty()) return invalid;
    const std::string_view s = *narrow;
    const std::size_t width = InspectorTypeWidth(type);
    // For the types of fixed width up to eight bytes whose parsers return a bit pattern.
    auto ordered = [&](std::uint64_t value) { return Encoded(WriteOrdered(value, width, littleEndian), bytesLeft); };
    switch (type) {
    case InspectorType::Binary: {
        const auto bits = ParseBits(s);
        return bits ? Encoded({*bits}, bytesLeft) : invalid;
    }
    case InspectorType::UInt8:
    case InspectorType::UInt16:
    case InspectorType::UInt32:
    case InspectorType::UInt64:
    case InspectorType::Int8:
    case InspectorType::Int16:
    case InspectorType::Int32:
    case InspectorType::Int64: {
        // Relies on the enum placing the signed integer types after the unsigned ones.
        const bool isSigned = type >= InspectorType::Int8;
        const auto parsed = ParseInteger(s);
        const auto value = !parsed ? std::nullopt : isSigned ? SignedValue(*parsed, width) : UnsignedValue(*parsed, width);
        return value ? ordered(*value) : invalid;
    }
    case InspectorType::Float16:
    case InspectorType::Float32:
    case InspectorType::Float64: {
        const auto bits = FloatBits(type, s);
        return bits ? ordered(*bits) : invalid;
    }
    case InspectorType::ULeb128: {
        const auto parsed = ParseInteger(s);
        // LEB128 has no width of its own, so the limit is that of a 64-bit integer.
        const auto value = parsed ? UnsignedValue(*parsed, 8) : std::nullopt;
        return value ? Encoded(EncodeUleb128(*value), bytesLeft) : invalid;
    }
    case InspectorType::SLeb128: {
        const auto parsed = ParseInteger(s);
        // Hexadecimal may give the 64-bit pattern here as well: sixteen F digits mean -1 and
        // encode as the single byte 7F.
        const auto value = parsed ? SignedValue(*parsed, 8) : std::nullopt;
        return value ? Encoded(EncodeSleb128(static_cast<std::int64_t>(*value)), bytesLeft) : invalid;
    }
    case InspectorType::UnixTime32:
    case InspectorType::UnixTime64:
    case InspectorType::FileTime:
    case InspectorType::DosDateTime: {
        const auto bits = TimeBits(type, s);
        return bits ? ordered(*bits) : invalid;
    }
    case InspectorType::Guid: {
        // ParseGuid has already put the bytes in the requested order, so they are not passed
        // through WriteOrdered.
        const auto guid = ParseGuid(s, littleEndian);
        return guid ? Encoded(std::vector<std::uint8_t>(guid->begin(), guid->end()), bytesLeft) : invalid;
    }
    }
    return invalid;
}

} // namespace ztr
