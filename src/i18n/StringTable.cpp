/*
 * Finds the text for a key, falling back step by step from the effective language's file to the
 * en-US file, the built-in texts and at last the key itself. StringTable reads a file when a
 * lookup first needs it and caches the result; damaged files met on the way are queued for
 * TakeFileProblem. The class itself takes no lock: the free functions share one table and hold its
 * mutex for the whole call. Set the base directory before the first lookup, because the file paths
 * are built from it.
 */
#include "i18n/StringTable.h"

#include "i18n/EmbeddedTexts.h"
#include "i18n/LanguageCatalog.h"
#include "i18n/SystemLanguage.h"

#include <filesystem>
#include <mutex>

namespace ztr {

StringTable::StringTable() : language(kSystemLanguage), resolveSystemLanguage(&ResolveSystemLanguage) {}

void StringTable::SetBaseDirectory(std::wstring directory) {
    if (directory == baseDirectory) return;
    baseDirectory = std::move(directory);
    // Cached texts belong to the old directory. The built-in texts do not depend on it and stay.
    cache.clear();
}

void StringTable::SetLanguage(std::wstring_view text) { language = NormalizeLanguage(text); }

void StringTable::SetSystemLanguageResolver(std::function<std::wstring()> resolver) {
    // Calling an empty std::function throws, so an empty resolver restores the default one.
    resolveSystemLanguage = resolver ? std::move(resolver) : std::function<std::wstring()>(&ResolveSystemLanguage);
}

// A "system" setting is resolved anew on every call, so a new answer from the resolver takes
// effect without another SetLanguage.
std::wstring StringTable::EffectiveLanguage() const {
    std::wstring tag = NormalizeLanguage(language);
    if (tag != kSystemLanguage) return tag;
    // The resolver may be replaced by anything; only a catalogue tag names a file.
    return MatchLanguage(resolveSystemLanguage()).value_or(kFallbackLanguage);
}

const TextMap& StringTable::Texts(const std::wstring& tag) {
    auto found = cache.find(tag);
    if (found != cache.end()) return found->second;
    const std::wstring file =
        (std::filesystem::path(baseDirectory) / L"resources" / L"strings" / (tag + L".txt")).wstring();
    std::wstring text;
    TextMap texts;
    // After a failed read text is still empty, so the loop finds nothing and an empty map is
    // cached. The file is then neither retried nor reported again until the cache is cleared.
    bool damaged = !ReadLanguageFile(file, text);
    for (LanguageFileEntry& entry : ParseLanguageEntries(text)) {
        // A text with malformed UTF-8 is left to the fallbacks rather than shown garbled.
        if (entry.text.find(L'\uFFFD') != std::wstring::npos) {
            damaged = true;
            continue;
        }
        // The first occurrence wins, as in ParseLanguageText, but a damaged one was skipped above,
        // so a later intact repeat of the key can take its place.
        texts.try_emplace(std::move(entry.key), std::move(entry.text));
    }
    if (damaged || texts.empty()) problems.push_back(file);
    return cache.emplace(tag, std::move(texts)).first->second;
}

const TextMap& StringTable::BuiltInTexts() {
    // Decoded when a lookup first gets this far, then kept.
    if (!builtIn) {
        const std::string_view bytes = EmbeddedFallbackTexts();
        builtIn = ParseLanguageText(DecodeLanguageFileBytes(std::string(bytes)));
    }
    return *builtIn;
}

std::wstring StringTable::TakeFileProblem() {
    // Gives out one path per call, oldest first; an empty result means the queue is used up.
    if (problems.empty()) return {};
    std::wstring file = std::move(problems.front());
    problems.erase(problems.begin());
    return file;
}

std::wstring StringTable::Lookup(std::string_view key) {
    const std::string narrowKey(key);
    const std::wstring tag = EffectiveLanguage();
    const TextMap& texts = Texts(tag);
    if (auto found = texts.find(narrowKey); found != texts.end()) return found->second;
    // For en-US itself that file has just been searched.
    if (tag != kFallbackLanguage) {
        const TextMap& fallback = Texts(kFallbackLanguage);
        if (auto found = fallback.find(narrowKey); found != fallback.end()) return found->second;
    }
    const TextMap& builtInTexts = BuiltInTexts();
    if (auto found = builtInTexts.find(narrowKey); found != builtInTexts.end()) return found->second;
    std::wstring widened;
    widened.reserve(key.size());
    // The step through unsigned char prevents sign extension: byte 0xE9 becomes 0x00E9, not
    // 0xFFE9.
    for (char c : key) widened.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return widened;
}

std::wstring StringTable::LookupFallback(std::string_view key) {
    // Searches the en-US file alone. Unlike Lookup it returns an empty string for a missing key,
    // so the caller can tell that there was no text.
    const TextMap& texts = Texts(kFallbackLanguage);
    const auto found = texts.find(std::string(key));
    return found != texts.end() ? found->second : std::wstring();
}

namespace {

struct SharedStringTable {
    std::mutex mutex;
    StringTable table;
};

// The static is created on first use, and the language guarantees that this happens once even with
// several threads.
SharedStringTable& Shared() {
    static SharedStringTable shared;
    return shared;
}

} // namespace

void SetStringTableBaseDirectory(std::wstring directory) {
    SharedStringTable& shared = Shared();
    std::lock_guard lock(shared.mutex);
    shared.table.SetBaseDirectory(std::move(directory));
}

void SetStringTableLanguage(std::wstring_view text) {
    SharedStringTable& shared = Shared();
    std::lock_guard lock(shared.mutex);
    shared.table.SetLanguage(text);
}

std::wstring TakeLanguageFileProblem() {
    SharedStringTable& shared = Shared();
    std::lock_guard lock(shared.mutex);
    return shared.table.TakeFileProblem();
}

std::wstring StringTableLanguage() {
    SharedStringTable& shared = Shared();
    std::lock_guard lock(shared.mutex);
    return shared.table.Language();
}

std::wstring EffectiveLanguage() {
    SharedStringTable& shared = Shared();
    std::lock_guard lock(shared.mutex);
    return shared.table.EffectiveLanguage();
}

// The text is returned as a copy, so nothing refers into the table once the lock is released.
std::wstring LookupText(std::string_view key) {
    SharedStringTable& shared = Shared();
    std::lock_guard lock(shared.mutex);
    return shared.table.Lookup(key);
}

std::wstring LookupFallbackText(std::string_view key) {
    SharedStringTable& shared = Shared();
    std::lock_guard lock(shared.mutex);
    return shared.table.LookupFallback(key);
}

} // namespace ztr
