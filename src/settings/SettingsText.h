#pragma once
// The settings record as the text of the settings file, and back.

#include "settings/AppSettings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ztr {

// "Light", "CoolSlate", "DarkBlue", "Black"; any other index is written as "CoolSlate".
const char* ThemeName(std::uint32_t theme);
// The exact (case-sensitive) names; any other text gives CoolSlate.
std::uint32_t ParseThemeName(std::string_view name);
// General notation, six significant digits, as "%g" prints it (12 -> "12", 10.5 -> "10.5").
std::string FormatFontSize(float size);

// The whole file: fixed layout, two-space indentation, CR LF line ends, UTF-8 without BOM.
std::string FormatSettingsText(const AppSettings& settings);
// Updates settings from the values found in text; missing or malformed values keep what settings
// holds. A leading UTF-8 byte order mark is ignored.
void ApplySettingsText(std::string_view text, AppSettings& settings);

} // namespace ztr
