#pragma once

#include "base/ComPtr.h"

#include <dwrite_2.h>

namespace ztr {

// The font fallback for text formats: the system's when it finds fonts for Japanese, Chinese, Korean and Thai,
// otherwise one built from families that commonly exist on Windows and on Linux desktops (where Wine's system
// fallback names fonts that are not there), followed by the system's own mappings. Built once per process.
IDWriteFontFallback* SharedFontFallback(IDWriteFactory* factory);

} // namespace ztr
