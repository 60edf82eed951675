/*
 * Splits the text of a pattern definition into tokens in one pass, dropping whitespace and
 * comments and recording the line and column where each token starts. Success always ends the list
 * with an End token; on failure the list is empty and error is set. error is not touched on
 * success.
 */
#include "structpattern/PatternLexer.h"

#include "structpattern/PatternChars.h"
#include "structpattern/PatternMessages.h"

#include <string_view>

namespace ztr {
namespace {

constexpr std::wstring_view kPunctuation = L"@{}[];,*";

bool IsIdentifierStart(wchar_t c) { return c == L'_' || IsPatternAlpha(c); }
bool IsIdentifierPart(wchar_t c) { return c == L'_' || IsPatternAlpha(c) || IsPatternAlnum(c); }

} // namespace

std::vector<PatternToken> TokenizePattern(const std::wstring& text, std::wstring& error) {
    std::vector<PatternToken> tokens;
    const std::size_t n = text.size();
    std::size_t i = 0;
    std::uint32_t line = 1;
    std::uint32_t column = 1;

    // Records the position before advancing, so a token carries its start. Must not be used across
    // a line break, as it only moves the column.
    auto take = [&](TokenKind kind, std::size_t length) {
        tokens.push_back(PatternToken{kind, text.substr(i, length), line, column});
        i += length;
        column += static_cast<std::uint32_t>(length);
    };

    while (i < n) {
        const wchar_t c = text[i];
        if (c == L'\r') {
            // Takes no column, so CR LF and LF files give the same positions.
            ++i;
        } else if (c == L'\n') {
            ++i;
            ++line;
            column = 1;
        } else if (IsPatternSpace(c)) {
            ++i;
            ++column;
        } else if (c == L'/' && i + 1 < n && text[i + 1] == L'/') {
            i += 2;
            column += 2;
            // Stops before the line feed, which the main loop then counts.
            while (i < n && text[i] != L'\n') {
                ++i;
                ++column;
            }
        } else if (c == L'/' && i + 1 < n && text[i + 1] == L'*') {
            i += 2;
            column += 2;
            for (;;) {
                if (i >= n) {
                    tokens.clear();
                    error = L"Unterminated block comment.";
                    return tokens;
                }
                if (text[i] == L'\n') {
                    ++i;
                    ++line;
                    column = 1;
                } else if (text[i] == L'*' && i + 1 < n && text[i + 1] == L'/') {
                    i += 2;
                    column += 2;
                    break;
                } else {
                    ++i;
                    ++column;
                }
            }
        } else if (IsIdentifierStart(c)) {
            std::size_t end = i + 1;
            while (end < n && IsIdentifierPart(text[end])) ++end;
            take(TokenKind::Identifier, end - i);
        } else if (IsPatternDigit(c)) {
            // Only digits are taken: 0x10 becomes the number 0 followed by the identifier x10.
            std::size_t end = i + 1;
            while (end < n && IsPatternDigit(text[end])) ++end;
            take(TokenKind::Number, end - i);
        } else if (kPunctuation.find(c) != std::wstring_view::npos) {
            take(TokenKind::Punctuation, 1);
        } else {
            tokens.clear();
            error = FormatPatternError(text, line, column, L"Unexpected character in definition file.");
            return tokens;
        }
    }
    tokens.push_back(PatternToken{TokenKind::End, {}, line, column});
    return tokens;
}

} // namespace ztr
