#pragma once

#include "structpattern/StructPatternFile.h"

#include <string>

namespace ztr {

// The whole pipeline over decoded text: tokenize, parse, lay out, choose the entry struct.
// On failure error holds the one message to show and out must be discarded.
bool LoadStructPatternText(const std::wstring& text, StructPatternFile& out, std::wstring& error);

// Reads the file, then as LoadStructPatternText.
bool LoadStructPatternFile(const std::wstring& path, StructPatternFile& out, std::wstring& error);

} // namespace ztr
