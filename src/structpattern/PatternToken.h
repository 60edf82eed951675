#pragma once

#include <cstdint>
#include <string>

namespace ztr {

enum class TokenKind : std::uint32_t { Identifier = 0, Number = 1, Punctuation = 2, End = 3 };

// One token of a pattern file; line and column are 1-based, columns count UTF-16 code units.
struct PatternToken {
    TokenKind kind = TokenKind::End;
    std::wstring text;
    std::uint32_t line = 1;
    std::uint32_t column = 1;
};

} // namespace ztr
