#include "settings/SettingsSalvage.h"

#include "settings/SettingsText.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace ztr {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsStructural(char c) { return c == ',' || c == ':' || c == '{' || c == '}' || c == '[' || c == ']' || c == '"'; }

// Finds where the members of the outermost object begin and end. It only tells boundaries apart; whether
// a member is valid is for the JSON parser to say.
class MemberScanner {
public:
    explicit MemberScanner(std::string_view text) : text(text) {}

    std::size_t Position() const { return pos; }

    void SkipSpace() {
        while (pos < text.size() && IsSpace(text[pos])) ++pos;
    }

    bool Take(char c) {
        if (pos >= text.size() || text[pos] != c) return false;
        ++pos;
        return true;
    }

    // A string, from its opening quote past its closing one.
    bool String() {
        if (!Take('"')) return false;
        while (pos < text.size()) {
            const char c = text[pos++];
            if (c == '"') return true;
            if (c == '\\') {
                if (pos >= text.size()) return false;
                ++pos;
            }
        }
        return false;
    }

    bool Value() {
        if (pos >= text.size()) return false;
        if (text[pos] == '"') return String();
        if (text[pos] == '{' || text[pos] == '[') return Nested();
        // A number or a word: what follows it is checked by the caller.
        const std::size_t start = pos;
        while (pos < text.size() && !IsSpace(text[pos]) && !IsStructural(text[pos])) ++pos;
        return pos > start;
    }

private:
    // An object or an array up to its closing bracket; strings inside may hold brackets.
    bool Nested() {
        int depth = 0;
        while (pos < text.size()) {
            const char c = text[pos];
            if (c == '"') {
                if (!String()) return false;
                continue;
            }
            ++pos;
            if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return true;
            }
        }
        return false;
    }

    std::string_view text;
    std::size_t pos = 0;
};

} // namespace

nlohmann::json SalvageSettingsJson(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    nlohmann::json kept = nlohmann::json::object();
    MemberScanner scan(text);
    scan.SkipSpace();
    if (!scan.Take('{')) return kept;
    for (;;) {
        scan.SkipSpace();
        const std::size_t start = scan.Position();
        if (!scan.String()) break;
        scan.SkipSpace();
        if (!scan.Take(':')) break;
        scan.SkipSpace();
        if (!scan.Value()) break;
        const std::size_t end = scan.Position();
        scan.SkipSpace();
        const bool closed = scan.Take('}');
        if (!closed && !scan.Take(',')) break;
        std::string alone(1, '{');
        alone.append(text.substr(start, end - start));
        alone += '}';
        const std::optional<nlohmann::json> member = ParseSettingsJson(alone);
        if (!member || member->size() != 1) break;
        // A key given twice: the later value, as when the whole file is read.
        kept.update(*member);
        if (closed) break;
    }
    return kept;
}

} // namespace ztr
