#pragma once

#include <cstdint>
#include <string>

namespace ztr {

// The error of a load stopped on request.
inline constexpr wchar_t kPatternLoadCanceled[] = L"Loading was canceled.";

// One line of the text without its terminator; empty for a line number outside the text.
std::wstring GetPatternSourceLine(const std::wstring& text, std::int64_t line);

// "Line L, Col C: message", followed by the quoted source line and a caret under the column.
std::wstring FormatPatternError(const std::wstring& text, std::int64_t line, std::int64_t column,
                                const std::wstring& message);

} // namespace ztr
