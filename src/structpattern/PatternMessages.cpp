/*
 * Builds the positioned error text for pattern files by finding the failing source line again in
 * the full text and drawing a caret below it.
 */
#include "structpattern/PatternMessages.h"

namespace ztr {

std::wstring GetPatternSourceLine(const std::wstring& text, std::int64_t line) {
    if (line < 1) return {};
    std::size_t start = 0;
    for (std::int64_t n = 1; n < line; ++n) {
        const std::size_t feed = text.find(L'\n', start);
        if (feed == std::wstring::npos) return {};
        start = feed + 1;
    }
    // Lines are counted by '\n' alone, so stopping at '\r' too keeps the CR of a CRLF ending out
    // of the quote.
    const std::size_t stop = text.find_first_of(L"\r\n", start);
    return text.substr(start, stop == std::wstring::npos ? std::wstring::npos : stop - start);
}

std::wstring FormatPatternError(const std::wstring& text, std::int64_t line, std::int64_t column,
                                const std::wstring& message) {
    std::wstring result = L"Line " + std::to_wstring(line) + L", Col " + std::to_wstring(column) + L": " + message;
    const std::wstring source = GetPatternSourceLine(text, line);
    if (!source.empty()) {
        result += L"\r\n";
        result += source;
        result += L"\r\n";
        // Column 1 needs no padding; column 5 gets four spaces.
        result.append(static_cast<std::size_t>(column < 1 ? 0 : column - 1), L' ');
        result += L'^';
    }
    return result;
}

} // namespace ztr
