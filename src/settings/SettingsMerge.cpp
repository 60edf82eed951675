#include "settings/SettingsMerge.h"

#include "settings/SettingsText.h"
#include "settings/Utf8Text.h"

#include <nlohmann/json.hpp>

#include <windows.h>

#include <string_view>

namespace ztr {
namespace {

using Json = nlohmann::json;

Json AsJson(const AppSettings& settings) {
    return ParseSettingsJson(FormatSettingsText(settings)).value_or(Json::object());
}

bool IsRecentFirstList(std::string_view key) { return key == "recentFiles" || key == "searchHistory"; }

// File names compare as Windows compares them: without regard to case.
bool SameEntry(const Json& a, const Json& b, bool paths) {
    if (!paths || !a.is_string() || !b.is_string()) return a == b;
    const std::wstring left = Utf8ToWide(a.get<std::string>());
    const std::wstring right = Utf8ToWide(b.get<std::string>());
    return CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                                static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

// Whether list[from..] appears in base in the same order (not necessarily next to each other).
bool KeepsOrderOf(const Json& list, std::size_t from, const Json& base, bool paths) {
    std::size_t at = 0;
    for (std::size_t i = from; i < list.size(); ++i) {
        while (at < base.size() && !SameEntry(base[at], list[i], paths)) ++at;
        if (at == base.size()) return false;
        ++at;
    }
    return true;
}

Json MergeRecentFirst(const Json& base, const Json& mine, const Json& disk, bool paths) {
    // Entries are only ever put at the front: what this instance added is the shortest prefix of its
    // list after which the list keeps the order it had.
    std::size_t added = 0;
    while (added < mine.size() && !KeepsOrderOf(mine, added, base, paths)) ++added;
    Json merged = Json::array();
    for (std::size_t i = 0; i < added; ++i) merged.push_back(mine[i]);
    if (disk.is_array()) {
        for (const Json& entry : disk) {
            bool present = false;
            for (const Json& kept : merged) present = present || SameEntry(kept, entry, paths);
            if (!present) merged.push_back(entry);
        }
    }
    return merged;
}

void ApplyChanges(const Json& base, const Json& mine, Json& target) {
    for (const auto& [key, value] : mine.items()) {
        const auto was = base.find(key);
        if (was != base.end() && *was == value) continue;
        const auto now = target.find(key);
        if (value.is_object() && was != base.end() && was->is_object() && now != target.end() && now->is_object()) {
            ApplyChanges(*was, value, *now);
        } else if (value.is_array() && IsRecentFirstList(key) && was != base.end() && was->is_array()) {
            target[key] =
                MergeRecentFirst(*was, value, now != target.end() ? *now : Json::array(), key == "recentFiles");
        } else {
            target[key] = value;
        }
    }
    // A member this instance dropped (the other form of the encoding object) goes too.
    for (const auto& [key, value] : base.items())
        if (!mine.contains(key)) target.erase(key);
}

} // namespace

AppSettings MergeSettings(const AppSettings& base, const AppSettings& mine, const AppSettings& disk) {
    Json merged = AsJson(disk);
    ApplyChanges(AsJson(base), AsJson(mine), merged);
    AppSettings result = disk;
    ApplySettingsJson(merged, result);
    return result;
}

} // namespace ztr
