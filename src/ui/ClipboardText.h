#pragma once

#include "base/GlobalMemory.h"

#include <windows.h>

#include <string>

namespace ztr {

// Replaces the clipboard with Unicode text; an empty text leaves it untouched and returns false.
bool PutClipboardText(HWND owner, const std::wstring& text);

// Replaces the clipboard with a block of terminated Unicode text and, when markFormat is not 0, an empty
// block of that format beside it. True when the clipboard took the block; otherwise the caller keeps it.
bool PublishClipboardText(HWND owner, UniqueGlobal& block, UINT markFormat = 0,
                          const ClipboardRetry& retry = PublishRetry());

} // namespace ztr
