/*
 * Turns pattern text into a StructPatternFile in stages that share one ParseState: tokens,
 * declarations, layouts, then the entry struct. A stage runs only if the one before it succeeded,
 * and the first failure ends the load with its message in error. The file variant reads the text
 * and hands it on to the text variant.
 */
#include "structpattern/StructPatternLoader.h"

#include "structpattern/ParseState.h"
#include "structpattern/PatternLexer.h"
#include "structpattern/PatternMessages.h"
#include "structpattern/PatternNames.h"
#include "structpattern/PatternParser.h"
#include "structpattern/PatternText.h"
#include "structpattern/StructResolver.h"

namespace ztr {

bool LoadStructPatternText(const std::wstring& text, StructPatternFile& out, std::wstring& error,
                           std::stop_token stop) {
    error.clear();
    ParseState state;
    // The source stays in the state because layout errors are later given a line and column
    // against it.
    state.source = text;
    state.stop = stop;
    state.tokens = TokenizePattern(state.source, error);
    if (state.tokens.empty()) return false;
    if (stop.stop_requested()) {
        error = kPatternLoadCanceled;
        return false;
    }
    if (!ParsePattern(state)) {
        error = state.error;
        return false;
    }
    if (state.structs.empty()) {
        error = L"No struct definition was found.";
        return false;
    }
    if (!ResolveStructs(state, out, error)) return false;

    if (!state.entryExplicit) {
        if (out.layouts.size() != 1) {
            error = L"@entry is required when multiple structs are defined.";
            return false;
        }
        out.entryName = out.layouts.front().name;
        out.entryImplicit = true;
        return true;
    }
    const auto entry = state.structNames.find(NormalizePatternName(state.entryName));
    if (entry == state.structNames.end()) {
        error = L"@entry refers to an undefined struct.";
        return false;
    }
    // The layouts keep the index order of state.structs, so the index found by name also selects
    // the layout. Its own name may differ from the spelling in @entry.
    out.entryName = out.layouts[entry->second].name;
    out.entryImplicit = false;
    return true;
}

bool LoadStructPatternFile(const std::wstring& path, StructPatternFile& out, std::wstring& error,
                           std::stop_token stop) {
    error.clear();
    std::wstring text;
    if (!ReadPatternText(path, text, error)) return false;
    return LoadStructPatternText(text, out, error, stop);
}

} // namespace ztr
