#pragma once
// The settings record as the text of the settings file, and back.

#include "settings/AppSettings.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ztr {

// "Light", "CoolSlate", "DarkBlue", "Black"; any other index is written as "CoolSlate".
const char* ThemeName(std::uint32_t theme);
// The exact (case-sensitive) names; any other text gives CoolSlate.
std::uint32_t ParseThemeName(std::string_view name);
// General notation, six significant digits, as "%g" prints it (12 -> "12", 10.5 -> "10.5").
std::string FormatFontSize(float size);

// How every text FormatSettingsText gives begins.
inline constexpr std::string_view kSettingsTextOpening = "{\r\n  \"appVersion\": \"";

// The whole file: fixed layout, two-space indentation, CR LF line ends, UTF-8 without BOM.
std::string FormatSettingsText(const AppSettings& settings);
// The text as a JSON object (a leading UTF-8 byte order mark ignored, malformed UTF-8 read as
// U+FFFD), or nothing when it is not one.
std::optional<nlohmann::json> ParseSettingsJson(std::string_view text);
// Updates settings from the members of root: keys are looked up as keys of their objects; missing
// keys and values of the wrong type keep what settings holds, the lists are replaced.
void ApplySettingsJson(const nlohmann::json& root, AppSettings& settings);
// ParseSettingsJson, then ApplySettingsJson; false, changing nothing, when text is not a JSON object.
bool ApplySettingsText(std::string_view text, AppSettings& settings);

} // namespace ztr
