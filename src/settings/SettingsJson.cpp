/*
 * Prepares JSON text in both directions: escaping bytes for writing, and mending text that was
 * read so that bad characters do not stop a strict parser. The repair first makes the bytes valid
 * UTF-8, then walks the text once, tracking whether it is inside a string, and rewrites only
 * surrogate escapes without a partner. Neither function checks that the JSON is well formed.
 */
#include "settings/SettingsJson.h"

#include "settings/Utf8Text.h"

#include <cstdio>

namespace ztr {
namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The code unit of a "\uXXXX" escape starting at pos, or -1.
int EscapedUnit(std::string_view text, std::size_t pos) {
    if (pos + 6 > text.size() || text[pos] != '\\' || text[pos + 1] != 'u') return -1;
    int unit = 0;
    for (std::size_t i = pos + 2; i < pos + 6; ++i) {
        if (!IsHexDigit(text[i])) return -1;
        const char c = text[i];
        // Setting bit 0x20 lowers 'A' to 'F'. The digits d83d give 13, 216, 3459 and 55357, which
        // is 0xD83D.
        unit = unit * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return unit;
}

// The -1 of EscapedUnit lies outside both ranges, so text that is no escape counts as neither
// half.
bool IsHigh(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace

std::string EscapeJsonBytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 8);
    for (const char c : bytes) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass the test for
        // control bytes below.
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case 0x08:
            out += "\\b";
            break;
        case 0x09:
            out += "\\t";
            break;
        case 0x0A:
            out += "\\n";
            break;
        case 0x0C:
            out += "\\f";
            break;
        case 0x0D:
            out += "\\r";
            break;
        case 0x22:
            out += "\\\"";
            break;
        case 0x5C:
            out += "\\\\";
            break;
        default:
            if (byte < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(byte));
                out += escaped;
            } else {
                out.push_back(c);
            }
        }
    }
    return out;
}

std::string RepairJsonText(std::string_view text) {
    // Malformed UTF-8 becomes U+FFFD in the round trip; the structure is ASCII and stays as it is.
    const std::string valid = WideToUtf8(Utf8ToWide(text));
    std::string out;
    out.reserve(valid.size());
    bool inString = false;
    for (std::size_t i = 0; i < valid.size(); ++i) {
        const char c = valid[i];
        if (!inString) {
            inString = c == '"';
            out += c;
            continue;
        }
        if (c == '"') {
            inString = false;
            out += c;
            continue;
        }
        if (c != '\\' || i + 1 >= valid.size()) {
            out += c;
            continue;
        }
        const int unit = EscapedUnit(valid, i);
        if (IsHigh(unit) && IsLow(EscapedUnit(valid, i + 6))) {
            out.append(valid, i, 12);
            i += 11;
        } else if (IsHigh(unit) || IsLow(unit)) {
            out += "\\uFFFD";
            i += 5;
        } else {
            out += c;
            out += valid[++i];
        }
    }
    return out;
}

} // namespace ztr
