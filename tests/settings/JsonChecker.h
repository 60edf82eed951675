/*
 * Validates by recursive descent over one shared cursor, pos, without building values. IsValid
 * starts a fresh checker, Value picks a routine from the next byte, and Object and Array call
 * Value again for their contents. A routine that succeeds leaves the cursor just behind what it
 * accepted; a failure is passed straight up, so the cursor is not restored.
 */
#pragma once
// A small strict JSON checker (RFC 8259, UTF-8) for what the settings writer produces.

#include <string_view>

namespace ztr::test {

class JsonChecker {
public:
    // True when text is exactly one JSON value with optional surrounding white space.
    static bool IsValid(std::string_view text) {
        JsonChecker checker(text);
        checker.SkipSpace();
        if (!checker.Value(0)) return false;
        checker.SkipSpace();
        // Rejects leftovers: "true x" stops at 5 of 6 bytes.
        return checker.pos == text.size();
    }

private:
    explicit JsonChecker(std::string_view t) : text(t) {}

    bool AtEnd() const { return pos >= text.size(); }
    // The NUL returned at the end matches no grammar character, so callers can compare without a
    // bounds check.
    char Peek() const { return AtEnd() ? '\0' : text[pos]; }
    void SkipSpace() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++pos;
    }
    bool Literal(std::string_view word) {
        // substr shortens itself near the end, so a cut-off "tru" simply compares unequal.
        if (text.substr(pos, word.size()) != word) return false;
        pos += word.size();
        return true;
    }

    bool Value(int depth) {
        // Bounds the recursion. The outermost value has depth 0, so a number may sit inside 64
        // containers but not 65.
        if (depth > 64) return false;
        switch (Peek()) {
        case '{':
            return Object(depth);
        case '[':
            return Array(depth);
        case '"':
            return String();
        case 't':
            return Literal("true");
        case 'f':
            return Literal("false");
        case 'n':
            return Literal("null");
        default:
            // Also takes unknown bytes and the end of input, which fail there for lack of a digit.
            return Number();
        }
    }

    bool Object(int depth) {
        ++pos;
        SkipSpace();
        // The empty object is accepted only here. After a comma the loop demands a key, so
        // {"a":1,} fails.
        if (Peek() == '}') return ++pos, true;
        for (;;) {
            SkipSpace();
            // The quote must be checked first, because String skips its opening byte unseen. Keys
            // are not compared, so duplicates pass.
            if (Peek() != '"' || !String()) return false;
            SkipSpace();
            if (Peek() != ':') return false;
            ++pos;
            SkipSpace();
            if (!Value(depth + 1)) return false;
            SkipSpace();
            if (Peek() == ',') {
                ++pos;
                continue;
            }
            if (Peek() == '}') return ++pos, true;
            return false;
        }
    }

    bool Array(int depth) {
        ++pos;
        SkipSpace();
        // As in Object, a closing bracket after a comma fails: in [1,] Value finds no value at the
        // bracket.
        if (Peek() == ']') return ++pos, true;
        for (;;) {
            SkipSpace();
            if (!Value(depth + 1)) return false;
            SkipSpace();
            if (Peek() == ',') {
                ++pos;
                continue;
            }
            if (Peek() == ']') return ++pos, true;
            return false;
        }
    }

    static bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    bool Utf8Sequence() {
        const auto lead = static_cast<unsigned char>(text[pos]);
        int length = 0;
        unsigned min = 0;
        unsigned codePoint = 0;
        // C0 and C1 are left out because they could only start overlong forms of ASCII.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            min = 0x80;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            min = 0x800;
            codePoint = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            min = 0x10000;
            codePoint = lead & 0x07;
        } else
            return false;
        if (pos + length > text.size()) return false;
        for (int i = 1; i < length; ++i) {
            const auto c = static_cast<unsigned char>(text[pos + i]);
            if ((c & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            codePoint = (codePoint << 6) | (c & 0x3F);
        }
        // Rejects overlong forms (E0 80 80 gives 0), surrogates (ED A0 80 gives 0xD800) and values
        // past the Unicode range (F4 90 80 80 gives 0x110000).
        if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return false;
        pos += length;
        return true;
    }

    bool String() {
        ++pos;
        while (!AtEnd()) {
            const auto c = static_cast<unsigned char>(text[pos]);
            if (c == '"') return ++pos, true;
            // Control characters must be escaped. The unsigned cast keeps bytes from 0x80 up out
            // of this test.
            if (c < 0x20) return false;
            if (c == '\\') {
                ++pos;
                const char e = Peek();
                if (e == 'u') {
                    // pos is on the u, so five bytes are needed: the u and four digits.
                    if (pos + 5 > text.size()) return false;
                    for (int i = 1; i <= 4; ++i)
                        if (!IsHex(text[pos + i])) return false;
                    pos += 5;
                } else if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' ||
                           e == 't') {
                    ++pos;
                } else {
                    return false;
                }
            } else if (c >= 0x80) {
                if (!Utf8Sequence()) return false;
            } else {
                ++pos;
            }
        }
        // The text ended before a closing quote.
        return false;
    }

    bool Digits() {
        const std::size_t start = pos;
        while (!AtEnd() && Peek() >= '0' && Peek() <= '9') ++pos;
        return pos > start;
    }

    bool Number() {
        if (Peek() == '-') ++pos;
        // A leading zero stands alone: in 012 only the 0 is consumed, and the caller rejects the
        // 1.
        if (Peek() == '0')
            ++pos;
        else if (!Digits())
            return false;
        if (Peek() == '.') {
            ++pos;
            if (!Digits()) return false;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++pos;
            if (Peek() == '+' || Peek() == '-') ++pos;
            if (!Digits()) return false;
        }
        return true;
    }

    // Doesn't own the characters; they must outlive the IsValid call.
    std::string_view text;
    // Next unread byte; stays at or below text.size(), since the bytes are checked before it
    // advances.
    std::size_t pos = 0;
};

} // namespace ztr::test
