// The system's UI font: the face the user's Windows shows its own text in, at the sizes the windows ask for.
#pragma once

#include "base/GdiObjects.h"

#include <windows.h>

#include <string>

namespace ztr {

// The message font of the non-client metrics, or the stock GUI font's description when they cannot be read.
LOGFONTW SystemMessageLogFont();
// That font at a size of its own; the face follows the system (and with it the fonts it links for scripts
// such as CJK), so no family is named here.
UniqueFont CreateSystemUiFont(int points, UINT dpi);
// Its family, for text drawn with DirectWrite.
const std::wstring& SystemUiFaceName();

} // namespace ztr
