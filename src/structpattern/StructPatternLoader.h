#pragma once

#include "structpattern/StructPatternFile.h"

#include <stop_token>
#include <string>

namespace ztr {

// The whole pipeline over decoded text: tokenize, parse, lay out, choose the entry struct.
// On failure error holds the one message to show and out must be discarded.
// A stop requested through `stop` ends the load early with kPatternLoadCanceled as the error.
bool LoadStructPatternText(const std::wstring& text, StructPatternFile& out, std::wstring& error,
                           std::stop_token stop = {});

// Reads the file, then as LoadStructPatternText.
bool LoadStructPatternFile(const std::wstring& path, StructPatternFile& out, std::wstring& error,
                           std::stop_token stop = {});

} // namespace ztr
