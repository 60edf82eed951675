/*
 * Reduces a name to one comparable spelling by trimming its ends, then copying the rest in a
 * single pass that folds whitespace and case.
 */
#include "structpattern/PatternNames.h"

#include "structpattern/PatternChars.h"

namespace ztr {
namespace {

bool IsTrimmed(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

} // namespace

std::wstring NormalizePatternName(const std::wstring& name) {
    std::size_t begin = 0;
    std::size_t end = name.size();
    while (begin < end && IsTrimmed(name[begin])) ++begin;
    while (end > begin && IsTrimmed(name[end - 1])) --end;

    std::wstring result;
    result.reserve(end - begin);
    bool inSpace = false;
    for (std::size_t i = begin; i < end; ++i) {
        const wchar_t c = name[i];
        if (IsPatternSpace(c)) {
            // Only the first character of a whitespace run is written, so "Unsigned   Int" becomes
            // "unsigned int".
            if (!inSpace) result.push_back(L' ');
            inSpace = true;
        } else {
            result.push_back(ToPatternLower(c));
            inSpace = false;
        }
    }
    return result;
}

} // namespace ztr
