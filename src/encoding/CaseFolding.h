// Unicode simple case folding of single code points, and the characters that fold alike.
#pragma once

#include <cstdint>
#include <vector>

namespace ztr {

// The simple case fold of a code point (one code point to one, never a longer string): its simple
// lower-case form from the system's invariant case tables, except where folding differs (final sigma,
// long s, the Greek symbol letters, the Kelvin and Ohm signs, ...). Code points that fold alike are
// equal ignoring case.
char32_t FoldCase(char32_t codePoint);
// Every code point whose fold equals `folded`, including `folded` itself.
const std::vector<char32_t>& CaseVariants(char32_t folded);

} // namespace ztr
