/*
 * Formats offsets, decimal numbers and byte counts for display. FormatNumber does the locale work
 * through the Windows number functions, and the byte-count functions build on it. The overloads
 * that take no word find it themselves: PluralFormFor gives the category in the current language,
 * ByteWordKey the text key for it, and LookupText the word. The language of the word and the
 * locale of the digits are therefore independent of each other.
 */
#include "i18n/NumberFormat.h"

#include "i18n/StringTable.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace ztr {

std::wstring FormatHexOffset(std::uint64_t value, unsigned width) {
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring digits;
    // The loop body runs at least once, so 0 yields one digit even with width 0.
    do {
        digits.insert(digits.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (digits.size() < width) digits.insert(0, width - digits.size(), L'0');
    return digits;
}

// Strings the group sizes together and translates the final zero, which has opposite meanings in
// the two notations. "3;2;0" repeats its last group and becomes 32; "3" groups only once and
// becomes 30. An empty string gives 0, no grouping.
unsigned GroupingFromLocaleString(const std::wstring& grouping) {
    unsigned value = 0;
    bool sawZero = false;
    for (wchar_t c : grouping) {
        if (c == L'0') {
            sawZero = true;
            break;
        }
        if (c >= L'1' && c <= L'9') value = value * 10 + static_cast<unsigned>(c - L'0');
    }
    if (!sawZero && value != 0) value *= 10;
    return value;
}

std::wstring FormatNumber(const std::wstring& locale, const std::wstring& digits, int fractionDigits) {
    // The locale defaults group wrongly on some systems; an explicit format is always right.
    const wchar_t* name = locale == L"system" ? nullptr : locale.c_str();
    wchar_t decimal[16] = {};
    wchar_t thousand[16] = {};
    wchar_t grouping[32] = {};
    // The format below needs all three values, so the plain digits are returned if one is missing.
    if (GetLocaleInfoEx(name, LOCALE_SDECIMAL, decimal, 16) == 0 ||
        GetLocaleInfoEx(name, LOCALE_STHOUSAND, thousand, 16) == 0 ||
        GetLocaleInfoEx(name, LOCALE_SGROUPING, grouping, 32) == 0) {
        return digits;
    }
    NUMBERFMTW format{};
    format.NumDigits = static_cast<UINT>(std::max(fractionDigits, 0));
    format.LeadingZero = 1;
    format.Grouping = GroupingFromLocaleString(grouping);
    format.lpDecimalSep = decimal;
    format.lpThousandSep = thousand;
    format.NegativeOrder = 1;
    // The flags must be 0 when a format is passed. This call only asks for the size, which
    // includes the terminating null; hence the - 1 on the result.
    const int needed = GetNumberFormatEx(name, 0, digits.c_str(), &format, nullptr, 0);
    if (needed <= 0) return digits;
    std::vector<wchar_t> buffer(static_cast<std::size_t>(needed), L'\0');
    const int written = GetNumberFormatEx(name, 0, digits.c_str(), &format, buffer.data(), needed);
    if (written <= 0) return digits;
    return std::wstring(buffer.data(), static_cast<std::size_t>(written - 1));
}

PluralForm PluralFormFor(std::wstring_view language, std::uint64_t count) {
    const std::wstring_view primary = language.substr(0, language.find(L'-'));
    const std::uint64_t mod10 = count % 10;
    const std::uint64_t mod100 = count % 100;
    // Endings 2 to 4 count except in 12 to 14: true for 22 and 104, false for 12 and 112.
    const bool fewEnding = mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14);
    if (primary == L"ru" || primary == L"uk" || primary == L"be") {
        // 1, 21 and 101 take One, while 11 and 111 go on to Many.
        if (mod10 == 1 && mod100 != 11) return PluralForm::One;
        return fewEnding ? PluralForm::Few : PluralForm::Many;
    }
    if (primary == L"pl") {
        // Polish keeps One for exactly 1, so 21 is Many here, whereas 22 is Few as above.
        if (count == 1) return PluralForm::One;
        return fewEnding ? PluralForm::Few : PluralForm::Many;
    }
    if (primary == L"ja" || primary == L"ko" || primary == L"zh") return PluralForm::Other;
    // French and Brazilian Portuguese count zero with the singular.
    if (primary == L"fr" || primary == L"pt") return count <= 1 ? PluralForm::One : PluralForm::Other;
    return count == 1 ? PluralForm::One : PluralForm::Other;
}

const char* ByteWordKey(PluralForm form) {
    switch (form) {
    case PluralForm::One:
        return "status.bytes.one";
    case PluralForm::Few:
        return "status.bytes.few";
    case PluralForm::Many:
        return "status.bytes.many";
    default:
        return "status.bytes.other";
    }
}

std::wstring FormatBytes(std::uint64_t count, const std::wstring& locale, const std::wstring& byteWord) {
    return FormatNumber(locale, std::to_wstring(count), 0) + L" " + byteWord;
}

std::wstring FormatByteCount(std::uint64_t count, const std::wstring& locale, const std::wstring& byteWord) {
    std::wstring text = FormatBytes(count, locale, byteWord);
    if (count < 1024) return text;
    const wchar_t* unit = L"GB";
    std::uint64_t divisor = std::uint64_t{1} << 30;
    if (count < (std::uint64_t{1} << 20)) {
        unit = L"KB";
        divisor = 1024;
    } else if (count < (std::uint64_t{1} << 30)) {
        unit = L"MB";
        divisor = std::uint64_t{1} << 20;
    }
    std::uint64_t whole = count / divisor;
    // Adding half the divisor rounds to the nearest tenth: for 1536 it is (512 + 5120) / 1024 = 5,
    // so 1.5 KB.
    std::uint64_t tenth = (divisor / 2 + (count % divisor) * 10) / divisor;
    // Rounding can reach ten tenths: 2047 gives (512 + 10230) / 1024 = 10, which is carried over
    // to make 2.0 KB.
    if (tenth == 10) {
        ++whole;
        tenth = 0;
    }
    // The number is put together with a point whatever the locale, as GetNumberFormatEx requires;
    // FormatNumber swaps in the local separator.
    text +=
        L" (" + FormatNumber(locale, std::to_wstring(whole) + L"." + std::to_wstring(tenth), 1) + L" " + unit + L")";
    return text;
}

namespace {

std::wstring ByteWord(std::uint64_t count) {
    return LookupText(ByteWordKey(PluralFormFor(EffectiveLanguage(), count)));
}

} // namespace

std::wstring FormatBytes(std::uint64_t count, const std::wstring& locale) {
    return FormatBytes(count, locale, ByteWord(count));
}

std::wstring FormatByteCount(std::uint64_t count, const std::wstring& locale) {
    return FormatByteCount(count, locale, ByteWord(count));
}

} // namespace ztr
