#pragma once
// The character rows of the data inspector as an editor sees them: the character at the caret as
// text to start from, and a typed character back to its bytes. Pure apart from the code-page calls.

#include "analysis/InspectorTypes.h"
#include "encoding/EncodingCatalog.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ztr {

enum class InspectorCharacterKind : std::uint8_t { Utf8, Utf16Le, Utf16Be, CurrentEncoding };

// The character (a UTF-8 cluster, one UTF-16 character, or the encoding's character) the bytes start
// with; empty when none starts there.
std::wstring InspectorCharacterText(InspectorCharacterKind kind, std::span<const std::uint8_t> bytes,
                                    EncodingId encoding);

// The bytes of the typed text, which is the characters themselves or their code points written as
// "U+00E9" (several separated by blanks). Invalid: empty, a broken surrogate, a character the
// encoding cannot hold.
InspectorEncoded EncodeInspectorCharacter(InspectorCharacterKind kind, std::wstring_view text, EncodingId encoding,
                                          std::uint64_t bytesLeft);

} // namespace ztr
