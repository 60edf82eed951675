#pragma once
// Text lookup by dotted key in the current language, falling back to en-US and then to the key.

#include "i18n/LanguageFile.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ztr {

// The texts of every language used so far. Each language file is read at most once; a missing
// file stays cached as an empty map so it is not retried.
class StringTable {
public:
    StringTable();

    // The directory that holds "resources"; empty means relative to the current directory.
    void SetBaseDirectory(std::wstring directory);
    const std::wstring& BaseDirectory() const { return baseDirectory; }

    // Stores NormalizeLanguage(text): a catalogue tag or "system".
    void SetLanguage(std::wstring_view text);
    const std::wstring& Language() const { return language; }

    // Replaces the Windows query behind "system" (tests pin the display language with it).
    void SetSystemLanguageResolver(std::function<std::wstring()> resolver);

    // The tag whose file is used now; "system" is resolved at every call.
    std::wstring EffectiveLanguage() const;
    // The language's text, else the en-US file's, else the en-US text built into the program, else
    // the key itself.
    std::wstring Lookup(std::string_view key);
    // The text in the fallback language (en-US) alone; empty when it has none.
    std::wstring LookupFallback(std::string_view key);

    // The path of a language file that was missing, unreadable or held malformed text (its texts then
    // come from the fallbacks), each file told once; empty when there is nothing new to tell.
    std::wstring TakeFileProblem();

private:
    const TextMap& Texts(const std::wstring& tag);
    const TextMap& BuiltInTexts();

    std::wstring baseDirectory;
    std::wstring language;
    std::function<std::wstring()> resolveSystemLanguage;
    std::unordered_map<std::wstring, TextMap> cache;
    std::optional<TextMap> builtIn;
    std::vector<std::wstring> problems; // not told yet
};

// The program's one string table, safe to use from any thread.
void SetStringTableBaseDirectory(std::wstring directory);
void SetStringTableLanguage(std::wstring_view text);
std::wstring TakeLanguageFileProblem();
std::wstring StringTableLanguage();
std::wstring EffectiveLanguage();
std::wstring LookupText(std::string_view key);
std::wstring LookupFallbackText(std::string_view key);

} // namespace ztr
