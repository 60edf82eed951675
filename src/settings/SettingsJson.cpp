#include "settings/SettingsJson.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace ztr {
namespace {

constexpr std::size_t npos = std::string_view::npos;

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::size_t SkipSpace(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    return pos;
}

// pos is at an opening quote; the position after the closing quote, or npos when unterminated.
std::size_t SkipString(std::string_view text, std::size_t pos) {
    for (std::size_t i = pos + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return npos;
}

// pos is at an opener; the position of its matching closer, counting outside strings. isOpen and isClose
// say which characters nest.
template <class IsOpen, class IsClose>
std::size_t FindClosing(std::string_view text, std::size_t pos, IsOpen isOpen, IsClose isClose) {
    int depth = 0;
    for (std::size_t i = pos; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            i = SkipString(text, i);
            if (i == npos) return npos;
            --i;
        } else if (isOpen(c)) {
            ++depth;
        } else if (isClose(c) && --depth == 0) {
            return i;
        }
    }
    return npos;
}

std::size_t FindMatching(std::string_view text, std::size_t pos, char open, char close) {
    return FindClosing(
        text, pos, [open](char c) { return c == open; }, [close](char c) { return c == close; });
}

// Like FindMatching, with objects and arrays nested in each other.
std::size_t FindMatchingAny(std::string_view text, std::size_t pos) {
    return FindClosing(
        text, pos, [](char c) { return c == '{' || c == '['; }, [](char c) { return c == '}' || c == ']'; });
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<unsigned> ReadHex4(std::string_view text, std::size_t pos) {
    if (pos + 4 > text.size()) return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = pos; i < pos + 4; ++i) {
        const int digit = HexValue(text[i]);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

void AppendUtf8(std::string& out, unsigned codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// pos is at an opening quote. Decodes the JSON escapes; a surrogate pair written as two \u
// escapes becomes one character, a lone surrogate U+FFFD.
std::optional<std::string> ReadStringAt(std::string_view text, std::size_t pos) {
    std::string value;
    for (std::size_t i = pos + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') return value;
        if (c != '\\') {
            value.push_back(c);
            continue;
        }
        if (++i >= text.size()) return std::nullopt;
        switch (const char e = text[i]) {
        case 'b':
            value.push_back('\b');
            break;
        case 'f':
            value.push_back('\f');
            break;
        case 'n':
            value.push_back('\n');
            break;
        case 'r':
            value.push_back('\r');
            break;
        case 't':
            value.push_back('\t');
            break;
        case 'u': {
            const std::optional<unsigned> unit = ReadHex4(text, i + 1);
            if (!unit) {
                value.push_back(e);
                break;
            }
            i += 4;
            unsigned codePoint = *unit;
            if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
                const std::optional<unsigned> low = (i + 2 < text.size() && text[i + 1] == '\\' && text[i + 2] == 'u')
                                                        ? ReadHex4(text, i + 3)
                                                        : std::nullopt;
                if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                    codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (*low - 0xDC00);
                    i += 6;
                } else {
                    codePoint = 0xFFFD;
                }
            } else if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) {
                codePoint = 0xFFFD;
            }
            AppendUtf8(value, codePoint);
            break;
        }
        default:
            value.push_back(e);
            break;
        }
    }
    return std::nullopt;
}

// pos is at an opening quote; every backslash takes the next character as it is.
std::optional<std::string> ReadLiteralStringAt(std::string_view text, std::size_t pos) {
    std::string value;
    for (std::size_t i = pos + 1; i < text.size(); ++i) {
        if (text[i] == '"') return value;
        if (text[i] == '\\') {
            if (++i >= text.size()) return std::nullopt;
        }
        value.push_back(text[i]);
    }
    return std::nullopt;
}

// The position after the ':' that follows key.
std::optional<std::size_t> FindValue(std::string_view text, std::string_view key, std::size_t from) {
    const std::optional<std::size_t> afterKey = FindQuotedKey(text, key, from);
    if (!afterKey) return std::nullopt;
    const std::size_t colon = text.find(':', *afterKey);
    if (colon == npos) return std::nullopt;
    return colon + 1;
}

// The '[' and its closing ']' of the array of key, nested brackets counted.
std::optional<std::pair<std::size_t, std::size_t>> FindArray(std::string_view text, std::string_view key) {
    const std::optional<std::size_t> afterKey = FindQuotedKey(text, key, 0);
    if (!afterKey) return std::nullopt;
    const std::size_t open = text.find('[', *afterKey);
    if (open == npos) return std::nullopt;
    const std::size_t close = FindMatching(text, open, '[', ']');
    if (close == npos) return std::nullopt;
    return std::pair{open, close};
}

// Skips a member value that is neither object, array nor string: up to the next ',' or '}'.
std::size_t SkipScalar(std::string_view text, std::size_t pos) {
    while (pos < text.size() && text[pos] != ',' && text[pos] != '}') {
        if (text[pos] == '"') {
            pos = SkipString(text, pos);
            if (pos == npos) return text.size();
        } else {
            ++pos;
        }
    }
    return pos;
}

} // namespace

std::string EscapeJsonBytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 8);
    for (const char c : bytes) {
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

std::optional<std::size_t> FindQuotedKey(std::string_view text, std::string_view key, std::size_t from) {
    if (from > text.size()) return std::nullopt;
    std::string quoted;
    quoted.reserve(key.size() + 2);
    quoted.push_back('"');
    quoted.append(key);
    quoted.push_back('"');
    const std::size_t found = text.find(quoted, from);
    if (found == npos) return std::nullopt;
    return found + quoted.size();
}

std::optional<std::size_t> LookupObject(std::string_view text, std::string_view key, std::size_t from) {
    const std::optional<std::size_t> afterKey = FindQuotedKey(text, key, from);
    if (!afterKey) return std::nullopt;
    const std::size_t open = text.find('{', *afterKey);
    if (open == npos || FindMatching(text, open, '{', '}') == npos) return std::nullopt;
    return open;
}

std::optional<std::string> LookupString(std::string_view text, std::string_view key, std::size_t from) {
    const std::optional<std::size_t> value = FindValue(text, key, from);
    if (!value) return std::nullopt;
    const std::size_t quote = text.find('"', *value);
    if (quote == npos) return std::nullopt;
    return ReadStringAt(text, quote);
}

std::optional<bool> LookupBool(std::string_view text, std::string_view key, std::size_t from) {
    const std::optional<std::size_t> value = FindValue(text, key, from);
    if (!value) return std::nullopt;
    const std::string_view rest = text.substr(SkipSpace(text, *value));
    if (rest.substr(0, 4) == "true") return true;
    if (rest.substr(0, 5) == "false") return false;
    return std::nullopt;
}

std::optional<float> LookupNumber(std::string_view text, std::string_view key, std::size_t from) {
    const std::optional<std::size_t> value = FindValue(text, key, from);
    if (!value) return std::nullopt;
    std::size_t begin = SkipSpace(text, *value);
    std::size_t end = begin;
    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '+' ||
                                 text[end] == '-' || text[end] == '.')) {
        ++end;
    }
    // A leading plus sign is valid for the C conversion, not for from_chars.
    if (begin < end && text[begin] == '+' && begin + 1 < end && text[begin + 1] != '-' && text[begin + 1] != '+')
        ++begin;
    float number = 0.0f;
    const auto [ptr, error] = std::from_chars(text.data() + begin, text.data() + end, number, std::chars_format::fixed);
    if (error != std::errc() || ptr == text.data() + begin) return std::nullopt;
    return number;
}

std::optional<std::string> LookupTopLevelString(std::string_view text, std::string_view key) {
    const std::size_t open = text.find('{');
    if (open == npos) return std::nullopt;
    std::size_t end = FindMatching(text, open, '{', '}');
    if (end == npos) end = text.size();

    std::size_t pos = open + 1;
    while (pos < end) {
        pos = SkipSpace(text, pos);
        while (pos < end && (text[pos] == ',' || IsSpace(text[pos]))) ++pos;
        if (pos >= end) break;
        if (text[pos] != '"') {
            // Not a member name: step over the stray value.
            pos = SkipScalar(text, pos);
            if (pos < end && text[pos] == '}') break;
            continue;
        }
        const std::optional<std::string> name = ReadStringAt(text, pos);
        const std::size_t afterName = SkipString(text, pos);
        if (!name || afterName == npos) return std::nullopt;
        pos = SkipSpace(text, afterName);
        if (pos >= end || text[pos] != ':') {
            pos = SkipScalar(text, pos);
            continue;
        }
        pos = SkipSpace(text, pos + 1);
        if (pos >= end) break;
        const bool wanted = *name == key;
        const char first = text[pos];
        if (first == '"') {
            if (wanted) return ReadStringAt(text, pos);
            pos = SkipString(text, pos);
            if (pos == npos) return std::nullopt;
        } else if (first == '{' || first == '[') {
            if (wanted) return std::nullopt;
            const std::size_t close = FindMatchingAny(text, pos);
            if (close == npos) return std::nullopt;
            pos = close + 1;
        } else {
            if (wanted) return std::nullopt;
            pos = SkipScalar(text, pos);
        }
    }
    return std::nullopt;
}

std::vector<std::string> LookupStringArray(std::string_view text, std::string_view key) {
    std::vector<std::string> items;
    const std::optional<std::size_t> afterKey = FindQuotedKey(text, key, 0);
    if (!afterKey) return items;
    const std::size_t open = text.find('[', *afterKey);
    if (open == npos) return items;
    // The first ']' outside a string ends the array, so brackets inside paths are harmless.
    for (std::size_t pos = open + 1; pos < text.size(); ++pos) {
        if (text[pos] == ']') return items;
        if (text[pos] != '"') continue;
        std::optional<std::string> item = ReadStringAt(text, pos);
        const std::size_t after = SkipString(text, pos);
        if (!item || after == npos) return {};
        items.push_back(std::move(*item));
        pos = after - 1;
    }
    return {}; // never closed
}

std::vector<std::string> LookupLiteralStringArray(std::string_view text, std::string_view key) {
    std::vector<std::string> items;
    const auto array = FindArray(text, key);
    if (!array) return items;
    for (std::size_t pos = array->first + 1; pos < array->second; ++pos) {
        if (text[pos] != '"') continue;
        std::optional<std::string> item = ReadLiteralStringAt(text, pos);
        const std::size_t after = SkipString(text, pos);
        if (!item || after == npos || after > array->second) break;
        items.push_back(std::move(*item));
        pos = after - 1;
    }
    return items;
}

std::vector<std::string_view> LookupObjectArray(std::string_view text, std::string_view key) {
    std::vector<std::string_view> objects;
    const auto array = FindArray(text, key);
    if (!array) return objects;
    for (std::size_t pos = array->first + 1; pos < array->second; ++pos) {
        if (text[pos] == '"') {
            pos = SkipString(text, pos);
            if (pos == npos) break;
            --pos;
        } else if (text[pos] == '{') {
            const std::size_t close = FindMatching(text, pos, '{', '}');
            if (close == npos || close > array->second) break;
            objects.push_back(text.substr(pos, close - pos + 1));
            pos = close;
        }
    }
    return objects;
}

} // namespace ztr
